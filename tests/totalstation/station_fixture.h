// A program folder with the converter's working database and the project templates, a home
// folder for point files, and the converter started in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dao/database.h"
#include "platform/forms/testing/scripted_ui.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/schema/schema.h"
#include "shared/windows/program.h"
#include "tests/shared/project/project_fixture.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

class StationFolders : public ProjectFolders {
 public:
  StationFolders() {
    dao::Database db = dao::Database::create(prog / "main.mdb", dbkeys::password(dbkeys::Key::Converter));
    for (const auto& t : schema::converterTables()) db.createTable(t);
    db.close();
    sharedwin::endProgramHook() = [this] { ++ended; };
  }
  ~StationFolders() {
    forms::unloadAll();
    tostavi::closeStation();
    sharedwin::endProgramHook() = nullptr;
  }

  // Starts the converter and lets the version screen's timer tick once.
  tostavi::frmTostn& start() {
    forms::ScriptedUi s;
    EXPECT_TRUE(tostavi::Main());
    forms::get<tostavi::frmSplash>().Timer1_Timer();
    return forms::get<tostavi::frmTostn>();
  }

  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    auto p = home.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static long rows(const char* table) {
    return tostavi::station().DbMain.openQuery(std::string("Select * From ") + table).recordCount();
  }

  int ended = 0;
};
