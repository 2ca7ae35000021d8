/*
 * Keeps the curve window's records in table HCur and moves them between three shapes: grid cells,
 * table fields and the texts of the window. curveSeed turns the apex grid into checked numbers,
 * and seedCurves merges these into the table by apex text. readCurveRecord and writeCurveRecord
 * then carry one record to texts and back. The functions on the table share the caller's cursor,
 * including its index: seedCurves leaves none set, nextCurveNumber leaves "CNo" set.
 */
#include "roaddesign/plan/curverecords.h"

#include "platform/sys/text.h"
#include "roaddesign/plan/alignment.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/isn.h"
#include "shared/numbers/vb.h"
#include "shared/schema/schema.h"

namespace plan {

namespace {

// A field as the window shows it: a single as its shortest 7-digit text, others as they are.
std::string shownText(const dao::Value& v) {
  return v.kind() == dao::Value::Kind::Float ? vb::CStr(v.asFloat()) : v.toText();
}

float numberOf(const std::string& text) { return vb::CSng(vb::Val(text)); }

}  // namespace

void openCurveTable(dao::Database& db, dao::Recordset& rs) {
  schema::createIfMissing(db, schema::hcur());
  if (rs.isOpen()) rs.close();
  rs = db.openTable("HCur");
}

CurveSeed curveSeed(const forms::FlexGrid& g, std::string_view speed, std::string_view radius) {
  CurveSeed seed;
  // Once a refusal is held, later reads do nothing, so the message names the first bad box or
  // cell.
  auto read = [&seed](road::Checked c, float& into) {
    if (!seed.refusal.empty()) return;
    if (c.ok())
      into = static_cast<float>(c.value);
    else
      seed.refusal = std::move(c.refusal);
  };
  constexpr std::string_view kPlan = "Plan, ";
  read(road::checkNumber(speed, road::Field::Single, "Plan, Design Speed"), seed.speed);
  read(road::checkNumber(radius, road::Field::Single, "Plan, Radius"), seed.radius);
  // A grid of 6 rows gives rows 2, 3 and 4; one of fewer than 4 rows gives no apex and no refusal.
  for (int r = 2; r <= g.rows() - 2 && seed.refusal.empty(); ++r) {
    CurveApex a{g.textMatrix(r, kChainage)};
    read(apexNumber(g, r, kFB, road::Field::Bearing, kPlan), a.foreBearing);
    read(apexNumber(g, r, kBB, road::Field::Bearing, kPlan), a.backBearing);
    read(apexNumber(g, r, kDeflect, road::Field::Single, kPlan), a.deflection);
    seed.apexes.push_back(std::move(a));
  }
  // The row that was refused has already been added, with zeros for its unread angles, so the list
  // is emptied.
  if (!seed.refusal.empty()) seed.apexes.clear();
  return seed;
}

int seedCurves(dao::Database& db, dao::Recordset& rs, const std::vector<CurveApex>& apexes, float speed,
               float radius) {
  int added = 0;
  try {
    dao::Transaction t(db);
    rs.setIndex("Apex");
    // Counted once, then kept in step by hand: with 5 records, two new apexes get numbers 6 and 7.
    long count = rs.recordCount();
    for (const CurveApex& a : apexes) {
      // The index compares without regard to letter case; the record wanted has the apex's text
      // exactly, and among equal keys the index keeps table order.
      bool found = false;
      if (count > 0) {
        rs.seek({a.chainage});
        for (; !rs.noMatch() && !rs.eof(); rs.moveNext()) {
          const std::string apex = rs.get("Apex").toText();
          // Equal keys lie together in the index, so the first differing text ends the search.
          if (!sys::equalsNoCase(apex, a.chainage)) break;
          if (apex == a.chainage) {
            found = true;
            break;
          }
        }
      }
      if (found) {
        rs.edit();
      } else {
        rs.addNew();
        rs.set("CNo", static_cast<std::int64_t>(count + 1));
        rs.set("Sped", speed);
        rs.set("Rads", radius);
        ++count;
        ++added;
      }
      rs.set("Apex", a.chainage);
      rs.set("FB", a.foreBearing);
      rs.set("BB", a.backBearing);
      rs.set("Delt", a.deflection);
      rs.update();
    }
    t.commit();
  } catch (...) {
    // A failure can also come between two records, when there is no pending edit to cancel.
    if (rs.editMode() != dao::EditMode::None) rs.cancelUpdate();
    rs.setIndex("");
    throw;
  }
  rs.setIndex("");
  return added;
}

CurveRecordTexts readCurveRecord(dao::Recordset& rs) {
  auto f = [&rs](const char* name) { return shownText(road::IsN(rs, name)); };
  // The order must be that of the fields of CurveRecordTexts, BB before FB; all are strings, so a
  // swap would still compile.
  return {f("CNo"),  f("Rads"), f("Apex"), f("Chn1"), f("Chn2"), f("Chn3"), f("BB"), f("FB"), f("Sped"),
          f("Delt"), f("Ls"),   f("S"),    f("Ts"),   f("Es"),   f("Aof"),  f("Dc"), f("Lc"), f("K")};
}

void writeCurveRecord(dao::Recordset& rs, const CurveRecordTexts& s, bool addNew) {
  if (addNew)
    rs.addNew();
  else
    rs.edit();
  // Begins after addNew or edit, so cancelUpdate runs only when a change was really started.
  try {
    rs.set("CNo", static_cast<std::int64_t>(vb::CLng(vb::Val(s.CNo))));
    rs.set("Rads", numberOf(s.Rads));
    rs.set("Apex", s.Apex.empty() ? std::string("0") : s.Apex);
    // The chainage fields are texts that receive a number of metres.
    rs.set("Chn1", vb::CStr(vb::Val(s.Chn1)));
    rs.set("Chn2", vb::CStr(vb::Val(s.Chn2)));
    rs.set("Chn3", vb::CStr(vb::Val(s.Chn3)));
    rs.set("BB", numberOf(s.BB));
    rs.set("FB", numberOf(s.FB));
    rs.set("Sped", numberOf(s.Sped));
    rs.set("Delt", numberOf(s.Delt));
    const std::pair<const char*, const std::string*> results[] = {
        {"Ls", &s.Ls},   {"S", &s.S},   {"Ts", &s.Ts}, {"Es", &s.Es},
        {"Aof", &s.Aof}, {"Dc", &s.Dc}, {"Lc", &s.Lc}, {"K", &s.K}};
    for (const auto& [field, text] : results) rs.set(field, numberOf(*text));
    rs.update();
  } catch (...) {
    rs.cancelUpdate();
    throw;
  }
}

// The index sorts by number, so the last record holds the highest: 1, 2 and 7 give "8", whatever
// the count.
std::string nextCurveNumber(dao::Recordset& rs) {
  rs.setIndex("CNo");
  if (rs.recordCount() == 0) return "1";
  rs.moveLast();
  return std::to_string(road::IsN(rs, "CNo").toInt() + 1);
}

}  // namespace plan
