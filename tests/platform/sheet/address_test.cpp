/*
 * Pins the conversion between A1-style addresses and numeric rows and columns, in both directions
 * and at the limits of the sheet. The tests pass literals to free functions and share no state, so
 * their order does not matter. Bad input has to end in sheet::Error, not in a clamped or partial
 * result.
 */
#include <gtest/gtest.h>

#include "platform/sheet/address.h"

namespace {

using sheet::CellRef;

// Letters count as digits 1 to 26 with no zero: XFD is 24*676 + 6*26 + 4 = 16384.
TEST(sheet_Address, ColumnNamesRoundTripAcrossLetterBoundaries) {
  const struct {
    int column;
    const char* name;
  } cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {28, "AB"},    {52, "AZ"},
               {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(sheet::columnName(c.column), c.name) << c.column;
    EXPECT_EQ(sheet::columnNumber(c.name), c.column) << c.name;
  }
}

TEST(sheet_Address, CellNamesParseInEveryAcceptedSpelling) {
  EXPECT_EQ(sheet::cellName(7, 2), "B7");
  EXPECT_EQ(sheet::cellName(1048576, 16384), "XFD1048576");
  // CellRef takes the row first, so AB12 is {12, 28}.
  const struct {
    const char* address;
    CellRef ref;
  } cases[] = {{"A1", {1, 1}},
               {"b7", {7, 2}},
               {"$B$7", {7, 2}},
               {" AB12 ", {12, 28}},
               {"XFD1048576", {1048576, 16384}}};
  for (const auto& c : cases) EXPECT_EQ(sheet::parseCell(c.address), c.ref) << c.address;
}

TEST(sheet_Address, AddressesOutsideTheSheetOrMalformedAreRefused) {
  // XFE1 is column 16385 and A1048577 is row 1048577, each one past the end.
  for (const char* bad :
       {"", "A", "7", "A0", "1A", "A-1", "XFE1", "A1048577", "A1:B2", "AAAA1", "A 1", "A1x"})
    EXPECT_THROW(sheet::parseCell(bad), sheet::Error) << '"' << bad << '"';
  EXPECT_THROW(sheet::columnName(0), sheet::Error);
  EXPECT_THROW(sheet::columnName(16385), sheet::Error);
  EXPECT_THROW(sheet::cellName(0, 1), sheet::Error);
  EXPECT_THROW(sheet::cellName(1048577, 1), sheet::Error);
}

TEST(sheet_Address, ColumnSpans) {
  const auto span = sheet::parseColumns("B:O");
  EXPECT_EQ(span.first, 2);
  EXPECT_EQ(span.last, 15);
  // Ends given backwards are put in order, so first <= last holds.
  const auto reversed = sheet::parseColumns("O:B");
  EXPECT_EQ(reversed.first, 2);
  EXPECT_EQ(reversed.last, 15);
  const auto single = sheet::parseColumns("c");
  EXPECT_EQ(single.first, 3);
  EXPECT_EQ(single.last, 3);
  for (const char* bad : {"", ":", "B:", "B1:C", "B:XFE"})
    EXPECT_THROW(sheet::parseColumns(bad), sheet::Error) << bad;
}

}  // namespace
