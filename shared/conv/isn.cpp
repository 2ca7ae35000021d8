/*
 * Reads a recordset field so that a Null comes back as the zero, false or empty text of the
 * field's type. IsN tries the read first and looks up the type only after a Null or a dao::Error.
 */
#include "shared/conv/isn.h"

#include <string>

#include "platform/dao/error.h"
#include "platform/forms/ui.h"
#include "shared/conv/varnok.h"

namespace road {

dao::Value emptyValue(dao::FieldType type) {
  switch (type) {
    case dao::FieldType::YesNo:
      return dao::Value(false);
    case dao::FieldType::Byte:
    case dao::FieldType::Integer:
    case dao::FieldType::Long:
      return dao::Value(0);
    case dao::FieldType::Single:
      return dao::Value(0.0f);
    case dao::FieldType::Double:
      return dao::Value(0.0);
    case dao::FieldType::Text:
      return dao::Value("");
  }
  return {};
}

dao::Value IsN(dao::Recordset& rs, std::string_view field) {
  auto typed = [&]() -> dao::Value {
    int i = rs.isOpen() ? rs.fieldIndex(field) : -1;
    return i < 0 ? dao::Value() : emptyValue(rs.fields()[static_cast<size_t>(i)].type);
  };
  try {
    dao::Value v = rs.get(field);
    return v.isNull() ? typed() : v;
  } catch (const dao::Error& e) {
    // Having no current record gives the typed default silently; other database errors are shown
    // first.
    if (!e.isNoCurrentRecord())
      forms::ui().msgBox(std::to_string(e.number()) + " <-> " + e.description(), forms::Buttons::OK);
    // The type lookup can itself raise a dao::Error, which would otherwise escape from this
    // handler.
    try {
      return typed();
    } catch (const dao::Error&) {
      return {};
    }
  }
}

dao::Value clsVarnokG2::IsN(dao::Recordset& rs, std::string_view field) const { return road::IsN(rs, field); }

}  // namespace road
