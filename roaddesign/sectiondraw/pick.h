// Picking and dragging ground readings on the preview sheet, on plain data: the segments of the
// last drawing, the mouse events of the sheet picture, and what the window then shows (marker,
// tip, pointer position) and writes into the main window's grid.
//
//   sectiondraw::Picker p;
//   p.reset(sheet.segments);                        // after every drawing
//   p.press(1, x, y, scale, centreGrl);             // left button down
//   p.move(1, x, y, scale);                         // dragging
//   for (auto& w : p.release(1, gridRowsOf(grid), step)) grid.setTextMatrix(w.row, w.col, w.text);
//
// Units: positions in picture units of the sheet; offsets and levels in metres.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "roaddesign/sectiondraw/draw.h"
#include "roaddesign/sectiondraw/sheet.h"

namespace sectiondraw {

// The screen sheet's values and the main window's boxes at the time of an event.
struct PickScale {
  SheetState sheet;
  double templateX = 13;  // the template box, sheet centimetres
  // Offset in metres (left negative) of a picture X.
  double offset(double x) const;
  // Level in metres of a picture Y, with the units per metre the sheet placed the levels with,
  // so that a reading dropped where it stood keeps its level.
  double level(double y) const;
  // The pointer's place in sheet centimetres from the centre line and from the datum line.
  double across(double x) const { return (x - sheet.originX) / sheet.cm - templateX; }
  double up(double y) const { return (sheet.originY - y) / sheet.cm; }
};

inline constexpr std::uint32_t kMarkerDown = 255;     // red while the left button is down
inline constexpr std::uint32_t kMarkerUp = 16711680;  // blue after a release
inline constexpr double kHitDistance = 7;             // picture units, strictly within

// What the window shows after an event.
struct PickView {
  bool markerShown = false;
  double markerLeft = 0, markerTop = 0;
  std::uint32_t markerColour = kMarkerUp;
  bool tipShown = false;
  double tipLeft = 0, tipTop = 0;
  std::string tipText;
  std::string coordinates;  // "L 1.500, 2.250": sheet centimetres
};

struct CellWrite {
  int row = 0, col = 0;  // grid row (1 = the centre) and column
  std::string text;
  bool operator==(const CellWrite&) const = default;
};

// "L3.50, 101.25": side and size of the offset, the level.
std::string tipText(double offset, double level);

class Picker {
 public:
  // The segments of a new drawing; any pick in progress ends.
  void reset(std::vector<Segment> segments);
  const std::vector<Segment>& segments() const { return segments_; }
  const PickView& view() const { return view_; }

  bool ortho = true;  // a drag moves readings only up and down
  // Picked offset, picked level, new offset, new level (metres; offsets signed).
  std::array<float, 4> PickPt{};

  // Press of `button` (1 left, 2 right, 4 middle). The left button picks the first segment end
  // within reach, in segment order, start before end; `centreLevel` is the centre reading's
  // G.R.L.
  void press(int button, double x, double y, const PickScale& s, float centreLevel);
  // A move that does not pan: the pointer's place, the marker on the ends within reach, and with
  // the left button held (alone) those ends dragged to the pointer.
  void move(int button, double x, double y, const PickScale& s);
  // A release: the tip goes, the marker turns blue. After a left drag of the picked reading,
  // the cells that take its new offset and level (levels rounded to `step`); nothing when the
  // reading was not dragged or would cross the centre line.
  std::vector<CellWrite> release(int button, const std::vector<GridRow>& rows, float step);

 private:
  std::vector<Segment> segments_;
  PickView view_;
  bool picked_ = false, dragged_ = false;
  size_t pickedSegment_ = 0;
  bool pickedEnd_ = false;  // false: the segment's start
};

}  // namespace sectiondraw
