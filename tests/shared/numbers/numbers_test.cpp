#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "shared/numbers/vb.h"
#include "shared/numbers/vb_detail.h"

namespace {

struct ValCase {
  const char* text;
  double value;
};

TEST(VbVal, ReadsTheLeadingNumber) {
  const ValCase cases[] = {
      {"  12.5abc", 12.5},
      {"1 2 3", 123},
      {"\t-3.5", -3.5},
      {"1 2 . 5", 12.5},
      {"1e3", 1000},
      {"1D2", 100},
      {"2.5E-2", 0.025},
      {"1e", 1},
      {"1e+", 1},
      {"&HFF", 255},
      {"&hffff", -1},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&O17", 15},
      {"&H", 0},
      {"abc", 0},
      {"", 0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+7", 7},
      {"1.2.3", 1.2},
      {"02-540", 2},
      {"--5", 0},
      {"4E-07", 4e-7},
      {"12,5", 12},
      {"100.25", 100.25},
      {"-0.6", -0.6},
      {"7.", 7},
      {"0.30000001192092896", 0.30000001192092896},
      {"-", 0},
      {"-.", 0},
      {"12.5.", 12.5},
  };
  for (const auto& c : cases) EXPECT_EQ(vb::Val(c.text), c.value) << '"' << c.text << '"';
  EXPECT_FALSE(std::signbit(vb::Val("-0")));
  EXPECT_THROW(vb::Val("1e400"), vb::Overflow);
  EXPECT_THROW(vb::Val("&H100000000"), vb::Overflow);
}

TEST(VbVal, TellsATextHoldingANumberFromOneThatReadsZeroForWantOfOne) {
  const struct {
    const char* text;
    bool has;
  } cases[] = {
      {"0", true},   {"-0", true},   {" 0.0 ", true}, {"-.5", true},  {"12abc", true}, {"1 2", true},
      {"+7", true},  {"&H0", true},  {"&o7", true},   {"1e", true},   {"", false},     {"  ", false},
      {"-", false},  {"--", false},  {"--5", false},  {".", false},   {"..", false},   {"-.", false},
      {"+", false},  {"abc", false}, {"NaN", false},  {"inf", false}, {"&H", false},   {"&O9", false},
      {"e5", false}, {",5", false},  {"\t", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vb::HasLeadingNumber(c.text), c.has) << '"' << c.text << '"';
}

TEST(VbConvert, WholeTextMustBeANumber) {
  EXPECT_EQ(vb::CDbl(" 12.5 "), 12.5);
  EXPECT_EQ(vb::CDbl("1,234.5"), 1234.5);
  EXPECT_EQ(vb::CDbl("-1e3"), -1000);
  EXPECT_EQ(vb::CDbl("&H1F"), 31);
  EXPECT_EQ(vb::CSng("0.1"), 0.1f);
  EXPECT_EQ(vb::CSng("2.675"), 2.675f);
  for (const char* bad : {"", " ", "abc", "12abc", "1.2.3", "1 2", "&H", "&HG", ",5", "-"}) {
    EXPECT_THROW(vb::CDbl(bad), vb::TypeMismatch) << '"' << bad << '"';
    EXPECT_FALSE(vb::IsNumeric(bad)) << '"' << bad << '"';
  }
  EXPECT_TRUE(vb::IsNumeric("1e5"));
  EXPECT_TRUE(vb::IsNumeric(" -.5 "));
  EXPECT_THROW(vb::CSng("1e39"), vb::Overflow);
  EXPECT_THROW(vb::CSng(1e39), vb::Overflow);
  EXPECT_THROW(vb::CDbl("1e999"), vb::Overflow);
  try {
    vb::CDbl("x");
  } catch (const forms::Error& e) {
    EXPECT_EQ(e.number(), 13);
    EXPECT_EQ(e.description(), "Type mismatch");
  }
}

TEST(VbRound, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double x;
    int digits;
    double expected;
  };
  const Case cases[] = {
      {0.5, 0, 0},      {1.5, 0, 2},          {2.5, 0, 2},       {3.5, 0, 4},
      {-2.5, 0, -2},    {-3.5, 0, -4},        {2.4999, 0, 2},    {0.125, 2, 0.12},
      {0.375, 2, 0.38}, {12.3456, 3, 12.346}, {2.675, 2, 2.68},  // the binary product 267.5 is a tie: to even
      {0.285, 2, 0.28}, {-1.005, 2, -1},      {1e300, 2, 1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(vb::Round(c.x, c.digits), c.expected) << c.x << " @" << c.digits;
  EXPECT_EQ(vb::Round(0.5f, 0), 0.0f);
  EXPECT_EQ(vb::Round(12.345f, 3), 12.345f);
  EXPECT_THROW(vb::Round(1.0, -1), vb::InvalidCall);
  // Every decimal count rounds on the same product as with the library's power of ten.
  std::mt19937_64 rng(22);
  std::uniform_real_distribution<double> u(-2000, 2000);
  for (int d = 1; d <= 22; ++d)
    for (int k = 0; k < 1000; ++k) {
      const double x = u(rng) / (k % 7 + 1);
      const double p = std::pow(10.0, d);
      const double y = x * p;
      ASSERT_EQ(vb::Round(x, d), std::fabs(y) >= 0x1p52 ? x : std::nearbyint(y) / p) << x << " @" << d;
    }
}

TEST(VbRound, WholeNumberConversions) {
  EXPECT_EQ(vb::CInt(2.5), 2);
  EXPECT_EQ(vb::CInt(3.5), 4);
  EXPECT_EQ(vb::CInt(-2.5), -2);
  EXPECT_EQ(vb::CInt(32767.4), 32767);
  EXPECT_EQ(vb::CInt(-32768.5), -32768);
  EXPECT_THROW(vb::CInt(32767.5), vb::Overflow);
  EXPECT_THROW(vb::CInt(-32769), vb::Overflow);
  EXPECT_EQ(vb::CLng(-2147483648.5), -2147483647 - 1);
  EXPECT_THROW(vb::CLng(2147483647.5), vb::Overflow);
  EXPECT_EQ(vb::Int(-1.5), -2);
  EXPECT_EQ(vb::Fix(-1.5), -1);
  EXPECT_EQ(vb::Int(1.9f), 1.0f);
  EXPECT_EQ(vb::Fix(-1.9f), -1.0f);
}

TEST(VbText, PlainTextOfSingleAndDouble) {
  struct F {
    float x;
    const char* text;
  };
  const F floats[] = {
      {0.1f, "0.1"},
      {1.0f / 3, "0.3333333"},
      {0.5f, "0.5"},
      {-0.5f, "-0.5"},
      {540, "540"},
      {537.5f, "537.5"},
      {99.99990845f, "99.99991"},
      {1e7f, "1E+07"},
      {9999999, "9999999"},
      {12345678, "1.234568E+07"},
      {1.5e-5f, "1.5E-05"},
      {0.0001f, "0.0001"},
      {-0.0f, "0"},
      {0, "0"},
  };
  for (const auto& c : floats) EXPECT_EQ(vb::CStr(c.x), c.text) << c.text;
  struct D {
    double x;
    const char* text;
  };
  const D doubles[] = {
      {static_cast<double>(0.1f), "0.100000001490116"},
      {1.0 / 3, "0.333333333333333"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E+15"},
      {1e16, "1E+16"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1.5e-5, "1.5E-05"},
      {-2.5e-7, "-2.5E-07"},
      {7.5, "7.5"},
      {-0.0, "0"},
  };
  for (const auto& c : doubles) EXPECT_EQ(vb::CStr(c.x), c.text) << c.text;
}

// Survey coordinates, levels and results of arithmetic: the text of a double is what 15
// significant digits give, whichever way it is worked out.
TEST(VbText, DoubleTextsAreFifteenSignificantDigits) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> exponent(-4, 14);
  for (int i = 0; i < 200000; ++i) {
    double x = unit(rng) * std::pow(10.0, exponent(rng));
    if (i % 3 == 0) x = std::round(x * 1000) / 1000;  // three decimals, as read from a file
    if (i % 5 == 0) x = -x;
    if (std::fabs(x) < 1e-4 || std::fabs(x) >= 1e15) continue;
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.15G", x);
    ASSERT_EQ(vb::CStr(x), ref) << x;
  }
}

TEST(VbText, StrHasABlankForPositivesAndNoLeadingZero) {
  EXPECT_EQ(vb::Str(0.5), " .5");
  EXPECT_EQ(vb::Str(-0.5), "-.5");
  EXPECT_EQ(vb::Str(5.0), " 5");
  EXPECT_EQ(vb::Str(-12.25f), "-12.25");
  EXPECT_EQ(vb::Str(0.0), " 0");
  EXPECT_EQ(vb::Str(1e16), " 1E+16");
  EXPECT_EQ(vb::BareText(0.005f), ".005");
  EXPECT_EQ(vb::BareText(10.0f), "10");
}

TEST(VbFormat, NumberPatterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {2.5, "0", "3"},  // halves away from zero, unlike Round
      {-2.5, "0", "-3"},
      {0.5, "0", "1"},
      {0.5, "#0.0##", "0.5"},
      {2, "#0.0##", "2.0"},
      {0, "#0.0##", "0.0"},
      {2.12345f, "#0.0##", "2.123"},
      {2.125f, "#0.0#", "2.13"},
      {2.1, "#0.0#", "2.1"},
      {2.675f, "0.00", "2.67"},  // a float is widened first: 2.67499995...
      {2.675, "0.00", "2.68"},   // the double's 15-digit text is 2.675
      {0.285, "0.00", "0.29"},
      {1.005, "0.00", "1.01"},
      {-0.001, "0.00", "-0.00"},
      {-0.0, "0.00", "0.00"},
      {0.0005, "#0.000", "0.001"},
      {-0.0005, "#0.000", "-0.001"},
      {9.99999, "#0.000", "10.000"},
      {3.14159, "#0.0000", "3.1416"},
      {101.735f, "#0.000", "101.735"},
      {1.2345, "#0.00#", "1.235"},
      {1.2, "#0.00#", "1.20"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999.995, "#,##0.00", "1,000.00"},
      {-1234.5, "#,##0.00", "-1,234.50"},
      {12, "#,##0.00", "12.00"},
      {0.02, "L #0.00%", "L 2.00%"},
      {-0.015, "R #0.00%", "-R 1.50%"},
      {125, "##0.##", "125."},
      {125.5, "##0.##", "125.5"},
      {2540, "#0 Mtr.", "2540 Mtr."},
      {5, "00", "05"},
      {7, "000", "007"},
      {1234, "00", "1234"},
      {3, "#00", "03"},
      {0.4, "#", ""},
      {12.3, "#00.00", "12.30"},
      {5.5, "000.###", "005.5"},
      {1e20, "0", "100000000000000000000"},
      {1.234567891, "#0.000###", "1.234568"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vb::Format(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
  EXPECT_EQ(vb::Format(0.5, ""), "0.5");
}

TEST(VbFormat, InfiniteOrUndefinedValuesFailWithOverflowInsteadOfCrashing) {
  const float zero = 0;
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   static_cast<double>(zero / zero)})
    for (const char* pattern : {"#0.00", "#0.0##", "0", ""}) {
      EXPECT_THROW(vb::Format(v, pattern), vb::Overflow) << v << " " << pattern;
    }
}

// The values a number pattern finds hardest: ties at every decimal place, carries through
// nines, the edges of the range the direct digits cover, single-precision values widened, exact
// ties at the 15th significant digit, and a few million ordinary and random values.
std::vector<double> awkwardValues() {
  std::vector<double> v = {0.0,
                           -0.0,
                           0.5,
                           1.5,
                           2.5,
                           0.05,
                           0.0005,
                           0.00049999999999999,
                           9.9995,
                           99.9995,
                           999.9995,
                           0.9995,
                           9.99949999,
                           9.99999,
                           1.005,
                           2.675,
                           0.285,
                           1e-8,
                           1e-9,
                           5e-7,
                           4.9999999e-7,
                           1e-7,
                           9.5e-7,
                           1e14,
                           1e15,
                           1e16,
                           1e20,
                           1e300,
                           999999999999999.0,
                           99999999999999.95,
                           123456789012.0625,
                           5e-324,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min()};
  for (double x : {1e-8, 1e15, 1e14, 1e-7, 0.0005, 9.9995, 0.5, 2.5, 1e11, 1e12})
    for (double y = x, z = x; y != 0 && z != 0;) {
      v.push_back(y);
      v.push_back(z);
      y = std::nextafter(y, 0.0);
      z = std::nextafter(z, 1e300);
      if (v.size() % 16 == 0) break;
    }
  // Halves and near-halves at 0 to 8 decimals.
  for (int d = 0; d <= 8; ++d)
    for (long n = 0; n < 2000; n += 7) {
      const double x = (static_cast<double>(n) + 0.5) / std::pow(10.0, d);
      v.insert(v.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
    }
  // Near-halves a few parts in 10^15 to 10^12 of themselves away, both sides, small and large:
  // where a product's distance from a half decides between one multiplication and the exact
  // digits, and where the 15 digits round onto the half.
  std::mt19937_64 nearRng(5601);
  std::uniform_int_distribution<long> digits13(0, 9999999999999l);
  for (int d = 0; d <= 8; ++d)
    for (int k = 0; k < 60; ++k) {
      const long n = k < 30 ? k * 37 : digits13(nearRng) >> (k % 30);
      const double half = (static_cast<double>(n) + 0.5) / std::pow(10.0, d);
      for (double apart = 1e-15; apart < 2e-12; apart *= 1.5)
        v.insert(v.end(), {half * (1 + apart), half * (1 - apart)});
    }
  // Nines that carry into the next whole number: 9.9995, 99.99995, ...
  for (int whole = 1; whole <= 15; ++whole)
    for (int dec = 1; dec <= 8; ++dec) {
      const double x = std::pow(10.0, whole) - 0.5 * std::pow(10.0, -dec);
      v.insert(v.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
    }
  // Exact ties at the 15th significant digit: odd / 2^(s+1) with s the decimals 15 digits
  // leave, in every decade the direct digits cover.
  std::mt19937_64 rng(56);
  for (int e10 = -8; e10 <= 14; ++e10) {
    const int s = 14 - e10;
    const double scale = std::ldexp(1.0, s + 1);
    const double lo = std::pow(10.0, e10) * scale, hi = std::pow(10.0, e10 + 1) * scale;
    if (hi > 0x1p53) continue;
    std::uniform_real_distribution<double> pick(lo, hi);
    for (int k = 0; k < 200; ++k) {
      double odd = std::floor(pick(rng));
      if (std::fmod(odd, 2.0) == 0) odd += 1;
      v.push_back(odd / scale);
    }
  }
  // Single-precision values widened, as every stored level and area is.
  std::uniform_int_distribution<std::uint32_t> floatBits(0, 0x7f7fffffu);
  for (int k = 0; k < 300000; ++k) v.push_back(std::bit_cast<float>(floatBits(rng)));
  std::uniform_real_distribution<float> level(-50.0f, 1500.0f);
  for (int k = 0; k < 300000; ++k) v.push_back(level(rng));
  // Doubles of every exponent, and levels and offsets of three decimals.
  std::uniform_int_distribution<std::uint64_t> doubleBits(0, 0x7fefffffffffffffull);
  for (int k = 0; k < 300000; ++k) v.push_back(std::bit_cast<double>(doubleBits(rng)));
  std::uniform_real_distribution<double> unit(1, 10);
  std::uniform_int_distribution<int> decade(-10, 16);
  for (int k = 0; k < 600000; ++k) v.push_back(unit(rng) * std::pow(10.0, decade(rng)));
  std::uniform_int_distribution<long> thousandths(-2000000, 2000000);
  for (int k = 0; k < 300000; ++k) v.push_back(static_cast<double>(thousandths(rng)) / 1000);
  const size_t n = v.size();
  for (size_t k = 0; k < n; ++k) v.push_back(-v[k]);
  return v;
}

// Plain texts of singles and doubles come from the rounded digits directly; the C library's
// "%.7G" / "%.15G" is the reference for every value, in either form.
TEST(VbText, PlainTextsAreWhatTheLibraryPrintsWithSevenOrFifteenDigits) {
  std::vector<double> values = {0.0001, 0.00009999999,     0.000099999999999999999, 9999999.4, 9999999.5,
                                1e7,    999999999999999.4, 99999999999999.95,       0.5,       2.5,
                                1e-5,   123456.75};
  std::mt19937_64 rng(57);
  std::uniform_int_distribution<std::uint32_t> floatBits(0x38000000u, 0x4c000000u);  // about 3E-5 to 3E7
  for (int k = 0; k < 300000; ++k) values.push_back(std::bit_cast<float>(floatBits(rng)));
  std::uniform_real_distribution<float> level(-50.0f, 1500.0f);
  for (int k = 0; k < 200000; ++k) values.push_back(level(rng));
  std::uniform_real_distribution<double> unit(1, 10);
  std::uniform_int_distribution<int> decade(-6, 16);
  for (int k = 0; k < 200000; ++k) values.push_back(unit(rng) * std::pow(10.0, decade(rng)));
  for (int d = 0; d <= 8; ++d)  // halves at every place
    for (long n = 0; n < 1000; n += 3) values.push_back((static_cast<double>(n) + 0.5) / std::pow(10.0, d));
  // Decimals of up to seven places (offsets and levels rounded to their shown decimals), their
  // neighbours, and near-misses a few parts in 10^16 of themselves away, small to 1E9.
  std::uniform_int_distribution<std::uint64_t> decimalDigits(1, 999999999999999ull);
  for (int k = 0; k < 40000; ++k) {
    const int d = k % 8;
    const double x = static_cast<double>(decimalDigits(rng) >> (k % 40)) / std::pow(10.0, d);
    values.insert(values.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
    for (double apart = 1e-16; apart < 2e-15; apart *= 1.4)
      values.insert(values.end(), {x * (1 + apart), x * (1 - apart)});
  }
  const size_t n = values.size();
  for (size_t k = 0; k < n; ++k) values.push_back(-values[k]);
  auto bare = [](std::string s) {
    if (s.rfind("0.", 0) == 0) s.erase(0, 1);
    if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    return s;
  };
  char ref[64];
  for (double x : values) {
    const float f = static_cast<float>(x);
    std::snprintf(ref, sizeof ref, "%.7G", static_cast<double>(f));
    ASSERT_EQ(vb::CStr(f), f == 0 ? "0" : ref) << x;
    ASSERT_EQ(vb::BareText(f), f == 0 ? "0" : bare(ref)) << x;
    std::snprintf(ref, sizeof ref, "%.15G", x);
    ASSERT_EQ(vb::CStr(x), x == 0 ? "0" : ref) << x;
    ASSERT_EQ(vb::BareText(x), x == 0 ? "0" : bare(ref)) << x;
  }
}

TEST(VbFormat, DirectDigitsWriteWhatTheGeneralFormattingWrites) {
  const std::vector<double> values = awkwardValues();
  ASSERT_GT(values.size(), 3000000u);
  // Every value in the patterns the grid, the labels and the reports use; the rarer patterns on
  // a share of them.
  const char* const everyValue[] = {"#0.0##", "#0.000"};
  const char* const rotated[] = {"0.00",
                                 "#0.0#",
                                 "#0.00#",
                                 "0",
                                 "#0",
                                 "000",
                                 "#0.0000",
                                 "#0.####",
                                 "##0.",
                                 ".00",
                                 "#",
                                 "00.000",
                                 "0.0##",
                                 "#0.00##",
                                 "0.000000",
                                 "#0.000000000000000",
                                 "0.0000000000000000",
                                 "#0.00000000"};
  // The grid's levels are written through a pattern read once.
  const vb::NumberFormat level("#0.0##");
  size_t k = 0;
  for (double x : values) {
    for (const char* p : everyValue)
      ASSERT_EQ(vb::Format(x, p), vb::detail::formatGeneral(x, p)) << x << " " << p;
    ASSERT_EQ(level(x), vb::Format(x, "#0.0##")) << x;
    const char* p = rotated[k++ % std::size(rotated)];
    ASSERT_EQ(vb::Format(x, p), vb::detail::formatGeneral(x, p)) << x << " " << p;
  }
}

// The plain decimal texts of cells and boxes are read by a shortcut; the general reading (the C
// library's) must give the same double on every one.
TEST(VbVal, PlainDecimalsReadAsTheGeneralReadingDoes) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.000",
                                    "-0.000",
                                    ".5",
                                    "5.",
                                    "-.5",
                                    "007.50",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "9007199254740992.5",
                                    "18446744073709551615",
                                    "18446744073709551616",
                                    "99999999999999999999.5",
                                    "0.1",
                                    "0.30000001192092896",
                                    "1.0000000000000000000000001",
                                    "0.00000000000000000000001",
                                    "123456789012345678901234567890"};
  std::mt19937_64 rng(5656);
  std::uniform_int_distribution<int> length(1, 24), digit(0, 9), coin(0, 3);
  for (int k = 0; k < 1000000; ++k) {
    std::string t = coin(rng) == 0 ? "-" : "";
    const int n = length(rng);
    const int point = coin(rng) == 0 ? -1 : std::uniform_int_distribution<int>(0, n)(rng);
    for (int i = 0; i < n; ++i) {
      if (i == point) t += '.';
      t += static_cast<char>('0' + digit(rng));
    }
    if (point == n) t += '.';
    texts.push_back(t);
  }
  std::uniform_real_distribution<float> level(-50.0f, 1500.0f);
  for (int k = 0; k < 300000; ++k) texts.push_back(vb::CStr(level(rng)));
  for (const std::string& t : texts) {
    bool whole = true;
    try {
      vb::CDbl(t);
    } catch (const vb::TypeMismatch&) {
      whole = false;
    }
    ASSERT_EQ(vb::IsNumeric(t), whole) << t;
    double expected = std::strtod(t.c_str(), nullptr);
    if (expected == 0) expected = 0;  // no negative zero from text
    const double got = vb::Val(t);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << t;
  }
}

TEST(VbFormat, DatePatterns) {
  EXPECT_EQ(vb::Format(vb::Date{2001, 1, 1}, "dd-MM-yyyy"), "01-01-2001");
  EXPECT_EQ(vb::Format(vb::Date{2024, 3, 5}, "DD/mm/YYYY"), "05/03/2024");
  EXPECT_EQ(vb::Format(vb::Date{2024, 3, 5}, "dddd- D/m/YYYY"), "Tuesday- 5/3/2024");
  EXPECT_EQ(vb::Format(vb::Date{2024, 3, 5, 14, 7, 9}, "hh:mm:ss"), "14:07:09");
  EXPECT_EQ(vb::Format(vb::Date{1999, 12, 31, 8, 5, 0}, "ddd d mmm yy h:nn"), "Fri 31 Dec 99 8:05");
}

}  // namespace

TEST(VbText, TrimRemovesSpacesButKeepsTabs) {
  EXPECT_EQ(vb::Trim("  02-540  "), "02-540");
  EXPECT_EQ(vb::Trim("\t02-540 "), "\t02-540");
  EXPECT_EQ(vb::LTrim("  a b "), "a b ");
  EXPECT_EQ(vb::RTrim("  a b "), "  a b");
  EXPECT_EQ(vb::Trim("   "), "");
  EXPECT_EQ(vb::UCase("02-540x"), "02-540X");
  EXPECT_EQ(vb::LCase("Road.MDB"), "road.mdb");
}
