/*
 * Alters many chainages of a road at once: their levels, their chainage texts or their design
 * fields. Each alteration takes the chainage texts in index order and a list of positions into
 * them, works out and checks the new values in memory, and only then writes them inside a single
 * transaction. A refusal in the working-out stage therefore comes before anything is written, and
 * an exception while storing leaves before the commit. Progress is reported from inside the
 * transaction, so a report of 100 percent still precedes the commit.
 */
#include "roaddesign/levelbooks/alterations.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/sys/text.h"
#include "roaddesign/section/chainages.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace levelbooks {

namespace {

// Chainage texts compare without regard to letter case in the database.
std::string key(std::string_view s) { return vb::UCase(s); }

bool sameChainage(const dao::Value& stored, const std::string& chn) {
  return key(stored.toText()) == key(chn);
}

// The position counts from 0, so the first of four rows reports 25 and the last reports 100.
double percentOf(std::size_t position, std::size_t count) {
  return count == 0 ? 0 : static_cast<double>(position + 1) * 100.0 / static_cast<double>(count);
}

// Null becomes an empty level, kept apart from a stored 0, so that writing it back restores Null
// and not a number.
Level levelOf(dao::Recordset& rs, const char* field) {
  dao::Value v = rs.get(field);
  if (v.isNull()) return std::nullopt;
  return v.toFloat();
}

// Stores `want` into the current row when it differs from what is stored; true when it did.
bool writeLevels(dao::Recordset& rs, const Levels& want) {
  Levels now{levelOf(rs, "Grl"), levelOf(rs, "Frl")};
  // An unchanged row is not opened for editing at all; an empty level and a 0 count as different
  // here.
  if (now == want) return false;
  rs.edit();
  rs.set("Grl", want.grl ? dao::Value(*want.grl) : dao::Value());
  rs.set("Frl", want.frl ? dao::Value(*want.frl) : dao::Value());
  rs.update();
  return true;
}

// A level of 0 is treated like a missing one: the level changes neither shift it nor copy it.
bool isLevel(const Level& l) { return l && *l != 0; }

// A level a change stores, held to the levels a road can have: a sum that runs past them (a
// value typed kilometres too large) would be stored and then refused by every other command.
bool store(float level, Level& into, float* beyond) {
  // On refusal the target keeps its old value and the offending level goes out through beyond,
  // when the caller passed one, for use in the message.
  if (!road::inRange(level, road::Field::Level)) {
    if (beyond) *beyond = level;
    return false;
  }
  into = level;
  return true;
}

}  // namespace

// --- the range ---------------------------------------------------------------------------

std::vector<std::string> chainageTexts(dao::Recordset& lsect) {
  std::vector<std::string> out;
  lsect.setIndex("Chn");
  // An empty table returns before moveFirst, which needs a record to move to.
  if (lsect.recordCount() == 0) return out;
  for (lsect.moveFirst(); !lsect.eof(); lsect.moveNext()) out.push_back(road::IsN(lsect, "Chn").toText());
  return out;
}

// Returns positions, not texts, and both ends are included. The comparison is by characters and
// not by distance, so "10" sorts below "9", and unlike key() it tells upper from lower case.
std::vector<std::size_t> rangeRows(const std::vector<std::string>& texts, bool all, std::string_view from,
                                   std::string_view to) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (all || (std::string_view(texts[i]) >= from && std::string_view(texts[i]) <= to)) rows.push_back(i);
  return rows;
}

// Looks only at the lower end, so a true result does not promise that rangeRows finds a row: the
// upper end may lie below every text that qualifies.
bool rangeStarts(const std::vector<std::string>& texts, bool all, std::string_view from) {
  if (all) return !texts.empty();
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return std::string_view(t) >= from; });
}

road::Checked singleAnswer(std::string_view answer, std::string_view where) {
  return road::checkNumber(answer, road::Field::Single, where);
}

// --- level changes ---------------------------------------------------------------------------

std::vector<ChainageLevels> readLevels(dao::Recordset& lsect, dao::Recordset& csect,
                                       const std::vector<std::string>& texts,
                                       const std::vector<std::size_t>& rows) {
  // The order of the readings collected here matters, because storeLevels walks the same CSO index
  // again and pairs rows with readings by position alone.
  std::vector<ChainageLevels> plan;
  plan.reserve(rows.size());
  lsect.setIndex("Chn");
  csect.setIndex("CSO");
  for (std::size_t i : rows) {
    ChainageLevels c;
    c.chn = texts[i];
    // Progress is measured against all the texts, not the chosen rows: the third of ten texts
    // reports 30 even when it is the first one altered.
    c.percent = percentOf(i, texts.size());
    lsect.seek({c.chn});
    // A chainage that can't be found is left out of the plan, so the plan may be shorter than
    // rows.
    if (lsect.noMatch()) continue;
    c.centre = {levelOf(lsect, "Grl"), levelOf(lsect, "Frl")};
    csect.seek({c.chn});
    if (!csect.noMatch())
      for (; !csect.eof() && sameChainage(csect.get("Chn"), c.chn); csect.moveNext())
        c.readings.push_back({levelOf(csect, "Grl"), levelOf(csect, "Frl")});
    plan.push_back(std::move(c));
  }
  return plan;
}

bool changeLevels(LevelChange op, float x, Levels& l, float* beyond) {
  // The work is done on a copy, so a refusal leaves l as it was. A missing or zero source level
  // changes nothing and still counts as success. With a ground level of 100 and x of 0.5,
  // FrlFromGrl gives a design level of 100.5; FrlToGrl ignores x.
  Levels out = l;
  switch (op) {
    case LevelChange::AddToFrl:
      if (isLevel(l.frl) && !store(*l.frl + x, out.frl, beyond)) return false;
      break;
    case LevelChange::AddToGrl:
      if (isLevel(l.grl) && !store(*l.grl + x, out.grl, beyond)) return false;
      break;
    case LevelChange::FrlToGrl:
      if (isLevel(l.frl) && !store(*l.frl, out.grl, beyond)) return false;
      break;
    case LevelChange::FrlFromGrl:
      if (isLevel(l.grl) && !store(*l.grl + x, out.frl, beyond)) return false;
      break;
  }
  l = out;
  return true;
}

// Stops at the first level out of range, the centre being tried before the readings. The chainages
// before it are already changed in the plan by then, so a refused plan must be dropped and not
// stored.
std::optional<std::string> changeLevels(LevelChange op, float x, std::vector<ChainageLevels>& plan) {
  for (ChainageLevels& c : plan) {
    float beyond = 0;
    bool ok = changeLevels(op, x, c.centre, &beyond);
    for (std::size_t i = 0; ok && i < c.readings.size(); ++i)
      ok = changeLevels(op, x, c.readings[i], &beyond);
    if (!ok)
      return road::checkSingle(beyond, road::Field::Level,
                               "A level of chainage " + c.chn + " would be out of range")
          .refusal;
  }
  return std::nullopt;
}

void storeLevels(dao::Database& db, dao::Recordset& lsect, dao::Recordset& csect,
                 const std::vector<ChainageLevels>& plan, const Progress& progress) {
  dao::Transaction t(db);
  lsect.setIndex("Chn");
  csect.setIndex("CSO");
  for (const ChainageLevels& c : plan) {
    csect.seek({c.chn});
    if (!csect.noMatch())
      for (const Levels& r : c.readings) {
        // Running out of rows, or into the next chainage, means the table no longer matches the
        // plan; going on would write these levels to another chainage's readings.
        if (csect.eof() || !sameChainage(csect.get("Chn"), c.chn))
          throw std::runtime_error("The readings of " + c.chn + " changed while they were being altered.");
        writeLevels(csect, r);
        csect.moveNext();
      }
    lsect.seek({c.chn});
    if (lsect.noMatch()) throw dao::Error(dao::err::kNoCurrentRecord, "No current record.");
    writeLevels(lsect, c.centre);
    if (progress) progress(c.percent);
  }
  t.commit();
}

// --- chainage shift -----------------------------------------------------------------------

std::string shiftedText(std::string t, float shift) {
  // Trailing X letters are counted so they can be put back after the number is formatted again; a
  // text ending in "xx" comes out ending in "XX".
  std::size_t xs = 0;
  while (xs < t.size() && (t[t.size() - 1 - xs] == 'X' || t[t.size() - 1 - xs] == 'x')) ++xs;
  float m = static_cast<float>(road::objG2().StoF(t) + static_cast<double>(shift));
  std::string n = road::objG2().FToS(m);
  if (xs > 0) n = vb::Trim(n) + std::string(xs, 'X');
  return n;
}

ShiftPlan planShift(const std::vector<std::string>& texts, const std::vector<std::size_t>& rows,
                    float shift) {
  ShiftPlan plan;
  // Holds every chainage text of the road, not just the rows being moved, so a clash with a row
  // that stays put is found too.
  std::set<std::string> taken;
  for (const std::string& t : texts)
    if (!t.empty()) taken.insert(key(t));
  std::vector<std::size_t> order = rows;
  // Rows move starting from the end the shift points to, so each target is vacated before it is
  // needed. With chainages 100 and 200 and a shift of 100, 200 goes to 300 first and 100 then
  // takes 200; the other way round, 100 would clash. This relies on rows being in ascending order.
  if (shift > 0) std::reverse(order.begin(), order.end());
  for (std::size_t i : order) {
    const std::string& t = texts[i];
    if (t.empty()) continue;  // a row without a chainage has nothing to move
    std::string n = shiftedText(t, shift);
    // A shift too small to alter the formatted text leaves the row out of the plan.
    if (key(n) == key(t)) continue;
    if (road::Checked c = road::checkChainage(n, "Chainage " + t + " moved"); !c.ok()) {
      plan.refusal = c.refusal;
      plan.renames.clear();
      return plan;
    }
    // The row's own old text is released first, so that a later row may take it; an insert that
    // then fails means another row holds the new text.
    taken.erase(key(t));
    if (!taken.insert(key(n)).second) {
      plan.clash = n;
      plan.renames.clear();
      return plan;
    }
    plan.renames.push_back({t, n});
  }
  return plan;
}

// The renames must run in the order planShift gave them, since a target may be free only once the
// rename before it is done.
void storeShift(dao::Database& db, const std::vector<Rename>& renames, const Progress& progress) {
  dao::Transaction t(db);
  for (std::size_t i = 0; i < renames.size(); ++i) {
    const Rename& r = renames[i];
    if (section::renameChainage(db, r.from, r.to) != section::RenameResult::Renamed)
      throw std::runtime_error("Chainage " + r.from + " could not be moved to " + r.to + ".");
    if (progress) progress(percentOf(i, renames.size()));
  }
  t.commit();
}

// --- design fields ------------------------------------------------------------------------

const std::array<DesignField, 24> kDesignFields{{
    {"Slope in Filling", "", "FSlp"},
    {"Slope in Cutting", "", "CSlp"},
    {"Formation Width", "Left", "LRW"},
    {"Formation Width", "Right", "RRW"},
    {"Gutter ON/OFF", "Left", "LG"},
    {"Gutter ON/OFF", "Right", "RG"},
    {"Gutter Bottom Width", "Left", "DrnWid"},
    {"Gutter Bottom Width", "Right", "RGW"},
    {"Gutter Depth / Height", "Left", "DrnDep"},
    {"Gutter Depth / Height", "Right", "RGD"},
    {"Gutter Inner Side Slope", "Left", "DrnTWid"},
    {"Gutter Inner Side Slope", "Right", "RGIS"},
    {"Gutter Outer Side Slope", "Left", "LGOS"},
    {"Gutter Outer Side Slope", "Right", "RGOS"},
    {"Half Carrage Width", "Left", "LCamW"},
    {"Half Carrage Width", "Right", "RCamW"},
    {"Carrage Height(Camber)", "Left", "LCamH"},
    {"Carrage Height(Camber)", "Right", "RCamH"},
    {"Full Camber (W.Shoulder)", "Left", "LCam"},
    {"Full Camber (W.Shoulder)", "Right", "RCam"},
    {"Carrage Camber %", "", "CamPer"},
    {"Shoulder Camber %", "", "ShdPer"},
    {"Existing Carriage Way", "Left", "LExCrW"},
    {"Existing Carriage Way", "Right", "RExCrW"},
}};

DesignResult designUpdate(const DesignPanel& p) {
  DesignResult r;
  DesignUpdate u;
  // The position k ties a row of kDesignFields to the panel's marked, on and text entries, so the
  // table's order can't change alone; positions 4, 5 and 16 to 21 are also written into the code
  // below.
  for (std::size_t k = 0; k < kDesignFields.size(); ++k) {
    if (!p.marked[k]) continue;
    const DesignField& f = kDesignFields[k];
    // The two gutter switches take their value from the on entry and have no text to check.
    if (k == 4 || k == 5) {
      u.fields.emplace_back(f.field, dao::Value(p.on[k]));
      continue;
    }
    std::string name = std::string(f.caption) + (*f.side ? std::string(" (") + f.side + ")" : "");
    if (vb::Trim(p.text[k]).empty()) {
      r.refusal = "Enter a value for " + name + ", or unmark it.";
      return r;
    }
    const road::Checked v = singleAnswer(p.text[k], name);
    if (!v.ok()) {
      r.refusal = v.refusal + " Nothing has been changed.";
      return r;
    }
    u.fields.emplace_back(f.field, dao::Value(static_cast<float>(v.value)));
  }
  // The camber mode belongs to the camber fields: it is written when the user set it or gave a
  // camber, never merely because the box starts marked.
  bool camberField = std::any_of(p.marked.begin() + 16, p.marked.begin() + 22, [](bool m) { return m; });
  // The range tested above, positions 16 to 21, runs from LCamH to ShdPer.
  if (p.camber && (p.camberClicked || camberField))
    u.fields.emplace_back("TKPer", dao::Value(p.percent ? 1 : 0));
  if (p.existingClicked) u.fields.emplace_back("Rem1", dao::Value(p.existing ? "T" : " "));
  // The update is handed over only here, so a refusal at any field returns without one, even if
  // earlier fields were accepted.
  r.update = std::move(u);
  return r;
}

void storeDesignFields(dao::Database& db, dao::Recordset& lsect, const std::vector<std::string>& texts,
                       const std::vector<std::size_t>& rows, const DesignUpdate& update,
                       const Progress& progress) {
  dao::Transaction t(db);
  lsect.setIndex("Chn");
  for (std::size_t i : rows) {
    if (texts[i].empty()) continue;  // a row without a chainage cannot be found again
    lsect.seek({texts[i]});
    if (lsect.noMatch()) throw dao::Error(dao::err::kNoCurrentRecord, "No current record.");
    lsect.edit();
    // A row whose SElev is empty gets "N" along with the design fields; one that already has a
    // value keeps it.
    if (road::IsN(lsect, "SElev").toText().empty()) lsect.set("SElev", "N");
    for (const auto& [field, value] : update.fields) lsect.set(field, value);
    lsect.update();
    if (progress) progress(percentOf(i, texts.size()));
  }
  t.commit();
}

}  // namespace levelbooks
