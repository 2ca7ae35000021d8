// A program folder with the project templates (Rod.mdb, rod.dxf, rod1.dxf) and a home folder,
// both temporary, and helpers to make project folders in them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cad/application.h"
#include "platform/dao/database.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/project/layout.h"
#include "shared/schema/schema.h"
#include "tests/platform/dao/temp_folder.h"

class ProjectFolders {
 public:
  ProjectFolders() {
    sys::setProgramFolder(prog.path());
    sys::setHomeFolder(home.path());
    saved_ = std::filesystem::current_path();
    // The template database, with a row in each table a new project empties.
    dao::Database db = dao::Database::create(prog / "Rod.mdb", dbkeys::password(dbkeys::Key::Project));
    for (const auto& t : schema::projectTemplateTables()) db.createTable(t);
    db.execute("Insert Into LSect (Chn) Values ('00-000')");
    db.execute("Insert Into CSect (Chn, Side, Oft) Values ('00-000', 'C', 0)");
    db.execute("Insert Into Plan (Chn) Values ('00-000')");
    db.execute("Insert Into dddd (dddd) Values ('template row')");
    db.close();
    drawing(prog / "rod.dxf", "ROD");
    drawing(prog / "rod1.dxf", "ROD1");
  }
  ~ProjectFolders() {
    forms::unloadAll();
    cad::application().closeAll();
    std::filesystem::current_path(saved_);
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }

  // A drawing with one layer named `mark`, to tell copies apart.
  static void drawing(const std::filesystem::path& file, const std::string& mark) {
    cad::Document& d = cad::application().newDocument();
    d.layers().add(mark);
    d.saveAs(file);
    cad::application().close(d);
  }

  // A project folder under home made as a copy of the template, with `withTables` or without
  // NLay and VCur, and its dddd holding `lines`.
  std::filesystem::path project(const std::string& name, bool withNewTables = true,
                                const std::vector<std::string>& lines = {"NH4", "Sub", "Div", "$Me"}) {
    auto dir = home.path() / name;
    std::filesystem::create_directories(dir);
    dao::Database db = dao::Database::create(dir / "Road.mdb", dbkeys::password(dbkeys::Key::Project));
    for (const auto& t : schema::projectTemplateTables())
      if (withNewTables || (t.name != "NLay" && t.name != "VCur")) db.createTable(t);
    for (const auto& l : lines) db.execute("Insert Into dddd (dddd) Values (?)", {l});
    db.close();
    return dir;
  }

  static std::vector<std::string> column(const std::filesystem::path& db, const std::string& table,
                                         const std::string& field) {
    dao::Database d = road::openProjectDb(db);
    dao::Recordset rs = d.openTable(table);
    std::vector<std::string> out;
    for (; !rs.eof(); rs.moveNext()) out.push_back(rs.get(field).toText());
    rs.close();
    d.close();
    return out;
  }

  // The rows a query gives, each field as text.
  static std::vector<std::vector<std::string>> query(dao::Database& db, const std::string& sql) {
    std::vector<std::vector<std::string>> out;
    auto rs = db.openQuery(sql);
    for (; !rs.eof(); rs.moveNext()) {
      out.emplace_back();
      for (int i = 0; i < static_cast<int>(rs.fields().size()); ++i) out.back().push_back(rs.get(i).toText());
    }
    return out;
  }

  TempFolder prog, home;

 private:
  std::filesystem::path saved_;
};
