/*
 * Converts chainages, levels, angles, typed keys and money amounts between numbers and text, or
 * from one number to another. The grouping and wording routines format the number first and then
 * work on that text, so they see its rounded digits and not the value. The stored setting is where
 * the kilometre digits are read; FToS asks for them through kmDigits at each call, so a change in
 * the box counts at once. Rond also remembers its last step, separately in each thread.
 */
#include "shared/conv/varnok.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/forms/keys.h"
#include "shared/conv/chainage.h"
#include "shared/numbers/vb.h"

namespace road {
namespace {

// Indian grouping of an unsigned "#0" or "#0.00" text whose last `tail` characters stay
// together: 1234567 -> 12,34,567.
std::string indianGroups(const std::string& s, int tail) {
  // Builds the text from the right: each turn puts a digit and a comma in front, then a second
  // digit if one is left. 123456 with a tail of 3 goes 456, then 23,456, then 1,23,456.
  int len = static_cast<int>(s.size());
  if (len < tail + 1) return s;
  std::string out = s.substr(len - tail);
  for (int i = tail + 1; i <= len; i += 2) {
    out = std::string(1, s[len - i]) + "," + out;
    if (i < len) out = std::string(1, s[len - i - 1]) + out;
  }
  return out;
}

// The sign comes off first because it would count as a digit: -123 would become -,123.
std::string grouped(const std::string& s, int tail) {
  if (!s.empty() && s[0] == '-') return "-" + indianGroups(s.substr(1), tail);
  return indianGroups(s, tail);
}

// Indexed by the value itself, 0 to 20.
const char* const kWords[] = {"--",       "One",      "Two",      "Three",   "Four",    "Five",
                              "Six",      "Seven",    "Eight",    "Nine",    "Ten",     "Elevan",
                              "Tweleve",  "Thirteen", "Fourteen", "Fifteen", "Sixteen", "Seventeen",
                              "Eighteen", "Ninteen",  "Twenty"};
// Indexed by the tens digit; 0 and 1 are blank because values up to 20 come from kWords.
const char* const kTens[] = {"",      "",      "Twenty",  "Thirty", "Fourty",
                             "Fifty", "Sisty", "Seventy", "Eighty", "Ninty"};

// One or two digits.
std::string wordsTwo(const std::string& s) {
  int v = std::stoi(s);
  if (v <= 20) return kWords[v];
  std::string out = kTens[s[0] - '0'];
  // 30 stops at "Thirty", since the word for a unit of 0 would add "--".
  if (s.back() != '0') out += kWords[s.back() - '0'];
  return out;
}

// Three digits: the hundreds digit itself and " Hundred", then the last two.
std::string wordsThree(const std::string& s) {
  std::string out;
  if (s[0] != '0') out += std::string(1, s[0]) + " Hundred";
  return out + wordsTwo(s.substr(1));
}

// A part of a longer amount (crores, lakhs, thousands); a part of zeros says nothing.
std::string wordsPart(const std::string& s, const char* name) {
  // Without this test, 100000 would say "--" and the thousands' name for its part 00.
  if (s.find_first_not_of('0') == std::string::npos) return {};
  return wordsTwo(s) + name;
}

}  // namespace

std::string clsVarnokG2::RemvX(const std::string& text) const {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == 'x' || text[n - 1] == 'X')) --n;
  return text.substr(0, n);
}

std::string clsVarnokG2::Remvxslsh(const std::string& chn) const {
  std::string s = RemvX(chn);
  for (char& c : s)
    if (c == '-') c = '/';
  return s;
}

std::string clsVarnokG2::dGtS(double v) const { return grouped(vb::Format(v, "#0"), 3); }
std::string clsVarnokG2::dGt(double v) const { return grouped(vb::Format(v, "#0.00"), 6); }

void clsVarnokG2::setKmDigitsSetting(KmDigitsSetting setting) { km_ = std::move(setting); }

// Gives 1 to 64. With no box installed it is 2; a box reading below 1 gets its first entry
// selected and is read once more, with 2 as the last resort.
int clsVarnokG2::kmDigits() const {
  auto read = [this]() -> double { return km_.text ? vb::Int(vb::Val(km_.text())) : 2.0; };
  double n = read();
  if (n < 1) {
    if (km_.selectFirst) km_.selectFirst();
    n = read();
    if (n < 1) n = 2;
  }
  // The cap is tested on the double, because converting a number too large for int is undefined.
  return n > 64 ? 64 : static_cast<int>(n);
}

std::string clsVarnokG2::FToS(float& metres) const {
  if (metres < 0) metres = 0;
  return chainageText(metres, ChainageStyle{kmDigits(), 3, MetreSplit::ThroughQuotientText});
}

// One turn at most is taken off or added, so 725 only becomes 365.
float clsVarnokG2::dTor(float& degrees) const {
  if (degrees >= 360.0f) degrees -= 360.0f;
  if (degrees < 0) degrees += 360.0f;
  return static_cast<float>(static_cast<double>(degrees) * 3.14159265358979 / 180.0);
}

float clsVarnokG2::rTod(float radians) const {
  float d = static_cast<float>(static_cast<double>(radians) / 3.14159265358979 * 180.0);
  if (d >= 360.0f) d -= 360.0f;
  if (d < 0) d += 360.0f;
  return d;
}

// The grid's level format, written for every level, depth and area of a check.
static const vb::NumberFormat& levelFormat() {
  static const vb::NumberFormat format("#0.0##");
  return format;
}

// Only an exact 0 gives "--"; 0.0001 is formatted and shows as 0.0.
std::string clsVarnokG2::Frmt(float v) const { return v == 0 ? "--" : levelFormat()(v); }
std::string clsVarnokG2::Fm2(float v) const { return vb::Format(v, "#0.0#"); }
std::string clsVarnokG2::Fm3(float v) const { return levelFormat()(v); }

std::string clsVarnokG2::Fm5(float& v) const {
  // 0.0625 * 200 is 12.5, which rounds to the even 12 and gives 0.060.
  float k = std::nearbyint(v * 200.0f);
  v = k / 200.0f;
  return vb::Format(v, "#0.000");
}

double clsVarnokG2::StoF(std::string& chn) const {
  size_t b = chn.find_first_not_of(' ');
  size_t e = chn.find_last_not_of(' ');
  chn = b == std::string::npos ? std::string() : chn.substr(b, e - b + 1);
  size_t dash = chn.find('-');
  // Without a dash the whole text is kilometres: "12" gives 12000, "12-345.5x" gives 12345.5.
  std::string km = chn.substr(0, dash);
  std::string m;
  if (dash != std::string::npos)
    for (size_t i = dash; i < chn.size(); ++i)
      if ((chn[i] >= '0' && chn[i] <= '9') || chn[i] == '.') m += chn[i];
  const double metres = vb::Val(m) + 1000.0 * vb::Val(km);
  // Kilometres near the end of the number range: the run time's arithmetic overflowed.
  if (!std::isfinite(metres)) throw vb::Overflow();
  return metres;
}

float clsVarnokG2::Rond(float x, float step) const {
  if (step == 0) return x;
  if (x == 0) return 0;
  float inv = 1.0f / step;
  // 1.237 with step 0.005: 247.4 rounds to 247, and 247 / 200 gives 1.235.
  float k = vb::Round(x * inv, 0);
  // The decimals of the step's text; one step serves a whole section, so the last is kept.
  thread_local float lastStep = 0;  // never a step's: 0 returns above
  thread_local int lastDigits = 0;
  if (std::bit_cast<std::uint32_t>(step) != std::bit_cast<std::uint32_t>(lastStep)) {
    lastDigits = static_cast<int>(vb::BareText(step).size()) - 1;
    lastStep = step;
  }
  // Rounding to the step's own decimals trims the float remainder left by the division.
  return vb::Round(k / inv, lastDigits);
}

std::int16_t clsVarnokG2::tXtN(std::int16_t key, const std::string& text) const {
  if (key == 8) return 8;
  if (forms::ascii::editingChord(key)) return key;
  if (key == 46) return text.find('.') == std::string::npos ? 46 : 0;
  if (key >= 48 && key <= 57) return key;
  return 0;
}

std::string clsVarnokG2::InWords(double amount) const {
  std::string s = vb::Format(amount, "#0");
  std::string out = "Rs. ";
  if (!s.empty() && s[0] == '-') {
    out += "-";
    s.erase(0, 1);
  }
  size_t n = s.size();
  // Returns the bare prefix, so the minus sign already in out is dropped too.
  if (n > 9) return "Rs. ";
  if (n <= 2) return out + wordsTwo(s);
  if (n == 3) return out + wordsThree(s);
  // Crores (digits before the last seven), lakhs and thousands (two digits each), hundreds.
  if (n > 7) out += wordsPart(s.substr(0, n - 7), " Karod");
  // Above seven digits the lakhs are the two after the crores, otherwise the one or two leading
  // ones: 12345678 gives 1, 23, 45, 678 and 123456 gives 1, 23, 456.
  if (n > 5) out += wordsPart(s.substr(n > 7 ? n - 7 : 0, n > 7 ? 2 : n - 5), " Lakh");
  out += wordsPart(s.substr(n > 5 ? n - 5 : 0, n > 5 ? 2 : n - 3), " Thousend");
  return out + wordsThree(s.substr(n - 3));
}

std::string clsVarnokG2::GPray(std::int16_t number) const {
  switch (number) {
    case 2:
      return "Your Passward is successfully changed";
    case 3:
      return "Your ReEntered Passward is wrong..., try again";
    case 6:
      return "AutoCAD not found or not permission to connect the AutoCAD...";
    case 7:
      return "There is no Records...";
    case 8:
      return "This is Frist Record...";
    case 9:
      return "This is Last Record...";
    default:
      return {};
  }
}

// All callers share this instance, so a setting installed through it changes the chainage texts of
// the whole program.
clsVarnokG2& objG2() {
  static clsVarnokG2 instance;
  return instance;
}

}  // namespace road
