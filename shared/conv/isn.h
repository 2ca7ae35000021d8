// IsN: the null-safe read of a database field, used for every field read of a project database.
//
//   field holds a value       the value
//   field is Null             the empty value of its type: false for Yes/No, 0 for the number
//                             types (kept as their type: an int, a float or a double), "" for
//                             text
//   no current record         the empty value of the field's type, without a message
//   any other error           a message box "<number> <-> <description>", then the empty value
//                             of the field's type (Null when the field itself is unknown)
#pragma once

#include <string_view>

#include "platform/dao/recordset.h"
#include "platform/dao/value.h"

namespace road {

dao::Value IsN(dao::Recordset& rs, std::string_view field);

// The empty value of a field type.
dao::Value emptyValue(dao::FieldType type);

}  // namespace road
