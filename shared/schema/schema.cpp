/*
 * Describes the database tables as TableDef values: field order, types, text sizes and indexes.
 * Each table function builds its definition on the first call, keeps it in a function-local static
 * and returns a reference to it. The two widest layouts come from helpers: LSect from a list of
 * names and type codes, NLay from a loop over numbered layers. The list functions copy the
 * definitions into one vector per database, and createIfMissing and textSize work on whichever
 * definition they are given.
 */
#include "shared/schema/schema.h"

#include <stdexcept>

namespace schema {

using dao::FieldDef;
using dao::FieldType;
using dao::IndexDef;
using dao::TableDef;

namespace {

// Text is the one type here that carries a size; the helpers below pass 0, which textSize also
// returns for a field that is not Text.
FieldDef text(const std::string& n, int size) { return {n, FieldType::Text, size}; }
FieldDef single(const std::string& n) { return {n, FieldType::Single, 0}; }
FieldDef dbl(const std::string& n) { return {n, FieldType::Double, 0}; }
FieldDef lng(const std::string& n) { return {n, FieldType::Long, 0}; }
FieldDef integer(const std::string& n) { return {n, FieldType::Integer, 0}; }
FieldDef yesNo(const std::string& n) { return {n, FieldType::YesNo, 0}; }
// Indexes allow duplicate keys unless `unique` is passed as true, as the Chn indexes of LSect and
// Plan do.
IndexDef index(const std::string& n, std::vector<std::string> keys, bool unique = false) {
  return {n, std::move(keys), unique};
}

// Fields follow the order of lsectColumns(), so moving an entry there moves the field in the
// table. A code that fieldForCode does not know throws out of the first lsect() call; the static
// then stays unset and the next call tries again.
TableDef makeLsect() {
  TableDef t{"LSect", {}, {}};
  for (const auto& c : lsectColumns()) t.fields.push_back(fieldForCode(c.name, c.code));
  // Chainage texts are unique: a second chainage of one name is stored with a trailing "X".
  t.indexes = {index("Chn", {"Chn"}, true)};
  return t;
}

// Gives 147 fields: Chn, then 14 for each of the ten layers, then four side fields and two remark
// fields. Unlike in LSect, the Chn index is not unique, so several rows may have the same chainage
// text.
TableDef makeNlay() {
  TableDef t{"NLay", {text("Chn", 25)}, {index("Chn", {"Chn"})}};
  for (int k = 0; k <= 9; ++k) {
    // The layer number becomes part of each field name: k = 3 gives "L3", "L3n", "L3h" and so on
    // to "L3Cr" and "L3Rm". Code that addresses these fields by name depends on this pattern.
    std::string L = "L" + std::to_string(k);
    t.fields.push_back(yesNo(L));
    t.fields.push_back(text(L + "n", 50));
    for (const char* s : {"h", "wl", "wr", "pl", "pr", "a", "LSR", "RSR", "LOft", "ROft"})
      t.fields.push_back(single(L + s));
    t.fields.push_back(lng(L + "Cr"));
    t.fields.push_back(text(L + "Rm", 50));
  }
  for (const char* s : {"SdCtL", "SdCtR", "SdLnL", "SdLnR"}) t.fields.push_back(single(s));
  t.fields.push_back(text("Remk", 200));
  t.fields.push_back(text("Remtx", 200));
  return t;
}

}  // namespace

const std::vector<LsectColumn>& lsectColumns() {
  // A code added here must also be handled in fieldForCode, or building LSect throws. The entries
  // hold plain pointers to string literals, which live as long as the program.
  static const std::vector<LsectColumn> cols = {
      {"Chn", "T25"},  {"Grl", "N"},    {"Frl", "N"},   {"LRW", "N"},     {"RRW", "N"},     {"RCam", "N"},
      {"LG", "Y"},     {"RG", "Y"},     {"CSlp", "N"},  {"FSlp", "N"},    {"SElev", "T01"}, {"DrnDep", "N"},
      {"DrnWid", "N"}, {"WC", "Y"},     {"LCOft", "N"}, {"LCRL", "N"},    {"RCOft", "N"},   {"RCRL", "N"},
      {"LfA", "N"},    {"RfA", "T50"},  {"LcA", "N"},   {"RcA", "N"},     {"LGA", "N"},     {"RGA", "N"},
      {"Chk", "Y"},    {"RCamH", "N"},  {"RCamW", "N"}, {"DrnTWid", "N"}, {"RGD", "N"},     {"RGW", "N"},
      {"RGIS", "N"},   {"LGOS", "N"},   {"RGOS", "N"},  {"TKPer", "B"},   {"CamPer", "N"},  {"ShdPer", "N"},
      {"LCam", "N"},   {"LCamH", "N"},  {"LCamW", "N"}, {"Rem", "T25"},   {"RNum", "N"},    {"Rem1", "T25"},
      {"RNum1", "N"},  {"Rem2", "T25"}, {"RNum2", "N"}, {"LExCrW", "N"},  {"RExCrW", "N"},  {"LGDst", "N"},
      {"RGDst", "N"},  {"Lyr", "N"},    {"Lyr0", ""},   {"Lyr1", ""},     {"Lyr2", ""},     {"Lyr3", ""},
      {"Lyr4", ""},    {"Lyr5", ""},    {"Lyr6", ""},   {"Lyr7", ""},     {"Lyr8", ""},     {"Lyr9", ""},
  };
  return cols;
}

// Codes are matched whole, and the text sizes are not parsed out of them: "T25" gives Text of 25,
// but "T30" would throw until it has a line of its own.
FieldDef fieldForCode(const std::string& name, const std::string& code) {
  if (code == "N" || code.empty()) return single(name);
  if (code == "Y") return yesNo(name);
  if (code == "B") return {name, FieldType::Byte, 0};
  if (code == "T25") return text(name, 25);
  if (code == "T50") return text(name, 50);
  if (code == "T01") return text(name, 1);
  throw std::invalid_argument("unknown LSect type code " + code);
}

const TableDef& lsect() {
  // Initialised once, even if several threads make the first call together. The reference stays
  // valid until the program's statics are destroyed.
  static const TableDef t = makeLsect();
  return t;
}

const TableDef& csect() {
  // The CSO index orders rows by chainage, then side, then offset. It is not unique, so two rows
  // may agree in all three.
  static const TableDef t{"CSect",
                          {text("Chn", 25), text("Side", 1), single("Oft"), single("Grl"), single("Frl"),
                           single("Area"), yesNo("Calc"), text("Rmk", 25)},
                          {index("CSO", {"Chn", "Side", "Oft"})}};
  return t;
}

const TableDef& nlay() {
  static const TableDef t = makeNlay();
  return t;
}

const TableDef& vcur() {
  // Chn takes 50 characters here but 25 in LSect, so a longer text that fits this table does not
  // fit there.
  static const TableDef t{"VCur",
                          {lng("SNo"), text("Chn", 50), single("Dist"), single("Xn"), single("Frl"),
                           single("Grl"), single("Crust"), single("G1"), single("G2"), integer("Lvc"),
                           single("Yn"), single("FFrl"), integer("CurN"), text("Remk", 50)},
                          {index("Chn", {"Chn"}), index("SNo", {"SNo"})}};
  return t;
}

const TableDef& dddd() {
  static const TableDef t{"dddd", {text("dddd", 255)}, {}};
  return t;
}

const TableDef& frl() {
  static const TableDef t{"FRL", {text("Chn", 25), single("sLp"), single("Frl")}, {}};
  return t;
}

const TableDef& plan() {
  // The unique index allows one row for each chainage text.
  static const TableDef t{"Plan",
                          {text("Apx", 50), text("Chn", 25), single("FB"), single("LW"), single("RW")},
                          {index("Chn", {"Chn"}, true)}};
  return t;
}

const TableDef& othr() {
  static const TableDef t{"Othr",
                          {integer("Tno"), lng("Sno"), text("Chn", 25), integer("Code"), text("Remk", 255),
                           single("RemNum"), text("RemTx", 255)},
                          {index("TChn", {"Tno", "Chn"})}};
  return t;
}

// Kept apart from othr() so that the field can be added to an existing table; putting it into
// othr() as well would define it twice.
FieldDef othrWidt() { return single("Widt"); }
IndexDef othrChnIndex() { return index("Chn", {"Chn"}); }

const TableDef& hcur() {
  static const TableDef t{
      "HCur",
      {lng("CNo"),     text("Apex", 50), text("Chn1", 50), text("Chn2", 50),  text("Chn3", 50),
       single("Rads"), single("FB"),     single("BB"),     single("Sped"),    single("Delt"),
       single("Ls"),   single("S"),      single("Ts"),     single("Es"),      single("Aof"),
       single("Dc"),   single("Lc"),     single("K"),      text("Remk", 200), text("RemTx", 50)},
      {index("CNo", {"CNo"}), index("Apex", {"Apex"}), index("Chn1", {"Chn1"})}};
  return t;
}

const TableDef& grl() {
  static const TableDef t{
      "Grl",
      {text("Chn", 25), dbl("Oft"), dbl("B"), dbl("i"), dbl("F"), dbl("HI"), dbl("rl"), text("Rem", 50)},
      {}};
  return t;
}

const TableDef& orgn() {
  static const TableDef t{
      "Orgn", {dbl("Srno"), dbl("x"), dbl("y"), dbl("z"), text("rm", 50), dbl("xc"), dbl("yc")}, {}};
  return t;
}

const TableDef& cen() {
  static const TableDef t{
      "Cen", {dbl("Srno"), dbl("x"), dbl("y"), dbl("z"), text("sd", 50), dbl("Dst"), dbl("ang")}, {}};
  return t;
}

const TableDef& mid() {
  // chn is a Text field here but a Double in Offset, so a value passed between the two needs
  // converting.
  static const TableDef t{"Mid",
                          {dbl("x"), dbl("y"), dbl("z"), dbl("Dst"), single("ang"), text("chn", 25)},
                          {index("XYZ", {"x", "y", "z"})}};
  return t;
}

const TableDef& offset() {
  static const TableDef t{
      "Offset", {dbl("x"), dbl("y"), dbl("z"), dbl("ang"), dbl("chn"), text("sd", 1), dbl("Dst")}, {}};
  return t;
}

const TableDef& pwd() {
  // Holds a salted hash of the login password (up to 127 characters), never the password.
  static const TableDef t{"Pwd", {text("pwd", 128)}, {}};
  return t;
}

// The vector holds copies, so a caller may change its list without touching the shared
// definitions.
std::vector<TableDef> projectTemplateTables() {
  return {lsect(), csect(), dddd(), frl(), plan(), nlay(), vcur(), othr()};
}
std::vector<TableDef> fieldBookTables() { return {grl()}; }
std::vector<TableDef> converterTables() { return {orgn(), cen(), mid(), offset()}; }
std::vector<TableDef> loginStoreTables() { return {pwd()}; }

// Only the name is compared. A table that is already there is left as it is, even if its fields or
// indexes differ from `def`.
bool createIfMissing(dao::Database& db, const TableDef& def) {
  for (const auto& name : db.tableNames())
    if (name == def.name) return false;
  db.createTable(def);
  return true;
}

// The field name must match in letter case too. For csect(), "Side" gives 1, while "Oft" gives 0
// because it is a Single.
int textSize(const dao::TableDef& table, const std::string& field) {
  for (const auto& f : table.fields)
    if (f.type == dao::FieldType::Text && f.name == field) return f.size;
  return 0;
}

}  // namespace schema
