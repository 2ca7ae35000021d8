// The main window on a fixture project, with sections typed straight into its grid, for the
// tests of the Check and Cal commands and of the batch runs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/fitting/check.h"
#include "roaddesign/section/datum.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/frmmain_checkstate.h"
#include "roaddesign/section/project.h"

namespace sectiontest {

struct Row {
  std::string side, offset, grl, frl;
};

// Level ground at 100 with the centre formation 0.2 above it: the template fills.
inline const std::vector<Row> kFillSection = {{"Centr", "0", "100.000", "100.200"},
                                              {"Left", "2", "100", ""},
                                              {"Left", "6", "100", ""},
                                              {"Left", "12", "100", ""},
                                              {"Right", "2", "100", ""},
                                              {"Right", "6", "100", ""},
                                              {"Right", "12", "100", ""}};

// Ground crossing 0 m on a sea-level datum (formation widths 3.75, rounding step 0.005).
// The ground of Left 2 is a level, but the step rounds it to 0.000, which the project's files
// read as none: the check refuses the section.
inline const std::vector<Row> kGroundRoundedTo0 = {
    {"Centr", "0", "0.100", "0.300"}, {"Left", "2", "0.002", ""},  {"Left", "4", "0.200", ""},
    {"Left", "6", "0.100", ""},       {"Right", "2", "0.050", ""}, {"Right", "4", "0.100", ""},
    {"Right", "6", "0.200", ""}};
// The refusal, with the offset as the grid shows it (a loaded section shows "2.00").
inline std::string roundedTo0Refusal(const std::string& offset = "2") {
  return "Row 2, G.R.L.: the reading at Left " + offset +
         " has the ground level 0.002, which the rounding step 0.005 makes 0.000; a ground level of 0.000 "
         "reads as no level in the project's files: type one at least 0.005 m above or below 0 m, or delete "
         "the reading.";
}
// The same section with the ground of Left 2 kept off 0.000 by the step: it checks as any other.
inline const std::vector<Row> kGroundOff0 = {{"Centr", "0", "0.100", "0.300"}, {"Left", "2", "0.003", ""},
                                             {"Left", "4", "0.200", ""},       {"Left", "6", "0.100", ""},
                                             {"Right", "2", "0.050", ""},      {"Right", "4", "0.100", ""},
                                             {"Right", "6", "0.200", ""}};
// Left 10 without a ground level between -0.120 and 0.120: the plain area calculation would fill
// 0.000 there, the check refuses it as a reading without ground.
inline const std::vector<Row> kGroundInterpolatedTo0 = {{"Centr", "0", "-0.200", "0.500"},
                                                        {"Left", "5", "-0.120", "0.500"},
                                                        {"Left", "10", "", "0.500"},
                                                        {"Left", "15", "0.120", "0.500"},
                                                        {"Right", "5", "0.100", "0.500"}};
inline std::string interpolatedTo0Refusal(const std::string& offset = "10") {
  return "Row 3, G.R.L.: the reading at Left " + offset +
         " has no ground level, and the one interpolated between its neighbours is 0.000; a ground level of "
         "0.000 reads as no level in the project's files: type one at least 0.005 m above or below 0 m, or "
         "delete the reading.";
}
inline std::string left10WithoutGround(const std::string& offset = "10") {
  return "Row 3, G.R.L.: the reading at Left " + offset +
         " has no ground level; type its ground level or delete the reading.";
}
// Ground crossing 0 m far out on both sides: the fit meets it where its ground comes out 0.000.
inline const std::vector<Row> kMeetingAt0 = {{"Centr", "0", "0.004", "5"},
                                             {"Left", "4", "0.004", ""},
                                             {"Left", "30", "-0.004", ""},
                                             {"Right", "4", "0.004", ""},
                                             {"Right", "30", "-0.004", ""}};

inline void copyGrid(const forms::FlexGrid& from, forms::FlexGrid& to) {
  to.setCols(from.cols());
  to.setRows(from.rows());
  for (int r = 0; r < from.rows(); ++r)
    for (int c = 0; c < from.cols(); ++c) to.setTextMatrix(r, c, from.textMatrix(r, c));
}

// A copy of the window's section (grid and boxes) for a fit's engine to run on, with the window's
// datum routine: what the engine leaves there is what the window's own operation must show.
struct SectionCopy {
  explicit SectionCopy(frmMain& w) {
    copyGrid(*w.MSFG, grid);
    checkpanels::readPanels(w, panels);
  }
  static fitting::DatumHook datum() {
    return [](const forms::FlexGrid& g, std::string& d) { road::writeDatum(g, d); };
  }
  forms::FlexGrid grid{2, 8, 1, 1};
  fitting::Panels panels;
  fitting::FormVars vars;
  fitting::RecordedMessages ui;
  fitting::AreaLabels labels;
};

// The window shows what the engine left on the copy: the grid (texts and inserted rows), the nine
// labels, the datum and the level range.
inline void expectWindowShows(const frmMain& w, const SectionCopy& ref) {
  ASSERT_EQ(w.MSFG->rows(), ref.grid.rows());
  for (int r = 1; r < ref.grid.rows(); ++r) {
    for (int c = 0; c < 7; ++c)
      EXPECT_EQ(w.MSFG->textMatrix(r, c), ref.grid.textMatrix(r, c)) << r << "," << c;
    EXPECT_EQ(w.MSFG->cellBackColor(r, 1), ref.grid.cellBackColor(r, 1)) << r;
  }
  const fitting::AreaLabels& l = ref.labels;
  const std::vector<std::pair<forms::Label*, std::string>> shown = {
      {w.lblFL, l.lblFL}, {w.lblFR, l.lblFR}, {w.lblFT, l.lblFT}, {w.lblCL, l.lblCL}, {w.lblCR, l.lblCR},
      {w.lblCT, l.lblCT}, {w.lblGL, l.lblGL}, {w.lblGR, l.lblGR}, {w.lblGT, l.lblGT}};
  for (const auto& [label, text] : shown) EXPECT_EQ(label->caption(), text);
  EXPECT_EQ(w.txtDtm->text(), ref.panels.txtDtm);
  EXPECT_NE(w.txtDtm->text(), "");
  EXPECT_EQ(road::LowLvl, ref.vars.LowLvl);
  EXPECT_EQ(road::HighLvl, ref.vars.HighLvl);
}

class CheckWindow : public ProjectFixture {
 protected:
  // The main window on a project with one stored chainage, in edit mode.
  frmMain& openWindow() {
    fs_ = makeProject("P", {{"00-000"}});
    forms::ScriptedUi s;
    frmMain& w = forms::get<frmMain>();
    EXPECT_TRUE(w.openProject(fs_.string()));
    w.Enb();
    return w;
  }

  static void typeSection(frmMain& w, const std::vector<Row>& rows) {
    w.Initl();
    w.MSFG->setRows(static_cast<int>(rows.size()) + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      w.MSFG->setTextMatrix(r, 0, rows[i].side);
      w.MSFG->setTextMatrix(r, 1, rows[i].offset);
      w.MSFG->setTextMatrix(r, 2, rows[i].grl);
      w.MSFG->setTextMatrix(r, 3, rows[i].frl);
      for (int c = 4; c < 8; ++c) w.MSFG->setTextMatrix(r, c, "");
      for (int c = 1; c < 8; ++c) w.MSFG->setCellBackColor(r, c, forms::kWindowBackground);
    }
  }

  std::filesystem::path fs_;
};

}  // namespace sectiontest
