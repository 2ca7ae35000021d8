// The numbers a road's fields can hold: one table of ranges for every window and reader that
// takes a typed or imported number, and the one check of a text against it.
//
// A text is a number as the project's database reads one (sys::readDecimal): a decimal number
// with blanks around it and nothing else ("12.5", " 7 ", "+5", "1e3"), and a blank text is 0.
// Anything else is refused, never read for the number it begins with: "1/2" is not 1, "12abc"
// not 12, "1O0.5" (a letter O) not 1, "&H1A" not 26, "1 000" not 1000; nor is a text that holds
// no number ("abc", "NaN", "--") the 0 it would read; digits other than 0 to 9 ("１２") are
// named as such. A comma gets a refusal of its own ("100,5" is not 100, "1,000.5" not 1: no
// thousands separators), as does a number beyond the field's range, too large to read at all
// ("1e400") or too small for any number to hold ("1e-400"). A caller that has a mark of its
// own for "no value" (the canal table's "--") handles it before asking.
// The refusal names where the text stands (a box, a row and column, a file's line and column)
// and the text itself; the caller adds what the refusal stops ("Nothing was saved.").
//
//   const road::Checked c = road::checkNumber(txtFRL->text(), road::Field::Level, "Starting F.R.L.");
//   if (!c.ok()) { forms::ui().msgBox(c.refusal + " Nothing was saved."); return; }
//   const float level = static_cast<float>(c.value);
//
// Units: chainages, levels, depths and heights in metres; bearings in decimal degrees; a scale
// is the denominator n of 1:n; a lead distance in kilometres.
#pragma once

#include <string>
#include <string_view>

namespace road {

enum class Field {
  Chainage,     // 0 to below 10,000 km (the chainage text 9999-999.999 and its decimals)
  Level,        // a reduced level: -10,000 to 10,000 m, every road on earth with room to spare,
                // and where a single still keeps the millimetre
  DepthHeight,  // a depth of cutting or height of bank, the difference of two such levels
  Bearing,      // 0 to less than 360 degrees, clockwise from north
  Scale,        // 1 (full size) or more; a scale below 1 would draw larger than full size
  Single,       // any number a single-precision field can store
  Percent,      // a share of a whole in percent: 0 to 100
  Lead,         // a lead (haul) distance in kilometres: one metre to 10,000 km, the chainage range
};

// A field's range: `least` to `most`, `most` itself taken only when `mostTaken`.
struct FieldRange {
  double least = 0, most = 0;
  bool mostTaken = true;
  const char* says = "";  // what the refusal says the field holds ("a level (from ... m)")
};
const FieldRange& rangeOf(Field f);

// Whether a value lies in the field's range (a NaN never does).
bool inRange(double value, Field f);

struct Checked {
  double value = 0;     // the number read (0 when refused)
  std::string refusal;  // why it is refused, or empty
  bool ok() const { return refusal.empty(); }
};

// The number `text` is (a blank text is 0), refused when it is no number, holds a comma, is
// too large to read or lies beyond the field's range.
// For Field::Chainage the text is read as metres (see checkChainage for chainage texts).
Checked checkNumber(std::string_view text, Field f, std::string_view where);
// The same against a range of the caller's own, for a setting whose range no field shares (the
// centre X of the cross-section template).
Checked checkNumber(std::string_view text, const FieldRange& range, std::string_view where);

// The leading number of `text` ("1250m" is 1250; a blank text is 0), for the one field read so
// by its file format (a canal file's chainage in metres); refused as checkNumber refuses, but a
// number followed by more is taken.
Checked checkLeadingNumber(std::string_view text, Field f, std::string_view where);

// A text as a refusal quotes it, in double quotes: a long one (a run of pasted digits) by its
// beginning and its length in characters, and each line break (a pasted cell's "1.70\r\n") shown
// as a pilcrow, so that the quote stays on the line a message box shows.
std::string quoteForRefusal(std::string_view text);

// Where a grid cell stands, as a refusal names it: "Row 3, F.R.L.".
std::string rowCell(int row, std::string_view column);

// A value worked out from others (a level from a grade), shown by `shown`, against the range.
Checked checkValue(double value, std::string_view shown, Field f, std::string_view where);
// The same against a range of the caller's own (a number already read, held to a bound of the
// box's own).
Checked checkValue(double value, std::string_view shown, const FieldRange& range, std::string_view where);

// A value worked out in single precision (a level from a grade, one read back from a table)
// against the range, shown as a single is written ("beyond every number" for one no single
// holds).
Checked checkSingle(double value, Field f, std::string_view where);

// A chainage text ("02-540", "02-540.5", "02-540X"), its metres below 1000, read as metres and
// held to the chainage range.
Checked checkChainage(std::string_view text, std::string_view where);

// A chainage increment ("Chainage Increment:", of the road design program's settings and of the
// field book's): the metres the next chainage lies on, from 0.001 m to below 10,000 km ("2O" and
// "12,5" are refused, naming the box, never read as 2 and 12).
Checked checkChainageIncrement(std::string_view text);

}  // namespace road
