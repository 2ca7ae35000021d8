/*
 * Writes a distance as kilometre-metre text and tests whether a text has that form. The formatter
 * works on numbers first (split, round, carry, clamp) and pads the texts only afterwards;
 * isChainageText adds a metre limit to the shape check.
 */
#include "shared/conv/chainage.h"

#include <cctype>
#include <cmath>

#include "shared/numbers/vb.h"

namespace road {

std::string chainageText(float metres, const ChainageStyle& style) {
  float v = metres < 0 ? 0.0f : metres;
  float q = v / 1000.0f;
  double km = std::floor(static_cast<double>(q));
  float m = 0;
  if (style.split == MetreSplit::ThroughQuotientText) {
    double q2 = vb::Val(vb::CStr(q));
    m = static_cast<float>(vb::Round((q2 - km) * 1000.0, style.decimals));
  } else {
    float r = v - static_cast<float>(km) * 1000.0f;
    m = static_cast<float>(vb::Round(static_cast<double>(r), style.decimals));
  }
  // Rounding can fill the kilometre: 1999.9999 m has km = 1 but a quotient text of "2", so m is
  // 1000 and becomes km 2, m 0.
  if (m >= 1000.0f) {
    km += 1;
    m -= 1000.0f;
  }
  // A quotient of eight digits loses its last one in the seven-digit text: 12345674 reads back as
  // 12345670, below km, and the difference is negative.
  if (m < 0) m = 0;

  std::string kmText = vb::Format(km, "0");
  if (static_cast<int>(kmText.size()) < style.kmDigits) kmText.insert(0, style.kmDigits - kmText.size(), '0');

  std::string mText = vb::CStr(m);
  size_t point = mText.find('.');
  size_t intLen = point == std::string::npos ? mText.size() : point;
  if (intLen < 3) mText.insert(0, 3 - intLen, '0');
  return kmText + "-" + mText;
}

bool hasChainageShape(std::string_view text) {
  size_t i = 0, n = text.size();
  auto digits = [&] {
    size_t start = i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    return i - start;
  };
  if (digits() == 0) return false;
  if (i >= n || text[i] != '-') return false;
  ++i;
  if (digits() < 3) return false;
  if (i < n && text[i] == '.') {
    ++i;
    // The count is not checked here, so "02-540." passes too.
    digits();
  }
  while (i < n && (text[i] == 'X' || text[i] == 'x')) ++i;
  return i == n;
}

// The metres of a chainage text lie below 1000: "01-1250" is no chainage the formatter writes,
// and would read as 2,250 m beside "02-250".
bool isChainageText(std::string_view text) {
  if (!hasChainageShape(text)) return false;
  return vb::Val(text.substr(text.find('-') + 1)) < 1000;
}

}  // namespace road
