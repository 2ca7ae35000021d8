/*
 * Turns a value meant for a field into the kind that field stores, or throws an Error that says
 * why it does not fit. coerce() chooses by field type; numbers pass through numberFor(), and those
 * for whole-number fields through wholeFor(), which rounds and then tests the range. The ranges
 * equal those columnSql() writes into the column checks, so the two must change together.
 */
#include "platform/dao/fields.h"

#include <cmath>
#include <limits>

#include "platform/dao/error.h"

namespace dao {

std::string typeName(const FieldDef& f) {
  switch (f.type) {
    case FieldType::YesNo:
      return "Yes/No";
    case FieldType::Byte:
      return "Byte";
    case FieldType::Integer:
      return "Integer";
    case FieldType::Long:
      return "Long";
    case FieldType::Single:
      return "Single";
    case FieldType::Double:
      return "Double";
    case FieldType::Text:
      return "Text(" + std::to_string(f.size) + ")";
  }
  return "?";
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is C3 A9 and counts as
// one.
size_t textLength(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {

double numberFor(const Value& v, const FieldDef& f) {
  if (v.isText()) {
    double d = 0;
    if (!parseNumber(v.asText(), d))
      throw Error(err::kConversion, "Data type conversion error: \"" + v.asText() +
                                        "\" is not a number for field '" + f.name + "' (" + typeName(f) +
                                        ").");
    return d;
  }
  return v.toDouble();
}

std::int64_t wholeFor(const Value& v, const FieldDef& f, std::int64_t lo, std::int64_t hi) {
  double d = numberFor(v, f);
  // Rounding precedes the range test: for a Byte, 255.4 becomes 255 and fits, while 255.5 becomes
  // 256 and overflows.
  double r = std::nearbyint(d);  // half to even
  // Written as a negated "within" so that NaN, for which both comparisons are false, is refused
  // too and never reaches the cast.
  if (!(r >= static_cast<double>(lo) && r <= static_cast<double>(hi)))
    throw Error(err::kOverflow, "Overflow: " + v.toText() + " does not fit field '" + f.name + "' (" +
                                    typeName(f) + ", " + std::to_string(lo) + " to " + std::to_string(hi) +
                                    ").");
  return static_cast<std::int64_t>(r);
}

}  // namespace

Value coerce(const Value& v, const FieldDef& f, bool checkLength) {
  if (v.isNull()) return v;
  switch (f.type) {
    case FieldType::YesNo:
      if (v.isText()) {
        // The error of toBool() is replaced by one that names the field.
        try {
          return Value(v.toBool());
        } catch (const Error&) {
          throw Error(err::kConversion, "Data type conversion error: \"" + v.asText() +
                                            "\" is not Yes/No for field '" + f.name + "'.");
        }
      }
      return Value(v.toBool());
    case FieldType::Byte:
      return Value(wholeFor(v, f, 0, 255));
    case FieldType::Integer:
      return Value(wholeFor(v, f, -32768, 32767));
    case FieldType::Long:
      return Value(wholeFor(v, f, -2147483648LL, 2147483647LL));
    case FieldType::Single: {
      if (v.kind() == Value::Kind::Float) return v;
      double d = numberFor(v, f);
      // Tested while still a double, since converting a value beyond float's range is undefined.
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw Error(err::kOverflow,
                    "Overflow: " + v.toText() + " does not fit field '" + f.name + "' (Single).");
      return Value(static_cast<float>(d));
    }
    case FieldType::Double: {
      double d = numberFor(v, f);
      if (!std::isfinite(d)) throw Error(err::kOverflow, "Overflow: field '" + f.name + "' (Double).");
      return Value(d);
    }
    case FieldType::Text: {
      std::string t = v.toText();
      // Length is measured in characters, as in the column's own check.
      if (checkLength && textLength(t) > static_cast<size_t>(f.size))
        throw Error(err::kFieldTooSmall, "The field '" + f.name + "' (" + typeName(f) +
                                             ") is too small for a text of " + std::to_string(textLength(t)) +
                                             " characters.");
      return Value(std::move(t));
    }
  }
  return v;
}

}  // namespace dao
