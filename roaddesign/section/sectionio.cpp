#include "roaddesign/section/sectionio.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "shared/numbers/vb.h"

namespace road {

namespace {

bool sameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

FieldMap readRow(dao::Recordset& rs) {
  FieldMap row;
  const auto& defs = rs.fields();
  for (int i = 0; i < static_cast<int>(defs.size()); ++i) row[defs[i].name] = rs.get(i);
  return row;
}

std::string textOf(dao::Recordset& rs, std::string_view field) {
  dao::Value v = rs.get(field);
  return v.isNull() ? std::string() : v.toText();
}

// A column of the readings table, its position looked up once for a whole section (a missing
// column keeps failing by its name, as a lookup by name does).
struct Column {
  const char* name;
  int at;
  Column(dao::Recordset& rs, const char* n) : name(n), at(rs.fieldIndex(n)) {}
  dao::Value get(dao::Recordset& rs) const { return at >= 0 ? rs.get(at) : rs.get(name); }
  void set(dao::Recordset& rs, const dao::Value& v) const {
    if (at >= 0)
      rs.set(at, v);
    else
      rs.set(name, v);
  }
};

struct ReadingColumns {
  Column chn, side, oft, grl, frl, area, calc;
  explicit ReadingColumns(dao::Recordset& cs)
      : chn(cs, "Chn"),
        side(cs, "Side"),
        oft(cs, "Oft"),
        grl(cs, "Grl"),
        frl(cs, "Frl"),
        area(cs, "Area"),
        calc(cs, "Calc") {}
};

std::string textOf(dao::Recordset& rs, const Column& c) {
  dao::Value v = c.get(rs);
  return v.isNull() ? std::string() : v.toText();
}

Reading readReading(dao::Recordset& rs, const ReadingColumns& col) {
  Reading r;
  r.side = textOf(rs, col.side);
  r.oft = col.oft.get(rs).toFloat();
  r.grl = col.grl.get(rs).toFloat();
  r.frl = col.frl.get(rs).toFloat();
  r.area = col.area.get(rs).toFloat();
  r.calc = col.calc.get(rs).toBool();
  return r;
}

void writeReading(dao::Recordset& cs, const ReadingColumns& col, const std::string& chn, const Reading& r) {
  cs.addNew();
  col.chn.set(cs, chn);
  col.side.set(cs, r.side);
  col.oft.set(cs, r.oft);
  col.calc.set(cs, r.calc);
  col.grl.set(cs, r.grl);
  col.frl.set(cs, r.frl);
  col.area.set(cs, r.area);
  cs.update();
}

// The readings of one chainage: the name matched exactly (the index matches without regard to
// letter case), in the order of the index CSO and then of addition, as a walk of the table
// cursor on CSO gives them.
constexpr const char* kReadingsOf =
    "SELECT * FROM CSect WHERE Chn = ?1 AND Chn = ?1 COLLATE BINARY ORDER BY Chn, Side, Oft, rowid";
constexpr const char* kDeleteReadingsOf = "DELETE FROM CSect WHERE Chn = ?1 AND Chn = ?1 COLLATE BINARY";

void cancelEdit(dao::Recordset& rs) {
  try {
    if (rs.isOpen() && rs.editMode() != dao::EditMode::None) rs.cancelUpdate();
  } catch (...) {
  }
}

}  // namespace

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

bool isGiven(const dao::Value& v) {
  switch (v.kind()) {
    case dao::Value::Kind::Null:
      return false;
    case dao::Value::Kind::Text:
      return !v.asText().empty();
    case dao::Value::Kind::Bool:
      return v.asBool();
    default:
      return v.toDouble() != 0;
  }
}

std::string fieldText(const dao::Value& v) {
  switch (v.kind()) {
    case dao::Value::Kind::Null:
      return "0";
    case dao::Value::Kind::Text:
      return v.asText();
    case dao::Value::Kind::Bool:
      return v.asBool() ? "True" : "False";
    case dao::Value::Kind::Int:
      return vb::CStr(static_cast<double>(v.asInt()));
    default:
      return vb::CStr(v.toFloat());
  }
}

dao::Value StoredSection::field(std::string_view name) const {
  auto it = lsect.find(std::string(name));
  return it == lsect.end() ? dao::Value() : it->second;
}

dao::Value StoredSection::layerField(std::string_view name) const {
  if (!nlay) return {};
  auto it = nlay->find(std::string(name));
  return it == nlay->end() ? dao::Value() : it->second;
}

bool sectionExists(SectionTables& t, const std::string& chn) {
  t.lsect.setIndex("Chn");
  t.lsect.seek({chn});
  // The seek matches without regard to letter case; a chainage name counts only exactly.
  while (!t.lsect.noMatch() && !t.lsect.eof() && sameNoCase(textOf(t.lsect, "Chn"), chn)) {
    if (textOf(t.lsect, "Chn") == chn) return true;
    t.lsect.moveNext();
  }
  return false;
}

std::string freeDuplicateName(SectionTables& t, const std::string& chn) {
  std::string name = chn + "X";
  while (sectionExists(t, name)) name += "X";
  return name;
}

namespace {

void readReadings(SectionTables& t, const std::string& chn, StoredSection& s) {
  s.readings.clear();
  dao::Recordset rs = t.db.openQuery(kReadingsOf, {chn});
  const ReadingColumns col(rs);
  for (; !rs.eof(); rs.moveNext()) s.readings.push_back(readReading(rs, col));
}

void readLayers(SectionTables& t, const std::string& chn, StoredSection& s) {
  t.nlay.setIndex("Chn");
  t.nlay.seek({chn});
  while (!t.nlay.noMatch() && !t.nlay.eof() && sameNoCase(textOf(t.nlay, "Chn"), chn)) {
    if (textOf(t.nlay, "Chn") == chn) {
      s.nlay = readRow(t.nlay);
      break;
    }
    t.nlay.moveNext();
  }
}

}  // namespace

std::optional<StoredSection> storedSection(SectionTables& t, const std::string& chn) {
  const dao::ChangeMark mark = t.db.changeMark();
  if (!sectionExists(t, chn)) return std::nullopt;
  StoredSection s;
  s.readAt = mark;
  s.lsect = readRow(t.lsect);
  readReadings(t, chn, s);
  readLayers(t, chn, s);
  return s;
}

std::optional<StoredSection> readSection(SectionTables& t, const std::string& chn) {
  const dao::ChangeMark mark = t.db.changeMark();
  if (!sectionExists(t, chn)) return std::nullopt;
  StoredSection s;
  s.readAt = mark;
  s.lsect = readRow(t.lsect);
  readReadings(t, chn, s);
  bool hasCentre = false;
  for (const Reading& r : s.readings)
    if (r.side == "C" && r.oft == 0) hasCentre = true;
  if (!hasCentre) {
    Reading c{"C", 0, s.field("Grl").toFloat(), s.field("Frl").toFloat(), 0, false};
    writeReading(t.csect, ReadingColumns(t.csect), chn, c);
    s.centreAdded = true;
    readReadings(t, chn, s);
  }
  readLayers(t, chn, s);
  return s;
}

namespace {

// The rows of the section, inside the caller's transaction.
void storeRows(SectionTables& t, const SectionToStore& s) {
  if (sectionExists(t, s.chn))
    t.lsect.edit();
  else
    t.lsect.addNew();
  for (const auto& [name, value] : s.lsect) t.lsect.set(name, value);
  t.lsect.update();

  // Every stored reading of the chainage goes, whatever its side and offset.
  t.db.execute(kDeleteReadingsOf, {s.chn});
  const ReadingColumns col(t.csect);
  for (const Reading& r : s.readings) writeReading(t.csect, col, s.chn, r);

  if (s.nlay) {
    t.nlay.setIndex("Chn");
    t.nlay.seek({s.chn});
    bool found = false;
    while (!t.nlay.noMatch() && !t.nlay.eof() && sameNoCase(textOf(t.nlay, "Chn"), s.chn)) {
      if (textOf(t.nlay, "Chn") == s.chn) {
        found = true;
        break;
      }
      t.nlay.moveNext();
    }
    if (found)
      t.nlay.edit();
    else
      t.nlay.addNew();
    t.nlay.set("Chn", s.chn);
    for (const auto& [name, value] : *s.nlay) t.nlay.set(name, value);
    t.nlay.update();
  }
}

// Whether nothing has been written since `loaded` was read, so that it is the section as stored:
// the database's mark has not moved since.
bool storedAsRead(SectionTables& t, const std::optional<StoredSection>& loaded) {
  return loaded && loaded->readAt != dao::ChangeMark{} && loaded->readAt == t.db.changeMark();
}

// The section as `storeRows` has just stored it, inside the caller's transaction. The LSect and
// NLay rows are read back; the readings are the ones just written, put in the order the readings
// query gives (by side, then offset, then as added) without reading them back where that order
// is certain: sides of capital letters only (whose order letter case does not change) and no NaN
// (which is not stored as a number). Other readings are read back.
std::optional<StoredSection> storedNow(SectionTables& t, const SectionToStore& s) {
  const bool plain = std::all_of(s.readings.begin(), s.readings.end(), [](const Reading& r) {
    for (char c : r.side)
      if (c < 'A' || c > 'Z') return false;
    return !std::isnan(r.oft) && !std::isnan(r.grl) && !std::isnan(r.frl) && !std::isnan(r.area);
  });
  if (!plain) return storedSection(t, s.chn);
  const dao::ChangeMark mark = t.db.changeMark();
  if (!sectionExists(t, s.chn)) return std::nullopt;
  StoredSection now;
  now.readAt = mark;
  now.lsect = readRow(t.lsect);
  now.readings = s.readings;
  std::stable_sort(now.readings.begin(), now.readings.end(), [](const Reading& a, const Reading& b) {
    if (a.side != b.side) return a.side < b.side;
    return a.oft < b.oft;
  });
  readLayers(t, s.chn, now);
  return now;
}

// Whether the stored section differs from the loaded one in what `s` writes.
bool changedUnder(const std::optional<StoredSection>& loaded, const std::optional<StoredSection>& stored,
                  const SectionToStore& s) {
  if (loaded.has_value() != stored.has_value()) return true;
  if (!loaded) return false;
  for (const auto& [name, value] : s.lsect)
    if (loaded->field(name) != stored->field(name)) return true;
  if (loaded->readings != stored->readings) return true;
  if (s.nlay)
    for (const auto& [name, value] : *s.nlay)
      if (loaded->layerField(name) != stored->layerField(name)) return true;
  return false;
}

void cancelEdits(SectionTables& t) {
  cancelEdit(t.lsect);
  cancelEdit(t.csect);
  cancelEdit(t.nlay);
}

}  // namespace

void storeSection(SectionTables& t, const SectionToStore& s) {
  dao::Transaction tx(t.db);
  try {
    storeRows(t, s);
    tx.commit();
  } catch (...) {
    cancelEdits(t);
    throw;
  }
}

StoreOutcome storeSection(SectionTables& t, const SectionToStore& s, GuardedStore& g) {
  g.now.reset();
  // The write lock is held from here on: nobody can change the section between the comparison
  // and the write.
  dao::Transaction tx(t.db, g.wait);
  try {
    if (g.loaded && !storedAsRead(t, *g.loaded) && changedUnder(*g.loaded, storedSection(t, s.chn), s))
      return StoreOutcome::ChangedElsewhere;
    storeRows(t, s);
    g.now = storedNow(t, s);
    tx.commit();
  } catch (...) {
    cancelEdits(t);
    g.now.reset();
    throw;
  }
  return StoreOutcome::Stored;
}

std::optional<std::pair<std::size_t, std::size_t>> repeatedReading(const std::vector<Reading>& readings) {
  std::map<std::pair<std::string, float>, std::size_t> seen;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    auto [it, added] = seen.emplace(std::make_pair(readings[i].side, readings[i].oft), i);
    if (!added) return std::make_pair(it->second, i);
  }
  return std::nullopt;
}

}  // namespace road
