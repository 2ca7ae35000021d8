// clsVarnokG2: the conversion routines every window of the road design program calls, through
// the one program-wide instance objG2() (made on first use, never released; it holds no data
// apart from where it reads the kilometre digits).
//
// Arguments that the routines change in the caller's variable are taken by reference.
//
//   FToS(v)       metres -> chainage text (shared/conv/chainage.h, three decimals, metres split
//                 through the quotient's text), kilometre digits read from the main window at
//                 every call. A negative v becomes 0 in the caller's variable.
//   StoF(t)       chainage text -> metres. t is trimmed of blanks in place; the characters
//                 before the first "-" are the kilometre text, the digits and "." after it the
//                 metre text; result Val(metres) + 1000 * Val(kilometres). Overflow when that is
//                 beyond the number range.
//   Frmt(v)       "--" for 0, else "#0.0##".     Fm2(v)  "#0.0#".     Fm3(v)  "#0.0##".
//   Fm5(v)        v becomes the nearest multiple of 0.005 in float (v * 200 rounded half to
//                 even, / 200); result "#0.000".
//   Rond(x, s)    x to the nearest multiple of s: s = 0 gives x, x = 0 gives 0; else, in float,
//                 k = Round(x * (1 / s)); result Round(k / (1 / s), d) with d the length of s's
//                 text without its zero before the point, less one (".005" -> 3, "10" -> 1).
//   dGtS(v), dGt(v)  Indian digit grouping of the "#0" / "#0.00" text: 12,34,567 and
//                 12,34,567.00; a minus sign stays in front of the grouped digits (-12,345).
//   dTor(x)       degrees -> radians (float); in the caller's variable 360 or more loses 360
//                 once, then a negative angle gains 360 (-30 -> 330, same sine and cosine).
//   rTod(r)       radians -> degrees (float), reduced the same way.
//   RemvX(t)      drops trailing "x"/"X".  Remvxslsh(t)  the same, then every "-" -> "/".
//   tXtN(k, t)    key filter of numeric boxes: backspace, digits and the editing chords
//                 (Ctrl+A, C, V, X, Z) pass, "." passes once, everything else gives 0 (the key
//                 is swallowed).
//   InWords(a)    "Rs. " and the amount (its "#0" text) in words, joined without blanks:
//                 up to 20 the word of the value (0 is "--"), then tens and units (45
//                 "FourtyFive"); three digits as the hundreds digit itself, " Hundred" and the
//                 last two (300 "3 Hundred--"). Four to nine digits: the crores (digits before
//                 the last seven), lakhs and thousands (two digits each) each in words with
//                 " Karod", " Lakh", " Thousend", a part of zeros saying nothing, then the
//                 last three digits (1234 "One Thousend2 HundredThirtyFour"). More than nine
//                 digits give "Rs. " alone; a negative amount is "Rs. -" and its digits' words.
//   GPray(n)      fixed message texts by number.
//   IsN(rs, f)    the null-safe field read (shared/conv/isn.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dao/recordset.h"
#include "platform/dao/value.h"

namespace road {

// Where FToS reads the kilometre digits: the text of the main window's setting box and a way to
// select its first entry ("2") when the box holds no usable number.
struct KmDigitsSetting {
  std::function<std::string()> text;
  std::function<void()> selectFirst;
};

class clsVarnokG2 {
 public:
  std::string Remvxslsh(const std::string& chn) const;
  std::string dGtS(double v) const;
  std::string dGt(double v) const;
  std::string FToS(float& metres) const;
  float dTor(float& degrees) const;
  float rTod(float radians) const;
  std::string Frmt(float v) const;
  double StoF(std::string& chn) const;
  dao::Value IsN(dao::Recordset& rs, std::string_view field) const;
  float Rond(float x, float step) const;
  std::string RemvX(const std::string& text) const;
  std::string Fm2(float v) const;
  std::string Fm3(float v) const;
  std::int16_t tXtN(std::int16_t key, const std::string& text) const;
  std::string InWords(double amount) const;
  std::string Fm5(float& v) const;
  std::string GPray(std::int16_t number) const;

  // The main window installs its box here; until then the digits are 2.
  void setKmDigitsSetting(KmDigitsSetting setting);
  int kmDigits() const;

 private:
  KmDigitsSetting km_;
};

clsVarnokG2& objG2();

// The metres of a chainage text, by StoF on a copy: the caller's text stays as it is.
inline double chainageMetres(std::string chainage) { return objG2().StoF(chainage); }

// Pi as the programs write it, to 15 significant digits: their angles agree to the last digit.
inline constexpr double kPi = 3.14159265358979;

}  // namespace road
