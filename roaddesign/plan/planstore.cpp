/*
 * Reads and replaces the apex rows of table Plan and adds to table Othr the index and field that
 * older projects lack. The caller owns the cursors: readPlan and storePlan move through theirs,
 * while upgradeOthr may close its cursor and put a newly opened one in the same variable.
 */
#include "roaddesign/plan/planstore.h"

#include <algorithm>

#include "shared/schema/schema.h"

namespace plan {

std::vector<ApexRow> readPlan(dao::Recordset& rs) {
  std::vector<ApexRow> rows;
  // An empty table returns before the fields are looked up, so a missing field is reported only
  // when there are rows to read.
  if (rs.bof() && rs.eof()) return rows;
  const int apx = rs.fieldIndex("Apx"), chn = rs.fieldIndex("Chn"), fb = rs.fieldIndex("FB");
  if (apx < 0 || chn < 0 || fb < 0)
    throw dao::Error(dao::err::kItemNotFound, "The table Plan lacks one of the fields Apx, Chn, FB.");
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    // The null-safe read: an empty field gives "" or 0.
    const dao::Value a = rs.get(apx), c = rs.get(chn), f = rs.get(fb);
    rows.push_back({a.toText(), c.toText(), f.isNull() ? 0.0f : f.toFloat()});
  }
  return rows;
}

void storePlan(dao::Database& db, dao::Recordset& rs, const std::vector<StoredApex>& apexes) {
  dao::Transaction t(db);
  // The old rows go first, because a new apex may carry the chainage of an old one and the unique
  // index would refuse it.
  if (!(rs.bof() && rs.eof()))
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) rs.deleteCurrent();
  for (const StoredApex& a : apexes) {
    rs.addNew();
    rs.set("Apx", a.apex);
    rs.set("Chn", a.chainage);
    rs.set("FB", a.foreBearing);
    rs.set("LW", a.leftWidth);
    rs.set("RW", a.rightWidth);
    rs.update();
  }
  t.commit();
}

void upgradeOthr(dao::Database& db, dao::Recordset& othr) {
  const std::vector<std::string> indexes = db.indexNames("Othr");
  // The names are compared as spelled: an index "chn" is another one.
  if (std::find(indexes.begin(), indexes.end(), "Chn") == indexes.end()) {
    othr.close();
    db.createIndex("Othr", schema::othrChnIndex());
    othr = db.openTable("othr");
  }
  bool hasWidt = false;
  for (const dao::FieldDef& f : othr.fields()) hasWidt = hasWidt || f.name == "Widt";
  if (!hasWidt) {
    othr.close();
    db.addColumn("Othr", schema::othrWidt());
    othr = db.openTable("othr");
  }
}

}  // namespace plan
