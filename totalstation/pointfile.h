// Total-station point files: one point a line, "number,northing,easting,level,remark".
//
// Lines end with CR, LF or CR LF; a byte-order mark at the start is skipped. Fields are split
// at commas without quoting; the fifth comma ends a line's reading (later fields are ignored),
// so a remark never holds a comma. Empty lines are skipped but counted. Every other line holds
// its four numbers: a line cut short, or a coordinate or level left blank, is a fault, and so is
// a coordinate or level beyond kFarthest metres (a mistyped figure, which would make a road of
// millions of kilometres).
//
// A whole file is read and checked before anything is stored: the result is either every
// point, or the first fault (its line number, the line and what is wrong).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tostavi {

// Width of the remark field of the stored points.
inline constexpr size_t kRemarkChars = 50;
// The largest coordinate or level a point may have, in metres: 100,000 km, beyond the figures of
// any survey grid (national grids with their zone number in front stay below 61,000 km).
inline constexpr double kFarthest = 1e8;

// One surveyed point, as stored: x and y are plan coordinates in metres, z the level in
// metres; xc and yc the 50-metre cells the point lies in (x / 50 and y / 50 rounded down).
// A point whose number field holds no number (a name such as "P12", a mistyped "1O", a blank)
// is stored as point 0 and not `numbered`; `numberText` keeps that field as the file has it
// (empty for a numbered point), and `line` is the point's line in the file (from 1), so that a
// centre line these points cannot be ordered along is refused by line.
struct SurveyPoint {
  double srno = 0;
  double x = 0, y = 0, z = 0;
  std::string rm;
  double xc = 0, yc = 0;
  int line = 0;
  bool numbered = true;
  std::string numberText = {};
};

struct PointFileFault {
  int line = 0;        // 1-based; 0 for a file without any point
  std::string text;    // the line as read
  std::string reason;  // what is wrong ("fewer than four fields")
};

struct PointFile {
  std::vector<SurveyPoint> points;   // in the file's order
  std::vector<std::string> remarks;  // distinct remarks, compared and sorted without regard to
                                     // letter case (the first spelling met is kept)
  int lines = 0;                     // lines read, empty ones too
  std::optional<PointFileFault> fault;
};

// The 50-metre cell of a coordinate in metres: the largest whole number not above v / 50.
double cellOf(double v);

// Reads the bytes of a point file. `progress` is told the lines read so far every few
// thousand lines.
PointFile readPointFile(std::string_view bytes, const std::function<void(int lines)>& progress = {});

// The bytes of a point file. Throws sys::FileError (75) when it cannot be read.
std::string pointFileBytes(const std::filesystem::path& file);

// The message shown for a fault: the line's number, its first sixty characters and what is
// wrong with it.
std::string faultMessage(const PointFileFault& f);

}  // namespace tostavi
