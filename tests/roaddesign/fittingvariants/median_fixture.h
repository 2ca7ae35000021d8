// The median check's fixture: a median source in a temporary database, a grid, the panels and the
// form values, with a MedianFit bound to them. Its sections are worked by hand.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/error.h"
#include "roaddesign/fittingvariants/medianfit.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fittingvariants::mediantest {

using fitting::testing::fillGrid;
using fitting::testing::lv;
using fitting::testing::Reading;

// A median table as a project could hold it: one record per chainage text.
inline dao::Database medianDb(const std::filesystem::path& file) {
  dao::Database db = dao::Database::create(file, "median");
  db.createTable(medianTableDef());
  return db;
}

// Level ground at 100 with the centre formation 1 m above it, a flat template 5 m wide (no
// camber, no shoulder fall) and no gutters: every level of the fit can be worked by hand.
inline const std::vector<Reading> kFill = {
    {"Centr", "0", "100", "101"}, {"Left", "2", "100"},  {"Left", "6", "100"},  {"Left", "12", "100"},
    {"Right", "2", "100"},        {"Right", "6", "100"}, {"Right", "12", "100"}};

// The table tests set the fixture's inputs through lambdas, so its members are public.
class MedianFitTest : public ::testing::Test {
 public:
  MedianFitTest()
      : db(medianDb(std::filesystem::path(tmp.path().toStdString()) / "median.mdb")),
        source(db.openTable("Median")),
        fit(
            grid, panels, vars, ui, labels, [this](const forms::FlexGrid&, std::string&) { ++datumCalls; },
            source,
            [this](const std::string& chn) {
              seeks.push_back(chn);
              if (seekFails) throw forms::Error(3021, "No current record.");
            }) {
    panels.txtLW = panels.txtRW = "5";
    panels.chkPer = 0;
    panels.txtCamHt = {"0", "0"};
    panels.txtCamber = {"0", "0"};
    panels.chkLG = panels.chkRg = 0;
    fillGrid(grid, kFill);
  }

  // A section as the window loads one: its readings, none of them marked as inserted.
  void section(const std::vector<Reading>& readings) {
    fillGrid(grid, readings);
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(r, c, forms::kWindowBackground);
  }
  void record(const std::string& chn, dao::Value on, dao::Value lof = 1.2f) {
    source.addNew();
    source.set("Chn", chn);
    source.set("MOn", on);
    source.set("LOF", lof);
    source.set("ROF", 1.4f);
    source.set("crl", 100.3f);
    source.set("lHt", 0.15f);
    source.set("RHt", 0.2f);
    source.update();
  }
  bool run(const std::string& chn = "00-100") { return fit.ChkDe(chn); }

  // One side's rows in table order as "offset:F.R.L." (F.R.L. "0" for none; "*" marks a row
  // the fit inserted).
  std::vector<std::string> rows(char side) const { return fitting::testing::sideRows(fit.table(), side); }
  int rowAt(char side, float offset) const {
    const fitting::WorkTable& t = fit.table();
    for (int r = 1; r < t.rowCount(); ++r)
      if (!t[r].side.empty() && t[r].side[0] == side && static_cast<float>(t[r].offset) == offset) return r;
    return 0;
  }
  void markInserted(int r) {
    for (int c = 1; c < 8; ++c) grid.setCellBackColor(r, c, fitting::kCalcColor);
  }

  QTemporaryDir tmp;
  dao::Database db;
  dao::Recordset source;
  forms::FlexGrid grid{2, 8, 1, 1};
  fitting::Panels panels;
  fitting::FormVars vars;
  fitting::RecordedMessages ui;
  fitting::AreaLabels labels;
  int datumCalls = 0;              // the window's datum routine, run by the area calculation
  std::vector<std::string> seeks;  // the chainages the check positioned LSect on
  bool seekFails = false;          // the LSect cursor fails (as when it is not open)
  MedianFit fit;
};

}  // namespace fittingvariants::mediantest
