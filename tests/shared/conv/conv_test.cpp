/*
 * Pins down the conversions reached through objG2() and chainageText: metres to chainage texts and
 * back, rounding to a step, number formats, angles, key filtering and amounts in words. Most tests
 * walk a table of inputs and compare exact results, so odd spellings in the expected texts count.
 * Several methods take their argument by reference and change it, which is why the loops copy each
 * input into a variable first. objG2() is one object for the whole program, so a setting made in
 * one test lasts until it is cleared.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "shared/conv/chainage.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace {

using road::objG2;

// Stands for the main window's kilometre-digits box.
class VarnokKm : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first callback supplies the box's text; the second is called when that text is unusable,
    // and here puts back "2" and counts the call.
    objG2().setKmDigitsSetting({[this] { return box; },
                                [this] {
                                  box = "2";
                                  ++firstSelected;
                                }});
  }
  // The callbacks capture this fixture, which objG2() outlives; left in place, they would be
  // called on a destroyed object by a later FToS.
  void TearDown() override { objG2().setKmDigitsSetting({}); }
  std::string box = "2";
  int firstSelected = 0;
};

struct ChainageCase {
  float metres;
  const char* text;
};

TEST_F(VarnokKm, FToSWritesFixedWidthChainages) {
  // 2540 / 1000 is 2.54: the whole part becomes 02 and the rest 540. For 1999.9999 the quotient is
  // already 2 at seven digits, hence 02-000.
  const ChainageCase cases[] = {
      {2540, "02-540"},          {2005, "02-005"},   {2040, "02-040"},      {0, "00-000"},
      {1234.5f, "01-234.5"},     {999, "00-999"},    {1000, "01-000"},      {9.5f, "00-009.5"},
      {99.5f, "00-099.5"},       {0.5f, "00-000.5"}, {2000.5f, "02-000.5"}, {1999.9999f, "02-000"},
      {123456.78f, "123-456.8"},  // seven significant digits of the quotient
      {0.0004f, "00-000"},        // the quotient's text is 4E-07
      {12345.675f, "12-345.67"},  // the float is 12345.6748...: quotient text 12.34567
  };
  for (const auto& c : cases) {
    float v = c.metres;
    EXPECT_EQ(objG2().FToS(v), c.text) << c.metres;
    // A value that is not negative comes back unchanged.
    EXPECT_EQ(v, c.metres);
  }
}

TEST_F(VarnokKm, FToSClampsNegativeMetresInTheCallersVariable) {
  float v = -5;
  EXPECT_EQ(objG2().FToS(v), "00-000");
  EXPECT_EQ(v, 0.0f);
}

TEST_F(VarnokKm, FToSReadsTheKilometreDigitsAtEveryCall) {
  float v = 2540;
  box = "3";
  EXPECT_EQ(objG2().FToS(v), "002-540");
  box = "1.9";  // the whole part
  EXPECT_EQ(objG2().FToS(v), "2-540");
  // "1.9" was usable, so the fallback has not run yet.
  EXPECT_EQ(firstSelected, 0);
  box = "";
  EXPECT_EQ(objG2().FToS(v), "02-540");
  // The empty box was refilled through the second callback, and the same call already used the two
  // digits.
  EXPECT_EQ(box, "2");
  EXPECT_EQ(firstSelected, 1);
  box = "1";
  float big = 12345000;
  // The digit count is a minimum width: 12345 kilometres are written in full although the box says
  // 1.
  EXPECT_EQ(objG2().FToS(big), "12345-000");
}

TEST_F(VarnokKm, FToSOfAnUndefinedValueFailsInsteadOfCrashing) {
  const float zero = 0;
  // Zero by zero gives NaN, which is not less than 0, so the clamp for negative metres does not
  // catch it.
  float v = zero / zero;
  EXPECT_THROW(objG2().FToS(v), vb::Overflow);
}

TEST(VarnokDefault, TwoKilometreDigitsUntilTheMainWindowExists) {
  // VarnokKm clears its callbacks after each test, so the default applies here in whatever order
  // the tests run.
  float v = 540;
  EXPECT_EQ(objG2().FToS(v), "00-540");
}

TEST(Chainage, TwoDecimalStyle) {
  // In the last case 999.996 metres round to 1000 at two decimals and carry into the kilometres,
  // giving 02-000 and not 01-1000.
  const ChainageCase cases[] = {
      {0, "00-000"},
      {25, "00-025"},
      {540, "00-540"},
      {2540, "02-540"},
      {12345.67f, "12-345.67"},
      {1009.5f, "01-009.5"},
      {1099.25f, "01-099.25"},
      {0.5f, "00-000.5"},
      {1000.5f, "01-000.5"},
      {9.5f, "00-009.5"},
      {99.5f, "00-099.5"},
      {100, "00-100"},
      {12.345f, "00-012.34"},  // (q' - km) * 1000 lies just below the half
      {123456.78f, "123-456.8"},
      {1999.996f, "02-000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(road::chainageText(c.metres, road::kTwoDecimalChainage), c.text) << c.metres;
}

TEST(Chainage, FieldBookStyleSplitsTheFloatRemainder) {
  // The metres are taken from the float itself and not from a shortened quotient, so 12.345 ends
  // in .35 here and in .34 in the two-decimal style.
  const road::ChainageStyle style = road::kFieldBookChainage;
  const ChainageCase cases[] = {
      {2540, "02-540"},       {12005, "12-005"}, {1234.5f, "01-234.5"}, {9.5f, "00-009.5"},
      {0.25f, "00-000.25"},   {33000, "33-000"}, {125300, "125-300"},   {999.996f, "01-000"},
      {12.345f, "00-012.35"},  // the float 12.345 lies above the half
  };
  for (const auto& c : cases) EXPECT_EQ(road::chainageText(c.metres, style), c.text) << c.metres;
}

TEST(Varnok, StoFReadsChainageTextAndTrimsTheCallersText) {
  struct Case {
    const char* in;
    double metres;
    const char* after;
  };
  // What stands before the first hyphen is kilometres: "540" without one is 540,000 m, and "-540"
  // is 540 m, not a negative. "2.5-100" gives 2500 + 100, and a second hyphen drops out of the
  // metres, so "01-2-34" gives 1000 + 234.
  const Case cases[] = {
      {"02-540", 2540, "02-540"},
      {"  02-540X  ", 2540, "02-540X"},
      {"540", 540000, "540"},
      {"-540", 540, "-540"},
      {"", 0, ""},
      {"2.5-100", 2600, "2.5-100"},
      {"02-540.5.3", 2540.5, "02-540.5.3"},
      {"01-2-34", 1234, "01-2-34"},
      {"   ", 0, ""},
      {"02 - 5 40", 2540, "02 - 5 40"},
  };
  for (const auto& c : cases) {
    std::string t = c.in;
    EXPECT_EQ(objG2().StoF(t), c.metres) << '"' << c.in << '"';
    // Only the outer blanks leave the caller's text; a trailing X stays in it.
    EXPECT_EQ(t, c.after);
  }
  // Kilometres that make metres beyond the number range overflow, as the run time's arithmetic did.
  for (const char* in : {"1E+308", "1E+306-500"}) {
    // Both kilometre figures fit a double; it is the multiplication by 1000 that leaves the range.
    std::string t = in;
    EXPECT_THROW(objG2().StoF(t), vb::Overflow) << in;
  }
}

TEST(Varnok, RemvXAndRemvxslsh) {
  EXPECT_EQ(objG2().RemvX("02-540XX"), "02-540");
  EXPECT_EQ(objG2().RemvX("02-540xX"), "02-540");
  EXPECT_EQ(objG2().RemvX("XXX"), "");
  EXPECT_EQ(objG2().RemvX(""), "");
  // Stripping works from the end and stops at the first other character, so an X further in stays.
  EXPECT_EQ(objG2().RemvX("02-540Xa"), "02-540Xa");
  EXPECT_EQ(objG2().Remvxslsh("02-540X"), "02/540");
  EXPECT_EQ(objG2().Remvxslsh("1-2-3x"), "1/2/3");
}

TEST(Varnok, RondRoundsToTheStepInSinglePrecision) {
  struct Case {
    float x, step, expected;
  };
  // Halves go to the even multiple: 2.5 gives 2 and 3.5 gives 4, while 0.75 by 0.5 is 1.5 steps,
  // rounded to 2 and so to 1. A step of 0 returns the value as it is.
  const Case cases[] = {
      {12.3456f, 0.005f, 12.345f},
      {12.3456f, 0.01f, 12.35f},
      {12.3456f, 0.05f, 12.35f},
      {12.3456f, 0.001f, 12.346f},
      {12.3456f, 0, 12.3456f},
      {0, 0.005f, 0},
      {2.5f, 1, 2},
      {3.5f, 1, 4},
      {1234, 10, 1230},
      {-12.3456f, 0.01f, -12.35f},
      {101.7375f, 0.005f, 101.74f},  // the float lies above the half
      {0.125f, 0.25f, 0},
      {0.25f, 0.5f, 0},
      {0.75f, 0.5f, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(objG2().Rond(c.x, c.step), c.expected) << c.x << " / " << c.step;
}

// Rond keeps the decimals of the last step's text: runs of one step and changes of step, on
// many levels, give what working the decimals out afresh gives.
TEST(Varnok, RondGivesTheSameWithTheStepKeptOrWorkedOutAgain) {
  auto afresh = [](float x, float step) {
    // Zero steps must be caught before the division; -0.0 compares equal to 0 and is caught too.
    if (step == 0 || x == 0) return step == 0 ? x : 0.0f;
    const float inv = 1.0f / step;
    const float k = vb::Round(x * inv, 0);
    return vb::Round(k / inv, static_cast<int>(vb::BareText(step).size()) - 1);
  };
  const float steps[] = {0.005f, 0.01f,   0.001f, 0.05f,  0.1f, 0.5f,  1,
                         10,     0.0025f, 0.25f,  0.002f, 0,    -0.0f, 0.02f};
  std::mt19937 rng(56);
  std::uniform_real_distribution<float> level(-50.0f, 1500.0f);
  std::uniform_int_distribution<size_t> pick(0, std::size(steps) - 1);
  std::uniform_int_distribution<int> run(1, 40);
  for (int changes = 0; changes < 5000; ++changes) {
    const float step = steps[pick(rng)];
    // Staying on one step for up to 40 levels exercises the kept decimals, and the next pick their
    // replacement.
    for (int n = run(rng); n > 0; --n) {
      const float x = level(rng);
      // Comparing bits also tells 0 from -0, which a plain comparison would not.
      ASSERT_EQ(std::bit_cast<std::uint32_t>(objG2().Rond(x, step)),
                std::bit_cast<std::uint32_t>(afresh(x, step)))
          << x << " / " << step;
    }
  }
}

TEST(Varnok, NumberFormats) {
  EXPECT_EQ(objG2().Frmt(0), "--");
  EXPECT_EQ(objG2().Frmt(2), "2.0");
  EXPECT_EQ(objG2().Frmt(2.12345f), "2.123");
  EXPECT_EQ(objG2().Frmt(-0.0005f), "-0.001");
  // 2.125 is exact in binary, so this shows a half going away from zero, unlike in Rond.
  EXPECT_EQ(objG2().Fm2(2.125f), "2.13");
  EXPECT_EQ(objG2().Fm2(7), "7.0");
  EXPECT_EQ(objG2().Fm3(0), "0.0");
  EXPECT_EQ(objG2().Fm3(1.2345f), "1.235");  // the float lies above the half
  EXPECT_EQ(objG2().Fm3(0.1f), "0.1");
  float v = 1.2374f;
  // Fm5 rounds to steps of 0.005 and stores the result in the argument: 1.2374 is 247.48 steps, so
  // 247 steps or 1.235.
  EXPECT_EQ(objG2().Fm5(v), "1.235");
  EXPECT_EQ(v, 1.235f);
  float w = -2.0024f;
  EXPECT_EQ(objG2().Fm5(w), "-2.000");
  EXPECT_EQ(w, -2.0f);
}

TEST(Varnok, IndianDigitGrouping) {
  struct Case {
    double v;
    const char* whole;
    const char* decimal;
  };
  // The last three digits form one group and those before them go in pairs. dGtS rounds before
  // grouping, so 999999.99 gains a digit and becomes 10,00,000.
  const Case cases[] = {
      {123, "123", "123.00"},
      {1234, "1,234", "1,234.00"},
      {1234.4, "1,234", "1,234.40"},
      {1234567, "12,34,567", "12,34,567.00"},
      {999999.99, "10,00,000", "9,99,999.99"},
      {12345678, "1,23,45,678", "1,23,45,678.00"},
      {-12345, "-12,345", "-12,345.00"},
      {-123, "-123", "-123.00"},
      {0, "0", "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(objG2().dGtS(c.v), c.whole) << c.v;
    EXPECT_EQ(objG2().dGt(c.v), c.decimal) << c.v;
  }
}

TEST(Varnok, DegreesAndRadiansKeepTheSignOfNegativeAngles) {
  float a = 370;
  EXPECT_EQ(objG2().dTor(a), static_cast<float>(10 * 3.14159265358979 / 180));
  EXPECT_EQ(a, 10.0f);
  float b = 720;
  EXPECT_EQ(objG2().dTor(b), static_cast<float>(360 * 3.14159265358979 / 180));
  // 720 comes back as 360 and not as 0.
  EXPECT_EQ(b, 360.0f);
  float c = -30;
  EXPECT_EQ(objG2().dTor(c), static_cast<float>(330 * 3.14159265358979 / 180));
  EXPECT_EQ(c, 330.0f);
  // The earlier call left 330 in c; its sine is that of -30 degrees.
  EXPECT_NEAR(std::sin(objG2().dTor(c)), -0.5, 1e-6);
  EXPECT_FLOAT_EQ(objG2().rTod(static_cast<float>(3.14159265358979)), 180.0f);
  EXPECT_FLOAT_EQ(objG2().rTod(static_cast<float>(-3.14159265358979 / 6)), 330.0f);
  EXPECT_FLOAT_EQ(objG2().rTod(static_cast<float>(3.14159265358979 * 2.5)), 90.0f);
}

TEST(Varnok, KeyFilterOfNumericBoxes) {
  struct Case {
    int key;
    const char* text;
    int result;
  };
  // The result is the key itself, or 0 to swallow it. A point passes only while the text has none,
  // and backspace (8) passes, but Enter (13) does not.
  const Case cases[] = {{'.', "12", 46}, {'.', "1.2", 0}, {'5', "", 53}, {'0', "1.", 48}, {'9', "", 57},
                        {'a', "", 0},    {8, "1.2", 8},   {'-', "", 0},  {' ', "", 0},    {13, "", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(objG2().tXtN(static_cast<std::int16_t>(c.key), c.text), c.result) << c.key << " " << c.text;
}

TEST(Varnok, AmountInWords) {
  struct Case {
    double amount;
    const char* words;
  };
  // 12345678 splits into 1 karod, 23 lakh, 45 thousend, 6 hundred and 78. The hundreds stay a
  // figure, an empty last part is written "--", and the ten-digit amount yields only the prefix.
  const Case cases[] = {
      {45, "Rs. FourtyFive"},
      {40, "Rs. Fourty"},
      {0, "Rs. --"},
      {11, "Rs. Elevan"},
      {20, "Rs. Twenty"},
      {99, "Rs. NintyNine"},
      {44.5, "Rs. FourtyFive"},  // "#0" rounds half away from zero
      {345, "Rs. 3 HundredFourtyFive"},
      {300, "Rs. 3 Hundred--"},
      {305, "Rs. 3 HundredFive"},
      {1234, "Rs. One Thousend2 HundredThirtyFour"},
      {1000000, "Rs. Ten Lakh--"},
      {600000000, "Rs. Sisty Karod--"},
      {12345678, "Rs. One KarodTwentyThree LakhFourtyFive Thousend6 HundredSeventyEight"},
      {987654321, "Rs. NintyEight KarodSeventySix LakhFiftyFour Thousend3 HundredTwentyOne"},
      {1234567890, "Rs. "},
      {-45, "Rs. -FourtyFive"},
  };
  for (const auto& c : cases) EXPECT_EQ(objG2().InWords(c.amount), c.words) << c.amount;
}

TEST(Varnok, MessagesByNumber) {
  EXPECT_EQ(objG2().GPray(2), "Your Passward is successfully changed");
  EXPECT_EQ(objG2().GPray(3), "Your ReEntered Passward is wrong..., try again");
  EXPECT_EQ(objG2().GPray(6), "AutoCAD not found or not permission to connect the AutoCAD...");
  EXPECT_EQ(objG2().GPray(7), "There is no Records...");
  EXPECT_EQ(objG2().GPray(8), "This is Frist Record...");
  EXPECT_EQ(objG2().GPray(9), "This is Last Record...");
  // Numbers 1 and 4 have no message and give an empty text.
  EXPECT_EQ(objG2().GPray(1), "");
  EXPECT_EQ(objG2().GPray(4), "");
}

TEST(Varnok, OneInstanceForTheProgram) { EXPECT_EQ(&objG2(), &objG2()); }

}  // namespace
