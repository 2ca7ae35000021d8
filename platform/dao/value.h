// A field value: null, Yes/No, whole number, single or double precision number, or text.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace dao {

class Value {
 public:
  enum class Kind { Null, Bool, Int, Float, Double, Text };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T n) : v_(static_cast<std::int64_t>(n)) {}
  Value(float f) : v_(f) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float || kind() == Kind::Double; }
  bool isText() const { return kind() == Kind::Text; }

  // Typed reads. Null reads as the empty value of the type (false, 0, ""). A text is read as a
  // number when it holds one (blanks around it allowed; an all-blank text reads as 0); other
  // texts throw Error(kTypeMismatch). Whole numbers from fractions round half to even.
  bool toBool() const;
  std::int64_t toInt() const;
  float toFloat() const;
  double toDouble() const;
  // Numbers as their shortest text (a Single as its 32-bit value: 0.1f gives "0.1");
  // Yes/No as "True"/"False"; Null as "".
  std::string toText() const;

  // The stored alternatives, for callers that switch on kind().
  bool asBool() const { return std::get<bool>(v_); }
  std::int64_t asInt() const { return std::get<std::int64_t>(v_); }
  float asFloat() const { return std::get<float>(v_); }
  double asDouble() const { return std::get<double>(v_); }
  const std::string& asText() const { return std::get<std::string>(v_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, float, double, std::string> v_;
};

// Reads a whole text as a number: blanks around it allowed, nothing else (sys::readDecimal).
// False when the text is not a number (an empty text is not one).
bool parseNumber(std::string_view text, double& out);
// Shortest text that reads back as the same value.
std::string formatFloat(float f);
std::string formatDouble(double d);

}  // namespace dao
