#include "roaddesign/lsection/canalsheet.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "roaddesign/lsection/formation.h"
#include "roaddesign/lsection/sheet.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

using namespace ccol;

// The seven band rows below the datum line, 1.5 units each.
const std::vector<double> kBandYs = {-1.5, -3.0, -4.5, -6.0, -7.5, -9.0, -10.5};

// Where the row texts stand, from the bottom band up.
constexpr double kChainageY = -10.25, kGroundY = -8.75, kBedY = -7.25, kSupplyY = -5.75, kBankY = -4.25,
                 kDepthY = -2.75, kHeightY = -1.25;

// A table row as numbers: the chainage (metres) and the cells' leading numbers, "--" and empty
// cells 0.
struct RowValues {
  float chn = 0;
  float v[kCanalCols] = {};
};

RowValues valuesOf(const CanalRow& row) {
  RowValues r;
  for (int c = GL; c <= Hgt; ++c) r.v[c] = static_cast<float>(vb::Val(row[static_cast<size_t>(c)]));
  std::string chn = row[Chn];
  r.chn = static_cast<float>(road::objG2().StoF(chn));
  return r;
}

std::string level(float v) { return vb::Format(v, "#0.000"); }
std::string dashedLevel(float v) { return v != 0 ? level(v) : "--"; }

long wholeMetres(double metres) { return static_cast<long>(vb::Round(metres)); }

SheetFrame frameOf(const CanalSheetBoxes& b, const std::vector<RowValues>& rows, SheetResult& r) {
  SheetFrame f;
  f.startChn = wholeMetres(rows.front().chn);
  // The grid reaches the last row, or the to-chainage when that lies further.
  f.endChn = wholeMetres(rows.back().chn);
  frameLevelsAndScales(b, 10, f, r);
  return f;
}

void drawSetUp(Pen& pen, const CanalSheetBoxes& b, const SheetFrame& f) {
  bandTitles(pen, {{"DATUM LINE RL.", -1.2, 0.25},
                   {"HEIGHT OF BANK", -0.4, -0.7},
                   {"DEPTH OF CUTTING", -0.4, -2.2},
                   {"TOP B. LEVEL", -0.4, -3.7},
                   {"FULL SUPPLY LEVEL", -0.4, -5.2},
                   {"CANAL BED LEVEL", -0.4, -6.7},
                   {"GROUND OR ROAD", -0.4, -7.9},
                   {"SURFACE LEVELS", -0.4, -8.5},
                   {"CHAINAGE", -0.4, -9.7},
                   {"Rem.", -0.4, -11.1}});
  const double yTop = sheetBackground(pen, b, f, kBandYs);
  bandLines(pen, f.xEnd(), kBandYs);
  frame(pen, -5, -14, f.xEnd() + 16, yTop + 16);
}

// The rows' texts and the four profile lines. A full-supply or top-of-bank value of 0 is no
// level: its band shows "--" and its line takes no vertex there.
void drawRows(Pen& pen, const CanalSheetBoxes& b, const std::vector<RowValues>& rows, const SheetFrame& f) {
  std::vector<double> ground, bed, supply, bank;
  ground.reserve(2 * rows.size());
  bed.reserve(2 * rows.size());
  for (const RowValues& v : rows) {
    const double x = f.x(v.chn);
    const double tx = x + kTextHeight / 2;
    ground.insert(ground.end(), {x, f.y(v.v[GL])});
    bed.insert(bed.end(), {x, f.y(v.v[CBL])});
    if (v.v[FSL] != 0) supply.insert(supply.end(), {x, f.y(v.v[FSL])});
    if (v.v[TBL] != 0) bank.insert(bank.end(), {x, f.y(v.v[TBL])});
    pen.uprightText(chainageLabel(v.chn), tx, kChainageY, "chainage texts");
    pen.uprightText(level(v.v[GL]), tx, kGroundY, "ground-level texts");
    pen.uprightText(level(v.v[CBL]), tx, kBedY, "bed-level texts");
    pen.uprightText(dashedLevel(v.v[FSL]), tx, kSupplyY, "full-supply texts");
    pen.uprightText(dashedLevel(v.v[TBL]), tx, kBankY, "top-of-bank texts");
    pen.uprightText(dashedLevel(v.v[Dep]), tx, kDepthY, "depth texts");
    pen.uprightText(dashedLevel(v.v[Hgt]), tx, kHeightY, "height texts");
  }
  pen.profileLine(ground, colourOf(b.colours[0], kByLayer), b.dashedGround == 1, "the ground line");
  pen.profileLine(supply, 2, false, "the full-supply line");
  pen.profileLine(bank, 2, false, "the top-of-bank line");
  pen.profileLine(bed, colourOf(b.colours[1], kByLayer), false, "the bed line");
}

void drawScaleAndTitle(Pen& pen, const CanalSheetBoxes& b, const SheetFrame& f, bool hScaleSet) {
  try {
    pen.document().dimStyles().add("PelorinDovesk");
  } catch (const std::exception&) {
    pen.miss("the dimension style");
  }
  levelScale(pen, LevelGrid{f.datum, f.top, f.vScale}, b.fromChn);
  const double xm = f.xEnd() / 2;
  TitleBlock t;
  t.titleX = xm;
  t.titleY = -11.5;
  t.horX = xm;
  t.horY = -12.2;
  t.nameX = xm;
  t.nameY = -13.1;
  t.hScale = hScaleSet ? std::string("1000") : b.hScale;
  t.vScale = b.vScale;
  t.workName = nameOfWork(b.projectName, b.projectFolder);
  titleBlock(pen, t);
}

// Why the rows' chainages or the level labels would make a sheet beyond all measure (a mistyped
// chainage or level of an imported file), or empty.
std::string spanRefusal(const CanalSheetInput& in) {
  std::vector<std::string> chns;
  chns.reserve(in.rows.size());
  for (const CanalRow& row : in.rows) chns.push_back(row[Chn]);
  if (std::string why = chainageSpanRefusal(chns, in.boxes.toChn, false); !why.empty()) return why;
  const std::string nothing = ": nothing was drawn. Check the ";
  double bottom = 0, top = 0;
  try {
    bottom = std::round(vb::Val(in.boxes.minLevel)) - 10;
    top = std::round(vb::Val(in.boxes.maxLevel)) + 1;
  } catch (const std::exception& e) {
    return "The lowest or highest level cannot be read (" + std::string(e.what()) + ")" + nothing + "levels.";
  }
  if (beyondSheet(bottom) || beyondSheet(top) || top - bottom > kMostLines)
    return "From Min. RL " + in.boxes.minLevel + " to Max. RL " + in.boxes.maxLevel +
           " the levels run over more than " + vb::Format(static_cast<double>(kMostLines), "#,##0") + " m" +
           nothing + "levels.";
  return {};
}

}  // namespace

std::string canalRefusal(const CanalSheetInput& in) {
  // The same boxes refuse a canal sheet as a road sheet.
  SheetInput road;
  road.boxes.layerName = in.boxes.layerName;
  road.boxes.hScale = in.boxes.hScale;
  road.boxes.vScale = in.boxes.vScale;
  road.boxes.minLevel = in.boxes.minLevel;
  if (std::string why = refusal(road); !why.empty()) return why;
  return spanRefusal(in);
}

SheetResult drawCanalSheet(cad::Document& doc, const CanalSheetInput& in) {
  SheetResult r;
  Pen pen(doc, r.missed);
  sheetLayer(pen, in.boxes.layerName, r);
  // A table of one row (or of its heading only) is not drawn; the layer step stays.
  if (in.rows.size() < 2) return r;
  std::vector<RowValues> rows;
  rows.reserve(in.rows.size());
  for (const CanalRow& row : in.rows)
    if (!vb::Trim(row[Chn]).empty()) rows.push_back(valuesOf(row));
  if (rows.empty()) return r;
  r.drawn = true;
  const SheetFrame f = frameOf(in.boxes, rows, r);
  drawSetUp(pen, in.boxes, f);
  drawRows(pen, in.boxes, rows, f);
  drawScaleAndTitle(pen, in.boxes, f, r.hScaleSet);
  return r;
}

}  // namespace lsection
