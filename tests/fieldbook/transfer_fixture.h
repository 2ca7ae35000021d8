// The field-book folders with the project templates beside them (a template database holding a
// row in each table a new project empties, and two drawing templates), a projects root under
// home, a saved book, and readers of what a transfer made.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fieldbook/grlfile.h"
#include "shared/project/layout.h"
#include "tests/fieldbook/fixture.h"

class TransferFolders : public FieldBookFolders {
 public:
  // `lsect` is the template's LSect (all columns by default).
  explicit TransferFolders(const dao::TableDef& lsect = schema::lsect()) {
    dao::Database db = dao::Database::create(prog / "Rod.mdb", dbkeys::password(dbkeys::Key::Project));
    for (const auto& t : schema::projectTemplateTables()) db.createTable(t.name == "LSect" ? lsect : t);
    db.execute("Insert Into LSect (Chn) Values ('99-000')");
    db.execute("Insert Into CSect (Chn, Side, Oft) Values ('99-000', 'C', 0)");
    db.execute("Insert Into Plan (Chn) Values ('99-000')");
    db.execute("Insert Into dddd (dddd) Values ('template row')");
    db.close();
    sys::writeLines(prog / "rod.dxf", {"0", "SECTION", "0", "ENDSEC", "0", "EOF"});
    sys::writeLines(prog / "rod1.dxf", {"0", "SECTION", "0", "ENDSEC", "0", "EOF"});
    std::filesystem::create_directories(root);
  }

  // Everything under the projects root, names only, sorted.
  std::vector<std::string> underRoot() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> inProgramFolder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(prog.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The rows of `table` of a project's Road.mdb, each as the texts of `fields` joined by "|"
  // ("null" for Null), in stored order.
  static std::vector<std::string> rows(const std::filesystem::path& folder, const std::string& table,
                                       const std::vector<std::string>& fields) {
    dao::Database db = road::openProjectDb(folder / road::kProjectDb);
    dao::Recordset rs = db.openTable(table);
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext()) {
      std::string line;
      for (size_t i = 0; i < fields.size(); ++i) {
        dao::Value v = rs.get(fields[i]);
        line += (i ? "|" : "") + (v.isNull() ? std::string("null") : v.toText());
      }
      out.push_back(line);
    }
    rs.close();
    db.close();
    return out;
  }

  std::filesystem::path root = home / "Road";
};
