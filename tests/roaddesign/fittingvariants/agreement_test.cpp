// The Check and the fits beside it agree wherever their rules do: one table of sections without
// an existing carriageway, left and right panels equal, sides that meet the ground; each section
// is fitted on its own copy of one grid by every engine of the engine table, and the outcomes
// are compared as values: each row's side, offset, levels, filling, cutting and area, whether
// the row was inserted, and the six filling and cutting areas. Texts are compared only between
// engines that end, as the Check does, with the area calculation (the grid's texts and the nine
// labels): another may end with its grid write's formats ("--", "-- Nil --" where the area
// calculation writes "-"). Where an engine differs, the section names the rule that makes the
// difference, and the test requires the difference to be there.
//
// Offsets are shown to three digits, so that the offsets the grid shows are the fit's own to the
// millimetre.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "roaddesign/fitting/check.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/fittingvariants/medianfit.h"
#include "roaddesign/fittingvariants/uncheckedfit.h"
#include "shared/numbers/vb.h"
#include "tests/roaddesign/fitting/fixture.h"

namespace fittingvariants {
namespace {

using fitting::testing::fillGrid;
using fitting::testing::Reading;

struct Section {
  const char* name;
  std::vector<Reading> readings;
  std::function<void(fitting::Panels&)> panels;  // beyond the common panels below
  // Engines whose rows show other areas than the Check's on this section, each with the rule that
  // makes the difference; everything else of theirs agrees.
  std::map<std::string, const char*> rowAreasDiffer = {};
};
void PrintTo(const Section& s, std::ostream* os) { *os << s.name; }

// The common panels: a flat template 5 m a side (no camber, no shoulder fall), gutters unticked,
// fill 2 : 1, cut 1 : 1, the Mirror on, no existing carriageway, chkGut ticked.
fitting::Panels commonPanels() {
  fitting::Panels p;
  p.txtLW = p.txtRW = "5";
  p.chkPer = 0;
  p.txtCamHt = p.txtCamber = {"0", "0"};
  p.chkLG = p.chkRg = 0;
  p.cboDgOft = "3";
  return p;
}

// What a check leaves, as values.
struct Outcome {
  struct Row {
    std::string side;
    double offset, grl, frl, fill, cut, area;
    bool inserted;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;
  std::array<double, 6> areas{};  // filling left, right, total; cutting left, right, total
  std::vector<std::string> messages;
  // The grid's texts (columns 0 to 6, row by row) and the nine labels.
  std::vector<std::string> texts;
  bool operator==(const Outcome&) const = default;

  Outcome withoutTexts() const {
    Outcome o = *this;
    o.texts.clear();
    return o;
  }

  Outcome withoutRowAreas() const {
    Outcome o = *this;
    for (Row& r : o.rows) r.area = 0;
    return o;
  }
  std::vector<double> rowAreas() const {
    std::vector<double> out;
    for (const Row& r : rows) out.push_back(r.area);
    return out;
  }
};
void PrintTo(const Outcome& o, std::ostream* os) {
  for (const Outcome::Row& r : o.rows)
    *os << "\n  " << r.side << " " << r.offset << " grl " << r.grl << " frl " << r.frl << " fill " << r.fill
        << " cut " << r.cut << " area " << r.area << (r.inserted ? " inserted" : "");
  *os << "\n  areas";
  for (double a : o.areas) *os << " " << a;
}

Outcome outcomeOf(const forms::FlexGrid& g, const fitting::AreaLabels& l,
                  const fitting::RecordedMessages& ui) {
  Outcome o;
  auto v = [&](int r, int c) { return vb::Val(g.textMatrix(r, c)); };
  for (int r = 1; r < g.rows(); ++r)
    o.rows.push_back({g.textMatrix(r, 0), v(r, 1), v(r, 2), v(r, 3), v(r, 4), v(r, 5), v(r, 6),
                      g.cellBackColor(r, 1) == fitting::kCalcColor});
  o.areas = {vb::Val(l.lblFL), vb::Val(l.lblFR), vb::Val(l.lblFT),
             vb::Val(l.lblCL), vb::Val(l.lblCR), vb::Val(l.lblCT)};
  o.messages = ui.messages;
  for (int r = 1; r < g.rows(); ++r)
    for (int c = 0; c <= 6; ++c) o.texts.push_back(g.textMatrix(r, c));
  for (const std::string* label :
       {&l.lblFL, &l.lblFR, &l.lblFT, &l.lblCL, &l.lblCR, &l.lblCT, &l.lblGL, &l.lblGR, &l.lblGT})
    o.texts.push_back(*label);
  return o;
}

// One engine's run on its own copy of the section's grid and panels.
struct Run {
  explicit Run(const Section& s) : panels(commonPanels()) {
    fillGrid(grid, s.readings);
    for (int r = 1; r < grid.rows(); ++r)
      for (int c = 1; c < grid.cols(); ++c) grid.setCellBackColor(r, c, forms::kWindowBackground);
    s.panels(panels);
  }
  Outcome outcome() const { return outcomeOf(grid, labels, ui); }

  forms::FlexGrid grid{2, 8, 1, 1};
  fitting::Panels panels;
  fitting::FormVars vars;
  fitting::RecordedMessages ui;
  fitting::AreaLabels labels;
};

Outcome byCheck(const Section& s) {
  Run run(s);
  fitting::Check check(run.grid, run.panels, run.vars, run.ui, run.labels, nullptr);
  check.run();
  return run.outcome();
}

// The median source holds the chainage with a median, which the check reads and leaves aside.
dao::Recordset& medianSource() {
  struct Source {
    QTemporaryDir tmp;
    dao::Database db;
    dao::Recordset rs;
    Source() {
      db = dao::Database::create(std::filesystem::path(tmp.path().toStdString()) / "median.mdb", "median");
      db.createTable(medianTableDef());
      rs = db.openTable("Median");
      rs.addNew();
      rs.set("Chn", "01-000");
      rs.set("MOn", true);
      for (const char* f : {"LOF", "ROF", "crl", "lHt", "RHt"}) rs.set(f, 0.6f);
      rs.update();
    }
  };
  static Source source;
  return source.rs;
}

Outcome byMedianCheck(const Section& s) {
  Run run(s);
  MedianFit fit(run.grid, run.panels, run.vars, run.ui, run.labels, nullptr, medianSource(),
                [](const std::string&) {});
  fit.ChkDe("01-000");
  return run.outcome();
}

Outcome byUncheckedFit(const Section& s) {
  Run run(s);
  UncheckedFit fit(run.grid, run.panels, run.vars, run.ui, run.labels, nullptr);
  fit.OmGan();
  return run.outcome();
}

// The engines, the Check first: every other engine is compared with it.
struct Engine {
  const char* name;
  Outcome (*run)(const Section&);
  bool endsWithTheAreaCalculation;  // its texts are compared with the Check's
};
const Engine kEngines[] = {
    {"Check", byCheck, true}, {"median", byMedianCheck, false}, {"unchecked", byUncheckedFit, true}};

// Level ground at 100 on both sides of a centre 0.5 m above or below it.
std::vector<Reading> levelGround(const char* centreFrl) {
  return {{"Centr", "0", "100", centreFrl},
          {"Left", "2", "100"},
          {"Left", "6", "100"},
          {"Left", "12", "100"},
          {"Right", "2", "100"},
          {"Right", "6", "100"},
          {"Right", "12", "100"}};
}

// With chkGut ticked the median check ends with its grid write, whose Area cells show each strip
// worked on the fit's own offsets, from its single-precision value; the Check always ends with the
// area calculation, which works each strip again on the offsets as the grid shows them and shows
// it through its number text. The two can part in the last digit.
constexpr const char* kGridWriteAreas = "the median check keeps its grid write's strips (chkGut ticked)";

const Section kSections[] = {
    {"FlatFill", levelGround("100.5"), [](fitting::Panels&) {}},
    {"FlatCut", levelGround("99.5"), [](fitting::Panels&) {}},
    {"GroundCrossingBothSides",
     {{"Centr", "0", "100", "100.2"},
      {"Left", "1", "100"},
      {"Left", "2", "100.4"},
      {"Left", "3", "100"},
      {"Left", "7", "99"},
      {"Left", "9", "99"},
      {"Right", "1", "100.3"},
      {"Right", "3", "99.9"},
      {"Right", "5.5", "100.6"},
      {"Right", "9", "101.5"},
      {"Right", "12", "102.5"}},
     [](fitting::Panels&) {}},
    {"CuttingWithGutters",
     {{"Centr", "0", "101", "100"},
      {"Left", "2", "101.05"},
      {"Left", "5", "101.2"},
      {"Left", "5.3", "101.3"},
      {"Left", "9", "101.6"},
      {"Left", "14", "102"},
      {"Right", "3", "100.9"},
      {"Right", "6", "100.9"},
      {"Right", "12", "101.4"}},
     [](fitting::Panels& p) {
       p.chkLG = p.chkRg = 1;
       p.txtDDrn = {"0.3", "0.3"};
     },
     // The meeting point at 7.2587 shows as 7.259: 1.34 x 1.4587 / 2 = 0.977 against 0.978.
     {{"median", kGridWriteAreas}}},
    {"LeftSuperElevation",
     {{"Centr", "0", "100", "100.3"},
      {"Left", "1.5", "100.1"},
      {"Left", "4", "100.2"},
      {"Left", "10", "100"},
      {"Right", "1.5", "99.9"},
      {"Right", "4", "99.8"},
      {"Right", "10", "99.5"}},
     [](fitting::Panels& p) {
       p.superElevation = fitting::SuperElevation::LeftUp;
       p.txtCamHt = {"0.06", "0.06"};
       p.txtCamber = {"0.15", "0.15"};
     },
     // The strip from 4 to 5 is (0.22 + 0.285) / 2 = 0.2525: its single value shows 0.252, its
     // number text 0.253.
     {{"median", kGridWriteAreas}}},
    // Each side meets the ground at its reading at 7 and is in filling there, so a drain goes in
    // 1 m beyond, 1 m deep with 0.5 : 1 sides and a 0.5 m bottom, and its back slope meets the
    // ground between the outer top at 9.5 and the reading at 10.
    {"DrainBeyondAFilledSide",
     {{"Centr", "0", "100", "101"},
      {"Left", "2", "100"},
      {"Left", "6", "100"},
      {"Left", "7", "100"},
      {"Left", "7.5", "100.2"},
      {"Left", "8.25", "100.3"},
      {"Left", "8.75", "100.4"},
      {"Left", "9.25", "100.5"},
      {"Left", "10", "100.2"},
      {"Right", "2", "100"},
      {"Right", "6", "100"},
      {"Right", "7", "100"},
      {"Right", "7.5", "100.2"},
      {"Right", "8.25", "100.3"},
      {"Right", "8.75", "100.4"},
      {"Right", "9.25", "100.5"},
      {"Right", "10", "100.2"}},
     [](fitting::Panels& p) {
       p.chkGut = 0;
       p.chkLG = p.chkRg = 1;
       p.txtDDrn = {"1", "1"};
       p.txtDGNp = {"1", "1"};
     }},
};

class EnginesAgree : public ::testing::TestWithParam<Section> {};

TEST_P(EnginesAgree, RowsAndAreasAsValues) {
  const Section& s = GetParam();
  const Outcome reference = kEngines[0].run(s);
  EXPECT_TRUE(reference.messages.empty()) << ::testing::PrintToString(reference.messages);
  for (const Engine& e : kEngines) {
    SCOPED_TRACE(e.name);
    const Outcome o = e.endsWithTheAreaCalculation ? e.run(s) : e.run(s).withoutTexts();
    const Outcome ref = e.endsWithTheAreaCalculation ? reference : reference.withoutTexts();
    const auto rule = s.rowAreasDiffer.find(e.name);
    if (rule == s.rowAreasDiffer.end()) {
      EXPECT_EQ(o, ref);
    } else {
      EXPECT_EQ(o.withoutRowAreas(), ref.withoutRowAreas());
      EXPECT_NE(o.rowAreas(), ref.rowAreas()) << "expected to differ by: " << rule->second;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fits, EnginesAgree, ::testing::ValuesIn(kSections),
                         [](const auto& info) { return std::string(info.param.name); });

// The flat sections worked by hand: the formation edge at 5, the fill slope 2 : 1 meeting the
// ground 1 m further out, or the cut slope 1 : 1 half a metre further out.
TEST(EnginesAgree, FlatSectionsAsWorkedByHand) {
  struct Worked {
    const Section& section;
    double meeting;
    std::array<double, 6> areas;
  };
  const Worked worked[] = {{kSections[0], 6, {2.75, 2.75, 5.5, 0, 0, 0}},
                           {kSections[1], 5.5, {0, 0, 0, 2.625, 2.625, 5.25}}};
  for (const Worked& w : worked) {
    for (const Engine& e : kEngines) {
      SCOPED_TRACE(std::string(w.section.name) + " " + e.name);
      const Outcome o = e.run(w.section);
      EXPECT_EQ(o.areas, w.areas);
      for (const char* side : {"Left", "Right"}) {
        std::vector<double> offsets, frl;
        for (const Outcome::Row& r : o.rows) {
          if (r.side != side || r.frl == 0) continue;
          offsets.push_back(r.offset);
          frl.push_back(r.frl);
        }
        ASSERT_GE(offsets.size(), 3u) << side;
        // The carriageway edge (1.88), the reading at 2, the formation edge and the meeting point.
        EXPECT_EQ(offsets[offsets.size() - 2], 5) << side;
        EXPECT_EQ(frl[frl.size() - 2], w.section.readings[0].frl == "100.5" ? 100.5 : 99.5) << side;
        EXPECT_EQ(offsets.back(), w.meeting) << side;
        EXPECT_EQ(frl.back(), 100) << side << ": the meeting point lies on the ground";
      }
    }
  }
}

// Both variants start their pass at the centre reading: on a side without a carriageway the
// centre so takes the carriageway edge's level, 0.1 below the centre F.R.L. in height mode, and
// the shoulder beyond it starts from there. (The Check keeps the centre's level: its pass starts
// after the centre.)
TEST(VariantsStartAtTheCentre, ASideWithoutCarriagewayTakesTheEdgeLevelAtTheCentre) {
  const Section s{"NoCarriageway", levelGround("101"), [](fitting::Panels& p) {
                    p.txtCamWt = {"0", "0"};
                    p.txtCamHt = p.txtCamber = {"0.1", "0.1"};
                  }};
  for (const Engine& e : kEngines) {
    if (std::string(e.name) == "Check") continue;
    SCOPED_TRACE(e.name);
    const Outcome o = e.run(s);
    std::vector<std::string> rows;
    for (const Outcome::Row& r : o.rows)
      rows.push_back(r.side + " " + vb::CStr(r.offset) + " " + vb::CStr(r.frl) + (r.inserted ? " *" : ""));
    // The centre and the shoulder at the edge level; the formation edge at 5, the fill slope
    // 2 : 1 meeting the ground at 6.8.
    EXPECT_EQ(rows, (std::vector<std::string>{"Centr 0 100.9", "Left 2 100.9", "Left 5 100.9 *", "Left 6 100.4",
                                              "Left 6.8 100 *", "Left 12 0", "Right 2 100.9", "Right 5 100.9 *",
                                              "Right 6 100.4", "Right 6.8 100 *", "Right 12 0"}));
  }
}

}  // namespace
}  // namespace fittingvariants
