// The section record on a fixture project: reading, storing in one transaction, names.
#include "roaddesign/section/sectionio.h"
#include "fixture.h"

#include <chrono>
#include <limits>
#include <thread>

namespace fs = std::filesystem;
using road::Reading;

namespace {

// Checks how road sections are read from and stored in a project database, and the text rules for
// chainages, repeated offsets and field values. Tests on this fixture start from a new project
// with three sections, plant rows through the raw recordsets, then go through readSection,
// storeSection or storedSection. A guarded save also takes a GuardedStore: loaded points at the
// section read earlier, and now receives the section as stored. Changes by other programs are
// played by a second connection on the same directory. Reading can itself write, since readSection
// adds a missing centre reading, so counts after a read may include a row no test planted.
class SectionStore : public sectiontest::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    // 01-200 has a duplicate, 01-200X, so a read or store that mixes the two names up shows;
    // 01-220 has none.
    dir = makeProject("P", {{"01-200"}, {"01-200X"}, {"01-220"}});
    db = openDb(dir);
    ls = db.openTable("LSect");
    cs = db.openTable("CSect");
    nl = db.openTable("NLay");
  }
  // Closes the database before the base class tears down, the reverse of the set-up order.
  void TearDown() override {
    db.close();
    ProjectFixture::TearDown();
  }
  road::SectionTables tables() { return {db, ls, cs, nl}; }
  // Adds the row through the recordset and not through storeSection, so a test can plant states a
  // save would replace, such as readings without a centre one. Just these five columns are set.
  void addReading(const std::string& chn, const Reading& r) {
    cs.addNew();
    cs.set("Chn", chn);
    cs.set("Side", r.side);
    cs.set("Oft", r.oft);
    cs.set("Grl", r.grl);
    cs.set("Frl", r.frl);
    cs.update();
  }
  // Goes through readSection, so a section without a centre reading gains one by being looked at:
  // one planted reading comes back as two. A chainage with no section gives an empty list.
  std::vector<Reading> stored(const std::string& chn) {
    auto t = tables();
    auto s = road::readSection(t, chn);
    return s ? s->readings : std::vector<Reading>{};
  }
  fs::path dir;
  dao::Database db;
  dao::Recordset ls, cs, nl;
};

// The accepted form is strict about blanks, letter case and the digits after the hyphen: three of
// them, then an optional decimal part and any run of capital X. hasChainageShape is looser:
// 01-1250 has the shape but is no chainage text, while 01-12 fails both.
TEST(ChainageText, AcceptsTheChainageFormOnly) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"02-540", true},   {"000-000", true},   {"02-540.5", true}, {"02-540X", true},
               {"02-540XX", true}, {"", false},         {" 02-540", false}, {"02-540 ", false},
               {"02-54", false},   {"02540", false},    {"-540", false},    {"02-5a0", false},
               {"02-540Y", false}, {"02-540X1", false}, {"01-1250", false}, {"01-999.5X", true}};
  for (const Case& c : cases) EXPECT_EQ(road::isChainageText(c.text), c.ok) << '"' << c.text << '"';
  EXPECT_TRUE(road::hasChainageShape("01-1250"));
  EXPECT_FALSE(road::hasChainageShape("01-12"));
}

TEST(RepeatedReading, FindsTheFirstRepeatOfSideAndOffset) {
  std::vector<Reading> r = {{"C", 0}, {"L", 3}, {"R", 3}, {"L", 5}, {"L", 3}};
  auto rep = road::repeatedReading(r);
  ASSERT_TRUE(rep);
  // The pair holds the index of the earlier reading and then that of its repeat: L 3 stands at 1
  // and again at 4.
  EXPECT_EQ(*rep, std::make_pair(std::size_t{1}, std::size_t{4}));
  // Without the last reading, L 3 and R 3 are the nearest to a repeat, and their sides differ.
  r.pop_back();
  EXPECT_FALSE(road::repeatedReading(r)) << "the same offset on the other side is a different reading";
}

TEST_F(SectionStore, ReplacesEveryStoredReadingOfTheChainageAndNoOther) {
  // A stored section without a centre reading: its old readings must still all go.
  addReading("01-200", {"L", 3, 99, 0});
  addReading("01-200", {"R", 5, 98, 0});
  addReading("01-200X", {"L", 3, 97, 0});
  // The new set shares no side and offset with the old L 3 and R 5, so an old row left behind
  // would show as an extra reading. The empty last member means no layer row.
  road::SectionToStore s{"01-200", {{"Chn", "01-200"}, {"LCamW", 3.5f}}, {{"C", 0, 100}, {"L", 4, 101}}, {}};
  auto t = tables();
  road::storeSection(t, s);
  EXPECT_EQ(stored("01-200"), (std::vector<Reading>{{"C", 0, 100}, {"L", 4, 101}}));
  EXPECT_EQ(stored("01-200X").size(), 2u)
      << "the duplicate keeps its reading (and gets a centre one on read)";
  EXPECT_FLOAT_EQ(road::readSection(t, "01-200")->field("LCamW").toFloat(), 3.5f);
}

TEST_F(SectionStore, ReadsAndReplacesTheReadingsOfTheNameAsWrittenOnly) {
  // Readings stored under the name in other letters (the index matches without regard to case)
  // belong to no section: neither read with it nor replaced.
  addReading("01-200X", {"L", 3, 97, 0});
  addReading("01-200x", {"L", 2, 96, 0});
  addReading("01-200x", {"C", 0, 95, 0});
  // The centre reading here is the one added by the read, with levels 0. Had the small-letter rows
  // been read too, the centre level would be 95 and L 2 would appear.
  EXPECT_EQ(stored("01-200X"), (std::vector<Reading>{{"C", 0, 0, 0}, {"L", 3, 97, 0}}));
  road::SectionToStore s{"01-200X", {{"Chn", "01-200X"}}, {{"C", 0, 100}, {"R", 1, 101}}, {}};
  auto t = tables();
  road::storeSection(t, s);
  EXPECT_EQ(stored("01-200X"), (std::vector<Reading>{{"C", 0, 100}, {"R", 1, 101}}));
  // COLLATE BINARY compares letter for letter, so the two rows just stored under the capital name
  // stay out of the count and the two planted small-letter rows alone make up the 2.
  EXPECT_EQ(db.openQuery("Select count(*) As n From CSect Where Chn = ? COLLATE BINARY", {"01-200x"})
                .get("n")
                .toInt(),
            2);
}

TEST_F(SectionStore, FailureHalfWayLeavesTheStoredSectionAsItWas) {
  addReading("01-200", {"C", 0, 100});
  addReading("01-200", {"L", 3, 99});
  // Gives the section row an old value of 1.5, so a row update that outlived the failed save would
  // show as 4.
  ls.setIndex("Chn");
  ls.seek({"01-200"});
  ls.edit();
  ls.set("LCamW", 1.5f);
  ls.update();
  // The database refuses the third reading of the new set.
  db.execute(
      "CREATE TRIGGER refuse AFTER INSERT ON CSect WHEN NEW.Oft = 99 BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END");
  // The refused offset 99 comes last, after two readings the trigger lets through, so the failure
  // falls in the middle of the work. The layer values are there to show that no layer row remains.
  road::SectionToStore s{"01-200",
                         {{"Chn", "01-200"}, {"LCamW", 4.0f}},
                         {{"C", 0, 50}, {"L", 1, 51}, {"L", 99, 52}},
                         std::vector<std::pair<std::string, dao::Value>>{{"L0", true}, {"L0h", 0.5f}}};
  auto t = tables();
  EXPECT_ANY_THROW(road::storeSection(t, s));
  auto after = road::readSection(t, "01-200");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->readings, (std::vector<Reading>{{"C", 0, 100}, {"L", 3, 99}}));
  EXPECT_FLOAT_EQ(after->field("LCamW").toFloat(), 1.5f);
  EXPECT_FALSE(after->nlay) << "the layer row is not stored either";
  // Depth 0 means the failed save ended its own transaction. One left open would take in whatever
  // the connection wrote next.
  EXPECT_EQ(db.transactionDepth(), 0);
  // The cursors work on afterwards.
  db.execute("DROP TRIGGER refuse");
  // The same tables and the same section are used again, so this also shows that the failure left
  // the recordsets usable. The set has its own centre reading, hence 3 and not 4.
  road::storeSection(t, s);
  EXPECT_EQ(stored("01-200").size(), 3u);
}

TEST_F(SectionStore, ReadAddsAMissingCentreReadingOnceAndHasNoReadingLimit) {
  // The section row's own levels are what the added centre reading takes over, so they are set to
  // values that can be told apart from 0.
  ls.setIndex("Chn");
  ls.seek({"01-220"});
  ls.edit();
  ls.set("Grl", 100.5f);
  ls.set("Frl", 101.25f);
  ls.update();
  // Odd offsets go left and even ones right, 75 on each side. With the added centre that makes
  // 151: the centre at index 0, the left side from 1 and the right side up to 150.
  for (int i = 1; i <= 150; ++i) addReading("01-220", {i % 2 ? "L" : "R", static_cast<float>(i), 90.0f + i});
  auto t = tables();
  auto s = road::readSection(t, "01-220");
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->centreAdded);
  ASSERT_EQ(s->readings.size(), 151u);
  EXPECT_EQ(s->readings[0], (Reading{"C", 0, 100.5f, 101.25f}));
  EXPECT_EQ(s->readings[1].side, "L");
  EXPECT_EQ(s->readings[150].side, "R");
  // The first read stored the centre reading it added, so the second finds it and the count stays
  // at 151.
  auto again = road::readSection(t, "01-220");
  EXPECT_FALSE(again->centreAdded);
  EXPECT_EQ(again->readings.size(), 151u);
  EXPECT_FALSE(road::readSection(t, "09-999"));
}

// An X is appended until the name is free: 01-200X exists, so 01-200 gets two, while 01-220 gets
// one.
TEST_F(SectionStore, DuplicateNamesTakeTheFirstFreeRunOfX) {
  auto t = tables();
  EXPECT_EQ(road::freeDuplicateName(t, "01-200"), "01-200XX");
  EXPECT_EQ(road::freeDuplicateName(t, "01-220"), "01-220X");
}

// A save compares the section it loaded with the stored one, inside its transaction, and writes
// over nothing another program changed since (a formation level sent by the field book, for one).
TEST_F(SectionStore, AGuardedSaveWritesOverNoChangeMadeSinceTheLoad) {
  addReading("01-220", {"C", 0, 100, 100.5f});
  addReading("01-220", {"L", 3, 99, 100.45f});
  // Writes the columns Chn and Frl and no other of the section row, which is why the last case, a
  // change of LCOft, does not stop it.
  const road::SectionToStore save{
      "01-220", {{"Chn", "01-220"}, {"Frl", 101.0f}}, {{"C", 0, 100, 101}, {"L", 3, 99, 101}}, {}};
  struct Case {
    const char* what;
    const char* change;  // by another connection after the load; nullptr: none
    road::StoreOutcome outcome;
  };
  const Case cases[] = {
      {"nothing changed", nullptr, road::StoreOutcome::Stored},
      {"a reading's formation level sent", "UPDATE CSect SET Frl = 102 WHERE Chn = '01-220' AND Side = 'L'",
       road::StoreOutcome::ChangedElsewhere},
      {"the row's formation level", "UPDATE LSect SET Frl = 102 WHERE Chn = '01-220'",
       road::StoreOutcome::ChangedElsewhere},
      {"a reading added", "INSERT INTO CSect (Chn, Side, Oft, Grl) VALUES ('01-220', 'R', 4, 98)",
       road::StoreOutcome::ChangedElsewhere},
      {"the section deleted", "DELETE FROM LSect WHERE Chn = '01-220'", road::StoreOutcome::ChangedElsewhere},
      {"a column the save does not write", "UPDATE LSect SET LCOft = 6 WHERE Chn = '01-220'",
       road::StoreOutcome::Stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = tables();
    // Puts the section back to one known state before each case. Without a GuardedStore nothing is
    // compared, so this also works over what the previous case left behind.
    road::storeSection(t, {"01-220",
                           {{"Chn", "01-220"}, {"Frl", 100.5f}, {"LCOft", 0.0f}},
                           {{"C", 0, 100, 100.5f}, {"L", 3, 99, 100.45f}},
                           {}});
    const std::optional<road::StoredSection> loaded = road::readSection(t, "01-220");
    ASSERT_TRUE(loaded);
    if (c.change) {
      // The change is committed and its connection closed before the save starts, so the save
      // meets a finished change and not a lock.
      dao::Database other = openDb(dir);
      other.execute(c.change);
      other.close();
    }
    // Taken after the outside change, so a refused save is measured against what the other
    // connection left, not against what was loaded.
    const std::optional<road::StoredSection> before = road::storedSection(t, "01-220");
    road::GuardedStore g;
    g.loaded = &loaded;
    EXPECT_EQ(road::storeSection(t, save, g), c.outcome);
    const std::optional<road::StoredSection> after = road::storedSection(t, "01-220");
    if (c.outcome == road::StoreOutcome::Stored) {
      ASSERT_TRUE(after && g.now);
      EXPECT_EQ(after->readings, save.readings);
      EXPECT_EQ(after->lsect, g.now->lsect) << "the section as stored, for the next save to compare with";
    } else {
      EXPECT_FALSE(g.now);
      // In the deleted case both are empty: a refused save must not bring the section back.
      EXPECT_EQ(before.has_value(), after.has_value());
      if (before && after) {
        EXPECT_EQ(before->lsect, after->lsect);
        EXPECT_EQ(before->readings, after->readings) << "nothing written";
      }
      // Told, the user may save over it.
      g.loaded = nullptr;
      // With loaded null there is nothing to compare with, so the same save goes through, and
      // where the section had been deleted it is stored anew.
      EXPECT_EQ(road::storeSection(t, save, g), road::StoreOutcome::Stored);
      EXPECT_EQ(road::storedSection(t, "01-220")->readings, save.readings);
    }
  }
}

// The save reads the stored section back for its comparison only when something was written to
// the project since the load: by this program's own connection or by another connection's commit.
// A loaded section altered by hand shows which: a save that reads back finds it differs from what
// is stored and refuses; a save that trusts the load stores.
TEST_F(SectionStore, AGuardedSaveReadsTheSectionBackOnlyWhenSomethingWasWrittenSinceTheLoad) {
  const road::SectionToStore save{"01-220", {{"Chn", "01-220"}, {"Frl", 101.0f}}, {{"C", 0, 100, 101}}, {}};
  enum class Writer { None, ThisConnection, AnotherConnection, AnotherRolledBack };
  struct Case {
    const char* what;
    Writer writer;
    const char* change;
    road::StoreOutcome outcome;  // of the save of the section as loaded
    // Whether the save is expected to read the stored section back. It matters in the altered
    // round alone, where it turns the expected outcome into a refusal.
    bool readsBack;
  };
  // A write to another section cannot conflict with the save, yet it counts as something written:
  // the save reads back, finds its own section unchanged and stores.
  const char* otherSection = "UPDATE LSect SET LCOft = 6 WHERE Chn = '01-200'";
  const char* thisSection = "UPDATE CSect SET Frl = 102 WHERE Chn = '01-220' AND Side = 'L'";
  const Case cases[] = {
      {"nothing written", Writer::None, nullptr, road::StoreOutcome::Stored, false},
      {"another program's write rolled back", Writer::AnotherRolledBack, thisSection,
       road::StoreOutcome::Stored, false},
      {"this program wrote another section", Writer::ThisConnection, otherSection, road::StoreOutcome::Stored,
       true},
      {"another program wrote another section", Writer::AnotherConnection, otherSection,
       road::StoreOutcome::Stored, true},
      {"this program wrote this section", Writer::ThisConnection, thisSection,
       road::StoreOutcome::ChangedElsewhere, true},
      {"another program wrote this section", Writer::AnotherConnection, thisSection,
       road::StoreOutcome::ChangedElsewhere, true},
  };
  for (const Case& c : cases) {
    // The altered round tells apart two ways to the same outcome: with nothing written, Stored is
    // expected even for an altered load, because no comparison takes place.
    for (bool altered : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (altered ? ", the loaded section altered" : ""));
      auto t = tables();
      road::storeSection(t, {"01-220",
                             {{"Chn", "01-220"}, {"Frl", 100.5f}, {"LCOft", 0.0f}},
                             {{"C", 0, 100, 100.5f}, {"L", 3, 99, 100.45f}},
                             {}});
      std::optional<road::StoredSection> loaded = road::readSection(t, "01-220");
      ASSERT_TRUE(loaded);
      // Index 1 is the reading L 3, stored with formation level 100.45. The 50 exists in memory
      // only, so just a comparison with the database can notice it.
      if (altered) loaded->readings[1].frl = 50;
      // The other program stays open until the save is done (its closing writes its journal back
      // into the file, which counts as a write too).
      dao::Database other = openDb(dir);
      if (c.writer == Writer::ThisConnection) db.execute(c.change);
      if (c.writer == Writer::AnotherConnection || c.writer == Writer::AnotherRolledBack) {
        // Both writers run the same statement in a transaction and differ in its end alone. The
        // rolled-back one must leave the save trusting its load.
        other.beginTrans();
        other.execute(c.change);
        if (c.writer == Writer::AnotherConnection)
          other.commitTrans();
        else
          other.rollback();
      }
      road::GuardedStore g;
      g.loaded = &loaded;
      EXPECT_EQ(road::storeSection(t, save, g),
                altered && c.readsBack ? road::StoreOutcome::ChangedElsewhere : c.outcome);
      other.close();
    }
  }
}

// After a save, the section as stored (what the next save compares with) is the one a read gives,
// whatever order the readings came in; readings whose stored order is not plain are read back.
TEST_F(SectionStore, TheSectionAsStoredAfterASaveIsWhatAReadGives) {
  // A NaN is unequal even to itself, and SQLite keeps one as NULL, so the given readings cannot
  // simply stand for the stored ones here.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Reading> readings;
  };
  const Case cases[] = {
      {"in the grid's order", {{"C", 0, 100}, {"L", 3, 99}, {"L", 1.5f, 98}, {"R", 2, 97}, {"R", 1, 96}}},
      {"the right side first", {{"R", 1, 96, 0, 0.5f, true}, {"C", 0, 100}, {"L", 1, 99}}},
      {"one offset twice, kept as added", {{"L", 3, 99}, {"C", 0, 100}, {"L", 3, 98}, {"L", 3, 97}}},
      {"negative offsets and a negative zero",
       {{"L", 2, 99}, {"L", -0.0f, 98}, {"C", 0, 100}, {"L", -2, 97}}},
      {"sides in small letters", {{"l", 3, 99}, {"C", 0, 100}, {"L", 1, 98}, {"c", 1, 97}, {"R", 2, 96}}},
      {"sides that are not letters", {{"_", 3, 99}, {"C", 0, 100}, {"", 1, 98}, {"1", 1, 97}}},
      {"a level that is not a number", {{"C", 0, 100}, {"L", 1, nan}}},
      {"no readings", {}},
  };
  for (const Case& c : cases) {
    // The project is kept from round to round, so from the second case on a save without layers
    // follows one with layers, and both views must agree on the layer row then too.
    for (bool withLayers : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (withLayers ? ", with layers" : ""));
      auto t = tables();
      road::SectionToStore s{"01-220", {{"Chn", "01-220"}, {"Frl", 101.0f}}, c.readings, std::nullopt};
      if (withLayers) s.nlay = std::vector<std::pair<std::string, dao::Value>>{{"L0", true}, {"L0h", 0.25f}};
      const std::optional<road::StoredSection> loaded = road::readSection(t, "01-220");
      road::GuardedStore g;
      g.loaded = &loaded;
      ASSERT_EQ(road::storeSection(t, s, g), road::StoreOutcome::Stored);
      const std::optional<road::StoredSection> read = road::storedSection(t, "01-220");
      ASSERT_TRUE(read && g.now);
      EXPECT_EQ(g.now->readings, read->readings);
      EXPECT_EQ(g.now->lsect, read->lsect);
      EXPECT_EQ(g.now->nlay, read->nlay);
      // An older mark would make the next save read the section back although nothing had been
      // written since.
      EXPECT_EQ(g.now->readAt, db.changeMark()) << "stored as now, for the next save to trust";
    }
  }
}

// Another program holding the project for a write: the save waits for it while it lasts less
// than the save's wait, and otherwise fails with nothing written.
TEST_F(SectionStore, AGuardedSaveWaitsForAnotherProgramsWrite) {
  using namespace std::chrono_literals;
  const road::SectionToStore save{"01-220", {{"Chn", "01-220"}}, {{"C", 0, 100, 101}}, {}};
  struct Case {
    std::chrono::milliseconds held, wait;
    bool stored;
  };
  // The first pair leaves 4.7 seconds to spare and the second falls 0.8 seconds short, so ordinary
  // delays in thread timing do not change the outcome.
  for (const Case& c : {Case{300ms, 5000ms, true}, Case{1000ms, 200ms, false}}) {
    SCOPED_TRACE(c.stored ? "held shorter than the wait" : "held longer than the wait");
    auto t = tables();
    road::storeSection(t, {"01-220", {{"Chn", "01-220"}}, {{"C", 0, 100, 100}}, {}});
    dao::Database other = openDb(dir);
    other.beginTrans();
    // Touches another section, so its commit cannot alter the reading checked at the end.
    // Beginning a transaction may not lock anything yet in SQLite; the update makes it a writer.
    other.execute("UPDATE LSect SET LCOft = 1 WHERE Chn = '01-200'");
    std::thread holder([&] {
      std::this_thread::sleep_for(c.held);
      other.commitTrans();
    });
    // loaded stays null, so no comparison can refuse the save and the wait alone decides.
    road::GuardedStore g;
    g.wait = c.wait;
    if (c.stored) {
      EXPECT_EQ(road::storeSection(t, save, g), road::StoreOutcome::Stored);
    } else {
      // Written as try and catch because the error's number and text are checked as well as the
      // throw.
      try {
        road::storeSection(t, save, g);
        ADD_FAILURE() << "stored while the other program held the project";
      } catch (const dao::Error& e) {
        EXPECT_EQ(e.number(), dao::err::kFileInUse);
        EXPECT_EQ(e.description(),
                  "Road.mdb is in use by another program; nothing was changed. Try again when that program "
                  "is done.");
      }
    }
    // The holder thread uses the other connection, so it has to finish before that connection is
    // closed.
    holder.join();
    other.close();
    EXPECT_EQ(stored("01-220"), (std::vector<Reading>{{"C", 0, 100, c.stored ? 101.0f : 100.0f}}));
  }
}

// Text comes from the digits a single can hold: 0.09f widened to a double would print as
// 0.0900000035 or so. A missing value also reads as 0, so the text cannot tell whether something
// was entered. isGiven can: a stored text 0 counts as given, a numeric 0 or an empty text does
// not.
TEST(FieldText, GeneralFormOfSingles) {
  EXPECT_EQ(road::fieldText(dao::Value(0.09f)), "0.09");
  EXPECT_EQ(road::fieldText(dao::Value(1.875f)), "1.875");
  EXPECT_EQ(road::fieldText(dao::Value(0.0f)), "0");
  EXPECT_EQ(road::fieldText(dao::Value()), "0");
  EXPECT_EQ(road::fieldText(dao::Value("0")), "0");
  EXPECT_TRUE(road::isGiven(dao::Value("0"))) << "a stored text 0 is given";
  EXPECT_FALSE(road::isGiven(dao::Value(0.0f)));
  EXPECT_FALSE(road::isGiven(dao::Value("")));
}

}  // namespace
