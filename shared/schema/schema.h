// Table layouts of the suite's databases: the project database (Road.mdb and its template
// Rod.mdb), the field book (grl.mdb), the converter's working database (main.mdb) and the
// login store (suprt.dll). The generator of the shipped files and the programs (which add the
// tables a project lacks) both build tables from these definitions.
#pragma once

#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "platform/dao/fields.h"

namespace schema {

// One column of LSect: its name and type code ("N" Single, "Y" Yes/No, "T25" Text(25),
// "T50" Text(50), "T01" Text(1), "B" Byte; "" for the last ten columns, which have none).
struct LsectColumn {
  const char* name;
  const char* code;
};
// The 60 LSect columns in table order.
const std::vector<LsectColumn>& lsectColumns();
// Field of a column by its type code; the columns without a code are Single.
dao::FieldDef fieldForCode(const std::string& name, const std::string& code);

// Project database.
const dao::TableDef& lsect();
const dao::TableDef& csect();
const dao::TableDef& nlay();
const dao::TableDef& vcur();
const dao::TableDef& dddd();
const dao::TableDef& frl();
const dao::TableDef& plan();
const dao::TableDef& othr();  // as the template has it: without Widt and the index Chn
const dao::TableDef& hcur();  // not in the template; made when a project lacks it
// What the plan window adds to Othr when a project lacks it.
dao::FieldDef othrWidt();
dao::IndexDef othrChnIndex();

// Field book.
const dao::TableDef& grl();

// Converter's working database.
const dao::TableDef& orgn();
const dao::TableDef& cen();
const dao::TableDef& mid();
const dao::TableDef& offset();

// Login store.
const dao::TableDef& pwd();

// The size of a Text field of a table (characters); 0 when the table has no such Text field. Boxes
// whose text is stored there take at most this many characters.
int textSize(const dao::TableDef& table, const std::string& field);

// The tables of each shipped database, in the order they are made.
std::vector<dao::TableDef> projectTemplateTables();  // Rod.mdb
std::vector<dao::TableDef> fieldBookTables();        // grl.mdb
std::vector<dao::TableDef> converterTables();        // main.mdb
std::vector<dao::TableDef> loginStoreTables();       // suprt.dll

// Makes `def` in `db` unless a table of exactly that name (letter case included) is there;
// true when it made it. A table whose name differs only in letter case makes the creation
// fail with the engine's error, as the name is taken.
bool createIfMissing(dao::Database& db, const dao::TableDef& def);

}  // namespace schema
