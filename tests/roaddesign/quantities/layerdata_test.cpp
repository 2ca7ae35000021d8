// The layer windows' plain data: the chainages a layer range lists, the layer fields one OK
// writes, the parameter sheet's cells, the code grid's rows and save plan, and the levels that
// the road-condition codes give.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/forms/flexgrid.h"
#include "roaddesign/quantities/layerdata.h"

using namespace quantities;
using Texts = std::vector<std::string>;

namespace {

// The chainages are compared as text, so a range needs no exact match. With `all` set the bounds
// are ignored. A chainage followed by the same one with an X forms a run, and the run is listed
// once, by its last entry.
TEST(LayerRange, ListsOneEntryPerDuplicateRunUpToTheTo) {
  const Texts t{"02-540", "02-560", "02-580"};
  // The first two entries are one run: asking for "02-540" or for "02-540X" gives "02-540X" alone.
  const Texts dup{"02-540", "02-540X", "02-560"};
  struct Case {
    const Texts* texts;
    bool all;
    const char *from, *to;
    // No value stands for "nothing found", which the caller can tell from a list.
    std::optional<Texts> want;
  } cases[] = {
      {&t, false, "02-560", "02-580", Texts{"02-560", "02-580"}},
      {&t, true, "02-560", "02-580", t},
      {&t, false, "02-560", "02-560", Texts{"02-560"}},
      {&t, false, "02-580", "02-540", Texts{"02-580"}},  // a From after the To lists the From
      {&t, false, "02-600", "02-700", std::nullopt},     // nothing at or after the From
      {&dup, false, "02-540X", "02-540X", Texts{"02-540X"}},
      {&dup, false, "02-540", "02-540", Texts{"02-540X"}},
      {&dup, true, "", "", Texts{"02-540X", "02-560"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layerChainages(*c.texts, c.all, c.from, c.to), c.want) << c.from << " .. " << c.to;
  EXPECT_EQ(layerChainages({"00-000"}, false, "00-000", "00-000"), Texts{"00-000"});
  // An empty road has nothing to list even when the whole of it is asked for, so the result is no
  // value and not an empty list.
  EXPECT_EQ(layerChainages({}, true, "", ""), std::nullopt);
}

// Turns the fields into texts by name so that a test can look them up. Reading a missing name with
// [] gives "" and also adds the name to the map, so check for absence with count() before any such
// read.
std::map<std::string, std::string> asMap(const Fields& f) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : f) m[k] = v.toText();
  return m;
}

TEST(LayerFields, TickedRowsWriteWhatHoldsAValueUntickedOnlyTheirFlag) {
  std::array<LayerRow, kLayers> rows;
  // The members run tick, name, height, left, right, area, colour. The area fits the others: 0.075
  // x (3.5 + 3.5) = 0.525.
  rows[1] = {true, "B.B.M.", "0.075", "3.5", "3.5", "0.525", "256"};
  rows[2] = {false, "WBM.1", "0.075", "3", "3", "0.45", "256"};
  // Nothing but the flag may come from this row: a left of "0" counts as no value, and the colour
  // 300 is left out too, as the row has neither name nor height.
  rows[3] = {true, "", "", "0", "", "", "300"};
  // An area of "0.0" is left out just as an empty one is, and the colour 12.7 is stored as the
  // whole number 12.
  rows[9] = {true, "Sub base", "0.300", "", "", "0.0", "12.7"};
  const LayerFields fields = layerFields(rows);
  EXPECT_EQ(fields.refusal, "");
  std::map<std::string, std::string> m = asMap(fields.fields);
  EXPECT_EQ(m["L1"], "True");
  EXPECT_EQ(m["L1n"], "B.B.M.");
  EXPECT_EQ(m["L1h"], "0.075");
  EXPECT_EQ(m["L1wl"], "3.5");
  EXPECT_EQ(m["L1wr"], "3.5");
  EXPECT_EQ(m["L1a"], "0.525");
  EXPECT_EQ(m["L1Cr"], "256");
  EXPECT_EQ(m["L2"], "False");
  // Row 0 was never filled in; a fresh row is unticked and still writes its flag.
  EXPECT_EQ(m["L0"], "False");
  for (const char* absent : {"L2n", "L2h", "L3n", "L3h", "L3wl", "L3wr", "L3a", "L3Cr", "L9wl", "L9a"})
    EXPECT_EQ(m.count(absent), 0u) << absent;
  EXPECT_EQ(m["L9n"], "Sub base");
  EXPECT_EQ(m["L9Cr"], "12");

  std::array<LayerRow, kLayers> neg;
  // A negative colour shows which way the fraction goes: -1.5 becomes -2, the next whole number
  // below, where cutting off the decimals would give -1.
  neg[0] = {true, "B.T.", "0.020", "", "", "", "-1.5"};
  EXPECT_EQ(asMap(layerFields(neg).fields)["L0Cr"], "-2");
}

// OK writes a ticked row's boxes into every listed chainage: each is read by the one rule, and one
// that is no number the field holds is refused by its layer and box, with no field given.
TEST(LayerFields, ABoxThatIsNoNumberIsRefusedByItsLayerAndBox) {
  // Left, Right and Color share this limit, the reach of a single-precision number, which 1e39
  // exceeds. Height has the narrower range in metres and so its own wording.
  const std::string single = "it must be a number the project can store (at most 3.4E+38 either way).";
  struct Case {
    // The number picks an entry of `boxes` in the loop below, so the two orders must stay the
    // same.
    int box;  // 0 Height, 1 Left, 2 Right, 3 Color
    const char* text;
    std::string refusal;
  };
  const Case cases[] = {
      {0, "3,75",
       "Layer 2, Height: \"3,75\" is not a depth or height (from -10,000 to 10,000 m): use a point "
       "for decimals."},
      {0, "&H1A",
       "Layer 2, Height: \"&H1A\" is not a number; it must be a depth or height (from -10,000 to "
       "10,000 m)."},
      {1, "&H1A", "Layer 2, Left: \"&H1A\" is not a number; " + single},
      {1, "1e39",
       "Layer 2, Left: \"1e39\" is not a number the project can store (at most 3.4E+38 either "
       "way)."},
      {2, "7,5",
       "Layer 2, Right: \"7,5\" is not a number the project can store (at most 3.4E+38 either way): "
       "use a point for decimals."},
      {3, "&H1A", "Layer 2, Color: \"&H1A\" is not a number; " + single},
      {3, "3,75",
       "Layer 2, Color: \"3,75\" is not a number the project can store (at most 3.4E+38 either "
       "way): use a point for decimals."},
  };
  for (const Case& c : cases) {
    std::array<LayerRow, kLayers> rows;
    // A good layer stands before the bad one. The refusal must therefore find the second row and
    // call it "Layer 2", counting from 1 where the array counts from 0.
    rows[0] = {true, "B.T.", "0.020", "3.5", "3.5", "0.14", "256"};
    rows[1] = {true, "B.B.M.", "0.075", "3.5", "3.5", "0.525", "256"};
    std::string* boxes[] = {&rows[1].thickness, &rows[1].left, &rows[1].right, &rows[1].colour};
    *boxes[c.box] = c.text;
    const LayerFields f = layerFields(rows);
    EXPECT_EQ(f.refusal, c.refusal) << c.text;
    // The good first layer gives no fields either: one refused box holds back the whole write.
    EXPECT_TRUE(f.fields.empty()) << c.text;
  }
  // An unticked row is not stored, whatever it holds.
  std::array<LayerRow, kLayers> unticked;
  // Three of these texts would be refused in a ticked row.
  unticked[4] = {false, "", "&H1A", "7,5", "", "", "1e39"};
  EXPECT_EQ(layerFields(unticked).refusal, "");
}

TEST(ParameterSheet, CellsOfARowWithValuesAndWithout) {
  // The stored row as a map, so that single fields can be changed or removed further down. CSlp is
  // the last of the values that reach a cell here.
  std::map<std::string, dao::Value> row{{"Chn", "00-500X"}, {"LCamW", 3.75f}, {"RCamW", 3.5f}, {"LRW", 5.5f},
                                        {"RRW", 5.0f},      {"CamPer", 2.5f}, {"SElev", "L"},  {"LG", true},
                                        {"RG", false},      {"DrnWid", 0.5f}, {"Wc", true},    {"FSlp", 2.0f},
                                        {"CSlp", 1.5f}};
  // Stands in for the record: a name that is not in the map gives an empty value. It holds `row`
  // by reference, so the later changes to the map show in the next call.
  auto field = [&](std::string_view f) {
    auto it = row.find(std::string(f));
    return it == row.end() ? dao::Value() : it->second;
  };
  auto c = parameterCells(field);
  // Cells 3 and 4 are worked out, not stored: LRW less LCamW is 5.5 - 3.75 = 1.75, and RRW less
  // RCamW is 5 - 3.5 = 1.5. The single CamPer fills both cells 7 and 8.
  EXPECT_EQ((std::vector<std::string>(c.begin(), c.begin() + 13)),
            (Texts{"00-500X", "3.75", "3.5", "1.75", "1.5", "5.5", "5", "2.5", "2.5", "Left", "True", "False",
                   "0.5"}));
  EXPECT_EQ(c[13], "") << "a field without a value is an empty cell";
  // Wc reads Yes or No, while LG and RG above read True or False.
  EXPECT_EQ(c[20], "Yes");
  EXPECT_EQ(c[21], "2");
  EXPECT_EQ(c[22], "1.5");

  // Only the capital letters L and R name a side. A small "l", another letter or no value gives
  // "--".
  for (auto [se, want] :
       {std::pair<dao::Value, const char*>{"N", "--"}, {"R", "Right"}, {"l", "--"}, {{}, "--"}}) {
    row["SElev"] = se;
    EXPECT_EQ(parameterCells(field)[9], want) << se.toText();
  }
  // LCamW is still there, so treating the missing width as 0 would show -3.75 in cell 3.
  row.erase("LRW");
  row.erase("Wc");
  c = parameterCells(field);
  EXPECT_EQ(c[3], "") << "no shoulder without a formation width";
  EXPECT_EQ(c[5], "");
  // A missing Wc reads "No", unlike the other missing fields, whose cells stay empty.
  EXPECT_EQ(c[20], "No");
}

// Builds a grid with one heading row and one fixed column that holds the row numbers. Each entry
// of `rows` must have at least four texts (chainage, code, description, height), as they are read
// without a check.
std::unique_ptr<forms::FlexGrid> codeGrid(const std::vector<Texts>& rows) {
  auto g = std::make_unique<forms::FlexGrid>(static_cast<int>(rows.size()) + 1, 5, 1, 1);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    g->setTextMatrix(r + 1, 0, std::to_string(r + 1));
    for (int c = 0; c < 4; ++c) g->setTextMatrix(r + 1, c + 1, rows[r][c]);
  }
  return g;
}

// Reads the grid back without its heading but with the number column, so entry 2 of the result is
// grid row 3.
std::vector<Texts> gridRows(const forms::FlexGrid& g) {
  std::vector<Texts> out;
  for (int r = 1; r < g.rows(); ++r) {
    Texts t;
    for (int c = 0; c < 5; ++c) t.push_back(g.textMatrix(r, c));
    out.push_back(t);
  }
  return out;
}

TEST(CodeGrid, InsertAndDeleteKeepTheRowsNumbered) {
  auto row = [](const char* chn) { return Texts{chn, "1", " Case - A", "75"}; };
  // Builds a new grid at each call, so it can also serve below as the untouched state to compare
  // with.
  auto five = [&] {
    return codeGrid({row("00-000"), row("00-100"), row("00-200"), row("00-300"), row("00-400")});
  };
  {
    auto p = five();
    forms::FlexGrid& g5 = *p;
    g5.setRow(3);
    // The empty row goes in at the current row 3. The old row 3 and those after it move down one
    // and take new numbers.
    insertCodeRow(g5);
    EXPECT_EQ(g5.rows(), 7);
    EXPECT_EQ(gridRows(g5)[2], (Texts{"3", "", "", "", ""}));
    EXPECT_EQ(gridRows(g5)[3], (Texts{"4", "00-200", "1", " Case - A", "75"}));
    EXPECT_EQ(gridRows(g5)[5], (Texts{"6", "00-400", "1", " Case - A", "75"}));
    EXPECT_EQ(g5.row(), 3);
    EXPECT_EQ(g5.col(), 1);
    // The insert left the current row on the empty one, so deleting at once undoes it, numbers
    // included.
    deleteCodeRow(g5);
    EXPECT_EQ(gridRows(g5), gridRows(*five()));
  }
  auto one = codeGrid({row("00-000")});
  // The last remaining row is emptied, not removed, and keeps its number 1.
  deleteCodeRow(*one);
  EXPECT_EQ(gridRows(*one), (std::vector<Texts>{{"1", "", "", "", ""}}));
}

TEST(CodeGrid, SavePlanSkipsEmptyChainagesAndRefusesWhatOthrCannotHold) {
  auto g = codeGrid({{"0-500", "2.7", " Case - B", "150"},
                     {"", "1", " Case - A", "75"},
                     {"00-000", "8", " New Alignment", "New Alignment"},
                     {"", "", "", ""},
                     {"01-000X", "4", " Case - D", "325"}});
  CodePlan p = codePlan(*g);
  EXPECT_EQ(p.refusal, "");
  // The plan keeps the grid's order and tidies the values: "0-500" gains its leading zero,
  // "01-000X" loses its X, code 2.7 becomes 2 and the height "New Alignment" becomes 0. The second
  // row has a code and a height but no chainage, so it is skipped.
  EXPECT_EQ(p.rows, (std::vector<CodeRow>{{"00-500", 2, " Case - B", 150},
                                          {"00-000", 8, " New Alignment", 0},
                                          {"01-000", 4, " Case - D", 325}}));
  struct Bad {
    Texts row;
    const char* refusal;
  } bad[] = {
      {{"00-600", "1-2", "", "75"}, "Row 2: the code must be 1 to 8. Nothing has been saved."},
      {{"00-600", "9", "", "75"}, "Row 2: the code must be 1 to 8. Nothing has been saved."},
      {{"00-600", "", "", "75"}, "Row 2: the code must be 1 to 8. Nothing has been saved."},
      // A code or height that is no number by the one rule is not the number it begins with.
      {{"00-600", "&H5", "", "75"}, "Row 2: the code must be 1 to 8. Nothing has been saved."},
      {{"00-600", "7,5", "", "75"}, "Row 2: the code must be 1 to 8. Nothing has been saved."},
      {{"00-600", "1", "", "40mm"},
       "Row 2, Height: \"40mm\" is not a number; it must be a number the project can store (at most 3.4E+38 "
       "either way). Nothing has been saved."},
      {{"00-600", "1", "", "&H1A"},
       "Row 2, Height: \"&H1A\" is not a number; it must be a number the project can store (at most 3.4E+38 "
       "either way). Nothing has been saved."},
      {{"00-600", "1", "", "7,5"},
       "Row 2, Height: \"7,5\" is not a number the project can store (at most 3.4E+38 either way): use a "
       "point for decimals. Nothing has been saved."},
      {{"00-600", "1", "", "40000"},
       "Row 2: the height must lie within -32768 to 32767. Nothing has been saved."},
      {{"00-600", "1", "", std::string(400, '9')},  // beyond every number: refused, not thrown
       "Row 2: the height must lie within -32768 to 32767. Nothing has been saved."},
      {{"abc", "1", "", "75"}, "Row 2: \"abc\" is not a chainage (like 02-540). Nothing has been saved."},
      {{"01-1250", "1", "", "75"},
       "Row 2: \"01-1250\" is not a chainage (like 02-540). Nothing has been saved."},
  };
  // The sound row before the bad one proves two things: the refusal names the right row, and no
  // part of the plan is handed out when one row fails.
  for (const Bad& b : bad) {
    CodePlan q = codePlan(*codeGrid({{"00-000", "1", " Case - A", "75"}, b.row}));
    EXPECT_EQ(q.refusal, b.refusal);
    EXPECT_TRUE(q.rows.empty());
  }
}

TEST(AttachLevels, EachCodeReachesTheNextAndTheLastTheEndOfTheRoad) {
  // Each entry holds a chainage, its formation level, the centre's level and whether there is a
  // centre reading; 00-500 has none.
  const std::vector<SectionLevel> road{{"00-000", 100.f, 100.f, true},
                                       {"00-250", 101.f, 101.5f, true},
                                       {"00-500", 102.f, std::nullopt, false},
                                       {"00-750", 103.f, 103.f, true}};
  // Writes each result as "chainage level centre height", with "-" for no centre. The level is
  // read without a check, so each road entry used here must have one.
  auto frls = [](const std::vector<AttachedLevel>& a) {
    Texts out;
    for (const auto& l : a)
      out.push_back(l.chn + " " + dao::Value(*l.frl).toText() + " " +
                    (l.hasCentre ? dao::Value(*l.centreFrl).toText() : "-") + " " + std::to_string(l.lyr));
    return out;
  };
  // Heights are in millimetres and levels in metres: 100 + 150/1000 = 100.15. A code takes effect
  // at its own chainage, so 00-500 already gets 325.
  EXPECT_EQ(frls(attachLevels({{"00-000", 150.f}, {"00-500", 325.f}}, road)),
            (Texts{"00-000 100.15 100.15 150", "00-250 101.15 101.65 150", "00-500 102.325 - 325",
                   "00-750 103.325 103.325 325"}));
  EXPECT_EQ(frls(attachLevels({{"00-000", 75.f}}, road)).back(), "00-750 103.075 103.075 75");
  EXPECT_EQ(frls(attachLevels({{"00-000", 0.f}}, road)).front(), "00-000 100 100 0") << "new alignment";
  // The height is rounded to a whole millimetre before it is added, and a half goes to the even
  // number: 75.5 gives 76, while 74.5 below gives 74.
  EXPECT_EQ(frls(attachLevels({{"00-000", 75.5f}}, road)).front(), "00-000 100.076 100.076 76");
  EXPECT_EQ(frls(attachLevels({{"00-000", 74.5f}}, road)).front(), "00-000 100.074 100.074 74");
  // A first code above the first chainage leaves those before it; a code beyond the road's end
  // changes nothing of the stretch before it.
  EXPECT_EQ(frls(attachLevels({{"00-400", 150.f}, {"09-000", 325.f}}, road)),
            (Texts{"00-500 102.15 - 150", "00-750 103.15 103.15 150"}));
  // Two codes at one chainage: the later one holds.
  EXPECT_EQ(frls(attachLevels({{"00-000", 150.f}, {"00-000", 250.f}}, road)).front(),
            "00-000 100.25 100.25 250");
  // 40000 is above 32767, the most that the save plan lets through; here it throws and gives no
  // levels.
  EXPECT_THROW(attachLevels({{"00-000", 40000.f}}, road), std::exception);
}

}  // namespace
