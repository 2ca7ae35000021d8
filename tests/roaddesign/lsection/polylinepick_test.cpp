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

TEST(PolylinePick, AnswersReadAsTyped) {
  struct Datum {
    const char* typed;
    int datum;
  };
  for (const Datum& d : {Datum{"95", 95}, {"94.7", 94}, {"-0.5", -1}, {"", 0}, {"abc", 0}, {" 102 ", 102}}) {
    EXPECT_EQ(lsection::pickDatum(d.typed), d.datum) << d.typed;
  }
  EXPECT_THROW(lsection::pickDatum("40000"), forms::Error) << "a datum is a 16-bit number";
  struct Start {
    const char* typed;
    double metres;
  };
  for (const Start& s : {Start{"01-250", 1250},
                         {"01-250X", 1250},
                         {"01-250.5", 1250.5},
                         {"00-000", 0},
                         {" 02-540 ", 2540},
                         {"", 0}}) {
    EXPECT_DOUBLE_EQ(lsection::pickStart(s.typed), s.metres) << s.typed;
  }
  struct Scale {
    const char* typed;
    double s;
  };
  for (const Scale& k : {Scale{"1000", 1}, {"2000", 2}, {"500", 0.5}, {"", 1}, {"0", 1}, {"x", 1}}) {
    EXPECT_DOUBLE_EQ(lsection::pickScaleFactor(k.typed), k.s) << k.typed;
  }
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
