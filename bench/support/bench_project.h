// A project made for a benchmark in a temporary folder: a copy of the shipped empty project
// database, filled by the bench in one transaction, with a "Generated" line of work, the range
// file naming the given chainages, and a program folder of its own.
#pragma once

#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dao/database.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"

namespace benchsupport {

// Chainage text of whole metres with three kilometre digits (a 200 km road keeps one width), or
// `kmDigits` of them for a longer road.
inline std::string chainageText(int metres, int kmDigits = 3) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d-%03d", kmDigits, metres / 1000, metres % 1000);
  return buf;
}

struct BenchProject {
  QTemporaryDir tmp;
  std::filesystem::path project, program;

  BenchProject(const char* name, const std::function<void(dao::Database&)>& fill, const std::string& from,
               const std::string& to) {
    namespace fs = std::filesystem;
    fs::path root = tmp.path().toStdString();
    project = root / name;
    program = root / "prog";
    fs::create_directories(project);
    fs::create_directories(program);
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "Rod.mdb", project / "Road.mdb");
    dao::Database db = dao::Database::open(project / "Road.mdb", dbkeys::password(dbkeys::Key::Project));
    {
      dao::Transaction t(db);
      fill(db);
      dao::Recordset d = db.openTable("dddd");
      d.addNew();
      d.set("dddd", "Generated");
      d.update();
      t.commit();
    }
    db.close();
    std::ofstream(project / "tmp.tmp", std::ios::binary) << from << "\r\n" << to << "\r\n";
    sys::setProgramFolder(program);
  }
};

}  // namespace benchsupport
