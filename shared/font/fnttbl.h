// The stroke font of the cross-section preview: FntTbl, loaded once at start-up from "fnt.fnt"
// of the program folder by LodFnt.
//
// FntTbl holds, for each character code 0 to 255, points 0 to 52, each three floats: the pen
// flag (1 = draw a line from the previous point to this one, 0 = move without drawing), X and
// Y. Entries no line sets stay 0, so an undefined character draws nothing.
//
// fnt.fnt, read line by line (either line ending):
//   "%" in character 1     starts a character; its code is the number in characters 2 to 4,
//                          rounded to a whole number; the point number goes back to 0.
//   any other line         the next point of the current character (code 0 before any "%").
//                          A leading "*" gives pen flag 0 and is removed, else the flag is 1.
//                          X = characters 1 to 6 of the rest; Y = the (length - 7) characters
//                          from character 8 when the rest begins with "-", else from
//                          character 7 (so on such a line Y stops one character short of the
//                          end: "0.500 1.250" gives Y 1.25).
// A code given twice is written again from point 0; later points of the earlier definition
// stay. Each field must be a number (blanks around it allowed).
//
// A line that cannot be read (a field that is not a number, an empty or too short line, a 54th
// point, a code outside 0 to 255 at its first point) stops the loading: the points read so far
// stay and the error's description is returned for the caller to show. A missing file is not an
// error: the table stays as it is and nothing is reported.
#pragma once

#include <array>
#include <filesystem>
#include <string>

namespace road {

inline constexpr int kFontCodes = 256;
inline constexpr int kFontPoints = 53;  // fixed by the font file format

struct FntTbl {
  // pts[code][point] = {pen flag, X, Y}
  std::array<std::array<std::array<float, 3>, kFontPoints>, kFontCodes> pts{};

  float pen(int code, int point) const { return pts[code][point][0]; }
  float x(int code, int point) const { return pts[code][point][1]; }
  float y(int code, int point) const { return pts[code][point][2]; }
};

// The program-wide table, filled by the start-up and read by the preview.
FntTbl& fntTbl();

struct FontLoad {
  bool found = false;  // the file exists
  std::string error;   // description of the error that stopped the loading, empty when none
};

// Reads `fontFile` into `table`.
FontLoad LodFnt(const std::filesystem::path& fontFile, FntTbl& table);

// Reads "fnt.fnt" of the program folder (found without regard to letter case) into the
// program-wide table.
FontLoad LodFnt(const std::filesystem::path& programDir);

}  // namespace road
