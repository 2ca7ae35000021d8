/*
 * Turns the measures of a longitudinal-section sheet into entities of a drawing, one small piece
 * at a time. Refusal checks on the layer name and the chainage span stand apart from the drawing,
 * so a caller can run them before anything changes. The layer step has to come before the drawing
 * calls, because a Pen adds to whatever layer is current. Failures inside a Pen do not stop the
 * sheet: they gather as names in a list the caller owns, which is turned into one message at the
 * end. Saving is a separate last step that reports its own failure.
 */
#include "roaddesign/lsection/sheet.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/cad/entities.h"
#include "platform/forms/error.h"
#include "platform/sys/text.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

using forms::describe;

}  // namespace

int colourOf(std::string_view box, int fallback) {
  const double v = vb::Val(box);
  if (!(v > 0 && v < 256)) return fallback;
  // A fraction inside the open range can round onto its ends, so the result is clamped: 0.3 rounds
  // to 0 and gives 1, while 255.7 rounds to 256, which would mean ByLayer, and gives 255.
  return std::clamp(static_cast<int>(vb::Round(v)), 1, 255);
}

void Pen::miss(std::string_view what) {
  // The names keep the order in which they were first missed; a grid that fails on a hundred lines
  // adds one name.
  if (std::find(missed_.begin(), missed_.end(), what) == missed_.end()) missed_.emplace_back(what);
}

cad::Text* Pen::text(std::string_view s, double x, double y, double height, std::string_view what) {
  try {
    return &doc_.modelSpace().addText(s, {x, y, 0}, height);
  } catch (const std::exception&) {
    miss(what);
    return nullptr;
  }
}

cad::Text* Pen::alignedText(std::string_view s, double x, double y, double height, int horizontal,
                            int vertical, std::string_view what) {
  cad::Text* t = text(s, x, y, height, what);
  if (!t) return nullptr;
  t->widthFactor = 1;
  t->verticalAlignment = vertical;
  t->horizontalAlignment = horizontal;
  // Text with a non-default alignment is placed by its alignment point, not its insertion point,
  // so the point must be copied over or the text would not stand on (x, y).
  t->alignmentPoint = t->insertion;
  return t;
}

cad::Text* Pen::uprightText(std::string_view s, double x, double y, std::string_view what) {
  cad::Text* t = text(s, x, y, kTextHeight, what);
  if (!t) return nullptr;
  t->widthFactor = 0.81;
  t->rotation = kUpright;
  return t;
}

cad::LwPolyline* Pen::polyline(const std::vector<double>& xy, std::string_view what) {
  try {
    return &doc_.modelSpace().addLightWeightPolyline(xy);
  } catch (const std::exception&) {
    miss(what);
    return nullptr;
  }
}

cad::LwPolyline* Pen::line(double x1, double y1, double x2, double y2, std::string_view what) {
  return polyline({x1, y1, x2, y2}, what);
}

void Pen::point(double x, double y, std::string_view what) {
  try {
    doc_.modelSpace().addPoint({x, y, 0});
  } catch (const std::exception&) {
    miss(what);
  }
}

void Pen::circle(double x, double y, double radius, std::string_view what) {
  try {
    doc_.modelSpace().addCircle({x, y, 0}, radius);
  } catch (const std::exception&) {
    miss(what);
  }
}

void Pen::arc(double x, double y, double radius, double start, double end, std::string_view what) {
  try {
    doc_.modelSpace().addArc({x, y, 0}, radius, start, end);
  } catch (const std::exception&) {
    miss(what);
  }
}

void Pen::colour(cad::Entity* e, int aci, std::string_view what) {
  // Callers pass on the result of a failed drawing step unchecked; that step has already named its
  // miss, so nothing is added here.
  if (!e) return;
  try {
    e->setColor(aci);
  } catch (const std::exception&) {
    miss("the colour of " + std::string(what));
  }
}

cad::LwPolyline* Pen::profileLine(const std::vector<double>& xy, int aci, bool dashed,
                                  std::string_view what) {
  // A line needs two vertices; a line of fewer has nothing to show.
  if (xy.size() < 4) return nullptr;
  cad::LwPolyline* p = polyline(xy, what);
  if (!p) return nullptr;
  // The dash pattern runs on across the vertices instead of starting afresh at each.
  p->setLinetypeGeneration(true);
  colour(p, aci, what);
  // A refused linetype costs only the dashes: the line stays in the drawing with its colour, and
  // the miss is named separately.
  if (dashed) {
    try {
      p->setLinetype("DASHED");
    } catch (const std::exception&) {
      miss("the dashed linetype of " + std::string(what));
    }
  }
  return p;
}

std::string layerNameRefusal(std::string_view name) {
  if (vb::Trim(name).empty()) return "No layer name is given: nothing was drawn.";
  if (!cad::validLayerName(name))
    return "The layer name " + std::string(name) +
           " cannot name a layer of the drawing: none of < > / \\ \" : ; ? * | = , ` nor a control character "
           "can stand in a layer name. Nothing was drawn.";
  return {};
}

std::string layerStep(cad::Document& doc, const std::string& name) {
  const std::string taken = cad::freeLayerName(doc, name);
  for (cad::Layer* l : doc.layers().layersOn()) {
    // Only the first three letters count, so a layer "Notes" stays on too; a name shorter than
    // three letters is compared whole.
    if (l->name == "0" || sys::toLower(l->name.substr(0, 3)) == "not") continue;
    l->on = false;
  }
  cad::Layer& l = doc.layers().add(taken);
  l.on = true;
  doc.setActiveLayer(taken);
  return taken;
}

long LevelGrid::first() const { return static_cast<long>(vb::Round(static_cast<double>(datum))); }

float chooseDatum(float typed, float bottom, float maxBelow) {
  // With bottom 96 and maxBelow 5, a typed 92 is kept, while 90, 97 and 0 all give 95.
  if (typed != 0 && typed <= bottom && typed >= bottom - maxBelow) return typed;
  return bottom - 1;
}

// Dividing by 10.0 keeps the half for the rounding: 125 m gives 12.5 and so 12 intervals, 135 m
// gives 13.5 and so 14.
long intervals(long start, long end) { return static_cast<long>(vb::Round((end - start) / 10.0)); }

// The comparison is negated so that a NaN, which fails any comparison, counts as beyond the sheet.
bool beyondSheet(double metres) { return !(std::fabs(metres) <= kFurthest); }

std::string chainageSpanRefusal(const std::vector<std::string>& chns, const std::string& toChn, bool tens) {
  const road::clsVarnokG2& g2 = road::objG2();
  const std::string nothing = ": nothing was drawn. Check the ";
  std::string firstText, lastText;
  double first = 0, last = 0;
  try {
    for (const std::string& text : chns) {
      std::string chn = text;
      if (vb::Trim(chn).empty()) continue;
      const double at = static_cast<float>(g2.StoF(chn));
      if (beyondSheet(at))
        return "The chainage " + chn + " lies beyond the chainages a sheet holds" + nothing +
               "table's chainages.";
      if (firstText.empty()) {
        first = at;
        firstText = chn;
      }
      last = at;
      lastText = chn;
    }
    std::string to = toChn;
    const double toAt = static_cast<float>(g2.StoF(to));
    if (beyondSheet(toAt))
      return "The To chainage " + to + " lies beyond the chainages a sheet holds" + nothing + "range.";
    // The To chainage can only lengthen the span; one short of the last row leaves the row's
    // chainage as the end.
    if (toAt > last) {
      last = toAt;
      lastText = to;
    }
  } catch (const std::exception& e) {
    return "A chainage cannot be read as metres (" + std::string(e.what()) + ")" + nothing +
           "table's chainages.";
  }
  if (firstText.empty()) return {};
  double start = vb::Round(first);
  // A first chainage of 1234 m starts the grid at 1230, so a last one of 1300 m makes 7 intervals.
  if (tens) start = vb::Round(start / 10) * 10;
  // Counted in doubles, so a huge span is refused before it is ever narrowed to a long. From 0,
  // 327674 m still passes as 32767 intervals, while 327675 m rounds to 32768 and is refused. The
  // absolute value also catches a span that runs backwards.
  if (std::fabs(vb::Round((vb::Round(last) - start) / 10)) > kMostLines)
    return "From " + firstText + " to " + lastText + " the chainages run over more than " +
           vb::Format(static_cast<double>(kMostLines), "#,##0") + " intervals of 10 m" + nothing +
           "To chainage and the table's chainages.";
  return {};
}

double gridEnd(long intervals, double hScale) { return intervals / hScale * 1000; }

std::string chainageLabel(double metres) {
  const double whole = std::round(metres);
  // Rounding down keeps the metres between 0 and 999 even below zero: -250 splits into kilometre
  // -1 and 750 m.
  const double km = std::floor(whole / 1000);
  return vb::Format(km, "#00") + "/" + vb::Format(whole - km * 1000, "000");
}

void bandTitles(Pen& pen, const std::vector<BandTitle>& titles) {
  for (const BandTitle& b : titles) {
    cad::Text* t = pen.alignedText(b.text, b.x, b.y, 0.25, 2, 2, "the band titles");
    if (b.colour >= 0) pen.colour(t, b.colour, "the band titles");
  }
}

void datumStub(Pen& pen) { pen.line(-4.18, 0, -0.154, 0, "the datum line"); }

// Both settings belong to the whole drawing, so points already in it change their look as well. If
// the first is refused, the second is not tried.
void pointDisplay(Pen& pen) {
  try {
    pen.document().setVariable("PDMODE", 2L);
    pen.document().setVariable("PDSIZE", 0.07);
  } catch (const std::exception&) {
    pen.miss("the point display");
  }
}

void gridLines(Pen& pen, long n, double hScale, double yTop, const std::vector<double>& bandYs,
               int innerColour) {
  // k counts from 1, so n intervals take n + 1 lines: with n = 3 at 1:1000 they stand at X 0, 1, 2
  // and 3, and only k = 2 and 3 get the inner colour.
  for (long k = 1; k <= n + 1; ++k) {
    const double x = (k - 1) / hScale * 1000;
    cad::LwPolyline* l = pen.line(x, 0, x, yTop, "the grid lines");
    if (k > 1 && k <= n) pen.colour(l, innerColour, "the grid lines");
    for (double y : bandYs) pen.point(x, y, "the band marks");
  }
}

void levelLines(Pen& pen, const LevelGrid& g, double xEnd, int colour) {
  for (long level = g.first(); level <= g.top; ++level) {
    const double y = g.y(static_cast<double>(level));
    cad::LwPolyline* l = pen.line(0, y, xEnd, y, "the level lines");
    // The comparison is exact, so a datum with a fraction matches no whole level and the lowest
    // line is coloured like the inner ones. For datum 95 and top 106, levels 96 to 105 are
    // coloured.
    if (static_cast<float>(level) != g.datum && static_cast<float>(level) != g.top)
      pen.colour(l, colour, "the level lines");
  }
}

void bandLines(Pen& pen, double xEnd, const std::vector<double>& ys) {
  for (double y : ys) pen.line(0, y, xEnd, y, "the band lines");
}

void frame(Pen& pen, double left, double bottom, double right, double top) {
  // Four corners are enough, since the closed flag supplies the left side.
  if (cad::LwPolyline* p = pen.polyline({left, bottom, right, bottom, right, top, left, top}, "the frame"))
    p->closed = true;
}

void levelScale(Pen& pen, const LevelGrid& g, std::string_view fromChainage) {
  for (long level = g.first(); level <= g.top; ++level) {
    const std::string label = std::to_string(level);
    if (static_cast<float>(level) == g.datum) {
      cad::Text* t = pen.text(label, -1, 0, kTextHeight, "the level scale");
      if (!t) continue;
      try {
        // Extended data must open with the application name (group 1001) before its strings (group
        // 1000). If the drawing refuses it, the level text remains and only the marker is named as
        // missed.
        t->setXData({{1001, std::string("MY_APP")}, {1000, vb::Trim(fromChainage)}});
      } catch (const std::exception&) {
        pen.miss("the marker of the sheet's range");
      }
    } else {
      // Lowering the text by half its height of 0.2 centres it on its level line.
      pen.text(label, -1, g.y(static_cast<double>(level)) - 0.1, kTextHeight, "the level scale");
    }
  }
}

void titleBlock(Pen& pen, const TitleBlock& t) {
  pen.alignedText("L-SECTION", t.titleX, t.titleY, 0.4, 1, 2, "the title");
  // Plain texts leave the width factor as the drawing gives it, so it is set here to match the
  // aligned titles.
  if (cad::Text* h = pen.text("SCALE HOR 1:" + vb::Trim(t.hScale), t.horX, t.horY, kTextHeight, "the title"))
    h->widthFactor = 1;
  if (cad::Text* v =
          pen.text("VER 1:" + vb::Trim(t.vScale), t.horX + 1.15, t.horY - 0.38, kTextHeight, "the title"))
    v->widthFactor = 1;
  pen.alignedText("Name of Work : " + t.workName, t.nameX, t.nameY, 0.6, 1, 2, "the name of work");
}

std::string nameOfWork(const std::string& projectName, const std::string& projectFolder) {
  return vb::Trim(projectName).empty() ? projectFolder : projectName;
}

std::string saveSheet(cad::Document& doc) {
  try {
    doc.save();
    return {};
  } catch (const std::exception& e) {
    return doc.name() + " could not be saved: " + describe(e) + ". The file keeps what it held before.";
  }
}

std::string missedMessage(const std::string& layer, const std::vector<std::string>& missed) {
  if (missed.empty()) return {};
  std::string s = "The drawing of the sheet " + layer + " left out: ";
  for (size_t i = 0; i < missed.size(); ++i) s += (i ? ", " : "") + missed[i];
  return s + ".";
}

}  // namespace lsection
