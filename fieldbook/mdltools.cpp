/*
 * Keeps the shared LSect column list and projects root, and adds a listed column to a database;
 * IniFld has to fill the list before AltFld can build a statement from it.
 */
#include "fieldbook/mdltools.h"

#include "shared/numbers/vb.h"
#include "shared/schema/schema.h"

namespace fieldbook {

LFldTable& LFld() {
  static LFldTable t;
  return t;
}

void IniFld() {
  const auto& cols = schema::lsectColumns();
  LFldTable& t = LFld();
  // The table counts from 1 and cols from 0, so row 1 takes cols[0] and row 47 takes cols[46].
  for (int r = 1; r <= kLFldRows; ++r) {
    t[r][0] = cols[r - 1].name;
    t[r][1] = cols[r - 1].code;
  }
}

namespace {
std::string typeWord(const std::string& code) {
  // Each word carries its own leading space, because AltFld joins it straight onto the column
  // name.
  if (code == "N") return " Single";
  if (code == "B") return " Byte";
  if (code == "T25") return " Text(25)";
  if (code == "T50") return " Text(50)";
  if (code == "T01") return " Text(1)";
  if (code == "Y") return " YesNo";
  return "";
}
}  // namespace

void AltFld(int row, dao::Database& db, dao::Recordset& rsLSect) {
  if (row < 0 || row > kLFldRows) throw vb::SubscriptOutOfRange();
  const auto& entry = LFld()[row];
  std::string sql = "alter table LSect add " + entry[0] + typeWord(entry[1]);
  rsLSect.close();
  try {
    db.execute(sql);
  } catch (...) {
    rsLSect = db.openTable("LSect");
    throw;
  }
  rsLSect = db.openTable("LSect");
}

std::string& RootPath() {
  static std::string root;
  return root;
}

}  // namespace fieldbook
