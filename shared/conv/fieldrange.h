// The numbers a road's fields can hold: one table of ranges for every window and reader that
// takes a typed or imported number, and the one check of a text against it.
//
// A text is read as the windows read it: its leading number ("12.5m" is 12.5), and a blank text
// as 0. What is refused is a text the field cannot mean: a number beyond its range or too large
// to read at all, a text that holds no number ("abc", "NaN", "inf", "-", "--": each would read
// 0, a value nobody typed), and any text with a comma (the reading would stop at it, so
// "100,5" would be 100 and "1,000" 1). A caller that has a mark of its own for "no value"
// (the canal table's "--") handles it before asking.
// The refusal names where the text stands (a box, a row and column, a file's line and column)
// and the text itself; the caller adds what the refusal stops ("Nothing was saved.").
//
//   const road::Checked c = road::checkNumber(txtFRL->text(), road::Field::Level, "Starting F.R.L.");
//   if (!c.ok()) { forms::ui().msgBox(c.refusal + " Nothing was saved."); return; }
//   const float level = static_cast<float>(c.value);
//
// Units: chainages, levels, depths and heights in metres; bearings in decimal degrees; a scale
// is the denominator n of 1:n.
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

// The leading number of `text` (a blank text is 0), refused when beyond the field's range, too
// large to read, without a number, or holding a comma.
// For Field::Chainage the text is read as metres (see checkChainage for chainage texts).
Checked checkNumber(std::string_view text, Field f, std::string_view where);

// A value worked out from others (a level from a grade), shown by `shown`, against the range.
Checked checkValue(double value, std::string_view shown, Field f, std::string_view where);

// A value worked out in single precision (a level from a grade, one read back from a table)
// against the range, shown as a single is written ("beyond every number" for one no single
// holds).
Checked checkSingle(double value, Field f, std::string_view where);

// A chainage text ("02-540", "02-540.5", "02-540X"), its metres below 1000, read as metres and
// held to the chainage range.
Checked checkChainage(std::string_view text, std::string_view where);

}  // namespace road
