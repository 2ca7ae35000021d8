// Program-wide state and module routines of the field-book program: the LSect column list, the
// column adder, the projects root, and the start of the program.
#pragma once

#include <array>
#include <string>

#include "platform/dao/database.h"

namespace fieldbook {

// Rows 0 to 47: column 0 the name of an LSect column, column 1 its type code ("N", "Y",
// "T25", "T50", "T01", "B"); row 0 stays empty.
inline constexpr int kLFldRows = 47;
using LFldTable = std::array<std::array<std::string, 2>, kLFldRows + 1>;
LFldTable& LFld();
// Fills rows 1 to 47 from the project layout's first 47 LSect columns.
void IniFld();

// Adds the LSect column of LFld row `row` to `db` ("alter table LSect add <name> <type>"),
// closing the LSect cursor `rsLSect` first and opening it again afterwards, also when the
// statement fails (the failure then goes to the caller). A row outside 0 to 47 raises
// vb::SubscriptOutOfRange.
void AltFld(int row, dao::Database& db, dao::Recordset& rsLSect);

// The projects root under which transfers make new project folders.
std::string& RootPath();

// The program's start: the column list, then the version screen.
void Main();

}  // namespace fieldbook
