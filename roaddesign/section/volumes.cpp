/*
 * Turns stored cross-section areas into fill and cut volumes: rangeRows reads the rows of a
 * chainage range, whose two ends readRange can supply, and averageEndAreas sums over neighbouring
 * rows, so they must arrive in chainage order.
 */
#include "roaddesign/section/volumes.h"

#include "platform/sys/sys.h"
#include "roaddesign/section/storednumber.h"
#include "shared/conv/varnok.h"

namespace road {

Volumes averageEndAreas(const std::vector<AreaRow>& rows) {
  Volumes v;
  // Fewer than two rows give zero volumes. Fill areas of 4 and 6 at 0 m and 20 m add (4 + 6) / 2 *
  // 20 = 100.
  for (size_t i = 1; i < rows.size(); ++i) {
    const AreaRow &p = rows[i - 1], &c = rows[i];
    float len = c.chainage - p.chainage;
    v.fill += (p.fill + c.fill) / 2.0f * len;
    v.cut += (p.cut + c.cut) / 2.0f * len;
  }
  return v;
}

ChainageRange readRange(const std::filesystem::path& file) {
  std::error_code ec;
  // With ec, a lookup that fails counts as an absent file instead of throwing.
  if (!std::filesystem::exists(file, ec)) return {};
  auto lines = sys::readLines(file);
  if (lines.size() < 2) throw sys::FileError(62, "Input past end of file");
  return {lines[0], lines[1]};
}

std::vector<AreaRow> rangeRows(dao::Database& db, const std::string& from, const std::string& to) {
  dao::Recordset rs = db.openQuery(
      "SELECT Chn, LfA, RfA, LcA, RcA FROM LSect WHERE Chn >= ? AND Chn <= ? ORDER BY Chn", {from, to});
  std::vector<AreaRow> rows;
  while (!rs.eof()) {
    std::string chn = rs.get("Chn").isNull() ? std::string() : rs.get("Chn").toText();
    AreaRow r;
    r.chainage = static_cast<float>(objG2().StoF(chn));
    r.fill = storedNumber(rs.get("LfA")) + storedNumber(rs.get("RfA"));
    r.cut = storedNumber(rs.get("LcA")) + storedNumber(rs.get("RcA"));
    rows.push_back(r);
    rs.moveNext();
  }
  rs.close();
  return rows;
}

}  // namespace road
