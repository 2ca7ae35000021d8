#include "roaddesign/sectiondraw/draw.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "roaddesign/sectiondraw/working.h"
#include "shared/conv/gridlevels.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace sectiondraw {

namespace {

constexpr double kTextHeight = 0.2;  // drawing units, whatever the scale
constexpr double kVertical = 90 * 3.14159265358979 / 180;
constexpr double kSlant = 0.14;  // radians, texts of rows the program inserted

bool startsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }

// The colour of a colour box: set only for a value strictly between 0 and 256, read by the number
// rule ("ByLayer", "ByBlock" and a text that is no number, such as "&H1A", set none).
void colourBy(cad::Entity& e, const std::string& box) {
  const road::Checked c = road::checkNumber(box, road::Field::Single, {});
  const double v = c.ok() ? c.value : 0;
  if (v > 0 && v < 256) e.setColor(std::clamp(static_cast<int>(vb::CLng(v)), 1, 255));
}

// Adds the entities of one Draw onto the chainage layer and notes the ones that fail.
class Pen {
 public:
  Pen(cad::Document& doc, std::string layer, std::vector<std::string>& missed)
      : ms_(doc.modelSpace()), layer_(std::move(layer)), missed_(missed) {}

  void miss(const std::string& what) {
    if (std::find(missed_.begin(), missed_.end(), what) == missed_.end()) missed_.push_back(what);
  }

  // A text at (x, y), `what` naming it in the report should it fail.
  cad::Text* text(std::string_view s, double x, double y, const std::string& what) {
    try {
      cad::Text& t = ms_.addText(s, {x, y, 0}, kTextHeight);
      t.setLayer(layer_);
      return &t;
    } catch (const std::exception&) {
      miss(what);
      return nullptr;
    }
  }

  // A reading's vertical text, centred on its text X.
  void readingText(const Reading& r, std::string_view s, double y, double widthFactor,
                   const std::string& colourBox, const std::string& what) {
    cad::Text* t = text(s, r.textX + kTextHeight / 2, y, what);
    if (!t) return;
    t->rotation = kVertical;
    t->widthFactor = widthFactor;
    if (r.mark == 2) t->obliqueAngle = kSlant;
    colourBy(*t, colourBox);
  }

  // A multiline text of the area working: width 25, middle left, height 0.2.
  void mtext(const std::string& s, double y, const std::string& what) {
    try {
      cad::MText& t = ms_.addMText({0.2, y, 0}, 25, s);
      t.setLayer(layer_);
      t.attachmentPoint = 4;
      t.height = kTextHeight;
    } catch (const std::exception&) {
      miss(what);
    }
  }

  cad::LwPolyline* polyline(const std::vector<double>& xy, const std::string& colourBox,
                            const std::string& what) {
    try {
      cad::LwPolyline& p = ms_.addLightWeightPolyline(xy);
      p.setLayer(layer_);
      if (!colourBox.empty()) colourBy(p, colourBox);
      return &p;
    } catch (const std::exception&) {
      miss(what);
      return nullptr;
    }
  }

  void line(const std::vector<double>& xy, bool dashed, const std::string& colourBox,
            const std::string& what) {
    cad::LwPolyline* p = nullptr;
    try {
      p = &ms_.addLightWeightPolyline(xy);
      p->setLayer(layer_);
    } catch (const std::exception&) {
      miss(what);
      return;
    }
    if (dashed) {
      try {
        p->setLinetype("DASHED");
        // The application's version is 15 or more: the pattern runs on across the vertices.
        p->setLinetypeGeneration(true);
      } catch (const std::exception&) {
        miss("the dashed linetype of " + what);
      }
    }
    colourBy(*p, colourBox);
  }

 private:
  cad::ModelSpace& ms_;
  std::string layer_;
  std::vector<std::string>& missed_;
};

// The layer step: a free name, made current; single use switches every other layer off but
// "0" and "Notplot", a run's form only the layer that was current before.
std::string layerStep(cad::Document& doc, const std::string& chainage, LayerForm form) {
  const std::string name = cad::freeLayerName(doc, chainage);
  if (form == LayerForm::SingleUse) {
    for (cad::Layer* l : doc.layers().layersOn()) l->on = false;
    for (const char* keep : {"0", "Notplot"})
      if (cad::Layer* l = doc.layers().find(keep)) l->on = true;
    cad::Layer& l = doc.layers().add(name);
    l.on = true;
    doc.setActiveLayer(name);
  } else {
    std::string previous;
    if (auto v = doc.getVariable("CLAYER"); std::holds_alternative<std::string>(v))
      previous = std::get<std::string>(v);
    doc.layers().add(name).on = true;
    doc.setActiveLayer(name);
    if (cad::Layer* l = doc.layers().find(previous)) l->on = false;
  }
  return name;
}

bool repeated(const std::vector<Reading>& t, size_t i) {
  return i > 0 && t[i].x == t[i - 1].x && t[i].grl == t[i - 1].grl && t[i].frl == t[i - 1].frl;
}

// Title, reading texts, ground and formation lines, datum text and level scale.
void drawSection(Pen& pen, const std::vector<Reading>& t, const Settings& s, const Mapping& m) {
  pen.text(road::objG2().Remvxslsh(s.chainage), -2.9, 7.0, "the chainage title");

  std::vector<double> ground;
  ground.reserve(t.size() * 2);
  for (size_t i = 0; i < t.size(); ++i) {
    const Reading& r = t[i];
    ground.push_back(r.x);
    ground.push_back(m.y(r.grl));
    if (repeated(t, i)) continue;
    pen.readingText(r, vb::Format(std::abs(r.x - m.templateX) * m.scale / 100, "#0.00#"), -5.44, 1,
                    s.colours[4], "offset texts");
    pen.readingText(r, vb::Format(r.grl, "#0.000"), -4.32, 0.81, s.colours[2], "G.R.L. texts");
  }
  pen.line(ground, s.dashedGround == 1, s.colours[0], "the ground line");

  std::vector<double> formation;
  for (size_t i = 0; i < t.size(); ++i) {
    const Reading& r = t[i];
    if (r.frl == 0) continue;
    formation.push_back(r.x);
    formation.push_back(m.y(r.frl));
    if (repeated(t, i)) continue;
    pen.readingText(r, vb::Format(r.frl, "#0.000"), -3.1, 0.81, s.colours[3], "F.R.L. texts");
    if (r.fill > 0)
      pen.readingText(r, vb::Format(r.fill, "#0.000"), -1.8, 0.81, s.colours[5], "filling texts");
    if (r.cut > 0)
      pen.readingText(r, vb::Format(r.cut, "#0.000"), -0.81, 0.81, s.colours[6], "cutting texts");
  }
  // A section without formation levels has no formation line.
  if (!formation.empty()) pen.line(formation, s.dashedFormation == 1, s.colours[1], "the formation line");

  pen.text(s.datum, -0.601, 0.12, "the datum text");

  // Level scale: one label a drawing unit up from the datum to the section's highest level.
  const double n = levelScaleLabels(s.highLevel, m.scale, m.datum);
  for (long k = 1; k <= static_cast<long>(n); ++k) {
    const std::string label = levelLabel(m.datum + k * m.scale / 100);
    pen.text(label, label.size() > 4 ? -0.9 : -0.601, k - kTextHeight / 2, "the level scale");
  }
}

// The area working, its record in Area.txt for "No Area Display", and the scale note.
void drawWorking(Pen& pen, const std::vector<Reading>& t, const Section& sec, const Mapping& m) {
  const AreaSettings& a = sec.area;
  WorkingInput in;
  in.variant = WorkingFor::Drawing;
  for (const Reading& r : t) in.readings.push_back({r.x, r.fill, r.cut, r.area});
  in.option = a.option;
  in.digits = a.digits;
  in.areaDigits = a.areaDigits;
  in.fillWord = a.fillWord;
  in.labels = a.labels;
  in.templateX = m.templateX;
  in.scale = m.scale;
  const auto lines = workingLines(in);
  if (!lines) {
    if (!appendAreaRecord(a.areaFile, sec.settings.chainage)) pen.miss("the record in Area.txt");
  } else if (a.option == 2) {
    pen.mtext(lines->totalFill, 8.5, "the area working");
    pen.mtext(lines->totalCut, 7.9, "the area working");
  } else {
    auto nil = [&](const std::string& total) { return a.noNilQty == 1 && isNilLine(total); };
    double y = 9.5;
    if (!nil(lines->totalFill)) {
      pen.mtext(lines->leftFill, y, "the area working");
      pen.mtext(lines->rightFill, y -= 1, "the area working");
      pen.mtext(lines->totalFill, y -= 1, "the area working");
      y -= 0.4;
    }
    if (!nil(lines->totalCut)) {
      pen.mtext(lines->leftCut, y, "the area working");
      pen.mtext(lines->rightCut, y -= 1, "the area working");
      pen.mtext(lines->totalCut, y -= 1, "the area working");
      y -= 0.5;
      const bool gutter = vb::Val(a.gutter) > 0;
      if (gutter) pen.mtext("Gutter Area = " + a.gutter + " Sqm.", y, "the gutter area");
      y -= 0.5;
      if (gutter)
        pen.mtext("Cutting without Gutter = " +
                      vb::Format(vb::Val(a.labels[5]) - vb::Val(a.gutter), "0.0##") + " Sqm.",
                  y, "the gutter area");
    }
  }
  pen.text("SCALE 1:" + vb::Trim(sec.settings.scale), 17.6, 11.3, "the scale note");
}

void drawPavement(Pen& pen, const PavementPanels& panels, const Mapping& m) {
  const PavementDrawing d = pavement(panels, m.templateX, m.scale, m.datum);
  size_t line = 0, text = 0;
  for (bool isText : d.order) {
    if (isText) {
      const PavementText& t = d.texts[text++];
      pen.text(t.text, 0.2, t.y, "the pavement layer areas");
    } else {
      const PavementPolyline& l = d.lines[line];
      pen.polyline(l.xy, l.colour, line == 0 ? "the pavement outline" : "pavement layer lines");
      ++line;
    }
  }
}

}  // namespace

road::Checked checkTemplateX(std::string_view text) {
  return road::checkNumber(text, kTemplateX, "Mid(0.00) Reading X-Coord.");
}

double templateXOf(std::string_view text) {
  const road::Checked c = checkTemplateX(text);
  if (!c.ok()) throw std::runtime_error(c.refusal);
  return c.value;
}

Mapping mappingOf(const Settings& s) {
  Mapping m;
  m.templateX = templateXOf(s.templateX);
  m.scale = drawingScaleOf(s.scale);
  m.datum = vb::Val(s.datum);
  return m;
}

double drawingScaleOf(std::string_view scaleBox) {
  const double scale = vb::Val(scaleBox);
  return scale == 0 ? 100 : scale;
}

std::string scaleRefusal(std::string_view scaleBox) {
  double scale = 0;
  try {
    scale = vb::Val(scaleBox);
  } catch (const std::exception&) {
    return {};  // a number too large to read: each window's own reading of the box reports it
  }
  if (scale == 0) return {};
  return road::checkValue(scale, scaleBox, road::Field::Scale, kScaleBox).refusal;
}

double levelScaleLabels(int highLevel, double scale, double datum) {
  return vb::Round(std::floor(highLevel * 100.0 / scale) + 1 - datum * 100 / scale);
}

std::string drawingScaleRefusal(const Settings& s) {
  if (std::string why = scaleRefusal(s.scale); !why.empty()) return why;
  double scale = 0, datum = 0;
  try {
    scale = drawingScaleOf(s.scale);
    datum = vb::Val(s.datum);
  } catch (const std::exception&) {
    return {};  // as above
  }
  const double labels = levelScaleLabels(s.highLevel, scale, datum);
  if (labels <= kMostLevelLabels) return {};
  return std::string(kScaleBox) + ": at " + road::quoteForRefusal(s.scale) +
         " the level scale from the datum " + vb::CStr(datum) + " up to the section's highest level " +
         std::to_string(s.highLevel) + " would have " + vb::Format(labels, "#,##0") +
         " labels, more than the " + vb::Format(kMostLevelLabels, "#,##0") + " a section's drawing can have.";
}

std::vector<GridRow> gridRowsOf(const forms::FlexGrid& g) {
  std::vector<GridRow> rows;
  const forms::Color back = g.backColor();
  rows.reserve(static_cast<size_t>(std::max(0, g.rows() - 1)));
  for (int r = 1; r < g.rows(); ++r) {
    GridRow row;
    row.side = g.textMatrix(r, 0);
    for (int c = 1; c <= 6; ++c) row.v[static_cast<size_t>(c - 1)] = vb::Val(g.textMatrix(r, c));
    row.mark = g.cellBackColor(r, 6) != back ? 2 : 1;
    row.levelTexts = {g.textMatrix(r, 2), g.textMatrix(r, 3)};
    rows.push_back(std::move(row));
  }
  return rows;
}

LevelRefusal levelRefusal(const std::vector<GridRow>& rows, std::string_view datum,
                          std::optional<double> highLevel) {
  constexpr road::Field kLevel = road::Field::Level;
  const road::LevelCellRefusal cell =
      road::levelBeyondRange(static_cast<int>(rows.size()) + 1, [&rows](int r, int c) {
        const GridRow& row = rows[static_cast<size_t>(r - 1)];
        return std::optional<road::LevelCell>(
            {row.v[static_cast<size_t>(c - 1)], row.levelTexts[static_cast<size_t>(c - 2)]});
      });
  if (cell.refused()) return {cell.row, cell.col, cell.message};
  if (const double d = vb::Val(datum); !road::inRange(d, kLevel))
    return {0, 0, road::checkValue(d, datum, kLevel, "Datum").refusal};
  if (highLevel && !road::inRange(*highLevel, kLevel)) {
    const std::string why =
        road::checkValue(*highLevel, vb::CStr(*highLevel), kLevel, "The section's highest level").refusal;
    return {0, 0, why + " Check the section again."};
  }
  return {};
}

std::vector<Reading> readingTable(const std::vector<GridRow>& rows, const Mapping& m) {
  std::vector<Reading> t;
  t.reserve(rows.size());
  size_t lftCnt = 1;
  for (const GridRow& g : rows) {
    if (startsWith(g.side, 'L')) ++lftCnt;
    t.push_back({g.side, g.v[0], 0, g.v[1], g.v[2], g.v[3], g.v[4], g.v[5], g.mark});
  }
  lftCnt = std::min(lftCnt, t.size());
  // Rows 0 .. lftCnt-1 hold the centre and the left readings: the farthest left comes first.
  for (size_t i = 0; i + 1 < lftCnt; ++i) {
    if (startsWith(t[i].side, 'R')) break;
    for (size_t j = i + 1; j < lftCnt; ++j)
      if (t[i].x < t[j].x) std::swap(t[i], t[j]);
  }
  for (size_t i = 0; i < lftCnt; ++i)
    if (t[i].x > 0) t[i].x = -t[i].x;
  for (Reading& r : t) {
    r.x = m.x(r.x);
    r.textX = r.x;
  }
  return t;
}

void spaceTexts(std::vector<Reading>& t, double d) {
  if (!(d > 0.2)) return;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i + 1].textX - t[i].textX >= d) continue;
    // By the sign of the drawing X: with the centre line right of 0 every text moves right.
    if (t[i].textX < 0)
      t[i].textX = t[i + 1].textX - d;
    else
      t[i + 1].textX = t[i].textX + d;
  }
}

std::string refusal(std::string_view chainage) {
  if (vb::Trim(chainage).empty()) return "No chainage is shown: nothing was drawn.";
  if (!cad::validLayerName(chainage))
    return "The chainage " + std::string(chainage) +
           " cannot name a layer of the drawing: none of < > / \\ \" : ; ? * | = , ` nor a control "
           "character can stand in a layer name. Nothing was drawn.";
  return {};
}

int areaDigits(std::string_view digitsBox) {
  const double d = vb::Round(vb::Val(digitsBox));
  return d < 1 ? 1 : d > 3 ? 3 : static_cast<int>(d);
}

std::string levelLabel(double level) { return vb::CStr(level); }

Result draw(cad::Document& doc, const Section& section, LayerForm form) {
  Result r;
  const Settings& s = section.settings;
  const Mapping m = mappingOf(s);
  std::vector<Reading> table = readingTable(section.rows, m);
  if (s.keepDistance == 1) spaceTexts(table, vb::Val(s.distance));

  // The chainage names the layer: without one the drawing can hold, nothing is drawn; nor with a
  // level no road has, whose level scale would run to millions of labels.
  r.refused = refusal(s.chainage);
  if (r.refused.empty()) r.refused = levelRefusal(section.rows, s.datum, s.highLevel).message;
  // Nor at a scale larger than full size, or one whose level scale would run to millions of labels.
  if (r.refused.empty()) r.refused = drawingScaleRefusal(s);
  if (!r.refused.empty()) return r;
  r.layer = layerStep(doc, s.chainage, form);
  Pen pen(doc, r.layer, r.missed);
  drawSection(pen, table, s, m);
  drawWorking(pen, table, section, m);
  const PavementPanels panels = section.panelsAfterMirror ? section.panelsAfterMirror() : section.pavement;
  drawPavement(pen, panels, m);
  return r;
}

std::string missedMessage(const std::string& chainage, const std::vector<std::string>& missed) {
  if (missed.empty()) return {};
  std::string s = "The drawing of " + chainage + " left out: ";
  for (size_t i = 0; i < missed.size(); ++i) s += (i ? ", " : "") + missed[i];
  return s + ".";
}

}  // namespace sectiondraw
