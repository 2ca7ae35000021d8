// The number rules of the programs' original run time, built once for every subsystem.
//
// Precision: a "Single" is a C++ float and a "Double" a double. Arithmetic that the programs do
// in Single is written with float operands so that every step rounds to single precision.
//
// Reading text as a number
//   Val(text)      The leading number of a text. Blanks, tabs and line feeds are dropped
//                  everywhere first ("1 2.5" reads 12.5); then an optional sign, digits, one
//                  decimal point "." and an exponent "E" or "D" with optional sign and digits;
//                  reading stops at the first character that cannot continue the number, and a
//                  text without a leading number reads 0. "&H" and "&O" start hexadecimal and
//                  octal whole numbers, taken as 16-bit signed up to FFFF / 177777 and as 32-bit
//                  signed above ("&HFFFF" reads -1). Always "." as decimal point. A number too
//                  large for a Double throws Overflow. HasLeadingNumber(text) tells a text
//                  that holds a number ("0", "-.5", "12abc") from one that reads 0 for want of
//                  one ("", "--", "abc", "NaN", "&H").
//   CDbl(text), CSng(text)
//                  The whole text must be a number (blanks around it allowed, "," between
//                  integer digits taken as digit grouping, "&H"/"&O" forms allowed); anything
//                  else, the empty text included, throws TypeMismatch. Out of range: Overflow.
//   IsNumeric(text) true when CDbl(text) would succeed.
//
// Whole numbers and rounding
//   Round(x, d)    Round half to even at d decimals, on the binary product x * 10^d
//                  (Round(2.5) = 2, Round(3.5) = 4, Round(0.285, 2) = 0.28). d < 0 throws
//                  InvalidCall.
//   CInt, CLng     Round half to even, then the 16-bit / 32-bit range, else Overflow.
//   Int            Largest whole number not above x (Int(-1.5) = -2).
//   Fix            Whole part towards zero (Fix(-1.5) = -1).
//
// Plain text of a number
//   CStr(float)    Shortest text with at most 7 significant digits; CStr(double) at most 15.
//                  No trailing zeros, a zero before the decimal point below 1 ("0.5", "-0.5"),
//                  "0" for zero of either sign. Exponent form when the decimal exponent is 15
//                  or more (7 for a float) or below -4, with a sign and at least two exponent
//                  digits: "1E+16", "1.5E-05", "1.234568E+07".
//   Str(x)         The same digits without the zero before the decimal point, and a leading
//                  blank for a value that is not negative: " 5", " .5", "-.5".
//   BareText(x)    Str without its leading blank (".5", "-.5", "12").
//
// Format(value, pattern) for number patterns
//   "0" a digit always written, "#" a digit written when significant, "." the decimal point
//   (written even when no decimal digit follows: "##0.##" gives "125."), "," between integer
//   placeholders groups the integer digits by thousands, "%" multiplies by 100 and is written,
//   "\c" writes c, "text" in double quotes is written as is, every other character is written
//   as it stands ("#0 Mtr.", "L #0.00%"). The integer digits are never cut: the count of "0"
//   before the point is the minimum number of integer digits. After the point, "0"s are the
//   decimals always written and "#"s the further decimals written when not zero.
//   Rounding: the value (a float is first widened to double) is taken as its decimal text of
//   15 significant digits and rounded at the last decimal place of the pattern, halves away
//   from zero: Format(2.5, "0") = "3", Format(-2.5, "0") = "-3",
//   Format(CSng(2.675), "0.00") = "2.67" (the widened value is 2.67499995...).
//   A negative value is written with "-" in front of the whole text, also when its digits
//   round to zero: Format(-0.001, "0.00") = "-0.00". Zero and -0 are written without a sign.
//   An empty pattern gives CStr of the double. An infinite or undefined value (0 / 0 in
//   float arithmetic) throws Overflow, as the arithmetic that made it did in the old run time.
//
// Format(date, pattern) for date patterns (letters in either case)
//   d, dd: day; ddd, dddd: weekday name (Sun / Sunday); m, mm: month, or minutes right after an
//   hour; mmm, mmmm: month name (Jan / January); yy, yyyy: year; h, hh: hour; n, nn: minutes;
//   s, ss: seconds; "/" and ":" are the date and time separators; other characters as they
//   stand. Format(Date{2001, 1, 1}, "dd-MM-yyyy") = "01-01-2001".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/error.h"

namespace vb {

// Run-time errors of the number rules, with the run time's own numbers and descriptions, so a
// window's error trap shows them as the programs always did.
class InvalidCall : public forms::Error {
 public:
  InvalidCall() : forms::Error(5, "Invalid procedure call or argument") {}
};
class Overflow : public forms::Error {
 public:
  Overflow() : forms::Error(6, "Overflow") {}
};
// Float division does not trap, so a routine whose divisor may be 0 raises this itself.
class DivisionByZero : public forms::Error {
 public:
  DivisionByZero() : forms::Error(11, "Division by zero") {}
};
class SubscriptOutOfRange : public forms::Error {
 public:
  SubscriptOutOfRange() : forms::Error(9, "Subscript out of range") {}
};
class TypeMismatch : public forms::Error {
 public:
  TypeMismatch() : forms::Error(13, "Type mismatch") {}
};

double Val(std::string_view text);
bool HasLeadingNumber(std::string_view text);  // whether Val finds a number, not just reads 0
double CDbl(std::string_view text);
float CSng(std::string_view text);
float CSng(double value);  // Overflow beyond the float range
bool IsNumeric(std::string_view text);

double Round(double x, int digits = 0);
float Round(float x, int digits = 0);
std::int16_t CInt(double x);
std::int32_t CLng(double x);
double Int(double x);
float Int(float x);
double Fix(double x);
float Fix(float x);

std::string CStr(float x);
std::string CStr(double x);
std::string Str(float x);
std::string Str(double x);
std::string BareText(float x);
std::string BareText(double x);

std::string Format(double value, std::string_view pattern);

namespace detail {
struct NumberPattern;
}
// One number pattern read once, for a text written many thousands of times (the grid's levels
// and depths): NumberFormat(pattern)(value) is Format(value, pattern), without looking the
// pattern up on every call.
class NumberFormat {
 public:
  explicit NumberFormat(std::string_view pattern);
  ~NumberFormat();
  NumberFormat(const NumberFormat&) = delete;
  NumberFormat& operator=(const NumberFormat&) = delete;
  std::string operator()(double value) const;

 private:
  const detail::NumberPattern* pattern_;
};

struct Date {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
std::string Format(const Date& date, std::string_view pattern);

// The run time's text functions: Trim, LTrim and RTrim remove blanks (spaces) only, not tabs;
// UCase and LCase change ASCII letters.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);

}  // namespace vb
