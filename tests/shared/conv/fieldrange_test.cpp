// The ranges of the fields and the one check of a typed or imported text against them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shared/conv/fieldrange.h"

namespace {

using road::Field;

struct NumberCase {
  const char* text;
  Field field;
  bool taken;
  double value;  // when taken
};

TEST(FieldRange, ATextIsANumberAndNothingMoreHeldToItsFieldsRange) {
  const NumberCase cases[] = {
      // Levels, depths and heights: a blank text is 0, and 0 is taken.
      {"101.25", Field::Level, true, 101.25},
      {"12.5", Field::Level, true, 12.5},
      {" 7 ", Field::Level, true, 7},
      {"\t-430.5 ", Field::Level, true, -430.5},
      {"+5", Field::Level, true, 5},
      {"-0", Field::Level, true, 0},
      {"1e3", Field::Level, true, 1000},
      {"2.5E-2", Field::Level, true, 0.025},
      {".5", Field::Level, true, 0.5},
      {"5.", Field::Level, true, 5},
      {"", Field::Level, true, 0},
      {"   ", Field::Level, true, 0},
      // A number and more is no number: never the number it begins with.
      {"1/2", Field::Level, false, 0},
      {"1:2", Field::Level, false, 0},
      {"1-400", Field::Level, false, 0},
      {"100.5-", Field::Level, false, 0},
      {"1O0.5", Field::Level, false, 0},  // a letter O for a zero
      {"12abc", Field::Level, false, 0},
      {"1.5.5", Field::Level, false, 0},
      {"0x1A", Field::Level, false, 0},
      {"&H1A", Field::Level, false, 0},
      {"&H10", Field::Level, false, 0},
      {"1 000", Field::Level, false, 0},
      {"1D3", Field::Level, false, 0},
      {"  -430.5m", Field::Level, false, 0},
      {"1e", Field::Level, false, 0},
      {"+-5", Field::Level, false, 0},
      // A text that holds no number is no level at all, and a comma would cut the number short.
      {"abc", Field::Level, false, 0},
      {"NaN", Field::Level, false, 0},
      {"inf", Field::Level, false, 0},
      {"-", Field::Level, false, 0},
      {"--", Field::DepthHeight, false, 0},
      {"..", Field::Level, false, 0},
      {".", Field::Level, false, 0},
      {"&H", Field::Level, false, 0},
      {"100,5", Field::Level, false, 0},
      {"1,000", Field::Single, false, 0},
      {",5", Field::DepthHeight, false, 0},
      {"10000", Field::Level, true, 10000},
      {"-10000", Field::Level, true, -10000},
      {"10000.01", Field::Level, false, 0},
      {"-99999999", Field::Level, false, 0},
      {"1e39", Field::Level, false, 0},
      {"1e400", Field::Level, false, 0},  // beyond every number: refused, not thrown
      {"-1e400", Field::Single, false, 0},
      {"-1e40", Field::DepthHeight, false, 0},
      {"2.5", Field::DepthHeight, true, 2.5},
      // Bearings: 0 up to, not including, 360.
      {"0", Field::Bearing, true, 0},
      {"359.9999", Field::Bearing, true, 359.9999},
      {"360", Field::Bearing, false, 0},
      {"720", Field::Bearing, false, 0},
      {"99999999999", Field::Bearing, false, 0},
      {"-0.5", Field::Bearing, false, 0},
      // Scales: 1:1 is full size; anything below it is larger.
      {"1", Field::Scale, true, 1},
      {"100000", Field::Scale, true, 100000},
      {"0.999", Field::Scale, false, 0},
      {"1e-6", Field::Scale, false, 0},
      {"1:500", Field::Scale, false, 0},
      // Any number a single holds.
      {"99999999", Field::Single, true, 99999999},
      {"-3e38", Field::Single, true, -3e38},
      {"1e39", Field::Single, false, 0},
      // Chainages read as metres.
      {"1250", Field::Chainage, true, 1250},
      {"1250m", Field::Chainage, false, 0},
      {"9999999.999", Field::Chainage, true, 9999999.999},
      {"1e40", Field::Chainage, false, 0},
      // Percentages of a whole.
      {"0", Field::Percent, true, 0},
      {"100", Field::Percent, true, 100},
      {"100.01", Field::Percent, false, 0},
      {"-5", Field::Percent, false, 0},
      // Lead distances in kilometres: at least a metre, at most the length of any road.
      {"0.05", Field::Lead, true, 0.05},
      {"10000", Field::Lead, true, 10000},
      {"0", Field::Lead, false, 0},
      {"0.0009", Field::Lead, false, 0},
      {"1e9", Field::Lead, false, 0},
  };
  for (const NumberCase& c : cases) {
    const road::Checked r = road::checkNumber(c.text, c.field, "Box");
    EXPECT_EQ(r.ok(), c.taken) << c.text << ": " << r.refusal;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    } else {
      EXPECT_EQ(r.value, 0) << c.text;
      EXPECT_TRUE(r.refusal.starts_with("Box: \"" + std::string(c.text) + "\"")) << r.refusal;
    }
  }
}

// The one field read by its leading number: a canal file's chainage in metres ("1250m").
TEST(FieldRange, ALeadingNumberIsReadWhereTheFileFormatWritesAUnitAfterIt) {
  const NumberCase cases[] = {
      {"1250m", Field::Chainage, true, 1250}, {"250.5", Field::Chainage, true, 250.5},
      {"", Field::Chainage, true, 0},         {"m", Field::Chainage, false, 0},
      {"1,250", Field::Chainage, false, 0},   {"1e40", Field::Chainage, false, 0},
      {"1e400", Field::Chainage, false, 0},   {"-5", Field::Chainage, false, 0},
  };
  for (const NumberCase& c : cases) {
    const road::Checked r = road::checkLeadingNumber(c.text, c.field, "Line 1, column 1 (Chn.)");
    EXPECT_EQ(r.ok(), c.taken) << c.text << ": " << r.refusal;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
  }
}

TEST(FieldRange, TheRefusalNamesThePlaceTheTextAndTheRange) {
  EXPECT_EQ(road::checkNumber("-99999999", Field::Level, "Line 3, G.L.").refusal,
            "Line 3, G.L.: \"-99999999\" is not a level (from -10,000 to 10,000 m).");
  EXPECT_EQ(road::checkNumber("720", Field::Bearing, "Row 2, F.B.").refusal,
            "Row 2, F.B.: \"720\" is not a bearing (from 0 to less than 360 degrees).");
  EXPECT_EQ(road::checkValue(5e20, "5E+20", Field::Level, "Row 2, F.R.L.").refusal,
            "Row 2, F.R.L.: \"5E+20\" is not a level (from -10,000 to 10,000 m).");
  EXPECT_FALSE(road::checkValue(std::nan(""), "NaN", Field::Single, "x").ok());
  EXPECT_EQ(road::checkNumber("1e400", Field::Level, "Row 2, F.R.L.").refusal,
            "Row 2, F.R.L.: \"1e400\" is not a level (from -10,000 to 10,000 m).");
  // A text that is not a number says so, and what the field takes.
  EXPECT_EQ(road::checkNumber("abc", Field::Level, "Starting F.R.L.").refusal,
            "Starting F.R.L.: \"abc\" holds no number; it must be a level (from -10,000 to 10,000 m).");
  EXPECT_EQ(road::checkNumber("12abc", Field::Level, "Starting F.R.L.").refusal,
            "Starting F.R.L.: \"12abc\" is not a number; it must be a level (from -10,000 to 10,000 m).");
  EXPECT_EQ(road::checkNumber("&H1A", Field::Single, "Curve Number").refusal,
            "Curve Number: \"&H1A\" is not a number; it must be a number the project can store (at most "
            "3.4E+38 either way).");
  EXPECT_EQ(road::checkNumber("100,5", Field::Level, "Row 2, F.R.L.").refusal,
            "Row 2, F.R.L.: \"100,5\" is not a level (from -10,000 to 10,000 m): use a point for decimals.");
  // A long text (a run of pasted digits) is quoted by its beginning and its length, cut between
  // whole characters, so that the message stays one line.
  EXPECT_EQ(road::checkNumber(std::string(5000, '9'), Field::Level, "Row 2, F.R.L.").refusal,
            "Row 2, F.R.L.: \"99999999999999999999999999999999...\" (5000 characters) is not a level (from "
            "-10,000 to "
            "10,000 m).");
  EXPECT_EQ(road::checkNumber(std::string(31, '1') + "\xef\xbc\x91" + std::string(40, 'x'), Field::Level, "V")
                .refusal,
            "V: \"" + std::string(31, '1') +
                "...\" (72 characters) has digits other than 0 to 9; it must be a level (from "
                "-10,000 to 10,000 m).");
  const std::string long64(64, '7');
  EXPECT_NE(road::checkNumber(long64, Field::Level, "V").refusal.find("\"" + long64 + "\""),
            std::string::npos);
  EXPECT_EQ(road::checkNumber(long64 + "x", Field::Level, "V").refusal.find(long64), std::string::npos);
  EXPECT_NE(road::checkChainage(long64 + "x", "Chainage").refusal.find("(65 characters)"), std::string::npos);
}

// A quoted text never breaks the message's line: a pasted spreadsheet cell's line end is shown as
// a pilcrow, a carriage return and line feed as one.
TEST(FieldRange, ARefusalShowsTheLineBreaksOfTheTextItQuotes) {
  const std::string mark = "\u00b6";  // the pilcrow
  const std::string lineSeparator = "\u2028", paragraphSeparator = "\u2029", nextLine = "\u0085";
  const struct {
    std::string text, quoted;
  } cases[] = {
      {"1.70\r\n", "\"1.70" + mark + "\""},
      {"1.70\n1.80\n1.90", "\"1.70" + mark + "1.80" + mark + "1.90\""},
      {"\r1.80", "\"" + mark + "1.80\""},
      {"1\r\r\n2", "\"1" + mark + mark + "2\""},
      {"1\v2\f3", "\"1" + mark + "2" + mark + "3\""},
      {"1" + lineSeparator + "2" + paragraphSeparator + "3" + nextLine,
       "\"1" + mark + "2" + mark + "3" + mark + "\""},
      {"a\tb", "\"a\tb\""},
      {std::string(40, '9') + "\n" + std::string(40, '9'),
       "\"" + std::string(32, '9') + "...\" (81 characters)"},
      {"12\n" + std::string(70, '9'), "\"12" + mark + std::string(29, '9') + "...\" (73 characters)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(road::quoteForRefusal(c.text), c.quoted);
    const std::string refusal = road::checkNumber(c.text, Field::Level, "Row 3, column I.S.").refusal;
    EXPECT_EQ(refusal.find_first_of("\r\n\v\f"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.quoted), std::string::npos) << refusal;
  }
}

struct ChainageRangeCase {
  const char* text;
  bool taken;
  double metres;
};

TEST(FieldRange, ChainagesMustBeChainageTextsWithinTheChainageRange) {
  const ChainageRangeCase cases[] = {
      {"02-540", true, 2540},
      {" 02-540.5 ", true, 2540.5},
      {"02-540X", true, 2540},
      {"00-000", true, 0},
      {"9999-999.999", true, 9999999.999},
      {"10000-000", false, 0},
      {"12345678901234567890-000", false, 0},
      {"12345678901234567890", false, 0},  // no kilometres and metres
      {"99-99999", false, 0},              // metres carry into the kilometres
      {"02-1000", false, 0},
      {"01-1250", false, 0},  // would read as 2,250 m beside 02-250
      {"01-999.999", true, 1999.999},
      {"::", false, 0},
      {",", false, 0},
      {".", false, 0},
      {"", false, 0},
      {"2-5", false, 0},  // fewer than three metre digits
  };
  for (const ChainageRangeCase& c : cases) {
    const road::Checked r = road::checkChainage(c.text, "Row 1, Chainage");
    EXPECT_EQ(r.ok(), c.taken) << c.text << ": " << r.refusal;
    if (c.taken) {
      EXPECT_DOUBLE_EQ(r.value, c.metres) << c.text;
    }
  }
  EXPECT_EQ(road::checkChainage("::", "Row 2, Chainage").refusal,
            "Row 2, Chainage: \"::\" is not a chainage (like 02-540).");
  EXPECT_EQ(road::checkChainage("12345678901234567890-000", "Apex Chainage").refusal,
            "Apex Chainage: \"12345678901234567890-000\" is not a chainage (from 00-000 to 9999-999.999).");
}

}  // namespace
