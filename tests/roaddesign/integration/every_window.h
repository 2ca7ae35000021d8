// The windows of the three programs over one open road project: the program folder holds what
// the build lays out beside the executables, home an empty "Road" folder, and ending a program
// ends nothing but the window.
#pragma once

#include <filesystem>

#include "platform/cad/application.h"
#include "shared/windows/program.h"
#include "tests/roaddesign/quantities/fixture.h"
#include "totalstation/mdlstation.h"

class EveryWindowFixture : public quantitiestest::QuantitiesFixture {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    QuantitiesFixture::SetUp();
    for (const char* f : {"Rod.mdb", "rod.dxf", "rod1.dxf", "grl.mdb", "main.mdb", "suprt.dll", "fnt.fnt"})
      if (fs::exists(fs::path(ROAD_PROGRAM_DIR) / f))
        fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / f, root / "prog" / f);
    fs::create_directories(root / "home" / "Road");
    sharedwin::endProgramHook() = [] {};
  }
  void TearDown() override {
    sharedwin::endProgramHook() = nullptr;
    tostavi::closeStation();
    cad::application().closeAll();
    QuantitiesFixture::TearDown();
  }
};
