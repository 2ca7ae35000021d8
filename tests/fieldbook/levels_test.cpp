/*
 * Checks a length held as whole micrometres: read from cell text, written with three decimals or
 * in its shortest form, and added and subtracted without drift. Tables of cases drive the reading
 * and writing, and a failure prints the input that caused it. Rounding is half to even both ways,
 * at the micrometre on input and at the millimetre in fixed3().
 */
#include <gtest/gtest.h>

#include "fieldbook/levels.h"
#include "shared/numbers/vb.h"

using fieldbook::Level;

namespace {

TEST(Level, ReadsCellsByTheirLeadingNumberToTheMicrometre) {
  struct Case {
    const char* text;
    std::int64_t um;
  } cases[] = {
      {"101.235", 101235000},
      {"", 0},
      {"abc", 0},
      {"1.5m", 1500000},
      {"-0.855", -855000},
      {"0.0000005", 0},
      {"0.0000015", 2},  // half to even at the micrometre
      {"2.0000025", 2000002},
      {" 1 2.5", 12500000},
  };
  for (const auto& c : cases) EXPECT_EQ(Level::fromText(c.text).micrometres(), c.um) << c.text;
  // 1e14 m is 1e20 micrometres, past the 9.2e18 or so that 64 bits hold, so it must throw, not
  // wrap.
  EXPECT_THROW(Level::fromText("1e14"), vb::Overflow);
  EXPECT_THROW(Level::fromMicrometres(INT64_MAX) + Level::fromMicrometres(1), vb::Overflow);
}

TEST(Level, WritesMillimetresHalfToEvenAndTheShortestForm) {
  struct Case {
    std::int64_t um;
    const char* fixed3;
    const char* shortest;
  } cases[] = {
      {101235000, "101.235", "101.235"},  {101234500, "101.234", "101.2345"},
      {101235500, "101.236", "101.2355"}, {-5000, "-0.005", "-0.005"},
      {-400, "0.000", "-0.0004"},         {0, "0.000", "0"},
      {100000000, "100.000", "100"},      {999999500, "1000.000", "999.9995"},
      {-1250000, "-1.250", "-1.25"},
  };
  for (const auto& c : cases) {
    // -400 rounds to zero and loses its sign here, while shortest() keeps it as -0.0004.
    EXPECT_EQ(Level::fromMicrometres(c.um).fixed3(), c.fixed3) << c.um;
    EXPECT_EQ(Level::fromMicrometres(c.um).shortest(), c.shortest) << c.um;
  }
}

TEST(Level, SumsAndDifferencesAreExact) {
  // In single precision 8000 + 1.235 - 1.235 is not 8000 to the millimetre's last digit for
  // every reading; here any order of the same sights gives the same level.
  Level bm = Level::fromText("8234.567");
  Level l = bm;
  for (int k = 0; k < 1000; ++k) l = l + Level::fromText("1.235") - Level::fromText("1.235");
  EXPECT_EQ(l, bm);
  EXPECT_EQ((Level::fromText("0.1") + Level::fromText("0.2")).fixed3(), "0.300");
}

}  // namespace
