#include "roaddesign/sectiondraw/sheet.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "roaddesign/sectiondraw/working.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace sectiondraw {

namespace {

// Lays out ops in picture units. Every rounding to whole units goes half to even.
struct Layout {
  Sheet& s;
  double C = 0;

  void line(double x1, double y1, double x2, double y2, long color = -1, bool dotted = false) {
    SheetOp op;
    op.kind = SheetOp::Line;
    op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
    op.color = color;
    op.dotted = dotted;
    s.ops.push_back(std::move(op));
  }
  void box(double x1, double y1, double x2, double y2, long color = -1) {
    SheetOp op;
    op.kind = SheetOp::Box;
    op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2;
    op.color = color;
    s.ops.push_back(std::move(op));
  }
  // Top-left corner at (x, y).
  void text(double x, double y, std::string t, bool bold = false) {
    SheetOp op;
    op.kind = SheetOp::Text;
    op.x1 = x, op.y1 = y;
    op.bold = bold;
    op.text = std::move(t);
    s.ops.push_back(std::move(op));
  }
  // At x, on the text line below the previous text.
  void nextLine(double x, std::string t) {
    SheetOp op;
    op.kind = SheetOp::Text;
    op.x1 = x;
    op.nextLine = true;
    op.text = std::move(t);
    s.ops.push_back(std::move(op));
  }
  void upText(double x, double y, std::string t) {
    SheetOp op;
    op.kind = SheetOp::UpText;
    op.x1 = x, op.y1 = y;
    op.text = std::move(t);
    s.ops.push_back(std::move(op));
  }
};

double whole(double v) { return static_cast<double>(vb::CLng(v)); }

// The number a level label shows: a blank or the sign before the digits, a blank after them.
std::string levelText(std::int32_t level) { return vb::Str(static_cast<double>(level)) + " "; }

// "L" with the offset's size, or "R" with the offset as it stands.
std::string tagOffset(char side, float offset) {
  return std::string(1, side) + vb::CStr(side == 'L' ? std::abs(offset) : offset);
}

void backgroundGraph(Layout& o, const SheetInput& in, float graphHeight) {
  const SheetState& st = o.s.state;
  const double C = o.C, OX = st.originX, OY = st.originY, right = OX + 25 * C;
  if (!in.upToMax) {
    for (int i = 1; i <= 49; ++i) o.line(OX, OY - i * C / 5, right, OY - i * C / 5, kFineColour);
    for (int j = 1; j <= 124; ++j) o.line(OX + j * C / 5, OY, OX + j * C / 5, OY - 10 * C, kFineColour);
    for (int i = 1; i <= 9; ++i) o.line(OX, OY - i * C, right, OY - i * C, kBoldColour);
    for (int j = 1; j <= 24; ++j) o.line(OX + j * C, OY, OX + j * C, OY - 10 * C, kBoldColour);
    return;
  }
  // Only up to the highest level: a graph height below the datum leaves no horizontal line and
  // takes the vertical ones downwards.
  const double H = static_cast<double>(graphHeight) * st.mUnit;
  const std::int32_t fine = vb::CLng(H * 5 / C), bold = vb::CLng(H / C);
  for (int i = 1; i <= fine; ++i) o.line(OX, OY - i * C / 5, right, OY - i * C / 5, kFineColour);
  for (int j = 1; j <= 124; ++j) o.line(OX + j * C / 5, OY, OX + j * C / 5, OY - H, kFineColour);
  for (int i = 1; i <= bold; ++i) o.line(OX, OY - i * C, right, OY - i * C, kBoldColour);
  for (int j = 1; j <= 24; ++j) o.line(OX + j * C, OY, OX + j * C, OY - H, kBoldColour);
}

void bands(Layout& o, const SheetInput& in) {
  const SheetState& st = o.s.state;
  const double C = o.C, OX = st.originX, OY = st.originY;
  const double L = whole(OX - 2.8 * C), V = OY - static_cast<double>(in.font) * C / 20;
  o.text(L - C / 2, V, "DATUM : " + std::to_string(st.datum));
  o.text(L - 2 * C, V + 1.3 * C, "DEPTH OF CUTTING");
  o.text(L - 1.6 * C, V + 2.8 * C, "HEIGHT OF BANK");
  o.text(L - 1.6 * C, V + 5 * C, "FORMATION LEVEL");
  o.text(L - 1.6 * C, V + 6.5 * C, "GROUND OR ROAD");
  o.text(L - 1.6 * C, V + 6.95 * C, "SURFACE LEVEL");
  o.text(L - 1.6 * C, V + 8.3 * C, "DISTANCE IN M.");

  o.text(OX - 2.9 * C, OY - 9 * C, "CHAINAGE");
  o.nextLine(OX - 2.9 * C, " " + road::objG2().Remvxslsh(in.chainage));

  constexpr double rules[] = {1.4, 2.9, 5, 6.95, 8.3};
  constexpr double ticks[][2] = {{1.3, 1.5}, {2.8, 3.0}, {4.9, 5.1}, {6.85, 7.05}, {8.2, 8.4}};
  for (double d : rules) o.line(OX, OY + d * C, OX + 25 * C, OY + d * C);
  for (const auto& t : ticks)
    for (int i = 0; i <= 25; ++i) o.line(OX + i * C, OY + t[0] * C, OX + i * C, OY + t[1] * C);

  const double cutRow = whole(OY + 1.2 * C), bankRow = whole(OY + 2.7 * C), frlRow = whole(OY + 4.8 * C),
               grlRow = whole(OY + 6.75 * C), distRow = whole(OY + 8.1 * C);
  for (const SheetRow& r : o.s.rows) {
    const double X = whole(st.x(r.textOffset));
    o.upText(X, distRow, vb::Format(std::abs(r.offset), "#0.00"));
    o.upText(X, grlRow, vb::Format(static_cast<double>(r.height) + st.datum, "#0.000"));
    if (r.frl != 0) o.upText(X, frlRow, vb::Format(static_cast<double>(r.frl) + st.datum, "#0.000"));
    if (r.cut != 0) o.upText(X, cutRow, vb::Format(r.cut, "#0.000"));
    if (r.fill != 0) o.upText(X, bankRow, vb::Format(r.fill, "#0.000"));
  }
}

// The ground line as segments, each ending at a surveyed reading; an inserted reading gets
// none and the next segment spans it.
void groundLine(Sheet& s, const SheetInput& in) {
  const auto& rows = s.rows;
  if (rows.empty()) return;
  const SheetState& st = s.state;
  double sx = whole(st.x(rows[0].offset));
  double sy = static_cast<float>(st.y(rows[0].height));
  size_t from = 0;
  for (size_t k = 1; k < rows.size(); ++k) {
    if (rows[k].inserted) continue;
    Segment g;
    g.x1 = sx, g.y1 = sy;
    g.x2 = static_cast<float>(st.x(rows[k].offset));
    g.y2 = static_cast<float>(st.y(rows[k].height));
    const char side = rows[k - 1].offset < 0 ? 'L' : 'R';
    g.tag = tagOffset(side, rows[from].offset) + "," + vb::CStr(rows[from].height) + "," +
            tagOffset(side, rows[k].offset) + "," + vb::CStr(rows[k].height);
    g.from = static_cast<int>(from);
    g.reading = static_cast<int>(k);
    g.dotted = in.dashedGround == 1;
    s.segments.push_back(g);
    sx = whole(g.x2);
    sy = g.y2;
    from = k;
  }
}

void formationLine(Layout& o, const SheetInput& in) {
  const auto& rows = o.s.rows;
  const SheetState& st = o.s.state;
  for (size_t k = 0; k + 1 < rows.size(); ++k) {
    if (rows[k].frl == 0 || rows[k + 1].frl == 0) continue;
    o.line(whole(st.x(rows[k].offset)), st.y(rows[k].frl), st.x(rows[k + 1].offset), st.y(rows[k + 1].frl),
           -1, in.dashedFormation == 1);
  }
}

void areaWorking(Layout& o, const SheetInput& in) {
  WorkingInput w;
  w.variant = WorkingFor::Preview;
  for (const SheetRow& r : o.s.rows) w.readings.push_back({r.offset, r.fill, r.cut, r.area});
  w.option = in.areaOption;
  w.digits = in.digits;
  w.fillWord = in.fillWord;
  w.labels = in.labels;
  const WorkingLines lines = workingLines(w).value_or(WorkingLines{});
  o.s.areaRecord = in.areaOption == 3;

  const SheetState& st = o.s.state;
  const double margin = st.originX + 0.5 * o.C;
  bool first = true;
  auto print = [&](const std::string& line) {
    for (std::string& piece : breakWorkingLine(line)) {
      if (first)
        o.text(margin, st.originY - 9.7 * o.C, std::move(piece));
      else
        o.nextLine(margin, std::move(piece));
      first = false;
    }
  };
  if (!(in.noNilQty == 1 && isNilLine(lines.totalFill)))
    for (const std::string* l : {&lines.leftFill, &lines.rightFill, &lines.totalFill}) print(*l);
  if (!(in.noNilQty == 1 && isNilLine(lines.totalCut)))
    for (const std::string* l : {&lines.leftCut, &lines.rightCut, &lines.totalCut}) print(*l);
}

// The level labels: one a metre from a metre above the datum to a metre above the highest level,
// each with its top a fraction of a text line above its level. Only the labels any part of which
// shows on the picture are laid out, so the cost follows the picture, not the distance from the
// datum to the highest level. Where a metre rounds to 0 units every label stands on the datum
// line and shows.
void levelScale(Layout& o, const SheetInput& in, std::int32_t highest) {
  const SheetState& st = o.s.state;
  const double C = o.C, OY = st.originY, lift = static_cast<double>(in.font) * C / 40;
  auto topOf = [&](std::int64_t metres) { return OY - static_cast<double>(metres) * st.mUnit - lift; };
  std::int64_t first = 1, last = std::int64_t{highest} + 1 - st.datum;
  if (st.mUnit != 0) {
    // The metres whose top lies from a text line above the picture to its foot, one more either
    // way for the rounding; each is then tested as it stands.
    double a = (OY - lift - in.height) / st.mUnit, b = (OY - lift + in.textLine) / st.mUnit;
    if (a > b) std::swap(a, b);
    first = std::max(first, static_cast<std::int64_t>(std::floor(a)) - 1);
    last = std::min(last, static_cast<std::int64_t>(std::ceil(b)) + 1);
  }
  for (std::int64_t k = first; k <= last; ++k)
    if (const double y = topOf(k); y > -in.textLine && y < in.height)
      o.text(whole(st.originX - 1.1 * C), y, levelText(static_cast<std::int32_t>(st.datum + k)));
}

void layOut(Sheet& s, const SheetInput& in) {
  // A level or datum no road has is refused before anything is laid out, and so is a scale below
  // 1, whose background graph would grow with the scale's inverse (millions of lines at 0.001).
  s.refused = levelRefusal(in.rows, in.datum).message;
  if (s.refused.empty()) s.refused = scaleRefusal(in.scale);
  if (!s.refused.empty()) return;
  SheetState& st = s.state;
  st.datum = vb::CLng(vb::Val(in.datum));
  st.templateX = templateXOf(in.templateX);
  float top = 0;
  s.rows = sheetRows(in.rows, st.datum, top);
  if (in.keepDistance == 1) spaceSheetTexts(s.rows, static_cast<float>(vb::Val(in.distance)));

  Layout o{s};
  o.box(0, 0, in.width - 1, in.height - 1, kFrameColour);
  const double C = std::min(in.width / 30, in.height / 22.7);
  st.cm = o.C = C;
  const double scale = vb::Val(in.scale);
  if (scale == 0) throw std::runtime_error("Division by zero");
  st.mUnit = vb::CLng(C * 100 / scale);
  st.originX = vb::CLng(6 * C);
  st.originY = vb::CLng(13.3 * C);
  const double OX = st.originX, OY = st.originY;

  const std::int32_t highest = static_cast<std::int32_t>(vb::Int(top));
  levelScale(o, in, highest);

  o.text(OX + 9 * C, OY - 13 * C, "CROSS SECTION", true);
  o.text(OX + C / 2, OY - 11.7 * C, "DIVISION: " + in.titles[2]);
  o.nextLine(OX + C / 2, "SUB-DIVISION: " + in.titles[1]);
  o.nextLine(OX + C / 2, "NAME OF WORK: " + in.titles[0]);

  float graphHeight = static_cast<float>(highest + 1 - st.datum);
  if (graphHeight > 9) graphHeight = 9;
  if (in.background) backgroundGraph(o, in, graphHeight);
  o.box(OX, OY, OX + 25 * C, OY - 10 * C);

  bands(o, in);
  groundLine(s, in);
  formationLine(o, in);
  areaWorking(o, in);
}

}  // namespace

std::vector<SheetRow> sheetRows(const std::vector<GridRow>& grid, std::int32_t datum, float& top) {
  const size_t n = grid.size();
  size_t left = 0;
  for (size_t i = 0; i < n; ++i)
    if (!grid[i].side.empty() && grid[i].side[0] == 'R') {
      left = i;
      break;
    }
  if (left == 0) left = n;

  auto fill = [&](const GridRow& g, bool leftSide) {
    SheetRow r;
    r.inserted = g.mark == 2;
    r.offset = static_cast<float>(leftSide ? -g.v[0] : g.v[0]);
    for (int c : {1, 2}) {
      const double v = g.v[static_cast<size_t>(c)];
      // A level of 0 is none, and the reading stands on the datum line; but the ground of 0 on a
      // row the program inserted (a meeting point on a sea-level datum) is ground at 0 m.
      if (v == 0 && !(c == 1 && r.inserted)) continue;
      (c == 1 ? r.height : r.frl) = static_cast<float>(v - datum);
      if (static_cast<float>(v) > top) top = static_cast<float>(v);
    }
    r.fill = static_cast<float>(g.v[3]);
    r.cut = static_cast<float>(g.v[4]);
    r.area = static_cast<float>(g.v[5]);
    r.textOffset = r.offset;
    return r;
  };
  std::vector<SheetRow> rows;
  rows.reserve(n);
  for (size_t i = left; i-- > 0;) rows.push_back(fill(grid[i], true));
  for (size_t i = left; i < n; ++i) rows.push_back(fill(grid[i], false));
  return rows;
}

void spaceSheetTexts(std::vector<SheetRow>& rows, float d) {
  if (!(d > 0.2f)) return;
  for (size_t k = 1; k < rows.size(); ++k) {
    if (!(d > rows[k].textOffset - rows[k - 1].textOffset)) continue;
    if (rows[k].textOffset < 0)
      rows[k].textOffset = rows[k - 1].textOffset + d;
    else
      rows[k - 1].textOffset = rows[k].textOffset - d;
  }
}

std::vector<std::string> breakWorkingLine(std::string_view line) {
  std::vector<std::string> out;
  while (line.size() > 90) {
    const size_t at = line.find(']', 90);
    if (at == std::string_view::npos) break;
    out.emplace_back(line.substr(0, at + 1));
    line.remove_prefix(at + 1);
  }
  out.emplace_back(line);
  return out;
}

std::vector<StrokeLine> strokeText(std::int32_t x, std::int32_t& y, std::string_view text,
                                   const road::FntTbl& font) {
  std::vector<StrokeLine> out;
  for (char ch : text) {
    const int c = static_cast<unsigned char>(ch);
    double px = x - static_cast<double>(font.y(c, 0)) * 0.3;
    double py = y - static_cast<double>(font.x(c, 0)) * 0.3;
    for (int p = 1; p <= 50; ++p) {
      const double nx = px - static_cast<double>(font.y(c, p)) * 0.3;
      const double ny = py - static_cast<double>(font.x(c, p)) * 0.3;
      if (font.pen(c, p) == 1) out.push_back({px, py, nx, ny});
      px = nx;
      py = ny;
    }
    y = vb::CLng(py);
  }
  return out;
}

Sheet previewSheet(const SheetInput& in) {
  Sheet s;
  try {
    layOut(s, in);
  } catch (const std::exception& e) {
    s.error = e.what();
  }
  return s;
}

std::optional<PictureSize> zoomedPicture(PictureSize now, bool in) {
  const PictureSize next = in ? PictureSize{now.width * 1.1f, now.height * 1.1f}
                              : PictureSize{now.width / 1.1f, now.height / 1.1f};
  const float longer = std::max(next.width, next.height);
  if (longer > kLargestPictureSide || longer < kSmallestPictureSide) return std::nullopt;
  return next;
}

}  // namespace sectiondraw
