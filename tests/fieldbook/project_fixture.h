// A road project database made from the shipped template, holding three chainages with a
// centre reading and a left and a right reading at 3.5 each, and its contents as text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "shared/project/layout.h"

struct FixtureProject {
  // Chainages 00-000, 00-020, 00-040: LSect Grl 100 + k, no Frl; CSect ground readings
  // ("GG", Calc set where the road design program inserted them) at C 0, L 3.5, R 3.5.
  static std::filesystem::path make(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    auto file = folder / "Road.mdb";
    std::filesystem::copy_file(std::filesystem::path(ROAD_PROGRAM_DIR) / road::kProjectDbTemplate, file);
    dao::Database db = road::openProjectDb(file);
    const char* chns[] = {"00-000", "00-020", "00-040"};
    for (int k = 0; k < 3; ++k) {
      db.execute("Insert Into LSect (Chn, Grl) Values (?, ?)", {chns[k], 100.0 + k});
      for (const char* side : {"C", "L", "R"})
        db.execute("Insert Into CSect (Chn, Side, Oft, Grl, Area, Calc, Rmk) Values (?, ?, ?, ?, ?, ?, ?)",
                   {chns[k], side, *side == 'C' ? 0.0 : 3.5, 99.5 + k, 1.25, *side == 'R', "GG"});
    }
    db.close();
    return file;
  }

  // "Chn Grl Frl" of every LSect row and "Chn Side Oft Grl Frl Area Calc Rmk" of every CSect
  // reading, in key order; "-" for Null.
  static std::vector<std::string> dump(const std::filesystem::path& file) {
    dao::Database db = road::openProjectDb(file);
    std::vector<std::string> out;
    auto rows = [&](const char* sql, std::vector<const char*> fields) {
      dao::Recordset rs = db.openQuery(sql);
      for (; !rs.eof(); rs.moveNext()) {
        std::string line;
        for (const char* f : fields) {
          dao::Value v = rs.get(f);
          line += (line.empty() ? "" : " ") + (v.isNull() ? std::string("-") : v.toText());
        }
        out.push_back(line);
      }
    };
    rows("Select * From LSect Order By Chn", {"Chn", "Grl", "Frl"});
    rows("Select * From CSect Order By Chn, Side, Oft",
         {"Chn", "Side", "Oft", "Grl", "Frl", "Area", "Calc", "Rmk"});
    db.close();
    return out;
  }
};
