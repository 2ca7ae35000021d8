#include "roaddesign/sectiondraw/pick.h"

#include <cmath>

#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace sectiondraw {

namespace {

bool within(double ax, double ay, double x, double y) {
  return std::abs(ax - x) < kHitDistance && std::abs(ay - y) < kHitDistance;
}

// The signed offset of a segment end as its tag writes it: the side letter of the start is the
// tag's first character, that of the end the first "L" or "R" after it; "L" offsets are left.
bool tagOffset(const std::string& tag, bool end, float& offset) {
  const size_t at = end ? tag.find_first_of("LR", 1) : 0;
  if (at == std::string::npos || at >= tag.size() || (tag[at] != 'L' && tag[at] != 'R')) return false;
  const size_t comma = tag.find(',', at);
  const float v =
      static_cast<float>(vb::Val(tag.substr(at + 1, comma == std::string::npos ? comma : comma - at - 1)));
  offset = tag[at] == 'L' ? -v : v;
  return true;
}

}  // namespace

// A scale so small that a metre is less than half a picture unit draws every reading on one
// spot: nothing can be told apart, so the centre line and the datum stand for any place.
double PickScale::offset(double x) const {
  if (sheet.mUnit == 0) return 0;
  return ((x - sheet.originX) / sheet.cm - templateX) * sheet.cm / sheet.mUnit;
}

double PickScale::level(double y) const {
  if (sheet.mUnit == 0) return sheet.datum;
  return (sheet.originY - y) / sheet.mUnit + sheet.datum;
}

std::string tipText(double offset, double level) {
  const std::string side =
      offset < 0 ? "L" + vb::Format(std::abs(offset), "#0.00") : "R" + vb::Format(offset, "#0.00");
  return side + ", " + vb::Format(level, "#0.00");
}

void Picker::reset(std::vector<Segment> segments) {
  segments_ = std::move(segments);
  picked_ = dragged_ = false;
}

void Picker::press(int button, double x, double y, const PickScale& s, float centreLevel) {
  if (button != 1) return;
  PickPt[3] = centreLevel;
  view_.markerColour = kMarkerDown;
  picked_ = dragged_ = false;
  for (size_t k = 0; k < segments_.size() && !picked_; ++k) {
    const Segment& g = segments_[k];
    for (bool end : {false, true}) {
      const double ex = end ? g.x2 : g.x1, ey = end ? g.y2 : g.y1;
      if (!within(ex, ey, x, y)) continue;
      float off = 0;
      if (!tagOffset(g.tag, end, off)) continue;
      picked_ = true;
      pickedSegment_ = k;
      pickedEnd_ = end;
      view_.markerShown = true;
      view_.markerLeft = ex - 3;
      view_.markerTop = ey - 3;
      view_.tipShown = true;
      view_.tipLeft = x + 5;
      view_.tipTop = y - 11;
      PickPt[0] = off;
      PickPt[1] = static_cast<float>(s.level(ey));
      view_.tipText = tipText(PickPt[0], PickPt[1]);
      break;
    }
  }
}

void Picker::move(int button, double x, double y, const PickScale& s) {
  const double across = s.across(x);
  view_.coordinates =
      (across < 0 ? "L " + vb::Format(std::abs(across), "#0.000") : "R " + vb::Format(across, "#0.000")) +
      ", " + vb::Format(s.up(y), "#0.000");
  for (size_t k = 0; k < segments_.size(); ++k) {
    Segment& g = segments_[k];
    for (bool end : {false, true}) {
      double& ex = end ? g.x2 : g.x1;
      double& ey = end ? g.y2 : g.y1;
      if (!within(ex, ey, x, y)) continue;
      view_.markerShown = true;
      view_.markerLeft = ex - 3;
      view_.markerTop = ey - 3;
      if (button != 1) continue;
      view_.tipShown = true;
      view_.tipTop = y - 11;
      double shown = PickPt[0];
      if (!ortho) {
        ex = x;
        view_.tipLeft = x + 5;
        shown = s.offset(x);
      }
      ey = y;
      view_.tipText = tipText(shown, s.level(y));
      // Only the picked reading's own end carries its new place into the pick record.
      if (picked_ && k == pickedSegment_ && end == pickedEnd_) {
        PickPt[2] = ortho ? PickPt[0] : static_cast<float>(s.offset(ex));
        PickPt[3] = static_cast<float>(s.level(ey));
        dragged_ = true;
      }
    }
  }
}

std::vector<CellWrite> Picker::release(int button, const std::vector<GridRow>& rows, float step) {
  view_.tipShown = false;
  view_.markerColour = kMarkerUp;
  const bool write = button == 1 && picked_ && dragged_;
  if (button == 1) picked_ = dragged_ = false;
  if (!write) return {};

  const float from = PickPt[0], to = PickPt[2], level = PickPt[3];
  // Offsets are kept per side: a reading dropped on or across the centre line is not written.
  if ((from < 0 && to >= 0) || (from > 0 && to <= 0)) return {};
  std::vector<CellWrite> out;
  const std::string levelText = vb::CStr(road::objG2().Rond(level, step));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const std::string& side = rows[i].side;
    if (from == 0 && side == "Centr") out.push_back({r, 2, vb::Format(level, "#0.000")});
    if (to == 0) break;
    const bool same = static_cast<float>(rows[i].v[0]) == std::abs(from);
    if (from < 0 && side == "Left" && same) {
      out.push_back({r, 2, levelText});
      out.push_back({r, 1, vb::Format(std::abs(to), "#0.00")});
    }
    if (from > 0 && side == "Right" && same) {
      out.push_back({r, 2, levelText});
      out.push_back({r, 1, vb::Format(to, "#0.00")});
    }
  }
  return out;
}

}  // namespace sectiondraw
