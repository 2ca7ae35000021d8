/*
 * Turns grade points into apexes, apexes into point rows and point rows into stored levels,
 * passing cell texts from stage to stage. Grades come from apexCells, design checks the apexes
 * before it computes, and curvePoints appends each curve to the list that also takes the plain
 * grade points. Numbers are read back from the texts, so the store receives what the grid shows.
 * firstOutOfOrder serves both ends: design reports overlapping curves but still returns their
 * rows, while saveAndAttach refuses such rows.
 */
#include "roaddesign/lsection/vcurve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "platform/dao/fields.h"
#include "platform/forms/keys.h"
#include "platform/sys/text.h"
#include "roaddesign/lsection/gradepoints.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

// Headings and widths are indexed by the acol columns, so a new or moved column has to change
// here, in the widths and in acol together.
constexpr const char* kApexHeadings[kApexCols] = {"Apex",  "Chainage", "Dist.", "F.R.L.",
                                                  "Grade", "Diff.",    "Lvc."};
constexpr int kApexWidths[kApexCols] = {500, 1000, 650, 900, 900, 700, 900};
// In the order of the pcol columns, as are the widths below.
constexpr const char* kPointHeadings[kPointCols] = {"SNo", "Chainage", "Dist.", "Xn",    "F.R.L.", "G1",
                                                    "G2",  "Lvc.",     "Yn",    "Final", "C.No",   "G.R.L."};
constexpr int kPointWidths[kPointCols] = {500, 1400, 900, 900, 1000, 900, 900, 700, 900, 1000, 400, 1000};

// Converts a copy, so the caller's text stays as it is. The result is in metres; callers that work
// in kilometres divide it by 1000.
double metres(const std::string& chn) {
  std::string c = chn;
  return road::objG2().StoF(c);
}

// Val reads a leading number and gives 0 for an empty text, so the first apex's empty grade
// becomes 0 here.
float single(const std::string& text) { return static_cast<float>(vb::Val(text)); }

bool hasChainage(const std::string& chn) { return !vb::Trim(chn).empty(); }

// The points of the curve at one apex, appended to `out`.
struct Curve {
  std::string chn;  // apex chainage as the apex grid shows it
  float k = 0;      // apex chainage, kilometres
  float f = 0;      // apex level
  float g1 = 0, g2 = 0;
  // The yn formula divides by this, so design must not pass a curve whose length is 0.
  long length = 0;  // whole metres, above 0
  std::string lvc;
};

// "Apex 2 (01-000), Lvc.": the apex grid's row and cell a refusal names.
std::string apexCell(int apex, const std::string& chn, const char* column) {
  return "Apex " + std::to_string(apex) + " (" + chn + "), " + column;
}

// A level a curve works out, held to the levels a road can have; throws ApexRefusal naming the
// curve length that reached it.
void checkCurveLevel(double level, const std::string& at, const Curve& c, int apex) {
  // Runs on both the grade line level and the final level of each point. A throw here leaves
  // design before it returns, so the points already appended are dropped with it.
  if (road::inRange(level, road::Field::Level)) return;
  throw ApexRefusal(
      apex, acol::Lvc,
      road::checkSingle(level, road::Field::Level, apexCell(apex, c.chn, "Lvc.") + ", the level at " + at)
              .refusal +
          " Nothing was designed.");
}

// Lists the offsets and kinds first, then works out the cells of each point from its offset. The
// caller owns counter, so the serial numbers run on across curves and grade points.
void curvePoints(const Curve& c, int interval, int curveNo, int apex, int& counter,
                 std::vector<PointRow>& out) {
  // Offsets from the apex in whole metres, with their marks.
  const long h1 = static_cast<long>(vb::Round(-static_cast<double>(c.length) / 2));
  // For a length of 100 the offsets run from -50 to 50.
  const long h2 = static_cast<long>(vb::Round(static_cast<double>(c.length) / 2));
  std::vector<std::pair<long, PointKind>> offsets;
  long x = h1;
  // Steps from the curve's start towards the apex and stops before it. Whether x then lands on
  // exactly 0 decides how the second half begins. Length 100 at interval 10 gives -50 to -10 and x
  // = 0; at interval 20 it gives -50, -30, -10 and x = 10.
  for (; x <= -1; x += interval) offsets.emplace_back(x, PointKind::None);
  if (!offsets.empty()) offsets.front().second = PointKind::S;
  long start = 0;
  if (x != 0) {
    // The stepping misses the apex: the apex point, then the second half from 5 m after it
    // whatever the interval.
    offsets.emplace_back(0, PointKind::A);
    // For length 100 at interval 20 the second half is 5, 25, 45, so the last point lies 5 m short
    // of the half length.
    start = 5;
  }
  // When the first half met the apex exactly, start is still 0 and this loop writes the apex point
  // itself, so it is never written twice.
  for (long y = start; y <= h2; y += interval)
    offsets.emplace_back(y, y == 0 ? PointKind::A : PointKind::None);
  // The stepping may stop short of the curve's end: the last point written ends the curve.
  offsets.back().second = PointKind::E;

  const std::string g1Text = vb::CStr(c.g1), g2Text = vb::CStr(c.g2), cno = std::to_string(curveNo);
  for (const auto& [off, kind] : offsets) {
    // Kilometres in single precision, as the chainage and the incoming grade line are worked out.
    const float kp = c.k + static_cast<float>(off) / 1000.0f;
    // Goes through kilometres and back on purpose: the level below uses the same rounded kp, so
    // chainage and level belong to the same position.
    float m = kp * 1000.0f;
    // The chainage formatter would write a point before the road's start at 00-000.
    if (m < 0)
      throw ApexRefusal(apex, acol::Lvc,
                        apexCell(apex, c.chn, "Lvc.") + ": a curve of " + c.lvc + " m would begin " +
                            vb::CStr(-m) + " m before the road's start. Shorten it. Nothing was designed.");
    // Distance from the start of the curve, which is what the parabola needs: 0 at the first point
    // and half the length at the apex.
    const float xn = static_cast<float>(c.length) / 2.0f + static_cast<float>(off);
    // Kilometres times percent times 10 gives metres: 0.05 km at 2 % is 0.1, and times 10 is 1 m.
    // Before the apex the difference is negative, so a rising grade gives a level below the apex.
    float level = (kp - c.k) * c.g1;
    level = level * 10.0f;
    level = c.f + level;
    // Offset of the parabola from the incoming grade line, (g1 - g2) * xn² / (200 * length). With
    // g1 = 2, g2 = -1 and length 100 it is 0.375 at the apex and 1.5 at xn = 100. There the
    // incoming line is 1 m above the apex level, so the final level is 0.5 m below it, which is
    // where the outgoing grade of -1 % stands after 50 m.
    float yn = (c.g1 - c.g2) * xn;
    yn = yn * xn;
    yn = yn / (200.0f * static_cast<float>(c.length));
    PointRow p;
    p.kind = kind;
    p.apex = apex;
    p.cells[pcol::SNo] = std::to_string(counter++);
    p.cells[pcol::Chn] = road::objG2().FToS(m);
    p.cells[pcol::Xn] = vb::CStr(xn);
    p.cells[pcol::Frl] = vb::Format(level, "#0.000");
    p.cells[pcol::G1] = g1Text;
    p.cells[pcol::G2] = g2Text;
    p.cells[pcol::Lvc] = c.lvc;
    p.cells[pcol::Yn] = vb::Format(yn, "#0.000");
    // Final from the two texts as shown, so that it is exactly the difference the grid shows.
    const double final = vb::Val(p.cells[pcol::Frl]) - vb::Val(p.cells[pcol::Yn]);
    // Checked once the chainage cell is filled, because the refusal names the point by that text.
    checkCurveLevel(level, p.cells[pcol::Chn], c, apex);
    checkCurveLevel(final, p.cells[pcol::Chn], c, apex);
    p.cells[pcol::Final] = vb::CStr(final);
    p.cells[pcol::CNo] = cno;
    out.push_back(std::move(p));
  }
}

// The first row whose chainage lies before the one above it; 0 when none does.
size_t firstOutOfOrder(const std::vector<PointRow>& rows, size_t& above) {
  // Until a row with a chainage has been seen there is nothing to compare with. The first row can
  // therefore never be reported, which leaves 0 free to mean none.
  bool have = false;
  double before = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row without a chainage is passed over, and the next one is compared with the last row that
    // had one.
    if (!hasChainage(rows[i].cells[pcol::Chn])) continue;
    const double here = metres(rows[i].cells[pcol::Chn]);
    // Equal chainages count as in order, so two curves may meet at one point. On this return above
    // still holds the row compared with.
    if (have && here < before) return i;
    have = true;
    before = here;
    above = i;
  }
  return 0;
}

}  // namespace

forms::Color kindColour(PointKind k) {
  switch (k) {
    case PointKind::A:
      return forms::rgb(246, 242, 55);
    case PointKind::S:
      return forms::rgb(248, 115, 53);
    case PointKind::E:
      return forms::rgb(90, 252, 98);
    case PointKind::G:
      return forms::rgb(91, 240, 251);
    case PointKind::None:
      break;
  }
  // Reached by None only, which leaves ordinary curve points unpainted.
  return forms::kWindowBackground;
}

// Undoes remarkOf when a design is read back. The "C" of an ordinary curve point falls through to
// None; its curve number tells that it lies on a curve. The comparison is exact, letter case
// included.
PointKind kindOfRemark(const std::string& remk) {
  if (remk == "A") return PointKind::A;
  if (remk == "S") return PointKind::S;
  if (remk == "E") return PointKind::E;
  if (remk == "G") return PointKind::G;
  return PointKind::None;
}

std::vector<GradeRow> gradeRowsOf(const forms::FlexGrid& frlGrid) {
  std::vector<GradeRow> out;
  // Starts below the heading rows, so a heading text is never taken for a chainage.
  for (int r = frlGrid.fixedRows(); r < frlGrid.rows(); ++r) {
    const std::string& chn = frlGrid.textMatrix(r, gcol::Chn);
    if (!hasChainage(chn)) continue;
    out.push_back({chn, frlGrid.textMatrix(r, gcol::Dist), frlGrid.textMatrix(r, gcol::Frl)});
  }
  return out;
}

// Each grade belongs to the stretch ending at its row, so the change of grade at an apex is known
// only when the next row is reached and is filled in one step late.
std::vector<ApexCells> apexCells(const std::vector<GradeRow>& rows) {
  std::vector<ApexCells> out;
  out.reserve(rows.size());
  std::vector<float> grade(rows.size(), 0.0f);
  for (size_t i = 0; i < rows.size(); ++i) {
    ApexCells a;
    a.chn = rows[i].chn;
    a.dist = rows[i].dist;
    a.frl = rows[i].frl;
    if (i > 0) {
      // A distance of 0 ("--" in the grade-point grid) is two points at one chainage: no grade.
      const double d = vb::Val(rows[i].dist);
      // Levels 100 and 102 at a distance of 50 give 2 / 50 * 100 = 4 %.
      grade[i] =
          d == 0 ? 0.0f : static_cast<float>((vb::Val(rows[i].frl) - vb::Val(rows[i - 1].frl)) / d * 100);
      a.grade = vb::Format(grade[i], "#0.0000");
      // Row 0 has no incoming grade and so gets no difference; the last row gets none because no
      // row follows. Grades 2 and then -1 give "3.00", positive over a summit.
      if (i > 1) out[i - 1].diff = vb::Format(grade[i - 1] - grade[i], "#0.00");
    }
    out.push_back(std::move(a));
  }
  return out;
}

std::string firstApexRefusal(const std::vector<ApexCells>& apexes) {
  // The length is rounded as design rounds it, so a text that comes to 0 is no curve in both
  // places.
  if (apexes.empty() || vb::CLng(vb::Val(apexes.front().lvc)) <= 0) return {};
  return "Apex 1 (" + apexes.front().chn +
         ") starts the grade line: no grade comes into it, so it takes no vertical curve. Empty its Lvc. "
         "and design again.";
}

// Stops at the first cell refused. The order within a row matters: the chainage is checked first
// because the later messages quote it, and the curve length is known to be a number in range
// before firstApexRefusal converts it.
std::optional<ApexRefusal> apexRefusal(const std::vector<ApexCells>& apexes) {
  for (size_t i = 0; i < apexes.size(); ++i) {
    const ApexCells& a = apexes[i];
    const int apex = static_cast<int>(i) + 1;
    // Carries the column along with the message, so that the caller can tell which cell was
    // refused.
    auto refused = [&](int col, const std::string& why) {
      return std::optional<ApexRefusal>(std::in_place, apex, col, why + " Nothing was designed.");
    };
    if (road::Checked c = road::checkChainage(a.chn, "Apex " + std::to_string(apex) + ", Chainage"); !c.ok())
      return refused(acol::Chn, c.refusal);
    // A level nobody typed or worked out in the grade-point grid would read 0.
    if (vb::Trim(a.frl).empty())
      return refused(acol::Frl, apexCell(apex, a.chn, "F.R.L.") +
                                    ": the grade point has no level; give it one in the grade-point grid.");
    if (road::Checked c = road::checkNumber(a.frl, road::Field::Level, apexCell(apex, a.chn, "F.R.L."));
        !c.ok())
      return refused(acol::Frl, c.refusal);
    // "--" is the grade-point grid's own text for no distance.
    if (vb::Trim(a.dist) != "--")
      if (road::Checked c = road::checkNumber(a.dist, road::Field::Single, apexCell(apex, a.chn, "Dist."));
          !c.ok())
        return refused(acol::Dist, c.refusal);
    if (road::Checked c = road::checkNumber(a.grade, road::Field::Single, apexCell(apex, a.chn, "Grade"));
        !c.ok())
      return refused(acol::Grade, c.refusal);
    const std::string lvcCell = apexCell(apex, a.chn, "Lvc.");
    if (road::Checked c = road::checkNumber(a.lvc, road::Field::Single, lvcCell); !c.ok())
      return refused(acol::Lvc, c.refusal);
    // Compares the rounded value, since the rounded length is what gets designed. The limit keeps
    // the later conversion to the 16-bit Lvc field from overflowing.
    if (std::abs(vb::Round(vb::Val(a.lvc))) > kLongestCurve)
      return refused(acol::Lvc, lvcCell + ": \"" + a.lvc + "\" is not a curve length (whole metres up to " +
                                    std::to_string(kLongestCurve) + ").");
    // Half of such a curve would lie before the grade line begins, on a grade no stretch has.
    if (i == 0)
      if (std::string why = firstApexRefusal(apexes); !why.empty())
        return std::optional<ApexRefusal>(std::in_place, apex, acol::Lvc, why);
  }
  return std::nullopt;
}

Design design(int interval, const std::vector<ApexCells>& apexes) {
  if (interval < 1) throw std::invalid_argument(kIntervalRefusal);
  // Has to come before the loop: the conversions below read any text as some number and would turn
  // a bad cell into a plausible level.
  if (std::optional<ApexRefusal> why = apexRefusal(apexes)) throw *why;
  Design out;
  // The serial number counts all points, the curve number only apexes that have a curve.
  int counter = 1, curves = 0;
  // The outgoing grade is the next apex's grade; the last apex keeps the one read before, its
  // own incoming grade, so a curve there stays on its grade line.
  float g2 = 0;
  for (size_t i = 0; i < apexes.size(); ++i) {
    const ApexCells& a = apexes[i];
    Curve c;
    c.chn = a.chn;
    c.k = static_cast<float>(metres(a.chn) / 1000);
    c.f = single(a.frl);
    c.g1 = single(a.grade);
    // Left alone at the last apex. With grades 2 and then -1, the last apex has g1 = g2 = -1, so
    // yn is 0 at all its points. A single apex keeps both grades at 0.
    if (i + 1 < apexes.size()) g2 = single(apexes[i + 1].grade);
    c.g2 = g2;
    c.length = vb::CLng(vb::Val(a.lvc));
    c.lvc = a.lvc;
    const int apex = static_cast<int>(i) + 1;
    // An empty, zero or negative length gives one grade point whose final level is the apex level.
    // Its C.No stays empty, which remarkOf relies on.
    if (c.length <= 0) {
      PointRow p;
      p.kind = PointKind::G;
      p.apex = apex;
      p.cells[pcol::SNo] = std::to_string(counter++);
      p.cells[pcol::Chn] = a.chn;
      p.cells[pcol::Xn] = p.cells[pcol::G2] = p.cells[pcol::Yn] = "--";
      p.cells[pcol::Frl] = p.cells[pcol::Final] = a.frl;
      p.cells[pcol::G1] = a.grade;
      p.cells[pcol::Lvc] = a.lvc;
      out.rows.push_back(std::move(p));
      continue;
    }
    curvePoints(c, interval, ++curves, apex, counter, out.rows);
  }

  // Distances from the row above, from the chainage texts in single-precision kilometres.
  for (size_t i = 1; i < out.rows.size(); ++i) {
    const float k1 = static_cast<float>(metres(out.rows[i - 1].cells[pcol::Chn]) / 1000);
    const float k2 = static_cast<float>(metres(out.rows[i].cells[pcol::Chn]) / 1000);
    const float d = (k2 - k1) * 1000.0f;
    out.rows[i].cells[pcol::Dist] = vb::CStr(vb::Round(d, 2));
  }

  size_t above = 0;
  // The rows stay in the result, so the overlapping design can still be shown.
  if (const size_t i = firstOutOfOrder(out.rows, above); i != 0) {
    // The apex numbers count from 1, and each row made above has one, so the index is in range.
    const ApexCells& a = apexes[static_cast<size_t>(out.rows[above].apex) - 1];
    const ApexCells& b = apexes[static_cast<size_t>(out.rows[i].apex) - 1];
    out.overlap = "The curves at apex " + std::to_string(out.rows[above].apex) + " (" + a.chn +
                  ") and apex " + std::to_string(out.rows[i].apex) + " (" + b.chn +
                  ") overlap: the point at " + out.rows[i].cells[pcol::Chn] + " lies before the point at " +
                  out.rows[above].cells[pcol::Chn] +
                  " above it. Shorten their curve lengths and design again.";
  }
  return out;
}

// Names points instead of apexes because rows read back from the store carry apex 0.
std::string overlapRefusal(const std::vector<PointRow>& rows) {
  size_t above = 0;
  const size_t i = firstOutOfOrder(rows, above);
  if (i == 0) return {};
  return "The chainage of point " + rows[i].cells[pcol::SNo] + " (" + rows[i].cells[pcol::Chn] +
         ") lies before that of point " + rows[above].cells[pcol::SNo] + " (" + rows[above].cells[pcol::Chn] +
         "): the curves overlap, nothing is saved or attached. Shorten their curve lengths and design again.";
}

// --- the grid -------------------------------------------------------------------------------------

void layOutApexGrid(forms::FlexGrid& g) { layOutHeadedGrid(g, kApexCols, kApexHeadings, kApexWidths); }

void layOutPointGrid(forms::FlexGrid& g) { layOutHeadedGrid(g, kPointCols, kPointHeadings, kPointWidths); }

void fillApexGrid(forms::FlexGrid& g, const std::vector<ApexCells>& apexes) {
  // Drops to the heading row first, so that no data row of an earlier fill is kept, then grows to
  // at least one data row.
  g.setRows(1);
  g.setRows(std::max<int>(2, static_cast<int>(apexes.size()) + 1));
  g.setTextMatrix(1, acol::Apex, "1");
  for (size_t i = 0; i < apexes.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const ApexCells& a = apexes[i];
    g.setTextMatrix(r, acol::Apex, std::to_string(r));
    g.setTextMatrix(r, acol::Chn, a.chn);
    g.setTextMatrix(r, acol::Dist, a.dist);
    g.setTextMatrix(r, acol::Frl, a.frl);
    g.setTextMatrix(r, acol::Grade, a.grade);
    g.setTextMatrix(r, acol::Diff, a.diff);
    g.setTextMatrix(r, acol::Lvc, a.lvc);
  }
  // Puts the cell where typing is accepted: the key handlers act in the Lvc column only.
  g.setRow(1);
  g.setCol(acol::Lvc);
}

std::vector<ApexCells> apexesOf(const forms::FlexGrid& g) {
  std::vector<ApexCells> out;
  for (int r = g.fixedRows(); r < g.rows(); ++r) {
    // Also skips the numbered empty row that fillApexGrid leaves when there are no apexes.
    if (!hasChainage(g.textMatrix(r, acol::Chn))) continue;
    // Aggregate initialisation: the order must follow the fields of ApexCells. All are strings, so
    // a swap would compile unnoticed.
    out.push_back({g.textMatrix(r, acol::Chn), g.textMatrix(r, acol::Dist), g.textMatrix(r, acol::Frl),
                   g.textMatrix(r, acol::Grade), g.textMatrix(r, acol::Diff), g.textMatrix(r, acol::Lvc)});
  }
  return out;
}

void fillPointGrid(forms::FlexGrid& g, const std::vector<PointRow>& rows) {
  // Keeps the caller's setting and puts it back at the end, so a caller that has already switched
  // redrawing off is not overridden.
  const bool redraw = g.redraw();
  g.setRedraw(false);
  g.setRows(1);
  g.setRows(std::max<int>(2, static_cast<int>(rows.size()) + 1));
  g.setTextMatrix(1, pcol::SNo, "1");
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const forms::Color colour = kindColour(rows[i].kind);
    for (int c = 0; c < kPointCols; ++c) {
      g.setTextMatrix(r, c, rows[i].cells[static_cast<size_t>(c)]);
      // The serial number column keeps its own colour.
      if (c > 0) g.setCellBackColor(r, c, colour);
    }
  }
  g.setRow(1);
  g.setCol(1);
  g.setRedraw(redraw);
}

void apexKeyDown(forms::FlexGrid& g, int keyCode) {
  // The other columns are derived from the grade points and cannot be typed over.
  if (g.col() != acol::Lvc) return;
  if (keyCode == forms::key::Delete) g.setText("");
}

void apexKeyPress(forms::FlexGrid& g, int keyAscii) {
  if (g.col() != acol::Lvc) return;
  const std::string& t = g.text();
  if (keyAscii == forms::ascii::Back) {
    // The guard matters: on an empty text size() - 1 would wrap round to a huge count.
    if (!t.empty()) g.setText(t.substr(0, t.size() - 1));
  } else if (keyAscii >= '0' && keyAscii <= '9') {
    // Digits only, so a sign, point or comma cannot be typed. The length is not limited here;
    // apexRefusal does that at design time.
    g.setText(t + static_cast<char>(keyAscii));
  } else if (keyAscii == forms::ascii::Return) {
    if (g.row() < g.rows() - 1) g.setRow(g.row() + 1);
  }
}

// --- the store ------------------------------------------------------------------------------------

std::string remarkOf(const PointRow& row) {
  std::string remk;
  // The curve number decides first: "C" stands for any curve point and gives way to the letter of
  // a special kind. Since readStoredPoints restores both number and kind, a design that is read
  // and saved again keeps its remarks.
  if (vb::Val(row.cells[pcol::CNo]) > 0) {
    remk = "C";
    if (row.kind == PointKind::A) remk = "A";
    if (row.kind == PointKind::S) remk = "S";
    if (row.kind == PointKind::E) remk = "E";
  }
  if (row.kind == PointKind::G) remk = "G";
  return remk;
}

std::vector<VCurRow> vcurRows(const std::vector<PointRow>& rows) {
  std::vector<VCurRow> out;
  out.reserve(rows.size());
  // CSng throws on a value beyond single precision instead of storing an infinity.
  auto num = [](const std::string& text) { return vb::CSng(vb::Val(text)); };
  for (const PointRow& p : rows) {
    const auto& c = p.cells;
    if (!hasChainage(c[pcol::Chn])) continue;
    VCurRow v;
    // Numbered by the rows kept, not by the SNo cell, so skipped rows leave no gap.
    v.sno = static_cast<std::int32_t>(out.size()) + 1;
    v.chn = c[pcol::Chn];
    v.dist = num(c[pcol::Dist]);
    v.xn = num(c[pcol::Xn]);
    v.frl = num(c[pcol::Frl]);
    v.g1 = num(c[pcol::G1]);
    v.g2 = num(c[pcol::G2]);
    v.lvc = vb::CInt(vb::Val(c[pcol::Lvc]));
    v.yn = num(c[pcol::Yn]);
    v.ffrl = num(c[pcol::Final]);
    v.curN = vb::CInt(vb::Val(c[pcol::CNo]));
    v.remk = remarkOf(p);
    v.grl = num(c[pcol::Grl]);
    out.push_back(std::move(v));
  }
  return out;
}

std::vector<PointRow> readStoredPoints(dao::Database& db) {
  std::vector<PointRow> out;
  dao::Recordset rs = db.openTable("VCur");
  rs.setIndex("SNo");
  // Returns early so that moveFirst is called only when there is a row to move to.
  if (rs.recordCount() == 0) return out;
  // Plain number texts without fixed decimals: a level designed as "101.500" comes back as
  // "101.5", and a "--" that was stored as 0 comes back as "0".
  auto f = [&rs](const char* field) { return vb::CStr(road::IsN(rs, field).toFloat()); };
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    PointRow p;
    auto& c = p.cells;
    c[pcol::SNo] = std::to_string(road::IsN(rs, "SNo").toInt());
    c[pcol::Chn] = road::IsN(rs, "Chn").toText();
    c[pcol::Dist] = f("Dist");
    c[pcol::Xn] = f("Xn");
    c[pcol::Frl] = f("Frl");
    c[pcol::G1] = f("G1");
    c[pcol::G2] = f("G2");
    c[pcol::Lvc] = std::to_string(road::IsN(rs, "Lvc").toInt());
    c[pcol::Yn] = f("Yn");
    c[pcol::Final] = f("FFrl");
    // A 0 in CurN or Grl is shown as an empty cell, so a grade point again has no curve number.
    if (const auto curN = road::IsN(rs, "CurN").toInt(); curN > 0) c[pcol::CNo] = std::to_string(curN);
    if (const float grl = road::IsN(rs, "Grl").toFloat(); grl != 0) c[pcol::Grl] = vb::CStr(grl);
    p.kind = kindOfRemark(road::IsN(rs, "Remk").toText());
    out.push_back(std::move(p));
  }
  return out;
}

void takeStoredLengths(std::vector<ApexCells>& apexes, const std::vector<PointRow>& stored) {
  for (ApexCells& a : apexes) {
    // Compared as text, so the same chainage written in another form does not match and the apex
    // keeps the length it had.
    const std::string key = sys::toLower(a.chn);
    for (const PointRow& p : stored) {
      if (sys::toLower(p.cells[pcol::Chn]) != key) continue;
      if (vb::Val(p.cells[pcol::Lvc]) > 0) a.lvc = p.cells[pcol::Lvc];
      // Ends at the first match even when its length is 0: a later point at the same chainage does
      // not supply one.
      break;
    }
  }
}

// Refusal, conversion and text size checks all come before the transaction, so those failures
// happen before VCur is touched. Each early return after the delete commits for itself, because
// the design is to stay stored even when no level is attached.
CurveSaveResult saveAndAttach(dao::Database& db, const std::vector<PointRow>& rows, float step) {
  if (std::string why = overlapRefusal(rows); !why.empty()) return {why, false, false};
  const std::vector<VCurRow> stored = vcurRows(rows);
  std::vector<fitting::DesignPoint> points;
  points.reserve(stored.size());
  // Takes the final level, with the curve offset subtracted, not the level of the grade line.
  for (const VCurRow& v : stored) points.push_back({metres(v.chn), v.ffrl});

  // The inserter binds texts as they are: the table's text sizes are checked here first.
  for (const dao::FieldDef& f : db.tableDef("VCur").fields) {
    if (f.type != dao::FieldType::Text) continue;
    const bool chn = sys::toLower(f.name) == "chn";
    if (!chn && sys::toLower(f.name) != "remk") continue;
    // Called for its throw on a text that does not fit the field; the result is not used.
    for (const VCurRow& v : stored) dao::coerce(dao::Value(chn ? v.chn : v.remk), f);
  }

  dao::Transaction t(db);
  db.execute("Delete * From VCur");
  {
    // The set indexes below follow this field list, so both change together. The inner block ends
    // the inserter's life before the levels are worked out.
    dao::Inserter add = db.inserter(
        "VCur", {"SNo", "Chn", "Dist", "Xn", "Frl", "G1", "G2", "Lvc", "Yn", "FFrl", "CurN", "Remk", "Grl"});
    for (const VCurRow& v : stored) {
      add.set(0, v.sno);
      add.set(1, v.chn);
      add.set(2, v.dist);
      add.set(3, v.xn);
      add.set(4, v.frl);
      add.set(5, v.g1);
      add.set(6, v.g2);
      add.set(7, v.lvc);
      add.set(8, v.yn);
      add.set(9, v.ffrl);
      add.set(10, v.curN);
      // An empty remark is left unset instead of being written as an empty text.
      if (!v.remk.empty()) add.set(11, v.remk);
      add.set(12, v.grl);
      add.add();
    }
  }
  // The design stays stored when there is nothing to attach it to.
  const std::vector<std::string> chainages = lsectChainages(db);
  if (chainages.empty()) {
    t.commit();
    return {kNoSections, true, false};
  }
  // VCur has been emptied by now, so a point grid without chainages clears the stored design and
  // still reports it as saved.
  if (stored.empty()) {
    t.commit();
    return {kNoPointsSaved, true, false};
  }
  // Rounding applies only to the levels being attached; VCur keeps the unrounded ones. The writes
  // are planned before any is made, so an empty plan can be reported without touching LSect.
  const std::vector<LevelWrite> writes =
      planLevels(points, chainages, [step](float v) { return road::objG2().Rond(v, step); });
  if (writes.empty()) {
    t.commit();
    return {kNoneBetween, true, false};
  }
  writeLevels(db, writes);
  t.commit();
  return {{}, true, true};
}

}  // namespace lsection
