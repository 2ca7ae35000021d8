/*
 * Works on the apex grid of the plan window, using the grid's cell texts as its data. Stored
 * apexes are filled in as text, calMsfg derives distances, back bearings and angles from them, and
 * the row edits move texts up or down without recomputing. Before storing, apexesRefusal checks
 * the same rows that apexesToStore later converts, so the check has to pass first. Empty chainage
 * cells mark rows that checking, storing and drawing pass over.
 */
#include "roaddesign/plan/alignment.h"

#include <cfloat>
#include <cmath>
#include <set>

#include "platform/sys/text.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

struct Heading {
  const char* text;
  int width;  // twips
};
// Indexed by the column constants kSrNo to kIncluded, so the order must match them. The texts
// serve as headings and also name the refused cell in apexNumber.
constexpr Heading kHeadings[kApexColumns] = {{"SrNo", 500},     {"Apex", 700},    {"Chainage", 900},
                                             {"Dist", 500},     {"F.B.", 900},    {"B.B.", 900},
                                             {"Deflect.", 950}, {"Included", 950}};

// Val reads the leading number and gives 0 where there is none, so an empty cell or "-" counts as
// 0 here instead of failing.
float number(const std::string& text) { return static_cast<float>(vb::Val(text)); }

// What Save stores from "Deflect." and "Included" when the width is not fixed: the angle the
// recomputation shows there or the half width keyboard entry puts there, neither below 0.
constexpr road::FieldRange kAngleOrHalfWidth{
    0, FLT_MAX, true, "an angle (0 to 180 degrees) or half a road width (0 m or more)"};
// The road width halved for both sides.
constexpr road::FieldRange kRoadWidth{0, FLT_MAX, true, "a road width (0 m or more)"};

// The back bearing at an apex: the fore bearing of the apex before it turned round.
float backBearing(float previousForeBearing) {
  // 40 gives 220 and 250 gives 70; a bearing from 0 to below 360 stays in that range.
  return previousForeBearing >= 180.0f ? previousForeBearing - 180.0f : previousForeBearing + 180.0f;
}

// Starts at kApex, so the serial number stays with its position when a row's contents move.
void copyColumns(forms::FlexGrid& g, int from, int to, int lastColumn) {
  for (int c = kApex; c <= lastColumn; ++c) g.setTextMatrix(to, c, g.textMatrix(from, c));
}

void emptyColumns(forms::FlexGrid& g, int r) {
  for (int c = kApex; c < kApexColumns; ++c) g.setTextMatrix(r, c, "");
}

}  // namespace

void layOutApexGrid(forms::FlexGrid& g) {
  g.setCols(kApexColumns);
  g.setRows(2);
  g.setFixedRows(1);
  g.setFixedCols(1);
  for (int c = 0; c < kApexColumns; ++c) {
    g.setColWidth(c, kHeadings[c].width);
    g.setTextMatrix(0, c, kHeadings[c].text);
    g.setCellFontBold(0, c, true);
    g.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  g.setTextMatrix(1, kSrNo, "1");
  g.setRow(1);
  g.setCol(1);
}

void fillApexGrid(forms::FlexGrid& g, const std::vector<ApexRow>& rows) {
  if (rows.empty()) return;
  // The earlier redraw state is put back at the end, so a caller that had already switched redraw
  // off keeps it off.
  const bool redraw = g.redraw();
  g.setRedraw(false);
  g.setRows(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, kSrNo, std::to_string(r));
    g.setTextMatrix(r, kApex, rows[i].apex);
    g.setTextMatrix(r, kChainage, rows[i].chainage);
    g.setTextMatrix(r, kFB, vb::CStr(rows[i].foreBearing));
  }
  // Comes after the loop because the derived columns need the chainage and fore bearing of
  // neighbouring rows.
  calMsfg(g);
  g.setRedraw(redraw);
}

void calMsfg(forms::FlexGrid& g) {
  const int last = g.rows() - 1;
  if (last < 1) return;
  // c0 and f0 carry the chainage and fore bearing of the row above through the loop.
  float c0 = static_cast<float>(road::chainageMetres(g.textMatrix(1, kChainage)));
  float f0 = number(g.textMatrix(1, kFB));
  for (int c : {kDist, kBB, kDeflect, kIncluded}) g.setTextMatrix(1, c, "-");
  for (int r = 2; r <= last; ++r) {
    const float c = static_cast<float>(road::chainageMetres(g.textMatrix(r, kChainage)));
    const float f = number(g.textMatrix(r, kFB));
    // The distance belongs to the row it starts from, so it can be written only once the next
    // row's chainage is known. The absolute value keeps it positive when chainages fall.
    g.setTextMatrix(r - 1, kDist, vb::Format(std::fabs(c - c0), "##0.##"));
    const std::string bb = vb::CStr(backBearing(f0));
    g.setTextMatrix(r, kBB, bb);
    if (r < last) {
      const float b = number(bb);
      // The included angle lies between the back bearing and the new fore bearing, taken the short
      // way round. With fore bearings 200 then 210, the back bearing is 20, the difference 190
      // becomes 170, and the deflection is 10.
      float i = std::fabs(f - b);
      if (i > 180.0f) i = 360.0f - i;
      g.setTextMatrix(r, kIncluded, vb::Format(i, "#0.00##"));
      g.setTextMatrix(r, kDeflect, vb::Format(180.0f - i, "#0.00##"));
    } else {
      g.setTextMatrix(r, kDeflect, "-");
      g.setTextMatrix(r, kIncluded, "-");
    }
    c0 = c;
    f0 = f;
  }
}

std::string DMS(std::string_view value) {
  const std::string t = vb::Trim(value);
  if (!vb::IsNumeric(t)) return std::string(value);
  const double v = vb::CDbl(t);
  const double d = vb::Int(v);
  // Each unit is cut down to a whole number and the rest passed on: 45.51 leaves 0.51 degrees,
  // which is 30.6 minutes, so 30 minutes and 36 seconds.
  const double m = vb::Int((v - d) * 60.0);
  const double s = vb::Round((v - d - m / 60.0) * 3600.0);
  // "%%d" is the code that drawing text uses for the degree sign.
  std::string out = vb::CStr(d) + "%%d" + vb::CStr(m) + "'";
  if (s > 0) out += vb::Format(s, "00") + "\"";
  return out;
}

float AtoR(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * 3.14159265358979 / 180.0);
}

void insertApexRow(forms::FlexGrid& g) {
  const int current = g.row();
  const int oldLast = g.rows() - 1;
  g.setRows(g.rows() + 1);
  // Runs from the bottom up so that a row is copied before it is overwritten. With row 2 current
  // and 4 the last, 4 goes to 5, 3 to 4 and 2 to 3.
  for (int r = oldLast; r >= current; --r) copyColumns(g, r, r + 1, kIncluded);
  emptyColumns(g, current);
}

void deleteApexRow(forms::FlexGrid& g) {
  const int last = g.rows() - 1;
  if (last <= 1) {
    if (last == 1) emptyColumns(g, 1);
    return;
  }
  // Runs from the top down, the reverse of inserting, for the same reason. When the last row is
  // current the loop does nothing and setRows alone removes it.
  for (int r = g.row() + 1; r <= last; ++r) copyColumns(g, r, r - 1, kBB);
  g.setRows(last);
}

bool startSingleApex(forms::FlexGrid& g) {
  if (g.rows() != 2) return false;
  bool empty = true;
  // One filled cell in any column but the serial number is enough to keep the row as it is.
  for (int c = kApex; c < kApexColumns; ++c) empty = empty && g.textMatrix(1, c).empty();
  if (empty) {
    float zero = 0;
    g.setTextMatrix(1, kApex, "1");
    g.setTextMatrix(1, kChainage, road::objG2().FToS(zero));
  }
  return true;
}

int markDuplicateChainage(forms::FlexGrid& g) {
  std::set<std::string> seen;
  for (int r = 1; r < g.rows(); ++r) {
    // Removes the mark of an earlier call before comparing. The walk ends at the first repeat, so
    // rows below that one are not recoloured.
    if (g.cellBackColor(r, kChainage) == kDuplicateColor) g.setCellBackColor(r, kChainage, kClearedColor);
    const std::string& chn = g.textMatrix(r, kChainage);
    if (chn.empty()) continue;
    // insert reports false when the text is already in the set. Texts are compared, not metres, so
    // two spellings of one distance count as different.
    if (!seen.insert(sys::toLower(chn)).second) {
      g.setCellBackColor(r, kChainage, kDuplicateColor);
      return r;
    }
  }
  return 0;
}

std::string foreBearingRefusal(const forms::FlexGrid& g, int r) {
  return road::checkNumber(g.textMatrix(r, kFB), road::Field::Bearing, "Row " + std::to_string(r) + ", F.B.")
      .refusal;
}

road::Checked roadWidthNumber(std::string_view roadWidth) {
  return road::checkNumber(roadWidth, kRoadWidth, "Road Width");
}

bool isNoValueMark(std::string_view text) { return text == "-" || text == "--"; }

road::Checked apexNumber(const forms::FlexGrid& g, int r, int col, const road::FieldRange& range,
                         std::string_view grid) {
  const std::string& text = g.textMatrix(r, col);
  // Tested before checkNumber, so that a placeholder is taken as no value and not as a badly typed
  // number.
  if (isNoValueMark(text)) return {};
  return road::checkNumber(text, range,
                           std::string(grid) + "Row " + std::to_string(r) + ", " + kHeadings[col].text);
}

road::Checked apexNumber(const forms::FlexGrid& g, int r, int col, road::Field f, std::string_view grid) {
  return apexNumber(g, r, col, road::rangeOf(f), grid);
}

road::Checked apexWidthNumber(const forms::FlexGrid& g, int r, int col) {
  return apexNumber(g, r, col, kAngleOrHalfWidth);
}

std::string chainageRefusal(const forms::FlexGrid& g, int r) {
  const std::string& chn = g.textMatrix(r, kChainage);
  if (chn.empty()) return {};
  return road::checkChainage(chn, "Row " + std::to_string(r) + ", Chainage").refusal;
}

ApexRefusal apexesRefusal(const forms::FlexGrid& g, bool fixWidth) {
  for (int r = 1; r < g.rows(); ++r) {
    // The same test as in apexesToStore: a row that is not stored must not block saving.
    if (g.textMatrix(r, kChainage).empty()) continue;
    if (std::string why = chainageRefusal(g, r); !why.empty()) return {r, kChainage, std::move(why)};
    if (std::string why = foreBearingRefusal(g, r); !why.empty()) return {r, kFB, std::move(why)};
    // With a fixed width the stored widths come from the road width box, so what the angle cells
    // hold does not matter.
    if (fixWidth) continue;
    for (int c : {kDeflect, kIncluded})
      if (road::Checked w = apexWidthNumber(g, r, c); !w.ok()) return {r, c, std::move(w.refusal)};
  }
  return {};
}

std::vector<StoredApex> apexesToStore(const forms::FlexGrid& g, bool fixWidth, std::string_view roadWidth) {
  // Used only when the width is fixed: a road width of 7 gives 3.5 on either side.
  const float half = static_cast<float>(roadWidthNumber(roadWidth).value / 2);
  std::vector<StoredApex> out;
  out.reserve(static_cast<size_t>(g.rows()));
  for (int r = 1; r < g.rows(); ++r) {
    if (g.textMatrix(r, kChainage).empty()) continue;
    StoredApex a;
    a.apex = g.textMatrix(r, kApex);
    a.chainage = g.textMatrix(r, kChainage);
    a.foreBearing = static_cast<float>(apexNumber(g, r, kFB, road::Field::Bearing).value);
    a.leftWidth = fixWidth ? half : static_cast<float>(apexWidthNumber(g, r, kDeflect).value);
    a.rightWidth = fixWidth ? half : static_cast<float>(apexWidthNumber(g, r, kIncluded).value);
    out.push_back(std::move(a));
  }
  return out;
}

ApexRange apexChainages(forms::FlexGrid& g) {
  std::vector<std::string> apexes;
  g.setCol(kChainage);
  for (int r = 1; r < g.rows(); ++r) {
    const std::string chn = vb::Trim(g.textMatrix(r, kChainage));
    g.setTextMatrix(r, kChainage, chn);
    // A row without a chainage is no apex (Save does not store it): nothing to draw from or to.
    if (!chn.empty()) apexes.push_back(chn);
  }
  ApexRange range;
  // Also protects the iterator arithmetic below, since end() - 1 is not valid on an empty list.
  if (apexes.size() < 2) return range;
  // Entries at the same index form one stretch: apexes A, B, C give from A, B and to B, C.
  range.from.assign(apexes.begin(), apexes.end() - 1);
  range.to.assign(apexes.begin() + 1, apexes.end());
  return range;
}

std::string rangeLayerName(std::string_view from, std::string_view to) {
  return "A-" + std::string(from) + "-" + std::string(to);
}

}  // namespace plan
