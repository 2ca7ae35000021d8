#include "roaddesign/lsection/roadsheet.h"

#include <exception>
#include <optional>

#include "roaddesign/fitting/roundingstep.h"
#include "roaddesign/lsection/formation.h"
#include "roaddesign/lsection/sheet.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

using namespace tcol;

// The band rows below the datum line, 1.2 units each, and the line that halves the vertical
// alignment row.
const std::vector<double> kBandYs = {-1.2, -2.4, -3.6, -4.8, -6.0, -7.2};
constexpr double kAlignmentDivide = -5.3;

// Where the row texts stand.
constexpr double kChainageY = -7.1, kGroundY = -4.7, kFormationY = -3.5, kHeightY = -2.3, kDepthY = -1.1;
constexpr double kLeftNullY = -8.48, kRightNullY = -10;

// A table row as numbers: the chainage (metres) and the values of the level columns, a cell
// that does not read as a number ("--", empty) giving 0.
struct RowValues {
  float chn = 0;
  float v[kTableCols] = {};
};

RowValues valuesOf(const TableRow& row) {
  RowValues r;
  for (int c = 0; c <= RNul; ++c) r.v[c] = static_cast<float>(vb::Val(row[static_cast<size_t>(c)]));
  std::string chn = row[Chn];
  r.chn = static_cast<float>(road::objG2().StoF(chn));
  return r;
}

// The level a side line takes at a row, if any. An empty cell has none; "--" on the left stands
// for the centre's formation level, on the right for no level; a level of 0 is no level.
bool sideLevel(const std::string& cell, bool left, float centreFrl, float& level) {
  const std::string t = vb::Trim(cell);
  if (t.empty()) return false;
  level = t == "--" ? (left ? centreFrl : 0.0f) : static_cast<float>(vb::Val(t));
  return level != 0;
}

std::string dashedLevel(float v) { return v != 0 ? vb::Format(v, "#0.000") : "--"; }

long wholeMetres(double metres) { return static_cast<long>(vb::Round(metres)); }

SheetFrame frameOf(const SheetInput& in, SheetResult& r) {
  const SheetBoxes& b = in.boxes;
  const road::clsVarnokG2& g2 = road::objG2();
  SheetFrame f;
  std::string first = in.rows.front()[Chn];
  f.startChn = wholeMetres(g2.StoF(first));
  if (f.startChn % 10 != 0) f.startChn = wholeMetres(f.startChn / 10.0) * 10;
  // The grid reaches the last row, or the to-chainage when that lies further.
  std::string last = in.rows.back()[Chn];
  f.endChn = wholeMetres(g2.StoF(last));
  frameLevelsAndScales(b, 50, f, r);
  return f;
}

void drawSetUp(Pen& pen, const SheetBoxes& b, const SheetFrame& f) {
  const bool negative = b.negative == 1;
  const int formationColour = colourOf(b.colours[1], kByLayer);
  const int groundColour = colourOf(b.colours[0], kByLayer);
  bandTitles(pen, {{"DATUM LINE RL.", -1.2, 0.25},
                   {negative ? "CRUST TYPE" : "DEPTH OF CUTTING", -0.4, -0.6},
                   {negative ? "HEIGHT/(DEPTH)" : "HEIGHT OF BANK", -0.4, -1.8},
                   {"FORMATION LEVEL", -0.4, -3.0, formationColour},
                   {"GROUND OR ROAD", -0.4, -4.019, groundColour},
                   {"SURFACE LEVELS", -0.4, -4.4238, groundColour},
                   {"VERTICAL ALIGNMENT", -0.4, -5.4},
                   {"CHAINAGE", -0.4, -6.6}});
  const double yTop = sheetBackground(pen, b, f, kBandYs);
  std::vector<double> bands = kBandYs;
  bands.push_back(kAlignmentDivide);
  bandLines(pen, f.xEnd(), bands);
  frame(pen, -5, -12, f.xEnd() + 1.5, yTop + 2);
}

// The rows' texts and vertices, then the ground, gutter and null-point lines. Leaves the
// formation vertices in `formation`.
void drawRows(Pen& pen, const SheetInput& in, const SheetFrame& f, std::vector<double>& formation) {
  const SheetBoxes& b = in.boxes;
  const int groundColour = colourOf(b.colours[0], kByLayer);
  const int formationColour = colourOf(b.colours[1], kByLayer);
  std::vector<double> ground, gutter[2], nulls[2];
  const size_t n = in.rows.size();
  ground.reserve(2 * n);
  formation.reserve(2 * n);
  for (const TableRow& row : in.rows) {
    const RowValues v = valuesOf(row);
    const float x = static_cast<float>(f.x(v.chn));
    const double tx = x + kTextHeight / 2;
    ground.insert(ground.end(), {x, f.y(v.v[Grl])});
    pen.uprightText(chainageLabel(v.chn), tx, kChainageY, "chainage texts");
    // A row without a formation level (none designed yet) gives the formation line no vertex.
    if (v.v[Frl] != 0) formation.insert(formation.end(), {x, f.y(v.v[Frl])});
    for (int side = 0; side < 2; ++side) {
      float level = 0;
      if (sideLevel(row[static_cast<size_t>(side == 0 ? LGut : RGut)], side == 0, v.v[Frl], level))
        gutter[side].insert(gutter[side].end(), {x, f.y(level)});
      if (sideLevel(row[static_cast<size_t>(side == 0 ? LNul : RNul)], side == 0, v.v[Frl], level))
        nulls[side].insert(nulls[side].end(), {x, f.y(level)});
    }
    pen.colour(pen.uprightText(vb::Format(v.v[Grl], "#0.000"), tx, kGroundY, "ground-level texts"),
               groundColour, "ground-level texts");
    pen.colour(pen.uprightText(vb::Format(v.v[Frl], "#0.000"), tx, kFormationY, "formation-level texts"),
               formationColour, "formation-level texts");
    const float height = v.v[HtEmb], depth = v.v[DtCut];
    if (b.negative == 1) {
      const std::string t = depth != 0    ? vb::Format(depth, "(#0.000)")
                            : height != 0 ? vb::Format(height, "#0.000")
                                          : std::string("--");
      pen.uprightText(t, tx, kHeightY, "height and depth texts");
    } else {
      pen.uprightText(dashedLevel(height), tx, kHeightY, "height and depth texts");
      pen.uprightText(dashedLevel(depth), tx, kDepthY, "height and depth texts");
    }
    if (b.nullLines == 1) {
      pen.uprightText(dashedLevel(v.v[LNul]), tx, kLeftNullY, "null-point texts");
      pen.uprightText(dashedLevel(v.v[RNul]), tx, kRightNullY, "null-point texts");
    }
  }
  pen.profileLine(ground, groundColour, b.dashedGround == 1, "the ground line");
  if (b.gutterLines == 1) {
    pen.profileLine(gutter[0], 2, false, "the left gutter line");
    pen.profileLine(gutter[1], 2, false, "the right gutter line");
  }
  if (b.nullLines == 1) {
    pen.profileLine(nulls[0], 3, false, "the left null-point line");
    pen.profileLine(nulls[1], 3, false, "the right null-point line");
  }
}

void drawScaleAndTitle(Pen& pen, const SheetBoxes& b, const SheetFrame& f, bool hScaleSet) {
  try {
    pen.document().dimStyles().add("PelorinDovesk");
  } catch (const std::exception&) {
    pen.miss("the dimension style");
  }
  levelScale(pen, LevelGrid{f.datum, f.top, f.vScale}, b.fromChn);
  const double xm = f.xEnd() / 2;
  const double y = b.nullLines == 1 ? -10.5 : -8.3;
  TitleBlock t;
  t.titleX = xm;
  t.titleY = y;
  t.horX = xm + 1.82;
  t.horY = y - 0.2;
  t.nameX = xm;
  t.nameY = -13.1;
  t.hScale = hScaleSet ? std::string("1000") : b.hScale;
  t.vScale = b.vScale;
  t.workName = nameOfWork(b.projectName, b.projectFolder);
  titleBlock(pen, t);
}

}  // namespace

double sheetBackground(Pen& pen, const CommonSheetBoxes& b, const SheetFrame& f,
                       const std::vector<double>& bandYs) {
  datumStub(pen);
  pointDisplay(pen);
  const double yTop = f.y(f.top);
  const int background = colourOf(b.colours[2], kBackgroundFallback);
  gridLines(pen, f.n, f.hScale, yTop, bandYs, background);
  levelLines(pen, LevelGrid{f.datum, f.top, f.vScale}, f.xEnd(), background);
  return yTop;
}

void frameLevelsAndScales(const CommonSheetBoxes& b, float maxBelow, SheetFrame& f, SheetResult& r) {
  std::string to = b.toChn;
  const double toChn = road::objG2().StoF(to);
  if (f.endChn < toChn) f.endChn = wholeMetres(toChn);
  f.n = intervals(f.startChn, f.endChn);

  r.maxRL = static_cast<float>(vb::Round(vb::Val(b.maxLevel))) + 1;
  r.minRL = static_cast<float>(vb::Round(vb::Val(b.minLevel)));
  f.datum = chooseDatum(static_cast<float>(vb::Val(b.datum)), r.minRL, maxBelow);
  f.top = r.maxRL;
  f.vScale = vb::Val(b.vScale);
  f.hScale = vb::Val(b.hScale);
  if (f.hScale == 0) {
    f.hScale = 1000;
    r.hScaleSet = true;
  }
}

void sheetLayer(Pen& pen, const std::string& name, SheetResult& r) {
  try {
    r.layer = layerStep(pen.document(), name);
  } catch (const std::exception&) {
    pen.miss("the sheet's own layer");
  }
}

std::string refusal(const SheetInput& in) {
  const SheetBoxes& b = in.boxes;
  if (std::string why = layerNameRefusal(b.layerName); !why.empty()) return why;
  if (std::string why = scaleRefusal(b.hScale, b.vScale); !why.empty()) return why;
  // The curve design's levels are compared with the stored ones as rounded to the main window's
  // step: one that is no number tells nothing of them.
  if (b.curveDesign == 1 && !in.design.points.empty())
    if (const road::Checked step = fitting::roundingStepOf(b.roundStep); !step.ok())
      return step.refusal + " Nothing was drawn.";
  if (vb::Val(b.minLevel) == 32000)
    return "No level was found in the table (Min. RL 32000.000): there is nothing to draw.";
  // The grid runs to the To chainage when that lies beyond the table: a mistyped one would ask
  // for millions of lines.
  std::vector<std::string> chns;
  chns.reserve(in.rows.size());
  for (const TableRow& row : in.rows) chns.push_back(row[Chn]);
  return chainageSpanRefusal(chns, b.toChn, true);
}

std::string scaleRefusal(const std::string& hScale, const std::string& vScale) {
  // The boxes as their captions name them ("Hor. Scale 1:"): the refusal adds the colon.
  constexpr const char* kHorBox = "Hor. Scale 1";
  constexpr const char* kVerBox = "Ver. Scale 1";
  const std::string nothing = " Nothing was drawn.";
  // The number a box reads (a blank box reads 0); none for a text that is no number or holds a
  // comma, which is refused as it stands.
  auto reading = [](const std::string& text) -> std::optional<double> {
    const road::Checked any = road::checkNumber(text, road::Field::Single, {});
    if (!any.ok()) return std::nullopt;
    return any.value;
  };
  // The horizontal scale first: typing it sets the vertical to a tenth of it, so a refused
  // horizontal scale names its own box, not the vertical one it made. One that reads 0 is drawn
  // at 1:1000; below 1:1 either scale would draw the section larger than full size.
  if (const road::Checked h = road::checkNumber(hScale, road::Field::Scale, kHorBox);
      !h.ok() && reading(hScale) != 0.0)
    return h.refusal + nothing;
  // The vertical scale holds to the same rule, whatever number it reads (0, blank, below 0 or
  // below 1); one typed as a horizontal scale's tenth says where it came from.
  if (const road::Checked v = road::checkNumber(vScale, road::Field::Scale, kVerBox); !v.ok()) {
    const std::string from =
        reading(vScale)
            ? " It follows the horizontal scale: typing a horizontal scale sets it to a tenth of that."
            : "";
    return v.refusal + from + nothing;
  }
  return {};
}

SheetResult drawRoadSheet(cad::Document& doc, const SheetInput& in) {
  SheetResult r;
  Pen pen(doc, r.missed);
  sheetLayer(pen, in.boxes.layerName, r);
  // A table of one chainage (or of its heading only) is not drawn; the layer step stays.
  if (in.rows.size() < 2) return r;
  r.drawn = true;
  const SheetFrame f = frameOf(in, r);
  drawSetUp(pen, in.boxes, f);
  std::vector<double> formation;
  drawRows(pen, in, f, formation);
  FormationStage stage{pen, in, f, formation};
  drawFormation(stage);
  r.frlOK = stage.frlOK;
  drawScaleAndTitle(pen, in.boxes, f, r.hScaleSet);
  return r;
}

}  // namespace lsection
