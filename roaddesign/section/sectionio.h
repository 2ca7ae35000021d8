// The stored record of one cross-section: its LSect row (areas and design parameters), its
// CSect readings and its NLay row (pavement layers). Reading and storing work on plain data so
// the main window only maps controls to fields.
//
//   road::SectionTables t{road::DbRoad, road::RsLSect, road::RsCSect, road::RsNLay};
//   if (auto s = road::readSection(t, "02-540")) { ... s->field("LCamW") ... }
//   road::storeSection(t, toStore);  // all of it or nothing; throws on failure
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/value.h"
#include "shared/conv/chainage.h"

namespace road {

// One reading as CSect stores it.
struct Reading {
  std::string side;  // "L", "R" or "C"
  float oft = 0, grl = 0, frl = 0, area = 0;
  bool calc = false;  // inserted or calculated by the program
  bool operator==(const Reading&) const = default;
};

// Field names compare without regard to letter case, as the database matches them.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using FieldMap = std::map<std::string, dao::Value, NoCaseLess>;

// A field is given when it is neither Null nor 0 (a text: neither Null nor empty).
bool isGiven(const dao::Value& v);
// The text of a field: a number in its general form (single precision, up to seven significant
// digits: 0.09, 1.875, 0), "0" for a Null number, "" for a Null text, a text as stored.
std::string fieldText(const dao::Value& v);

struct StoredSection {
  FieldMap lsect;                 // every column of the LSect row
  std::vector<Reading> readings;  // in the order of the index CSO: centre, left, right
  std::optional<FieldMap> nlay;   // the NLay row, when there is one
  bool centreAdded = false;       // the centre reading was missing and has been stored now
  // The database's change mark taken before the section was read: while the database still
  // shows it, nothing has been written since and the section is stored as it was read.
  dao::ChangeMark readAt;

  // The LSect value of a column (Null when the row has no such column).
  dao::Value field(std::string_view name) const;
  dao::Value layerField(std::string_view name) const;  // the same on the NLay row
};

// What a save writes. Columns not listed keep what the row held (or stay Null in a new row).
struct SectionToStore {
  std::string chn;
  std::vector<std::pair<std::string, dao::Value>> lsect;  // in the order they are written
  std::vector<Reading> readings;
  std::optional<std::vector<std::pair<std::string, dao::Value>>> nlay;
};

// The connection and the table cursors a section is read and stored through.
struct SectionTables {
  dao::Database& db;
  dao::Recordset& lsect;
  dao::Recordset& csect;
  dao::Recordset& nlay;
};

// Reads the section `chn` (the name exactly as listed, a trailing "X" included). No LSect row:
// nullopt. A section without a centre reading gets one (side "C", offset 0, the levels of its
// LSect row), stored at once; it comes first among the readings. There is no limit on the
// number of readings.
std::optional<StoredSection> readSection(SectionTables& t, const std::string& chn);

// The section as stored, read without writing anything (a missing centre reading stays missing):
// what a save compares with the section it loaded. nullopt without an LSect row.
std::optional<StoredSection> storedSection(SectionTables& t, const std::string& chn);

bool sectionExists(SectionTables& t, const std::string& chn);
// The first free name made by appending "X" to `chn` (at least one): "01-200" with 01-200X
// stored gives "01-200XX".
std::string freeDuplicateName(SectionTables& t, const std::string& chn);

// Stores the section in one transaction: the LSect row (edited when it exists, else added),
// every stored reading of the chainage replaced by `readings`, and the NLay row when given.
// Any failure rolls all of it back, leaves the stored section as it was and is thrown.
void storeSection(SectionTables& t, const SectionToStore& s);

// A save of a section another program may be writing too. The transaction waits up to `wait`
// for the other program's write to end (then fails with dao's kFileInUse, nothing written).
// With `loaded` (the section as this program last read or stored it, nullopt when it was not
// stored), the stored section is compared with it inside the transaction: when something the
// save would write over (an LSect or NLay column it writes, a reading) has changed since,
// nothing is written and ChangedElsewhere comes back. A change elsewhere in the rows is kept by
// the save and lets it go on. The stored section is read for the comparison only when something
// has been written since `loaded` was read (the database's change mark has moved on: a write of
// this connection, or another connection's commit). Once stored, `now` holds the section as
// stored.
enum class StoreOutcome { Stored, ChangedElsewhere };
struct GuardedStore {
  std::chrono::milliseconds wait{0};
  const std::optional<StoredSection>* loaded = nullptr;  // nullptr: no comparison
  std::optional<StoredSection> now;
};
StoreOutcome storeSection(SectionTables& t, const SectionToStore& s, GuardedStore& g);

// The first reading that repeats the side and offset of an earlier one, as the pair of
// positions (earlier, later) in `readings`; nullopt when every reading is distinct.
std::optional<std::pair<std::size_t, std::size_t>> repeatedReading(const std::vector<Reading>& readings);

}  // namespace road
