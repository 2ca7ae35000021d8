// Small cross-sections for the fit's tests: a grid of readings, the panels, the form values and
// a recorder of messages, with a Fit bound to them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/fit.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/conv/varnok.h"

namespace fitting::testing {

struct Reading {
  std::string side;
  std::string offset;
  std::string grl;
  std::string frl = "--";
};

inline void fillGrid(forms::FlexGrid& g, const std::vector<Reading>& readings) {
  g.setCols(8);
  g.setRows(static_cast<int>(readings.size()) + 1);
  const char* heads[] = {"Side", "Offset", "G.R.L.", "F.R.L.", "Filing", "Cuting", "Area", "Rem"};
  for (int c = 0; c < 8; ++c) g.setTextMatrix(0, c, heads[c]);
  for (size_t i = 0; i < readings.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, 0, readings[i].side);
    g.setTextMatrix(r, 1, readings[i].offset);
    g.setTextMatrix(r, 2, readings[i].grl);
    g.setTextMatrix(r, 3, readings[i].frl);
  }
}

// Column c of the grid's data rows, in order.
inline std::vector<std::string> gridColumn(const forms::FlexGrid& g, int c) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rows(); ++r) out.push_back(g.textMatrix(r, c));
  return out;
}

// Level text as the grid shows levels: "#0.0##".
inline std::string lv(double v) { return road::objG2().Fm3(static_cast<float>(v)); }

// Column c of the grid's rows on one side ('L', 'R', 'C': the side text's first letter), in grid
// order.
inline std::vector<std::string> sideColumn(const forms::FlexGrid& g, char side, int c) {
  std::vector<std::string> out;
  for (int r = 1; r < g.rows(); ++r)
    if (g.textMatrix(r, 0)[0] == side) out.push_back(g.textMatrix(r, c));
  return out;
}

// The grid row of the side showing that offset text; 0 when there is none.
inline int sideRow(const forms::FlexGrid& g, char side, const std::string& offset) {
  for (int r = 1; r < g.rows(); ++r)
    if (g.textMatrix(r, 0)[0] == side && g.textMatrix(r, 1) == offset) return r;
  return 0;
}

// One side's rows of a work table in order as "offset:F.R.L." (F.R.L. "0" for none; "*" marks a
// row the fit inserted).
inline std::vector<std::string> sideRows(const WorkTable& t, char side) {
  std::vector<std::string> out;
  for (int r = 1; r < t.rowCount(); ++r) {
    if (t[r].side.empty() || t[r].side[0] != side) continue;
    out.push_back(lv(static_cast<float>(t[r].offset)) + ":" + (t[r].frl == 0 ? "0" : lv(t[r].frl)) +
                  (t[r].calc ? "*" : ""));
  }
  return out;
}

class FitFixture : public ::testing::Test {
 protected:
  FitFixture() : grid(2, 8, 1, 1), fit(grid, panels, vars, ui) {
    panels.txtLW = "3.75";
    panels.txtRW = "3.75";
    // A section in filling: centre F.R.L. above a level ground.
    fillGrid(grid, {{"Centr", "0", "100.000", "100.200"},
                    {"Left", "2", "100"},
                    {"Left", "6", "100"},
                    {"Left", "12", "100"},
                    {"Right", "2", "100"},
                    {"Right", "6", "100"},
                    {"Right", "12", "100"}});
  }

  void section(const std::vector<Reading>& readings) { fillGrid(grid, readings); }

  // The Check command's checks and the fit's stages up to the fitted work table.
  bool check() { return fit.checkCommand() && fit.inputStage() && fit.fitPass(); }
  // The preview's way in: the fit without the Check command's own checks.
  bool preview() { return fit.inputStage() && fit.fitPass(); }

  const WorkTable& table() const { return fit.table(); }
  // The table row of the reading on side ('L' or 'R') at the offset; 0 when there is none.
  int rowAt(char side, double offset) const {
    for (int r = 1; r < table().rowCount(); ++r) {
      const WorkRow& w = table()[r];
      if (!w.side.empty() && w.side[0] == side && static_cast<float>(w.offset) == static_cast<float>(offset))
        return r;
    }
    return 0;
  }
  // Offsets of one side in table order.
  std::vector<float> offsets(char side) const {
    std::vector<float> out;
    for (int r = 1; r < table().rowCount(); ++r)
      if (!table()[r].side.empty() && table()[r].side[0] == side)
        out.push_back(static_cast<float>(table()[r].offset));
    return out;
  }

  forms::FlexGrid grid;
  Panels panels;
  FormVars vars;
  RecordedMessages ui;
  Fit fit;
};

}  // namespace fitting::testing
