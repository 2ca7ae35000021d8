/*
 * Converts chainages between text such as 01-250, kilometres before the dash and metres after it,
 * and plain numbers, and also adds an increment to one or tidies typed text. The functions keep no
 * shared state, but ClnChn and StoF also change the string the caller passes in.
 */
#include "fieldbook/chainage.h"

#include <cmath>

#include "shared/conv/chainage.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string kmText(double km) { return vb::Format(km, "#00"); }

// Kilometre text of the field book: the whole kilometres with a "0" in front below 10.
std::string twoDigitKm(long long km) { return (km < 10 ? "0" : "") + std::to_string(km); }

std::string paddedMetres(long long m) {
  std::string s = std::to_string(m);
  if (m < 10) return "00" + s;
  if (m < 100) return "0" + s;
  return s;
}

}  // namespace

// Whole thousands of metres move into the kilometres: "12-950" plus "75" makes r = 1025, carry 1,
// and so "13-025". Because floor rounds down, a negative sum borrows: "01-000" plus "-25" has
// carry -1 and gives "00-975". Without a dash the whole text counts as kilometres.
std::string StrToFig(std::string_view chainage, std::string_view increment) {
  size_t dash = chainage.find('-');
  std::string_view kmPart = chainage.substr(0, dash);
  std::string metrePart;
  if (dash != std::string_view::npos)
    for (char c : chainage.substr(dash))
      if (isDigit(c) || c == '.') metrePart += c;

  // The sum in single precision, as the increments are typed.
  float r = static_cast<float>(vb::Val(metrePart)) + static_cast<float>(vb::Val(increment));
  double km = vb::Val(kmPart);
  double carry = std::floor(static_cast<double>(r) / 1000.0);
  km += carry;
  r = static_cast<float>(static_cast<double>(r) - carry * 1000.0);
  if (km < 0) return "00-000";
  if (r >= 1000.0f) {  // the float subtraction can leave exactly 1,000
    km += 1;
    r -= 1000.0f;
  }
  // Whole metres get their own format, since in VB "000.###" would leave a bare decimal point
  // behind them.
  bool whole = r == std::floor(r);
  return kmText(km) + "-" + vb::Format(static_cast<double>(r), whole ? "000" : "000.###");
}

std::string ChnStr(float metres) { return road::chainageText(metres, road::kFieldBookChainage); }

std::string ClnChn(std::string& text) {
  text = vb::Trim(text);
  if (text.empty() || vb::UCase(text) == "CP") return text;
  size_t i = 1;
  do {
    if (!text.empty() && !isDigit(text.front())) text.erase(0, 1);
    ++i;
  } while (i <= text.size());
  return text;
}

// Splits at the whole kilometre and rounds the rest to metres: 1.25 gives k = 1, m = 250 and
// "01-250".
std::string FtoS(float kilometres) {
  float k = std::floor(kilometres);
  float m = vb::Round((kilometres - k) * 1000.0f);
  return twoDigitKm(static_cast<long long>(k)) + "-" + paddedMetres(static_cast<long long>(m));
}

// "01-250" gives 250 + 1 * 1000 = 1250 metres, and "3" without a dash gives 3000. The caller's
// text stays trimmed and cut to six characters.
std::int32_t StoF(std::string& text) {
  text = vb::Trim(text).substr(0, 6);
  size_t dash = text.find('-');
  std::string kmPart = text.substr(0, dash);
  std::string metres;
  if (dash != std::string::npos)
    for (char c : text.substr(dash))
      if (isDigit(c)) metres += c;
  return vb::CLng(vb::Val(metres) + vb::Val(kmPart) * 1000.0);
}

}  // namespace fieldbook
