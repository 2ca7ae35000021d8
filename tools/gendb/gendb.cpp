// Writes the empty databases that ship in the program folder: the project template Rod.mdb,
// the field-book template grl.mdb, the converter's working database main.mdb and the login
// store suprt.dll (holding the hash of the initial login password).
//
//   gendb <program folder>
//
// Each file is built under a temporary name and renamed into place when complete.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/login/login.h"
#include "shared/schema/schema.h"

namespace fs = std::filesystem;

namespace {

// The login password of a fresh installation; the password window changes it.
constexpr const char* kInitialLoginPassword = "road";

void removeWithJournal(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path p = file;
    p += suffix;
    fs::remove(p);
  }
}

void make(const fs::path& file, const std::string& password, const std::vector<dao::TableDef>& tables,
          const std::function<void(dao::Database&)>& fill = {}) {
  fs::path tmp = file;
  tmp += ".tmp";
  removeWithJournal(tmp);
  {
    dao::Database db = dao::Database::create(tmp, password);
    for (const auto& t : tables) db.createTable(t);
    if (fill) fill(db);
    db.close();
  }
  removeWithJournal(file);
  fs::rename(tmp, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gendb <program folder>\n";
    return 2;
  }
  try {
    fs::path out = argv[1];
    fs::create_directories(out);
    fs::path keys = out / dbkeys::kFileName;
    using dbkeys::Key;
    make(out / "Rod.mdb", dbkeys::password(Key::Project, keys), schema::projectTemplateTables());
    make(out / "grl.mdb", dbkeys::password(Key::FieldBook, keys), schema::fieldBookTables());
    make(out / "main.mdb", dbkeys::password(Key::Converter, keys), schema::converterTables());
    make(out / "suprt.dll", dbkeys::password(Key::LoginStore, keys), schema::loginStoreTables(),
         [](dao::Database& db) {
           dao::Recordset rs = db.openTable("Pwd");
           rs.addNew();
           rs.set("pwd", login::hashPassword(kInitialLoginPassword));
           rs.update();
         });
  } catch (const std::exception& e) {
    std::cerr << "gendb: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
