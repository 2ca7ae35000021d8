// The area working: the lines that show how a section's areas of filling and cutting were
// obtained, strip by strip, with each side's total and the totals. Built once for the drawing
// and for the preview, which differ only in how a reading's side and distance are found and how
// the figures after " = " are written.
//
//   WorkingInput in;  in.option = 0; in.digits = "2"; ...
//   if (auto lines = workingLines(in)) ... six lines, left filling first ...
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sectiondraw {

// The drawing places a reading by its drawing X (left when X <= template X, distances worked
// back through the scale) and writes figures rounded to the area digits; the preview places it
// by its signed offset (left when <= 0) and writes figures in the area format.
enum class WorkingFor { Drawing, Preview };

struct WorkingReading {
  double position = 0;       // drawing X (drawing units) or signed offset (m, left negative)
  double fill = 0, cut = 0;  // height of filling, depth of cutting, m
  double area = 0;           // the strip towards the centre, sq m
};

struct WorkingInput {
  WorkingFor variant = WorkingFor::Drawing;
  std::vector<WorkingReading> readings;  // from the left end through the centre to the right end
  int option = 0;                        // 0 strips as depths and widths, 1 strip areas, 2 totals, 3 none
  std::string digits = "2";              // the digits box
  int areaDigits = 2;                    // 1 to 3: figures of the drawing
  std::string fillWord = "Filling";
  // The area labels' captions: left, right and total filling; left, right and total cutting.
  std::array<std::string, 6> labels;
  double templateX = 13;  // drawing only: drawing X of the centre line
  double scale = 100;     // drawing only: centimetres per drawing unit
};

struct WorkingLines {
  std::string leftFill, rightFill, totalFill, leftCut, rightCut, totalCut;
};

// The number format of strip values: "#0", "#0.0", "#0.0#", "#0.0##" for 0 to 3 digits, else
// "#0." and as many zeros as the rounded digits.
std::string areaFormat(std::string_view digitsBox);

// The six lines of options 0 to 2 (option 2: the totals only, the side lines empty); nothing
// for option 3.
std::optional<WorkingLines> workingLines(const WorkingInput& in);

// A total line that reads nil (ends in "--Nil--"): its block is left out when "Don't Write -Nil-
// Qty." is ticked.
bool isNilLine(std::string_view line);

// "No Area Display" keeps a record of each section drawn or previewed: "Chn = " and the chainage
// appended to `file` (the project's Area.txt). False when the file could not be written.
bool appendAreaRecord(const std::filesystem::path& file, const std::string& chainage);

}  // namespace sectiondraw
