// The preview sheet: the cross-section of the main window laid out as a sheet of 30 by 22.7
// sheet centimetres (frame, level scale, title and title block, background graph, graph box,
// band table, ground and formation lines, area working), as a display list on plain data. The
// window plays the list on its picture; tests read it.
//
//   sectiondraw::SheetInput in;  in.rows = ...;  in.width = 900;  in.height = 700;
//   sectiondraw::Sheet s = sectiondraw::previewSheet(in);
//   if (!s.refused.empty()) ... shown by the window; nothing was laid out ...
//   if (!s.error.empty()) ... shown by the window; what was laid out before it stays ...
//
// Units: offsets, levels, heights and depths in metres; everything placed on the sheet in
// picture units (Y grows downwards). A sheet centimetre is `state.cm` picture units; the sheet
// origin, the lower-left corner of the graph box, lies on the datum line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "roaddesign/sectiondraw/draw.h"
#include "shared/font/fnttbl.h"

namespace sectiondraw {

struct SheetInput {
  std::vector<GridRow> rows;      // the grid below its headings, centre first, then left, then right
  std::string datum;              // the datum box
  std::string scale = "100";      // centimetres a drawing unit stands for
  std::string templateX = "13";   // the centre line, sheet centimetres from the graph box's left
  int keepDistance = 0;           // 1: band texts of neighbouring readings kept apart
  std::string distance = "0.25";  // their least distance, metres
  std::string chainage;           // the chainage box
  // The project's first three descriptions: name of work, sub-division, division; a missing
  // one is empty.
  std::array<std::string, 3> titles;
  float font = 7;                             // font size of the sheet's texts
  bool background = true;                     // the background graph
  bool upToMax = true;                        // the graph reaches only the highest level
  int dashedGround = 0, dashedFormation = 0;  // 1: the line is drawn dotted
  double width = 0, height = 0;               // inner size of the picture, picture units
  // The height of a text line at the font's size, picture units (the picture's own): a level label
  // whose top lies less than that above the picture shows its lower part. At 0 only the labels
  // whose top lies on the picture are laid out.
  double textLine = 0;
  // The area working: option (0 to 3), digits box, filling word, the nil rule, area labels.
  int areaOption = 2;
  std::string digits = "2";
  std::string fillWord = "Filling";
  int noNilQty = 0;
  std::array<std::string, 6> labels;
};

// The sheet's scale and origin, what picking later converts positions with.
struct SheetState {
  std::int32_t datum = 0;  // PrvDtm: the datum in whole metres
  double cm = 0;           // picture units per sheet centimetre
  std::int32_t mUnit = 0;  // picture units per metre of the section
  std::int32_t originX = 0, originY = 0;
  double templateX = 13;  // sheet centimetres
  double x(double signedOffset) const { return originX + templateX * cm + signedOffset * mUnit; }
  double y(double height) const { return originY - height * mUnit; }
};

// A reading of the sheet, from the far left to the far right. Single precision, as the sheet
// always kept them.
struct SheetRow {
  bool inserted = false;  // a reading the program inserted or calculated
  float textOffset = 0;   // where its band values stand, m
  float offset = 0;       // signed, left negative, m
  float height = 0;       // G.R.L. above the datum, 0 when the G.R.L. is 0
  float frl = 0;          // F.R.L. above the datum, 0 when there is none
  float fill = 0, cut = 0, area = 0;
};

struct SheetOp {
  enum Kind { Line, Box, Text, UpText };
  Kind kind = Line;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Text and UpText: (x1, y1) only
  long color = -1;                        // -1: the fore colour
  bool dotted = false;
  bool bold = false;
  bool nextLine = false;  // Text: on the line below the previous text, y1 unused
  std::string text;
};

// One piece of the ground line, from the last drawn reading to `reading` (0-based in `rows`).
struct Segment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string tag;  // "L5.5,2.3,L4,2.1": side and offset, height, side and offset, height
  int from = 0, reading = 0;
  bool dotted = false;
};

struct Sheet {
  SheetState state;
  std::vector<SheetRow> rows;
  std::vector<SheetOp> ops;
  std::vector<Segment> segments;
  bool areaRecord = false;  // "No Area Display": the chainage goes to Area.txt
  std::string error;        // why the drawing stopped early; empty when it ran to its end
  // Why nothing at all is laid out (a level or datum beyond a level's range, see levelRefusal, or
  // a scale below 1, see scaleRefusal); empty when the section is laid out.
  std::string refused;
};

inline constexpr long kFrameColour = 100;  // red 100
inline constexpr long kFineColour = 200 + 230 * 256 + 200 * 65536;
inline constexpr long kBoldColour = 250 + 200 * 256 + 200 * 65536;

Sheet previewSheet(const SheetInput& in);

// One zoom step of the preview's picture: its size times `factor` (1.1 in, 1 / 1.1 out), or
// nothing when the longer side would pass the limits. The picture is an image in memory, so zoom
// stops before it grows past 12,000 or shrinks below 200 units along its longer side.
struct PictureSize {
  float width = 0, height = 0;
};
inline constexpr float kLargestPictureSide = 12000, kSmallestPictureSide = 200;
std::optional<PictureSize> zoomedPicture(PictureSize now, bool in);

// The rows of the sheet from the grid's rows: left readings outermost first, the centre, then
// the right readings; heights above `datum` (a level of 0 stands on the datum line, but for the
// ground of an inserted row, which is ground at 0 m); text offsets spaced when asked. `top`
// becomes the highest G.R.L. or F.R.L.
std::vector<SheetRow> sheetRows(const std::vector<GridRow>& rows, std::int32_t datum, float& top);
void spaceSheetTexts(std::vector<SheetRow>& rows, float d);

// A working line broken for the sheet: after the first "]" beyond character 90, repeatedly.
std::vector<std::string> breakWorkingLine(std::string_view line);

// The stroke-font text: each character drawn from the font's points scaled by 0.3, reading
// upwards from (x, y); `y` ends where the pen stopped after the last character.
struct StrokeLine {
  double x1, y1, x2, y2;
};
std::vector<StrokeLine> strokeText(std::int32_t x, std::int32_t& y, std::string_view text,
                                   const road::FntTbl& font);

}  // namespace sectiondraw
