// The bulk changes on plain data: the rows a range takes, level rules, new chainage texts, the
// order and clashes of a shift, and what one OK of the design panel writes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "query_fixture.h"
#include "roaddesign/levelbooks/alterations.h"
#include "roaddesign/section/project.h"
#include "shared/conv/varnok.h"

using namespace levelbooks;
using Texts = std::vector<std::string>;

namespace {

// Turns row indexes back into chainage texts, in the order given, so a failing case prints
// chainages and not bare positions. The indexes must come from the same list, as operator[] does
// no bounds check.
Texts taken(const Texts& texts, const std::vector<std::size_t>& rows) {
  Texts out;
  for (std::size_t i : rows) out.push_back(texts[i]);
  return out;
}

// Both ends of a range are inclusive and compared as plain text. "02-540X" sorts after "02-540"
// and before "02-560", so a range ending at "02-540" stops short of the duplicate, while one
// starting there takes it in.
TEST(ChainageRange, TakesRowsByCharacterCodesWithDuplicatesAfterTheirBase) {
  const Texts t{"02-520", "02-540", "02-540X", "02-560"};
  struct Case {
    bool all;
    const char *from, *to;
    Texts want;
  } cases[] = {
      {false, "02-540X", "02-560", {"02-540X", "02-560"}},  // a listed from leaves the base out
      {false, "02-520", "02-540X", {"02-520", "02-540", "02-540X"}},
      {false, "02-520", "02-540", {"02-520", "02-540"}},  // a typed to leaves the duplicate out
      {false, "02-540", "02-560", {"02-540", "02-540X", "02-560"}},
      {false, "02-560", "02-520", {}},  // to below from
      {true, "02-560", "02-520", t},
  };
  // All cases share the same four texts. The last one has its ends reversed yet takes all rows,
  // which shows that the flag overrides from and to.
  for (const Case& c : cases)
    EXPECT_EQ(taken(t, rangeRows(t, c.all, c.from, c.to)), c.want) << c.from << " .. " << c.to;

  // Here only the from end counts: is there a row at or after it? "02-560X" sorts just past the
  // last text, so it finds none. With the flag set even "99-000" passes, but an empty list has no
  // row to start at under either setting.
  EXPECT_TRUE(rangeStarts(t, false, "02-560"));
  EXPECT_FALSE(rangeStarts(t, false, "02-560X")) << "a from beyond every chainage finds no row";
  EXPECT_TRUE(rangeStarts(t, true, "99-000"));
  EXPECT_FALSE(rangeStarts({}, true, ""));
}

// A level can be absent in two ways, as a default Level or as 0, and both count as missing. Adding
// to a missing level or copying from one leaves the pair alone; only FrlFromGrl fills a missing
// FRL, and it needs a real GRL to do so. The pairs read GRL first, then FRL.
TEST(LevelRules, ZeroAndMissingLevelsAreNoLevels) {
  const Level none;
  struct Case {
    LevelChange op;
    float x;
    Levels in, want;
  } cases[] = {
      {LevelChange::AddToFrl, 0.5f, {100.f, 101.f}, {100.f, 101.5f}},
      {LevelChange::AddToFrl, 0.5f, {100.f, 0.f}, {100.f, 0.f}},
      {LevelChange::AddToFrl, 0.5f, {100.f, none}, {100.f, none}},
      {LevelChange::AddToGrl, -0.25f, {100.f, 101.f}, {99.75f, 101.f}},
      {LevelChange::AddToGrl, -0.25f, {0.f, 101.f}, {0.f, 101.f}},
      {LevelChange::FrlToGrl, 0, {100.f, 101.f}, {101.f, 101.f}},
      {LevelChange::FrlToGrl, 0, {100.f, 0.f}, {100.f, 0.f}},
      {LevelChange::FrlToGrl, 0, {100.f, none}, {100.f, none}},
      {LevelChange::FrlFromGrl, 0, {100.f, 0.f}, {100.f, 100.f}},
      {LevelChange::FrlFromGrl, 0.75f, {100.f, none}, {100.f, 100.75f}},
      {LevelChange::FrlFromGrl, 0.75f, {none, 101.f}, {none, 101.f}},
      {LevelChange::FrlFromGrl, 0.75f, {0.f, 101.f}, {0.f, 101.f}},
  };
  // Each case is copied, because changeLevels edits the pair in place.
  for (Case c : cases) {
    // True means "not refused", not "something changed": the cases with a missing level return it
    // too, with the pair untouched.
    EXPECT_TRUE(changeLevels(c.op, c.x, c.in));
    EXPECT_EQ(c.in, c.want) << static_cast<int>(c.op) << " " << c.x;
  }
  // Single precision: 100.1 + 0.2 as the field holds it.
  Levels l{100.1f, 100.1f};
  // EXPECT_EQ allows no tolerance, so the stored FRL must be exactly what one float addition
  // gives.
  changeLevels(LevelChange::AddToFrl, 0.2f, l);
  EXPECT_EQ(l.frl, 100.1f + 0.2f);
}

// A result outside -10,000 to 10,000 is refused, the pair stays as it was and the offending value
// goes to the optional last argument. FLT_MAX + FLT_MAX overflows to infinity and is reported as
// such. Copying is checked as well: an FRL of 10100 already in the pair may not become the GRL.
TEST(LevelRules, ResultBeyondTheLevelRangeOrASingleIsRefused) {
  struct Case {
    LevelChange op;
    float x;
    Levels in;
    float beyond;
  } cases[] = {
      {LevelChange::AddToFrl, FLT_MAX, {FLT_MAX, FLT_MAX}, INFINITY},
      {LevelChange::AddToFrl, 9900.5f, {100.f, 100.f}, 10000.5f},
      {LevelChange::AddToGrl, -10100.5f, {100.f, 100.f}, -10000.5f},
      {LevelChange::FrlToGrl, 0, {100.f, 10100.f}, 10100.f},
      {LevelChange::FrlFromGrl, 9900.5f, {100.f, 0.f}, 10000.5f},
  };
  for (Case c : cases) {
    const Levels kept = c.in;
    float beyond = 0;
    EXPECT_FALSE(changeLevels(c.op, c.x, c.in, &beyond)) << static_cast<int>(c.op) << " " << c.x;
    EXPECT_EQ(c.in, kept);
    EXPECT_EQ(beyond, c.beyond);
  }
  // The edges of the range are levels.
  Levels edge{100.f, 100.f};
  // 100 + 9900 gives 10000 and 100 - 10100 gives -10000, so both limits are themselves allowed.
  EXPECT_TRUE(changeLevels(LevelChange::AddToFrl, 9900, edge));
  EXPECT_TRUE(changeLevels(LevelChange::AddToGrl, -10100, edge));
  EXPECT_EQ(edge, (Levels{-10000.f, 10000.f}));

  // A plan names the first chainage with such a level.
  std::vector<ChainageLevels> plan{{"00-000", 50, {1.f, 1.f}, {}},
                                   {"00-020", 100, {1.f, 1.f}, {{1.f, 9999.5f}}}};
  // The plan overload checks the readings along with the chainage's own pair. At 00-020 the pair
  // becomes 2, which is fine, but the reading's 9999.5 + 1 = 10000.5 is too high, so that chainage
  // is named.
  EXPECT_EQ(changeLevels(LevelChange::AddToFrl, 1, plan),
            "A level of chainage 00-020 would be out of range: \"10000.5\" is not a level (from -10,000 to "
            "10,000 m).");
  std::vector<ChainageLevels> huge{{"00-000", 50, {1.f, FLT_MAX}, {}}};
  // The sum is infinite here, and the message puts that in words since there are no digits to
  // quote.
  EXPECT_EQ(changeLevels(LevelChange::AddToFrl, FLT_MAX, huge),
            "A level of chainage 00-000 would be out of range: \"beyond every number\" is not a level (from "
            "-10,000 to 10,000 m).");
}

// Empty text counts as 0 and leading blanks are accepted, but the rest must be one whole number
// that fits a single; 1e39 is past the largest, about 3.4E+38.
TEST(LevelRules, AnAnswerIsItsNumberOrRefusedByName) {
  const struct {
    const char* text;
    bool taken;
    float value;
  } cases[] = {
      {"12.5", true, 12.5f},
      {" -0.5", true, -0.5f},
      {"", true, 0.f},
      {"1e39", false, 0.f},
      {"abc", false, 0.f},
      {"1,5", false, 0.f},
      {"1,000", false, 0.f},
      {"-", false, 0.f},
      // A number and more is no answer: never the number it begins with.
      {"12.5m", false, 0.f},
      {"&H1A", false, 0.f},
      {"1 000", false, 0.f},
      {"0.5/2", false, 0.f},
  };
  for (const auto& c : cases) {
    const road::Checked r = singleAnswer(c.text, "The value");
    EXPECT_EQ(r.ok(), c.taken) << c.text;
    if (c.taken) {
      EXPECT_EQ(static_cast<float>(r.value), c.value) << c.text;
    }
  }
  // The refusal opens with the name passed in and quotes the answer as typed.
  EXPECT_EQ(
      singleAnswer("1,5", "The value").refusal,
      "The value: \"1,5\" is not a number the project can store (at most 3.4E+38 either way): use a point "
      "for decimals.");
}

// The shift works on the total in metres: 990 + 20 = 1010 becomes "01-010". A result below zero
// stops at "00-000", the X suffix comes back in capitals, and "002-540" returns with two kilometre
// digits.
TEST(ShiftedText, NewTextsKeepTheirXsAndTheKilometreDigitsOfTheSetting) {
  struct Case {
    const char* t;
    float shift;
    const char* want;
  } cases[] = {
      {"00-990", 20, "01-010"},         {"02-540X", 10, "02-550X"}, {"02-540xx", 10, "02-550XX"},
      {"02-540.5", 0.25f, "02-540.75"}, {"002-540", 10, "02-550"},  {"00-010", -50, "00-000"},
      {"00-100", -0.5f, "00-099.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(shiftedText(c.t, c.shift), c.want) << c.t << " " << c.shift;
}

// The renames are carried out one by one, so their order matters. With +20 on all rows, 00-020 can
// become 00-040 only once the old 00-040 has moved on, hence the highest goes first; a negative
// shift needs the reverse.
TEST(ShiftPlanning, WorksAwayFromTheUnmovedChainagesAndRefusesClashes) {
  const Texts t{"00-000", "00-020", "00-040", "00-040X", "00-100"};
  // Downward for a positive shift, upward for a negative one.
  EXPECT_EQ(planShift(t, rangeRows(t, false, "00-040X", "00-100"), 5).renames,
            (std::vector<Rename>{{"00-100", "00-105"}, {"00-040X", "00-045X"}}));
  EXPECT_EQ(planShift(t, rangeRows(t, false, "00-020", "00-040X"), -10).renames,
            (std::vector<Rename>{{"00-020", "00-010"}, {"00-040", "00-030"}, {"00-040X", "00-030X"}}));
  // Every chainage by +20 works: each moves onto a text the one above it has left.
  EXPECT_EQ(planShift(t, rangeRows(t, true, "", ""), 20).clash, "");

  // The last field is the new text that is already occupied. In the -50 case 00-000 and 00-020
  // both stop at 00-000, so two moved rows collide with each other.
  struct Clash {
    Texts texts;
    bool all;
    const char *from, *to;
    float shift;
    const char* text;
  } clashes[] = {
      {t, false, "00-000", "00-020", 20, "00-040"},   // onto a chainage above the range
      {t, false, "00-100", "00-100", -60, "00-040"},  // onto one below it
      {t, true, "", "", -50, "00-000"},               // two taken below zero
      {{"00-000x", "00-010x"}, false, "00-000x", "00-000x", 10, "00-010X"},  // letter case aside
  };
  // A clash empties the whole list, so a caller can't carry out part of a shift.
  for (const Clash& c : clashes) {
    ShiftPlan p = planShift(c.texts, rangeRows(c.texts, c.all, c.from, c.to), c.shift);
    EXPECT_EQ(p.clash, c.text) << c.from << " " << c.shift;
    EXPECT_TRUE(p.renames.empty());
  }
}

// A shift never moves a chainage to 10,000 km or beyond: the chainage is named and nothing moves.
TEST(ShiftPlanning, RefusesAChainageMovedBeyondTheRoadsChainages) {
  // 9990 km + 20 km = 10010 km is too far. The first chainage could move to 20-000, but it is held
  // back too.
  const Texts t{"00-000", "9990-000"};
  ShiftPlan p = planShift(t, rangeRows(t, true, "", ""), 20'000);
  EXPECT_EQ(p.refusal,
            "Chainage 9990-000 moved: \"10010-000\" is not a chainage (from 00-000 to 9999-999.999).");
  EXPECT_TRUE(p.renames.empty());
  // 9990 km + 9 km = 9999 km still fits, so nothing is refused.
  EXPECT_EQ(planShift(t, rangeRows(t, true, "", ""), 9'000).refusal, "");
}

TEST(DesignUpdate, WritesMarkedFieldsAndTheModesOnlyWhenSet) {
  auto names = [](const DesignUpdate& u) {
    Texts out;
    for (const auto& [f, v] : u.fields) out.push_back(f + "=" + v.toText());
    return out;
  };
  // An update with no fields is still an update: the optional is set and merely empty, unlike
  // after a refusal.
  DesignPanel p;  // the initial state: nothing marked, "Camber" marked, "% ge"
  EXPECT_EQ(names(*designUpdate(p).update), Texts{});

  p.marked[0] = true;
  p.text[0] = "1.5";
  p.marked[4] = true;
  p.on[4] = false;
  // Marked after entry 4 but written before it, since the fields come out in index order. The
  // blanks around 2.5 are dropped.
  p.marked[3] = true;
  p.text[3] = " 2.5 ";
  p.marked[14] = true;  // hidden by its group switch, still written
  p.text[14] = "3.5";
  EXPECT_EQ(names(*designUpdate(p).update), (Texts{"FSlp=1.5", "RRW=2.5", "LG=False", "LCamW=3.5"}));

  // The percent mode TKPer is written when the camber value is marked or the mode was clicked, and
  // in both cases only while camber is on. The panel is reused, so each step builds on the one
  // before.
  DesignPanel camber;
  camber.marked[20] = true;
  camber.text[20] = "0";
  EXPECT_EQ(names(*designUpdate(camber).update), (Texts{"CamPer=0", "TKPer=1"})) << "a typed 0 is written";
  camber.marked[20] = false;
  camber.camberClicked = true;
  camber.percent = false;
  EXPECT_EQ(names(*designUpdate(camber).update), (Texts{"TKPer=0"}));
  camber.camber = false;
  EXPECT_EQ(names(*designUpdate(camber).update), Texts{}) << "no camber mode without Camber";

  // Rem1 is written because it was clicked, whatever its state: a single blank for off, "T" for
  // on.
  DesignPanel ext;
  ext.existingClicked = true;
  EXPECT_EQ(names(*designUpdate(ext).update), (Texts{"Rem1= "}));
  ext.existing = true;
  EXPECT_EQ(names(*designUpdate(ext).update), (Texts{"Rem1=T"}));
}

// One bad field refuses the whole panel: the valid 7.5 in entry 2 is not written either.
TEST(DesignUpdate, MarkedEmptyOrOversizedValueIsRefusedNamingItsField) {
  DesignPanel p;
  p.marked[2] = true;
  p.text[2] = "7.5";
  p.marked[9] = true;
  DesignResult r = designUpdate(p);
  EXPECT_FALSE(r.update);
  EXPECT_EQ(r.refusal, "Enter a value for Gutter Depth / Height (Right), or unmark it.");
  p.text[9] = "1e39";
  EXPECT_EQ(designUpdate(p).refusal,
            "Gutter Depth / Height (Right): \"1e39\" is not a number the project can store (at most 3.4E+38 "
            "either way). Nothing has been changed.");
  p.text[9] = "0,3";  // would store 0
  EXPECT_FALSE(designUpdate(p).update);
  p.text[9] = "0.3/2";  // would store 0.3
  EXPECT_EQ(designUpdate(p).refusal,
            "Gutter Depth / Height (Right): \"0.3/2\" is not a number; it must be a number the project can "
            "store (at most 3.4E+38 either way). Nothing has been changed.");
  // Blanks alone count as empty, so the message asks for a value. This differs from singleAnswer,
  // where empty text is taken as 0.
  DesignPanel slope;
  slope.marked[1] = true;
  slope.text[1] = " ";
  EXPECT_EQ(designUpdate(slope).refusal, "Enter a value for Slope in Cutting, or unmark it.");
}

// The stores on a project: one transaction each, nothing written when it fails.
class Stores : public querytest::QueryProject {};

TEST_F(Stores, LevelsReachEveryReadingAlsoWithoutACentreReading) {
  Texts t = chainageTexts(road::RsLSect);
  auto plan = readLevels(road::RsLSect, road::RsCSect, t, rangeRows(t, false, "00-040X", "00-100"));
  ASSERT_EQ(plan.size(), 2u);
  // Chainage 00-100 has a left and a right reading but no centre one, and both must be in the
  // plan.
  EXPECT_EQ(plan[1].readings.size(), 2u);
  ASSERT_FALSE(changeLevels(LevelChange::AddToFrl, 1, plan));
  std::vector<double> progress;
  // Progress is the row's place among all five chainages, not among the two stored: 4 of 5 is 80,
  // 5 of 5 is 100.
  storeLevels(road::DbRoad, road::RsLSect, road::RsCSect, plan, [&](double p) { progress.push_back(p); });
  EXPECT_EQ(progress, (std::vector<double>{80, 100}));
  EXPECT_EQ(sections(),
            (Texts{"00-000 100 101", "00-020 100.5 0", "00-040 101 -", "00-040X 101.5 103", "00-100 - 104"}));
  EXPECT_EQ(readings()[6], "00-040X C 0 101.5 103");
  EXPECT_EQ(readings()[7], "00-100 L 5 102 104");
  // The missing GRL stays missing while the FRL beside it is raised by 1.
  EXPECT_EQ(readings()[8], "00-100 R 5 - 105");
}

// The trigger aborts the update of a single chainage. In SQLite, ABORT undoes only the failing
// statement, so rows written earlier are restored only if the store rolls back its whole
// transaction.
TEST_F(Stores, FailureLeavesEveryLevelAndChainageAsItWas) {
  const Texts before = sections(), readingsBefore = readings(), layersBefore = layers();
  road::DbRoad.execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON LSect WHEN OLD.Chn = '00-040X' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END");
  Texts t = chainageTexts(road::RsLSect);
  auto rows = rangeRows(t, true, "", "");
  auto plan = readLevels(road::RsLSect, road::RsCSect, t, rows);
  changeLevels(LevelChange::AddToGrl, 1, plan);
  EXPECT_ANY_THROW(storeLevels(road::DbRoad, road::RsLSect, road::RsCSect, plan));
  // The shift goes downward, so 00-100 is renamed before 00-040X fails and that finished rename
  // has to be undone. It also needs the failed level store to have left the connection usable.
  EXPECT_ANY_THROW(storeShift(road::DbRoad, planShift(t, rows, 10).renames));
  EXPECT_EQ(sections(), before);
  EXPECT_EQ(readings(), readingsBefore);
  EXPECT_EQ(layers(), layersBefore);
}

}  // namespace
