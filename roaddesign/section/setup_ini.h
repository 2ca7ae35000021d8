// Setup.ini: the drawing and number settings carried from one run to the next.
//
// One setting a line, a four-character key followed at once by its value. Every setting is
// written with an explicit value, so whatever was set comes back as it was (both dashed lines
// off, a gutter slope of 0). The reader also takes the older lines without a value ("FRLD",
// "GRLD": the line's presence ticks the box) and skips any line it cannot use.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/conv/fieldrange.h"

namespace road {

struct SetupValues {
  std::array<std::string, 7> colours{"ByLayer", "ByLayer", "ByLayer", "ByLayer",
                                     "ByLayer", "ByLayer", "ByLayer"};
  std::string incr = "25";  // chainage increment
  int area = 0;             // selected area display option, -1 none
  int dashedFormation = 1;  // check box values 0 / 1
  int dashedGround = 0;
  std::string gutterSlope = "0.5";  // left gutter inner slope
  std::string digits = "3";         // area digits
  std::string tmpl = "13";          // centre X of the template
  int nilQty = 1;
  int sameGrl = 0;
};

inline constexpr const char* kSetupFileName = "Setup.ini";

// The colour boxes txtCol(0) to txtCol(6) as the settings frame names them.
inline constexpr std::array<const char*, 7> kColourBoxNames{
    "Ground Line", "Formation Line", "G. R. L. Text", "F. R. L. Text",
    "Offset Text", "Height Text",    "Cutting Text"};

// A colour box's text by the number rule: "ByLayer" or "ByBlock" (in any case, blanks around),
// or a colour number from 0 to 256 (a blank box reads 0); anything else ("&H1A", "300", "5 red")
// is refused, naming the box `box`, with the settings' own message.
Checked checkColourText(std::string_view text, std::string_view box);

// The lines of the file, in the order the file keeps them.
std::vector<std::string> setupLines(const SetupValues& v);

// Applies the lines in order onto `v`; a line that cannot be used leaves `v` as it was (a colour
// or chainage increment the settings would refuse among them).
// Returns how many lines were skipped as unusable (unknown keys are passed over, not counted).
int applySetupLines(const std::vector<std::string>& lines, SetupValues& v);

}  // namespace road
