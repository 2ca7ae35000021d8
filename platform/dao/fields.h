// Table definitions: typed fields and plain indexes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/value.h"

namespace dao {

enum class FieldType {
  YesNo,    // Boolean
  Byte,     // whole number 0 to 255
  Integer,  // 16-bit signed whole number
  Long,     // 32-bit signed whole number
  Single,   // 32-bit floating point
  Double,   // 64-bit floating point
  Text,     // text of at most `size` characters (1 to 255)
};

struct FieldDef {
  std::string name;
  FieldType type = FieldType::Single;
  int size = 0;  // characters, Text only

  friend bool operator==(const FieldDef&, const FieldDef&) = default;
};

struct IndexDef {
  std::string name;
  std::vector<std::string> fields;  // key columns in order
  bool unique = false;

  friend bool operator==(const IndexDef&, const IndexDef&) = default;
};

struct TableDef {
  std::string name;
  std::vector<FieldDef> fields;
  std::vector<IndexDef> indexes;

  friend bool operator==(const TableDef&, const TableDef&) = default;
};

// "Single", "Text(25)", "Yes/No" ...: the type as people name it.
std::string typeName(const FieldDef& f);

// Turns `v` into what a field of this definition stores, or throws:
// kFieldTooSmall for a text longer than the field, kOverflow for a number outside the type's
// range, kConversion for a text that is not a number (or Yes/No) where one is needed.
// A Single comes back as a Float holding the 32-bit value; whole-number types as Int;
// Yes/No as Bool; Text as Text (numbers written as their shortest text). Null stays Null.
Value coerce(const Value& v, const FieldDef& f, bool checkLength = true);

// Number of characters of a UTF-8 text.
size_t textLength(std::string_view utf8);

}  // namespace dao
