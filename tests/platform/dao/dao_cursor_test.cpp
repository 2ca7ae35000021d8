// Table cursors: order, index, seek, navigation, editing.
#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/dao/database.h"
#include "temp_folder.h"

using namespace dao;

namespace {

int errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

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
