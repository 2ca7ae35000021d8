// A program folder holding the field-book template, the login store (password "road") and a
// home folder, both temporary; helpers to make field-book files with given records.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/login/login.h"
#include "shared/schema/schema.h"
#include "shared/windows/login_window.h"
#include "shared/windows/pelorin.h"
#include "shared/windows/program.h"
#include "tests/platform/dao/temp_folder.h"

// Meant to be inherited beside ::testing::Test, so each test gets its own folders. The folder
// settings and window hooks it changes are shared by the whole process, so the destructor has to
// put back each one.
class FieldBookFolders {
 public:
  FieldBookFolders() {
    sys::setProgramFolder(prog.path());
    sys::setHomeFolder(home.path());
    // Built from the same schema and key as the books below, so a book made from the template
    // matches them.
    dao::Database db = dao::Database::create(prog / "grl.mdb", dbkeys::password(dbkeys::Key::FieldBook));
    for (const auto& t : schema::fieldBookTables()) db.createTable(t);
    db.close();
    // The hook captures this object, so it must not outlive it; the destructor clears it.
    sharedwin::endProgramHook() = [this] { ++ended; };
  }
  ~FieldBookFolders() {
    // Windows go first, while the hooks and both folders still exist. The folder members are
    // destroyed only after this body ends.
    forms::unloadAll();
    sharedwin::endProgramHook() = nullptr;
    sharedwin::frmLogin::onAccepted() = nullptr;
    sharedwin::frmLogin::drawingNote() = true;
    sharedwin::frmPelorin::onChosen() = nullptr;
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }

  void makeLoginStore(const std::string& password = "road") {
    dao::Database db = dao::Database::create(prog / "suprt.dll", dbkeys::password(dbkeys::Key::LoginStore));
    for (const auto& t : schema::loginStoreTables()) db.createTable(t);
    // Closed before setPassword, which is given no database and so has to reach the store by
    // itself.
    db.close();
    login::setPassword(password);
  }

  // One record of table Grl as stored (Null where a field is not given).
  struct Record {
    // Tests fill these by position, in the order of the insert below; nullptr stores Null.
    dao::Value chn, oft, b, i, f, hi, rl, rem;
  };
  std::filesystem::path book(const std::string& name, const std::vector<Record>& records) {
    auto file = home / name;
    dao::Database db = dao::Database::create(file, dbkeys::password(dbkeys::Key::FieldBook));
    for (const auto& t : schema::fieldBookTables()) db.createTable(t);
    for (const auto& r : records)
      db.execute("Insert Into Grl (Chn, Oft, B, i, F, HI, rl, Rem) Values (?, ?, ?, ?, ?, ?, ?, ?)",
                 {r.chn, r.oft, r.b, r.i, r.f, r.hi, r.rl, r.rem});
    // Closed before the path is returned, so the window can open or replace the file.
    db.close();
    return file;
  }
  // The records of a book as "Chn|Oft|B|i|F|HI|rl|Rem" texts.
  static std::vector<std::string> records(const std::filesystem::path& file) {
    dao::Database db = dao::Database::open(file, dbkeys::password(dbkeys::Key::FieldBook));
    dao::Recordset rs = db.openTable("Grl");
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext()) {
      std::string line;
      bool first = true;
      for (const char* f : {"Chn", "Oft", "B", "i", "F", "HI", "rl", "Rem"}) {
        dao::Value v = rs.get(f);
        // Null becomes the word "null", which keeps it distinct from a stored 0 or an empty text.
        line += (first ? "" : "|") + (v.isNull() ? std::string("null") : v.toText());
        first = false;
      }
      out.push_back(line);
    }
    rs.close();
    db.close();
    return out;
  }

  TempFolder prog, home;
  // How many times the end-of-program hook has been called.
  int ended = 0;
};

// A whole file's bytes.
inline std::string fileText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
