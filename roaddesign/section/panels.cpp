/*
 * Works out the values beside the grid from the texts of the boxes. The width functions go through
 * panelWidth, and one refused text yields nullopt, so the caller can leave its box alone. The
 * other functions that take texts read them with vb::Val, which takes the number a text begins
 * with.
 */
#include "roaddesign/section/panels.h"

#include <cmath>

#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

// A width box's number by the one rule, or nothing for a text it refuses.
std::optional<double> panelWidth(std::string_view text) {
  const Checked c = checkNumber(text, Field::Single, {});
  if (!c.ok()) return std::nullopt;
  return c.value;
}

}  // namespace

std::optional<std::string> halfWidthText(std::string_view total) {
  const auto t = panelWidth(total);
  if (!t) return std::nullopt;
  return vb::CStr(*t / 2);
}

std::optional<std::string> halfWidthFm3(std::string_view total) {
  const auto t = panelWidth(total);
  if (!t) return std::nullopt;
  return objG2().Fm3(static_cast<float>(*t / 2));
}

std::optional<std::string> totalWidthText(std::string_view left, std::string_view right) {
  const auto l = panelWidth(left), r = panelWidth(right);
  if (!l || !r) return std::nullopt;
  return vb::CStr(*l + *r);
}

std::string negatedText(std::string_view text) { return vb::CStr(-vb::Val(text)); }

GutterSlopes gutterSlopes(float t, std::string_view b0Text, std::string_view b1Text, std::string_view d0Text,
                          std::string_view d1Text) {
  GutterSlopes g;
  float b0 = static_cast<float>(vb::Val(b0Text)), b1 = static_cast<float>(vb::Val(b1Text));
  if (b1 > t || b0 > t) {
    g.message = "TOP width is must be grator then Bottom Width";
    return g;
  }
  float d0 = static_cast<float>(vb::Val(d0Text)), d1 = static_cast<float>(vb::Val(d1Text));
  if (d0 <= 0) {
    g.message = "Left Gutter Depth must be Valid or nonZero";
    return g;
  }
  if (d1 <= 0) {
    g.message = "Right Gutter Depth must be Valid or nonZero";
    return g;
  }
  // A top of 1, a bottom of 0.4 and a depth of 0.6 give 0.3 / 0.6 = 0.5. The checks above keep the
  // depth from being zero and the slope from being negative.
  g.left = objG2().Fm3(static_cast<float>(((t - b0) / 2.0) / d0));
  g.right = objG2().Fm3(static_cast<float>(((t - b1) / 2.0) / d1));
  return g;
}

std::optional<std::string> meetingLevel(const forms::FlexGrid& grid, std::string_view offset, bool leftSide) {
  std::optional<std::string> level;
  double want = vb::Val(offset);
  char other = leftSide ? 'R' : 'L';
  for (int r = 1; r < grid.rows(); ++r) {
    const std::string& side = grid.textMatrix(r, 0);
    if (!side.empty() && side[0] == other) continue;
    // The loop goes on after a match, so a later row replaces an earlier one. Numbers are
    // compared, so "3.50" matches "3.5".
    if (vb::Val(grid.textMatrix(r, 1)) == want) level = grid.textMatrix(r, 2);
  }
  return level;
}

// Narrowing to single first makes 0.1 and a single 0.1 widened to double count as equal.
bool sidesDiffer(double left, double right) { return static_cast<float>(left) != static_cast<float>(right); }

}  // namespace road
