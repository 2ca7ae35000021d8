// Internal: what Database::insertRows needs of the rest of the layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/detail/sqlite.h"

namespace dao::detail {

struct Connection;

// "T (F1, F2 ...)", what follows "INSERT INTO", for the named fields of a table, spelt as the table spells
// them. Throws for a read-only database or a field the table does not have.
std::string insertInto(Connection& c, std::string_view table, const std::vector<std::string>& fields);

// Whether the connection's cursors hear of each row change as it is made (the default), or
// not (a bulk insert tells them once, at its end).
void watchRowChanges(Connection& c, bool on);

// Makes the row source of insertRows known to a new connection.
void addRowSource(sqlite3* db);

}  // namespace dao::detail
