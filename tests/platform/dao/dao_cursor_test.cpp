// Table cursors: order, index, seek, navigation, editing.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <random>

#include "dao_fixture.h"
#include "platform/dao/database.h"
#include "temp_folder.h"

using namespace dao;

namespace {

struct Reading {
  const char* chn;
  const char* side;
  float oft;
};

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = Database::create(dir / "Road.mdb", "pw");
    db.createTable({"CSect",
                    {{"Chn", FieldType::Text, 25},
                     {"Side", FieldType::Text, 1},
                     {"Oft", FieldType::Single},
                     {"Grl", FieldType::Single}},
                    {{"CSO", {"Chn", "Side", "Oft"}, false}}});
    db.createTable({"dddd", {{"dddd", FieldType::Text, 255}}, {}});
  }
  void add(Recordset& rs, const Reading& r, float grl = 0) {
    rs.addNew();
    rs.set("Chn", r.chn);
    rs.set("Side", r.side);
    rs.set("Oft", r.oft);
    rs.set("Grl", grl);
    rs.update();
  }
  std::vector<std::string> walk(Recordset& rs) {
    std::vector<std::string> out;
    if (rs.recordCount() == 0) return out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
      out.push_back(rs.get("Chn").toText() + "/" + rs.get("Side").toText() + "/" + rs.get("Oft").toText());
    return out;
  }
  TempFolder dir;
  Database db;
};

TEST_F(CursorTest, WithoutAnIndexRowsComeInTheOrderTheyWereAdded) {
  Recordset rs = db.openTable("dddd");
  for (const char* line : {"Name of work", "Sub-division", "Division", "$Surveyor"}) {
    rs.addNew();
    rs.set("dddd", line);
    rs.update();
  }
  // Deleting the last row and adding again keeps the order of addition.
  rs.moveLast();
  rs.deleteCurrent();
  rs.addNew();
  rs.set("DDDD", "$Other");
  rs.update();
  db.execute("Insert Into dddd (dddd) Values ('log')");
  std::vector<std::string> got;
  Recordset again = db.openTable("dddd");
  for (; !again.eof(); again.moveNext()) got.push_back(again.get("dddd").toText());
  EXPECT_EQ(got, (std::vector<std::string>{"Name of work", "Sub-division", "Division", "$Other", "log"}));
}

TEST_F(CursorTest, OneColumnComesInTheCursorsOrderAndTheCurrentRowStays) {
  Recordset rs = db.openTable("CSect");
  for (const Reading& r : {Reading{"00-020", "L", 3}, Reading{"00-000", "R", 2}, Reading{"00-020", "C", 0},
                           Reading{"00-000", "L", 5}})
    add(rs, r);
  db.execute("UPDATE CSect SET Chn = NULL WHERE Side = 'L' AND Oft = 5");
  auto texts = [](const std::vector<dao::Value>& v) {
    std::vector<std::string> out;
    for (const dao::Value& x : v) out.push_back(x.isNull() ? "(null)" : x.toText());
    return out;
  };
  // Without an index: the order of addition; with one: the index's order, a Null first.
  EXPECT_EQ(texts(rs.column("side")), (std::vector<std::string>{"L", "R", "C", "L"}));
  rs.setIndex("CSO");
  rs.moveFirst();
  rs.moveNext();
  EXPECT_EQ(texts(rs.column("Oft")), (std::vector<std::string>{"5", "2", "0", "3"}));
  EXPECT_EQ(texts(rs.column("Chn")), (std::vector<std::string>{"(null)", "00-000", "00-020", "00-020"}));
  EXPECT_EQ(rs.get("Oft").toText(), "2") << "the current row did not move";
  // A query's rows, in the query's order.
  Recordset q = db.openQuery("SELECT Oft FROM CSect WHERE Chn IS NOT NULL ORDER BY Oft DESC");
  EXPECT_EQ(texts(q.column("Oft")), (std::vector<std::string>{"3", "2", "0"}));
  EXPECT_EQ(errorNumber([&] { rs.column("Chainage"); }), err::kItemNotFound);
}

TEST_F(CursorTest, FieldNamesMatchWithoutRegardToCase) {
  Recordset rs = db.openTable("csect");
  rs.addNew();
  rs.set("chn", "00-100");
  rs.set("SIDE", "C");
  rs.update();
  rs.moveFirst();
  EXPECT_EQ(rs.get("Chn"), rs.get("chn"));
  EXPECT_EQ(rs.get("CHN").toText(), "00-100");
  rs.edit();
  rs.set("cHn", "00-200");
  rs.update();
  EXPECT_EQ(rs.get("Chn").toText(), "00-200");
  EXPECT_EQ(errorNumber([&] { rs.get("Chainage"); }), err::kItemNotFound);
}

TEST_F(CursorTest, SeekOnOneTwoOrThreeKeysFindsTheFirstInIndexOrder) {
  Recordset rs = db.openTable("CSect");
  // Added out of order, with mixed letter case.
  const Reading rows[] = {{"00-050", "R", 5},    {"00-025", "L", 2.5f}, {"00-050", "C", 0},
                          {"00-050", "l", 7.5f}, {"00-050", "L", 2.5f}, {"00-025", "C", 0},
                          {"00-075X", "C", 0}};
  for (const auto& r : rows) add(rs, r);
  rs.setIndex("cso");
  EXPECT_EQ(rs.index(), "CSO");
  EXPECT_EQ(walk(rs), (std::vector<std::string>{"00-025/C/0", "00-025/L/2.5", "00-050/C/0", "00-050/L/2.5",
                                                "00-050/l/7.5", "00-050/R/5", "00-075X/C/0"}));
  struct SeekCase {
    std::vector<Value> keys;
    bool found;
    const char* at;  // Chn/Side/Oft of the row found
  } cases[] = {
      {{"00-050"}, true, "00-050/C/0"},
      {{"00-050", "L"}, true, "00-050/L/2.5"},
      {{"00-050", "l", 7.5}, true, "00-050/l/7.5"},
      {{"00-050", "R", "5"}, true, "00-050/R/5"},
      {{"00-075x"}, true, "00-075X/C/0"},
      {{"00-060"}, false, ""},
      {{"00-050", "C", 1}, false, ""},
      {{"00-025", "R"}, false, ""},
      {{"00-0"}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys[0].toText() + " " + std::to_string(c.keys.size()));
    rs.seek(c.keys);
    EXPECT_EQ(rs.noMatch(), !c.found);
    if (c.found) {
      EXPECT_EQ(rs.get("Chn").toText() + "/" + rs.get("Side").toText() + "/" + rs.get("Oft").toText(), c.at);
    } else {
      EXPECT_TRUE(rs.eof());
      EXPECT_EQ(errorNumber([&] { rs.get("Chn"); }), err::kNoCurrentRecord);
    }
  }
  // After a seek the walk goes on in index order: the readings of one chainage.
  rs.seek({"00-050"});
  int n = 0;
  for (; !rs.eof() && rs.get("Chn").toText() == "00-050"; rs.moveNext()) ++n;
  EXPECT_EQ(n, 4);
  EXPECT_EQ(errorNumber([&] { rs.seek({"a", "b", 1, 2}); }), err::kInvalidArgument);
  rs.setIndex("");
  EXPECT_EQ(errorNumber([&] { rs.seek({"00-050"}); }), err::kNoCurrentIndex);
  EXPECT_EQ(errorNumber([&] { rs.setIndex("Nope"); }), err::kItemNotFound);
}

TEST_F(CursorTest, IndexOrderFollowsAddsEditsAndDeletesWhileWalking) {
  Recordset rs = db.openTable("CSect");
  rs.setIndex("CSO");
  add(rs, {"00-050", "C", 0});
  add(rs, {"00-010", "C", 0});
  rs.seek({"00-050"});
  // A row added before the current one in index order: the current row stays current.
  add(rs, {"00-020", "C", 0});
  EXPECT_EQ(rs.get("Chn").toText(), "00-050");
  // Editing a key moves the row to its new place and keeps it current.
  rs.edit();
  rs.set("Chn", "00-005");
  rs.update();
  EXPECT_EQ(rs.get("Chn").toText(), "00-005");
  rs.moveNext();
  EXPECT_EQ(rs.get("Chn").toText(), "00-010");
  // Rows changed by a statement are seen by the cursor.
  db.execute("Update CSect Set Chn = '00-100' Where Chn = '00-010'");
  EXPECT_EQ(walk(rs), (std::vector<std::string>{"00-005/C/0", "00-020/C/0", "00-100/C/0"}));
}

TEST_F(CursorTest, DeletingWhileWalkingVisitsEveryRowOnce) {
  Recordset rs = db.openTable("CSect");
  for (int i = 0; i < 5; ++i) add(rs, {"00-000", "L", float(i)});
  rs.moveFirst();
  int deleted = 0;
  while (!rs.eof()) {
    rs.deleteCurrent();
    EXPECT_EQ(errorNumber([&] { rs.get("Chn"); }), err::kRecordDeleted);
    ++deleted;
    rs.moveNext();
  }
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(rs.recordCount(), 0);
  EXPECT_TRUE(rs.bof() && rs.eof());
}

TEST_F(CursorTest, NavigationEndsRaiseNoCurrentRecord) {
  Recordset rs = db.openTable("CSect");
  EXPECT_TRUE(rs.bof());
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(errorNumber([&] { rs.moveFirst(); }), err::kNoCurrentRecord);
  EXPECT_EQ(errorNumber([&] { rs.moveLast(); }), err::kNoCurrentRecord);
  EXPECT_EQ(errorNumber([&] { rs.edit(); }), err::kNoCurrentRecord);
  EXPECT_EQ(errorNumber([&] { rs.deleteCurrent(); }), err::kNoCurrentRecord);
  EXPECT_EQ(errorNumber([&] { rs.update(); }), err::kUpdateWithoutEdit);
  EXPECT_EQ(errorNumber([&] { rs.set("Chn", "x"); }), err::kUpdateWithoutEdit);
  for (int i = 0; i < 4; ++i) add(rs, {"00-000", "L", float(i)});
  // The row current before add-new stays current: here, still none (EOF), as the table was empty.
  EXPECT_TRUE(rs.eof());
  rs.moveFirst();
  EXPECT_EQ(rs.percentPosition(), 25);
  rs.movePrevious();
  EXPECT_TRUE(rs.bof());
  EXPECT_EQ(rs.percentPosition(), 0);
  try {
    rs.movePrevious();
    FAIL();
  } catch (const Error& e) {
    EXPECT_TRUE(e.isNoCurrentRecord());
  }
  rs.moveLast();
  EXPECT_EQ(rs.percentPosition(), 100);
  rs.moveNext();
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(errorNumber([&] { rs.moveNext(); }), err::kNoCurrentRecord);
  // Moving drops a pending add-new.
  rs.moveFirst();
  rs.addNew();
  rs.set("Chn", "new");
  rs.moveLast();
  EXPECT_EQ(rs.editMode(), EditMode::None);
  EXPECT_EQ(rs.recordCount(), 4);
}

TEST_F(CursorTest, AnEditReadsThePendingValuesAndARefusedValueChangesNothing) {
  Recordset rs = db.openTable("CSect");
  add(rs, {"00-000", "C", 0}, 100.5f);
  rs.moveFirst();
  rs.edit();
  rs.set("Grl", 101);
  EXPECT_EQ(rs.get("Grl"), Value(101.0f));
  EXPECT_EQ(errorNumber([&] { rs.set("Side", "CC"); }), err::kFieldTooSmall);
  EXPECT_EQ(rs.get("Side").toText(), "C");
  rs.cancelUpdate();
  EXPECT_EQ(rs.get("Grl"), Value(100.5f));
}

TEST_F(CursorTest, TwoCursorsOnOneTableStayInStep) {
  Recordset a = db.openTable("CSect");
  Recordset b = db.openTable("CSect");
  b.setIndex("CSO");
  add(a, {"00-100", "C", 0});
  add(a, {"00-000", "C", 0});
  b.seek({"00-100"});
  EXPECT_FALSE(b.noMatch());
  a.moveFirst();
  a.deleteCurrent();  // 00-100, which b stands on
  EXPECT_EQ(errorNumber([&] { b.get("Chn"); }), err::kRecordDeleted);
  b.moveFirst();
  EXPECT_EQ(b.get("Chn").toText(), "00-000");
  EXPECT_EQ(b.recordCount(), 1);
  // A statement that empties the table whole reaches every cursor on it.
  b.moveFirst();
  db.execute("Delete * From CSect");
  EXPECT_EQ(errorNumber([&] { b.get("Chn"); }), err::kRecordDeleted);
  EXPECT_EQ(a.recordCount(), 0);
  EXPECT_EQ(b.recordCount(), 0);
}

}  // namespace

namespace {

// A table larger than the rows a cursor keeps at hand, with repeated keys and Null keys,
// checked against a plain sorted list after every kind of change.
class LargeCursorTest : public ::testing::Test {
 protected:
  struct Model {
    Value chn;
    Value oft;
    std::int64_t id;
  };

  void SetUp() override {
    db = Database::create(dir / "Big.mdb", "pw");
    db.createTable({"R",
                    {{"Chn", FieldType::Text, 25}, {"Oft", FieldType::Single}, {"Id", FieldType::Long}},
                    {{"K", {"Chn", "Oft"}, false}}});
    rs = db.openTable("R");
    db.beginTrans();
    for (int i = 0; i < 350; ++i) addRow(i);
    db.commitTrans();
  }
  Value chnFor(int i) const {
    if (i % 41 == 0) return Value();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s-%03d", (i % 3 == 0) ? "a" : "A", (i * 37) % 120);
    return Value(buf);
  }
  void addRow(int i) {
    rs.addNew();
    rs.set("Chn", chnFor(i));
    if (i % 17 != 0) rs.set("Oft", (i * 7) % 5 * 0.5);
    rs.set("Id", nextId);
    rs.update();
    model.push_back({coerce(chnFor(i), {"Chn", FieldType::Text, 25}),
                     i % 17 != 0 ? Value(float((i * 7) % 5 * 0.5)) : Value(), nextId++});
  }
  // Ids in index order (keys, then order of addition).
  std::vector<std::int64_t> expected() const {
    auto m = model;
    auto cmp = [](const Value& a, const Value& b) {
      auto rank = [](const Value& v) { return v.isNull() ? 0 : v.isText() ? 2 : 1; };
      if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
      if (a.isNull()) return 0;
      if (a.isText()) {
        std::string x = a.asText(), y = b.asText();
        for (auto& c : x) c = char(std::tolower(c));
        for (auto& c : y) c = char(std::tolower(c));
        return x < y ? -1 : x > y ? 1 : 0;
      }
      return a.toDouble() < b.toDouble() ? -1 : a.toDouble() > b.toDouble() ? 1 : 0;
    };
    std::stable_sort(m.begin(), m.end(), [&](const Model& x, const Model& y) {
      int c = cmp(x.chn, y.chn);
      if (!c) c = cmp(x.oft, y.oft);
      return c < 0;
    });
    std::vector<std::int64_t> ids;
    for (const auto& r : m) ids.push_back(r.id);
    return ids;
  }
  std::vector<std::int64_t> forward() {
    std::vector<std::int64_t> ids;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) ids.push_back(rs.get("Id").toInt());
    return ids;
  }
  std::vector<std::int64_t> backward() {
    std::vector<std::int64_t> ids;
    for (rs.moveLast(); !rs.bof(); rs.movePrevious()) ids.insert(ids.begin(), rs.get("Id").toInt());
    return ids;
  }
  void forget(std::int64_t id) {
    model.erase(std::find_if(model.begin(), model.end(), [&](const Model& m) { return m.id == id; }));
  }

  TempFolder dir;
  Database db;
  Recordset rs;
  std::vector<Model> model;
  std::int64_t nextId = 1;
};

TEST_F(LargeCursorTest, WalksBothWaysInIndexOrderAcrossTheWholeTable) {
  rs.setIndex("K");
  EXPECT_EQ(forward(), expected());
  EXPECT_EQ(backward(), expected());
  rs.setIndex("");
  std::vector<std::int64_t> added;
  for (const auto& m : model) added.push_back(m.id);
  EXPECT_EQ(forward(), added);
  EXPECT_EQ(backward(), added);
}

TEST_F(LargeCursorTest, DeletingAndAddingWhileWalkingKeepsThePlace) {
  rs.setIndex("K");
  // Delete every third row on the way, and add rows (some before, some after the current one).
  int i = 0, extra = 1000;
  for (rs.moveFirst(); !rs.eof(); ++i) {
    std::int64_t id = rs.get("Id").toInt();
    if (i % 3 == 0) {
      rs.deleteCurrent();
      forget(id);
    }
    if (i % 5 == 1) {
      addRow(extra++);
      if (i % 3 != 0) {
        EXPECT_EQ(rs.get("Id").toInt(), id) << "adding a row keeps the current one";
      }
    }
    rs.moveNext();
  }
  EXPECT_EQ(forward(), expected());
  EXPECT_EQ(backward(), expected());
  EXPECT_EQ(rs.recordCount(), static_cast<long>(model.size()));
}

TEST_F(LargeCursorTest, SeekAndPercentPositionAgreeWithTheOrder) {
  rs.setIndex("K");
  auto order = expected();
  for (int probe : {0, 1, 57, 123, 200, 349}) {
    SCOPED_TRACE(probe);
    // The first row in order with the keys of a chosen row.
    auto it = std::find_if(model.begin(), model.end(), [&](const Model& m) { return m.id == order[probe]; });
    rs.seek({it->chn, it->oft});
    ASSERT_FALSE(rs.noMatch());
    long first = probe;
    while (first > 0) {
      auto prev =
          std::find_if(model.begin(), model.end(), [&](const Model& m) { return m.id == order[first - 1]; });
      if (!(prev->chn.isNull() == it->chn.isNull() && prev->chn.toText().size() == it->chn.toText().size() &&
            strcasecmp(prev->chn.toText().c_str(), it->chn.toText().c_str()) == 0 && prev->oft == it->oft))
        break;
      --first;
    }
    EXPECT_EQ(rs.get("Id").toInt(), order[first]);
    EXPECT_NEAR(rs.percentPosition(), (first + 1) * 100.0 / order.size(), 1e-9);
    // Walking on from a seek continues in order.
    rs.moveNext();
    if (first + 1 < static_cast<long>(order.size())) {
      EXPECT_EQ(rs.get("Id").toInt(), order[first + 1]);
    }
    rs.movePrevious();
    rs.movePrevious();
    if (first > 0) {
      EXPECT_EQ(rs.get("Id").toInt(), order[first - 1]);
    }
  }
  // Rows changed by a statement behind the cursor's back are seen on the next walk.
  db.execute("Delete From R Where Id <= 100");
  model.erase(std::remove_if(model.begin(), model.end(), [](const Model& m) { return m.id <= 100; }),
              model.end());
  EXPECT_EQ(forward(), expected());
}

}  // namespace

namespace {

// A table so wide that a seek or a move to either end reads only a row or two at first, with
// sections of one to four readings each, checked against a plain sorted list. Walks run from
// every way a cursor can be placed, so a window cut short, one that ends too early or a first
// row that setIndex never reads shows up as a row missed, repeated or out of place.
class WideCursorTest : public ::testing::Test {
 protected:
  static constexpr int kSingles = 150;
  struct Model {
    std::string chn;
    float oft;
    std::int64_t id;  // also the order of addition
  };

  void SetUp() override {
    db = Database::create(dir / "Wide.mdb", "pw");
    TableDef def{"W", {{"Chn", FieldType::Text, 25}}, {}};
    for (int j = 0; j < kSingles; ++j) def.fields.push_back({"V" + std::to_string(j), FieldType::Single});
    def.indexes = {{"Chn", {"Chn"}, false}, {"ChnOft", {"Chn", "V0"}, false}};
    db.createTable(def);
    rs = db.openTable("W");
    // Sections 00-000, 00-010 ... with 1 to 4 readings each; some offsets repeat in a section,
    // and the rows are added in random order.
    std::mt19937 rng(20260611);
    std::vector<std::pair<std::string, float>> rows;
    for (int s = 0; s < 110; ++s) {
      char chn[16];
      std::snprintf(chn, sizeof chn, "%02d-%03d", s / 100, s * 10 % 1000);
      int n = 1 + int(rng() % 4);
      for (int r = 0; r < n; ++r) rows.push_back({chn, float(int(rng() % 5) - 2) * 2.5f});
    }
    std::shuffle(rows.begin(), rows.end(), rng);
    db.beginTrans();
    for (const auto& [chn, oft] : rows) add(rs, chn, oft);
    db.commitTrans();
  }
  static float filler(std::int64_t id, int j) { return float(id % 97) + j * 0.25f; }
  void add(Recordset& r, const std::string& chn, float oft) {
    std::int64_t id = nextId++;
    r.addNew();
    r.set(0, chn);
    r.set(1, oft);
    for (int j = 1; j < kSingles - 1; ++j) r.set(1 + j, filler(id, j));
    r.set(kSingles, id);
    r.update();
    model.push_back({chn, oft, id});
  }
  std::int64_t idHere() {
    std::int64_t id = rs.get(kSingles).toInt();
    // The whole row comes from the same record.
    EXPECT_EQ(rs.get(kSingles / 2).toFloat(), filler(id, kSingles / 2 - 1)) << id;
    return id;
  }
  const Model& byId(std::int64_t id) const {
    return *std::find_if(model.begin(), model.end(), [&](const Model& m) { return m.id == id; });
  }
  // Ids in the order of the index: "" (order of addition), "Chn" or "ChnOft".
  std::vector<std::int64_t> expected(const std::string& index) const {
    auto m = model;
    std::stable_sort(m.begin(), m.end(), [&](const Model& x, const Model& y) {
      if (index.empty()) return x.id < y.id;
      if (x.chn != y.chn) return x.chn < y.chn;
      if (index == "ChnOft" && x.oft != y.oft) return x.oft < y.oft;
      return x.id < y.id;
    });
    std::vector<std::int64_t> ids;
    for (const auto& r : m) ids.push_back(r.id);
    return ids;
  }
  // Walks on from where the cursor stands to EOF, checking the count and the percent
  // position of each row against `order`, in which the row stood on is at `from`.
  std::vector<std::int64_t> walkOn(const std::vector<std::int64_t>& order, size_t from) {
    std::vector<std::int64_t> ids;
    for (size_t i = from; !rs.eof(); rs.moveNext(), ++i) {
      ids.push_back(idHere());
      EXPECT_EQ(rs.recordCount(), static_cast<long>(order.size()));
      EXPECT_NEAR(rs.percentPosition(), (i + 1) * 100.0 / order.size(), 1e-9) << "row " << i;
    }
    return ids;
  }
  std::vector<std::int64_t> walkBack() {
    std::vector<std::int64_t> ids;
    for (; !rs.bof(); rs.movePrevious()) ids.insert(ids.begin(), idHere());
    return ids;
  }
  static std::vector<std::int64_t> slice(const std::vector<std::int64_t>& v, size_t from, size_t to) {
    return {v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to)};
  }

  TempFolder dir;
  Database db;
  Recordset rs;
  std::vector<Model> model;
  std::int64_t nextId = 1;
};

TEST_F(WideCursorTest, WalksBothWaysFromSetIndexAndFromEitherEnd) {
  for (std::string index : {"Chn", "ChnOft", "", "ChnOft"}) {
    SCOPED_TRACE("index '" + index + "'");
    auto order = expected(index);
    // Stand somewhere else first (on a row, at BOF, at EOF): setIndex alone must bring the
    // cursor to the first row.
    rs.moveLast();
    rs.movePrevious();
    rs.setIndex(index);
    EXPECT_FALSE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(walkOn(order, 0), order);
    EXPECT_TRUE(rs.eof());
    rs.setIndex(index);
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(idHere(), order[0]);
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.setIndex(index);
    EXPECT_FALSE(rs.bof());
    EXPECT_EQ(walkOn(order, 0), order);
    // Backwards right after setIndex: the first row, then BOF.
    rs.setIndex(index);
    EXPECT_EQ(walkBack(), slice(order, 0, 1));
    rs.moveLast();
    EXPECT_NEAR(rs.percentPosition(), 100, 1e-9);
    EXPECT_EQ(walkBack(), order);
    rs.moveFirst();
    EXPECT_EQ(walkOn(order, 0), order);
    // A first move right after setIndex goes from the first row.
    rs.setIndex(index);
    rs.moveNext();
    EXPECT_EQ(idHere(), order[1]);
    rs.setIndex(index);
    EXPECT_NEAR(rs.percentPosition(), 100.0 / order.size(), 1e-9);
  }
}

TEST_F(WideCursorTest, SeeksOnOneOrTwoKeysThenWalkEitherWay) {
  struct SeekCase {
    const char* index;
    std::vector<Value> keys;
  };
  std::vector<SeekCase> cases = {
      {"Chn", {"00-000"}},    {"Chn", {"00-500"}},       {"Chn", {"01-090"}},    {"Chn", {"00-505"}},
      {"Chn", {"0"}},         {"Chn", {"99"}},           {"ChnOft", {"00-000"}}, {"ChnOft", {"00-730"}},
      {"ChnOft", {"01-090"}}, {"ChnOft", {"00-731", 0}},
  };
  // On two keys: every offset of the first section, of the last one and of a section with an
  // offset read twice, and an offset next to them that was not read.
  std::vector<std::string> chosen = {model.front().chn, "00-000", "01-090"};
  for (const auto& m : model)
    if (std::count_if(model.begin(), model.end(),
                      [&](const Model& x) { return x.chn == m.chn && x.oft == m.oft; }) > 1) {
      chosen.push_back(m.chn);
      break;
    }
  for (const auto& m : model)
    if (std::find(chosen.begin(), chosen.end(), m.chn) != chosen.end()) {
      for (Value oft : {Value(m.oft), Value(std::to_string(m.oft + 1))}) {
        SeekCase c{"ChnOft", {m.chn, oft}};
        if (std::none_of(cases.begin(), cases.end(), [&](const SeekCase& x) { return x.keys == c.keys; }))
          cases.push_back(c);
      }
    }
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " " + c.keys[0].toText() +
                 (c.keys.size() > 1 ? " " + c.keys[1].toText() : ""));
    auto order = expected(c.index);
    auto matches = [&](std::int64_t id) {
      const Model& m = byId(id);
      return m.chn == c.keys[0].toText() && (c.keys.size() < 2 || m.oft == c.keys[1].toFloat());
    };
    size_t at = std::find_if(order.begin(), order.end(), matches) - order.begin();
    size_t run = at;
    while (run < order.size() && matches(order[run])) ++run;
    rs.setIndex(c.index);
    rs.seek(c.keys);
    EXPECT_EQ(rs.noMatch(), at == order.size());
    if (at == order.size()) {
      // A miss leaves no current row; the cursor can be placed again.
      EXPECT_TRUE(rs.eof());
      EXPECT_EQ(errorNumber([&] { rs.get(0); }), err::kNoCurrentRecord);
      EXPECT_NEAR(rs.percentPosition(), 100, 1e-9);
      rs.movePrevious();
      EXPECT_EQ(idHere(), order.back());
      rs.seek(c.keys);
      rs.moveFirst();
      EXPECT_EQ(idHere(), order.front());
      continue;
    }
    EXPECT_EQ(walkOn(order, at), slice(order, at, order.size()));
    rs.seek(c.keys);
    EXPECT_EQ(walkBack(), slice(order, 0, at + 1));
    // The readings of the section found, as a caller collects them.
    rs.seek(c.keys);
    std::vector<std::int64_t> section;
    for (; !rs.eof() && matches(rs.get(kSingles).toInt()); rs.moveNext()) section.push_back(idHere());
    EXPECT_EQ(section, slice(order, at, run));
    if (run < order.size()) {
      EXPECT_EQ(idHere(), order[run]);
    }
    // Back from the row after the section.
    if (!rs.eof()) {
      rs.movePrevious();
      EXPECT_EQ(idHere(), order[run - 1]);
    }
  }
}

TEST_F(WideCursorTest, DeletingASectionFoundBySeekKeepsTheWalkInOrder) {
  rs.setIndex("ChnOft");
  // Delete the sections in turn from a seek; on an odd section also delete every other row
  // of the rest of the walk.
  const char* sections[] = {"00-000", "00-250", "00-260", "01-090", "00-500"};
  for (int s = 0; s < 5; ++s) {
    SCOPED_TRACE(sections[s]);
    auto order = expected("ChnOft");
    rs.seek({sections[s]});
    ASSERT_FALSE(rs.noMatch());
    size_t i = std::find(order.begin(), order.end(), rs.get(kSingles).toInt()) - order.begin();
    std::vector<std::int64_t> seen;
    bool alsoRest = s % 2 == 1;
    for (; !rs.eof(); ++i) {
      std::int64_t id = idHere();
      seen.push_back(id);
      if (byId(id).chn == sections[s] || (alsoRest && i % 2 == 0)) {
        rs.deleteCurrent();
        EXPECT_EQ(errorNumber([&] { rs.get(0); }), err::kRecordDeleted);
        model.erase(std::find_if(model.begin(), model.end(), [&](const Model& m) { return m.id == id; }));
      } else if (!alsoRest) {
        break;
      }
      rs.moveNext();
    }
    size_t from = std::find(order.begin(), order.end(), seen.front()) - order.begin();
    EXPECT_EQ(seen, slice(order, from, from + seen.size())) << "each row once, in order";
    rs.seek({sections[s]});
    EXPECT_TRUE(rs.noMatch());
    order = expected("ChnOft");
    rs.moveFirst();
    EXPECT_EQ(walkOn(order, 0), order);
    rs.moveLast();
    EXPECT_EQ(walkBack(), order);
  }
}

TEST_F(WideCursorTest, AddingOrEditingRightAfterSetIndexKeepsTheFirstRow) {
  struct Case {
    const char* index;
    const char* chn;  // of the row added
    float oft;
  } cases[] = {
      {"Chn", "00-000", -5}, {"Chn", "", 0}, {"ChnOft", "00-000", -9}, {"ChnOft", "00-555", 0}, {"", "!", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.index) + " " + c.chn);
    auto before = expected(c.index);
    rs.moveLast();
    rs.setIndex(c.index);
    add(rs, c.chn, c.oft);
    // The row current before add-new, the first one, stays current.
    EXPECT_EQ(idHere(), before.front());
    auto order = expected(c.index);
    size_t at = std::find(order.begin(), order.end(), before.front()) - order.begin();
    EXPECT_NEAR(rs.percentPosition(), (at + 1) * 100.0 / order.size(), 1e-9);
    EXPECT_EQ(walkOn(order, at), slice(order, at, order.size()));
    rs.moveLast();
    EXPECT_EQ(walkBack(), order);
  }
  // An edit right after setIndex changes the first row, which stays current in its new place.
  rs.moveLast();
  rs.setIndex("Chn");
  std::int64_t first = expected("Chn").front();
  rs.edit();
  rs.set(0, "00-555");
  rs.update();
  EXPECT_EQ(idHere(), first);
  model[first - 1].chn = "00-555";
  auto order = expected("Chn");
  size_t at = std::find(order.begin(), order.end(), first) - order.begin();
  EXPECT_EQ(walkOn(order, at), slice(order, at, order.size()));
}

TEST_F(WideCursorTest, ChangesMadeElsewhereAreSeenAfterSetIndex) {
  rs.setIndex("ChnOft");
  rs.seek({"00-500"});
  for (int i = 0; i < 3; ++i) rs.moveNext();
  // Another cursor adds a row that comes first and one in the middle; a statement moves a
  // whole section to the front and deletes another.
  Recordset other = db.openTable("W");
  add(other, "00-000", -7.5f);
  add(other, "00-505", 1);
  db.execute("Update W Set Chn = '00-' Where Chn = '00-900'");
  for (auto& m : model)
    if (m.chn == "00-900") m.chn = "00-";
  db.execute("Delete From W Where Chn = ?", {"00-010"});
  std::erase_if(model, [](const Model& m) { return m.chn == "00-010"; });
  for (std::string index : {"ChnOft", "Chn", ""}) {
    SCOPED_TRACE("index '" + index + "'");
    rs.setIndex(index);
    auto order = expected(index);
    EXPECT_EQ(walkOn(order, 0), order);
    rs.moveLast();
    EXPECT_EQ(walkBack(), order);
  }
  // A change right before setIndex, with the cursor standing on the row changed.
  rs.setIndex("Chn");
  std::int64_t first = rs.get(kSingles).toInt();
  db.execute("Delete From W Where V149 = ?", {first});
  std::erase_if(model, [&](const Model& m) { return m.id == first; });
  rs.setIndex("Chn");
  auto order = expected("Chn");
  EXPECT_EQ(idHere(), order.front());
  EXPECT_EQ(walkOn(order, 0), order);
}

}  // namespace
