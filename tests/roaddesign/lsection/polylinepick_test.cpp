// Grade points from a polyline drawn over a section, on plain data: the answers, the rows and
// list lines, the marker message and the selection-set name.
#include <gtest/gtest.h>

#include "platform/forms/error.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/lsection/polylinepick.h"

namespace {

using PickRows = std::vector<std::array<std::string, 5>>;
using Lines = std::vector<std::string>;

// The polyline of a section drawn from 01-250 at datum 95 and 1:1000 / 1:100.
const std::vector<double> kLine = {5, 2.3, 10, 2.8, 15, 2.8, 20, 1.8};

// Each answer is a number of its kind by the one rule: the datum a level (its whole part), the
// start a chainage text, the scale one that can be drawn (blank or 0 for 1:1000). Anything else is
// refused by the answer's name, never read for the number it begins with.
TEST(PolylinePick, AnswersReadByTheNumberRule) {
  struct Answer {
    road::Checked (*read)(std::string_view);
    const char* typed;
    double value;         // when taken
    const char* refused;  // the refusal's beginning, when refused
  };
  const Answer answers[] = {
      {lsection::pickDatum, "95", 95, nullptr},
      {lsection::pickDatum, "94.7", 94, nullptr},
      {lsection::pickDatum, "-0.5", -1, nullptr},
      {lsection::pickDatum, "", 0, nullptr},
      {lsection::pickDatum, " 102 ", 102, nullptr},
      {lsection::pickDatum, "1OO", 0, "Datum: \"1OO\""},
      {lsection::pickDatum, "&H1A", 0, "Datum: \"&H1A\""},
      {lsection::pickDatum, "abc", 0, "Datum: \"abc\""},
      {lsection::pickDatum, "95,5", 0, "Datum: \"95,5\""},
      {lsection::pickDatum, "40000", 0, "Datum: \"40000\" is not a level"},
      {lsection::pickStart, "01-250", 1250, nullptr},
      {lsection::pickStart, "01-250X", 1250, nullptr},
      {lsection::pickStart, "01-250.5", 1250.5, nullptr},
      {lsection::pickStart, " 02-540 ", 2540, nullptr},
      {lsection::pickStart, "0I-250", 0, "Starting Chainage: \"0I-250\" is not a chainage"},
      {lsection::pickStart, "1250", 0, "Starting Chainage: \"1250\" is not a chainage"},
      {lsection::pickScaleFactor, "1000", 1, nullptr},
      {lsection::pickScaleFactor, "2000", 2, nullptr},
      {lsection::pickScaleFactor, "500", 0.5, nullptr},
      {lsection::pickScaleFactor, "", 1, nullptr},
      {lsection::pickScaleFactor, "0", 1, nullptr},
      {lsection::pickScaleFactor, "x", 0, "Horizontal Scale: \"x\""},
      {lsection::pickScaleFactor, "1OOO", 0, "Horizontal Scale: \"1OOO\""},
      {lsection::pickScaleFactor, "0.5", 0, "Horizontal Scale: \"0.5\" is not a scale"},
      {lsection::pickScaleFactor, "-1000", 0, "Horizontal Scale: \"-1000\" is not a scale"},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.typed);
    const road::Checked c = a.read(a.typed);
    if (a.refused) {
      EXPECT_FALSE(c.ok());
      EXPECT_TRUE(c.refusal.starts_with(a.refused)) << c.refusal;
    } else {
      ASSERT_TRUE(c.ok()) << c.refusal;
      EXPECT_DOUBLE_EQ(c.value, a.value);
    }
  }
  // The three together: the first refusal, and the answers kept as they were.
  lsection::PickAnswers kept{7, 8, 9};
  EXPECT_TRUE(lsection::readPickAnswers("95", "01-25O", "1000", kept).starts_with("Starting Chainage: "));
  EXPECT_EQ(kept.datum, 7);
  EXPECT_EQ(kept.start, 8);
  EXPECT_EQ(kept.scale, 9);
  EXPECT_EQ(lsection::readPickAnswers("95.7", "01-250", "", kept), "");
  EXPECT_EQ(kept.datum, 95);
  EXPECT_EQ(kept.start, 1250);
  EXPECT_EQ(kept.scale, 1);
}

TEST(PolylinePick, OneRowAndOneLinePerVertex) {
  lsection::Picked p = lsection::pickRows(kLine, {95, 1250, 1});
  EXPECT_EQ(p.rows, (PickRows{{"1", "01-300", "", "", "97.300"},
                              {"2", "01-350", "50.", "100.00", "97.800"},
                              {"3", "01-400", "50.", "0", "97.800"},
                              {"4", "01-450", "50.", "-50.00", "96.800"}}));
  EXPECT_EQ(p.lines, (Lines{"1.300, 97.300", "1.350, 97.800", "1.400, 97.800", "1.450, 96.800"}));

  p = lsection::pickRows(kLine, {95, 1250, 2});
  EXPECT_EQ(p.rows, (PickRows{{"1", "01-350", "", "", "99.600"},
                              {"2", "01-450", "100.", "100.00", "100.600"},
                              {"3", "01-550", "100.", "0", "100.600"},
                              {"4", "01-650", "100.", "-50.00", "98.600"}}));

  // A start with metre decimals; one vertex; a lone last number is no vertex.
  p = lsection::pickRows({0.05, 0, 7}, {-3, 1250.5, 1});
  EXPECT_EQ(p.rows, (PickRows{{"1", "01-251", "", "", "-3.000"}}));
  EXPECT_EQ(p.lines, (Lines{"1.251, -3.000"}));
  EXPECT_TRUE(lsection::pickRows({}, {95, 0, 1}).rows.empty());
}

TEST(PolylinePick, TheQuickListingWritesKilometresWithASlash) {
  EXPECT_EQ(lsection::quickLines(kLine, 95, 1250),
            (Lines{"1./300, 97.300", "1./350, 97.800", "1./400, 97.800", "1./450, 96.800"}));
  EXPECT_EQ(lsection::quickLines({0, 0}, 0, 0), (Lines{"0./000, 0.000"}));
}

// The grid holds exactly the picked rows: what an earlier grade line left on row 1 goes.
TEST(PolylinePick, PickedRowsReplaceTheGrid) {
  forms::FlexGrid g;
  lsection::layOutGradeGrid(g);
  lsection::fillGradeGrid(g, {{"00-000", 2, 100}, {"00-100", 3, 102}, {"00-200", 0, 105}});
  g.setTextMatrix(1, lsection::gcol::Frl2, "x");
  lsection::showPickRows(g, lsection::pickRows({5, 2.3, 10, 2.8}, {95, 1250, 1}));
  ASSERT_EQ(g.rows(), 3);
  const std::vector<std::string> want[] = {{"1", "01-300", "", "", "97.300", ""},
                                           {"2", "01-350", "50.", "100.00", "97.800", ""}};
  for (int r = 1; r <= 2; ++r)
    for (int c = 0; c < lsection::kGradeCols; ++c)
      EXPECT_EQ(g.textMatrix(r, c), want[r - 1][static_cast<size_t>(c)]) << r << "," << c;
  // No vertex: the grid stays.
  lsection::showPickRows(g, {});
  EXPECT_EQ(g.rows(), 3);
}

TEST(PolylinePick, MarkerMessageListsTheItemsOrSaysNone) {
  EXPECT_EQ(
      lsection::markerMessage("AcDbText", {{1001, std::string("MY_APP")}, {1000, std::string("01-250")}}),
      "MY_APP xdata on AcDbText:\n\n1001: MY_APP\n1000: 01-250");
  EXPECT_EQ(lsection::markerMessage("AcDbLine", {}), "MY_APP xdata on AcDbLine:\n\nNONE");
  EXPECT_EQ(lsection::markerMessage("AcDbText", {{1001, std::string("MY_APP")}, {1040, 2.5}, {1070, 7L}}),
            "MY_APP xdata on AcDbText:\n\n1001: MY_APP\n1040: 2.5\n1070: 7");
}

TEST(PolylinePick, TheFirstFreeSelectionSetName) {
  cad::Document doc;
  EXPECT_EQ(lsection::freeSelectionSetName(doc), "SS1");
  doc.selectionSets().add("SS1");
  doc.selectionSets().add("ss2");
  EXPECT_EQ(lsection::freeSelectionSetName(doc), "SS3");
  doc.selectionSets().remove("SS1");
  EXPECT_EQ(lsection::freeSelectionSetName(doc), "SS1");
}

}  // namespace
