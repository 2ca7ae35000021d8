// Reading a range's sections and readings from the project: each chainage gets its readings in
// side and offset order however they were stored, whether the range is most of the road or a
// few chainages of it.
#include <gtest/gtest.h>

#include <optional>

#include "fixture.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/section/project.h"

namespace quantitiestest {
namespace {

// Stores CSect rows in a chosen order and checks that readStatementInput returns the readings of
// each chainage by side, then by offset. The fixture's store opens a project and adds the rows,
// and expectReadings reads them back through the same global road::DbRoad, so store has to run
// first. Each chainage is read twice, once as part of the whole road and once as a range of its
// own, and both must give the same list. Readings are turned into short strings, so expected and
// actual values compare as plain text.
struct Stored {
  std::string chn, side;
  std::optional<float> oft;  // none: the offset is not stored
  float grl;
};

// The side is printed just as the reader returns it, so the lower-case rows also prove that c, l
// and r come back as capitals.
std::string text(const road::StatementReading& r) {
  return std::string(1, r.side) + " " + dao::formatFloat(r.oft) + " " + dao::formatFloat(r.grl);
}

// Keep these ascending: front() and back() are the ends of the whole-road range, and the index
// pairs each chainage with its expected list.
const std::vector<std::string> kChainages = {"00-000", "00-020", "00-040"};

class ReadingRange : public QuantitiesFixture {
 protected:
  // A project of the three chainages whose CSect rows are stored in the order given.
  void store(const std::string& name, const std::vector<Stored>& rows) {
    std::vector<Section> sections;
    // The sections carry no readings, so those compared later come from the loop below, in its
    // order.
    for (const std::string& c : kChainages) sections.push_back({c, {}, {}});
    forms::ScriptedUi s;
    openProject(name, sections);
    dao::Recordset cs = road::DbRoad.openTable("CSect");
    for (const Stored& r : rows) {
      cs.addNew();
      cs.set("Chn", r.chn);
      cs.set("Side", r.side);
      // An absent offset leaves the field unset instead of writing 0. The last case relies on
      // this: its reading comes back as 0 and so stands before the one at 0.5.
      if (r.oft) cs.set("Oft", *r.oft);
      cs.set("Grl", r.grl);
      cs.set("Frl", 0.0f);
      cs.update();
    }
  }

  // The readings of each chainage, read with the whole road and with that chainage alone.
  void expectReadings(const std::vector<std::vector<std::string>>& expected) {
    const road::StatementInput whole =
        road::readStatementInput(road::DbRoad, kChainages.front(), kChainages.back());
    // Stops here on a wrong count, because whole[i] below is not bounds-checked.
    ASSERT_EQ(whole.size(), kChainages.size());
    for (size_t i = 0; i < kChainages.size(); ++i) {
      SCOPED_TRACE(kChainages[i]);
      std::vector<std::string> got;
      for (const auto& r : whole[i].readings) got.push_back(text(r));
      EXPECT_EQ(got, expected[i]) << "with the whole road";
      // One chainage serves as both ends of the range, so the range must include its ends and
      // yield exactly one section.
      const road::StatementInput alone = road::readStatementInput(road::DbRoad, kChainages[i], kChainages[i]);
      ASSERT_EQ(alone.size(), 1u);
      got.clear();
      for (const auto& r : alone[0].readings) got.push_back(text(r));
      EXPECT_EQ(got, expected[i]) << "with the chainage alone";
    }
  }
};

TEST_F(ReadingRange, ReadingsComeInSideAndOffsetOrderHoweverTheyWereStored) {
  const std::vector<std::vector<std::string>> inOrder = {
      {"C 0 100", "L 2 101", "L 4 102", "R 2 103"}, {"C 0 110", "R 1 111"}, {"C 0 120"}};
  struct Case {
    const char* what;
    std::vector<Stored> rows;
    std::vector<std::vector<std::string>> expected;
  };
  // In the case of equal offsets 105 is stored before 101, so a sort that fell back on the level
  // would be caught.
  const std::vector<Case> cases = {
      {"section by section, left to right",
       {{"00-000", "C", 0.0f, 100},
        {"00-000", "L", 2.0f, 101},
        {"00-000", "L", 4.0f, 102},
        {"00-000", "R", 2.0f, 103},
        {"00-020", "C", 0.0f, 110},
        {"00-020", "R", 1.0f, 111},
        {"00-040", "C", 0.0f, 120}},
       inOrder},
      {"a section stored backwards",
       {{"00-000", "R", 2.0f, 103},
        {"00-000", "L", 4.0f, 102},
        {"00-000", "L", 2.0f, 101},
        {"00-000", "C", 0.0f, 100},
        {"00-020", "C", 0.0f, 110},
        {"00-020", "R", 1.0f, 111},
        {"00-040", "C", 0.0f, 120}},
       inOrder},
      {"a reading added to an earlier section later",
       {{"00-000", "C", 0.0f, 100},
        {"00-000", "L", 2.0f, 101},
        {"00-000", "R", 2.0f, 103},
        {"00-020", "C", 0.0f, 110},
        {"00-020", "R", 1.0f, 111},
        {"00-040", "C", 0.0f, 120},
        {"00-000", "L", 4.0f, 102}},
       inOrder},
      {"side letters in lower case",
       {{"00-000", "c", 0.0f, 100},
        {"00-000", "l", 2.0f, 101},
        {"00-000", "L", 4.0f, 102},
        {"00-000", "r", 2.0f, 103},
        {"00-020", "C", 0.0f, 110},
        {"00-020", "R", 1.0f, 111},
        {"00-040", "C", 0.0f, 120}},
       inOrder},
      {"two readings at one offset keep the order they were stored in",
       {{"00-000", "C", 0.0f, 100},
        {"00-000", "L", 2.0f, 105},
        {"00-000", "L", 2.0f, 101},
        {"00-020", "C", 0.0f, 110},
        {"00-040", "C", 0.0f, 120}},
       {{"C 0 100", "L 2 105", "L 2 101"}, {"C 0 110"}, {"C 0 120"}}},
      {"a reading without an offset comes first on its side",
       {{"00-000", "C", 0.0f, 100},
        {"00-000", "L", 0.5f, 101},
        {"00-000", "L", std::nullopt, 102},
        {"00-020", "C", 0.0f, 110},
        {"00-040", "C", 0.0f, 120}},
       {{"C 0 100", "L 0 102", "L 0.5 101"}, {"C 0 110"}, {"C 0 120"}}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    // Each case gets a project name of its own, P0, P1 and so on, so it does not meet the rows of
    // the case before it.
    store("P" + std::to_string(k), cases[k].rows);
    expectReadings(cases[k].expected);
  }
}

}  // namespace
}  // namespace quantitiestest
