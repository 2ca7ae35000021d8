// Chainage text: kilometres, "-", metres ("02-540" is 2,540 m).
//
// One formatter serves the three programs; they differ only in the kilometre digits, the
// decimals the metres are rounded to and how the metres are split off the kilometres.
//
//   text = km padded with zeros to kmDigits (more digits when km needs them), "-",
//          the metres with at least three integer digits, then their decimals if any.
//
// Chainage texts are compared as text in range queries and sorted lists, so the metres always
// have three integer digits ("02-000.5", "00-009.5") and metres that round up to 1000 carry
// into the kilometres (1999.9999 m gives "02-000", never "01-1000").
//
// Splitting the metres off (v >= 0, a float; a negative v is taken as 0):
//   ThroughQuotientText  q = v / 1000 in float; km = floor(q); q' = q's 7-significant-digit
//                        text read back as a double (this drops the float noise of the
//                        quotient); m = Round((q' - km) * 1000, decimals) (half to even), as a
//                        float.
//   FloatRemainder       km = floor(v / 1000 in float); m = Round(v - km * 1000 in float,
//                        decimals), as a float.
// The metres are written as the float's plain text (at most 7 significant digits, no trailing
// zeros).
#pragma once

#include <string>
#include <string_view>

namespace road {

enum class MetreSplit { ThroughQuotientText, FloatRemainder };

struct ChainageStyle {
  int kmDigits = 2;
  int decimals = 3;
  MetreSplit split = MetreSplit::ThroughQuotientText;
};

std::string chainageText(float metres, const ChainageStyle& style);

// The shape of a chainage text: kilometre digits, "-", at least three metre digits with
// optional decimals, optional trailing "X" marks of a duplicate ("02-540", "02-540.5",
// "02-540X", and also "01-1250").
bool hasChainageShape(std::string_view text);

// A chainage text as every window and transfer takes one typed: that shape with its metres
// below 1000 ("01-1250" is refused). Texts already stored are read whatever their metres.
bool isChainageText(std::string_view text);

// The total-station converter's texts: two kilometre digits, metres to two decimals split off
// through the quotient's text (12.345 m gives "00-012.34").
inline constexpr ChainageStyle kTwoDecimalChainage{2, 2, MetreSplit::ThroughQuotientText};

// The field book's texts of a number of metres: two kilometre digits, metres to two decimals
// split off as the float remainder (12.345 m gives "00-012.35": the float lies above the half).
inline constexpr ChainageStyle kFieldBookChainage{2, 2, MetreSplit::FloatRemainder};

}  // namespace road
