// The levelling field book made from the stored-level table: a book in the height-of-instrument
// form (B.S., I.S., F.S., H.I., R.L., Rem.) that starts at a temporary bench mark and whose
// point rows close on the levels of the table. Its sights are made up: the first back sight and
// the sights of every change point are drawn at random, change points are placed where a staff
// reading would leave the staff or the chainage has gone too far from the last change point,
// and every derived value is a formula, so the sheet's arithmetic gives the stored levels.
//
//   levelbooks::Rnd random;                                   // seeded from the clock
//   levelbooks::BookResult b = levelbooks::levelBook(table, settings, random);
//   for (const levelbooks::BookCell& c : b.cells) ... write c through the cell writer ...
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/forms/flexgrid.h"

namespace levelbooks {

// A source of uniform numbers in [0, 1), drawn afresh at each call.
using Random = std::function<float()>;

// The program's random source; a fixed seed repeats a book (tests).
class Rnd {
 public:
  Rnd();  // seeded from the clock, so each run gives a different book
  explicit Rnd(std::uint32_t seed) : engine_(seed) {}
  float operator()();

 private:
  std::mt19937 engine_;
};

// One row of the table as the grid shows it: the texts of its seven columns ("SNo", "Chn",
// "Left", "Cen", "Right", "GRL", "FRL") and whether its last cell has the colour of a
// calculated reading. Row 0 is the heading row.
struct TableLine {
  std::array<std::string, 7> cells;
  bool calculated = false;
};

// The table as a grid shows it, heading row included; a row is calculated when its last cell's
// back colour is not the grid's own. `progress` gets each row's percent of the whole.
std::vector<TableLine> tableOf(const forms::FlexGrid& grid,
                               const std::function<void(int percent)>& progress = {});

// The boxes of the "Field Book" frame, as typed: each is read as its leading number.
struct BookSettings {
  std::string tbm = "100";          // level of the bench mark, metres
  std::string staff = "4.0";        // height of the staff, metres
  std::string maxDistance = "200";  // chainage between change points, metres
  bool useGrl = true;               // the points' levels from "GRL", else from "FRL"
};

// One cell of the book, written in this order through the cell writer.
struct BookCell {
  int row = 1;
  int column = 1;                // 1 is column A
  std::string value;             // a number's text, a word, or a formula beginning with "="
  std::optional<double> result;  // a formula's result as the spreadsheet computes it
  bool bold = false;
  std::string flag = "G";  // "C": a calculated reading's cell, shown in blue
};

enum class BookError {
  None,
  TooFewRows,     // the table holds fewer than two reading rows
  StaffTooShort,  // below 1 m the change points could never catch up with the levels
  TooLong,        // the book would run past the last row of a sheet
};

struct BookResult {
  BookError error = BookError::None;
  std::vector<BookCell> cells;
  int lastRow = 0;  // the last row written
};

// The shortest staff a book can be made with, metres.
inline constexpr float kMinStaff = 1.0f;

// Makes the book of `table` (heading row first). Rows without a level are left out. Nothing is
// made when the table has fewer than three rows, the staff is shorter than kMinStaff (or its box
// holds no number) or the book would not fit on one sheet.
BookResult levelBook(const std::vector<TableLine>& table, const BookSettings& settings, const Random& random);

// The value ROUND(x, 3) gives in the spreadsheet: halves away from zero, taken on the number's
// decimal digits.
double sheetRound3(double x);

}  // namespace levelbooks
