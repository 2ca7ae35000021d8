// Writes into a folder the drawings the programs ship:
// - the project drawing templates rod.dxf (cross-sections) and rod1.dxf (plan, longitudinal
//   sections and curve tables). Both carry the layer "Notplot", kept on when the programs switch
//   the other layers off, and the linetypes the programs' lines use;
// - the block drawings of the roadside features that the plan inserts, one per code, and the
//   north arrow "North.dxf".
//
// A linear work (culvert, bridge, cross road ...) is inserted turned along the road with the x
// scale its length at the plotting scale and the y scale its width at the cross scale, so its
// symbol is one unit long along x from the base point and one unit wide, centred on the x axis.
// A point feature (pole, tree, well, sign ...) is inserted upright at scale 1 beside the centre
// line: its symbol is a small glyph about the base point, about 0.3 units across, next to a text
// height of 0.2. Every feature symbol carries three attributes in this order: the chainage, the
// side and number, the remark.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/cad/document.h"

namespace {

void writeTemplate(const std::filesystem::path& file) {
  cad::Document doc;
  doc.layers().add("Notplot").color = 8;
  for (const char* lt : {"DASHED", "CENTER", "HIDDEN"}) doc.linetypes().load(lt);
  doc.setVariable("PDMODE", 0L);
  doc.setVariable("PDSIZE", 0.0);
  doc.saveAs(file);
}

// Drawing helpers in the symbol's own units.
struct Pen {
  cad::ModelSpace& ms;
  void line(std::vector<double> xy, bool closed = false) { ms.addLightWeightPolyline(xy).closed = closed; }
  void box(double x0, double y0, double x1, double y1) { line({x0, y0, x1, y0, x1, y1, x0, y1}, true); }
  void circle(double x, double y, double r) { ms.addCircle({x, y, 0}, r); }
  // An upright post from the base point up to the foot of a sign.
  void post(double top) { line({0, -0.15, 0, top}); }
};

struct Symbol {
  const char* name;  // file name without extension, also the block's name
  bool linear;
  std::function<void(Pen&)> draw;
};

const std::vector<Symbol>& symbols() {
  static const std::vector<Symbol> all{
      // Linear works: x from 0 to 1 along the road, y from -0.5 (right) to 0.5 (left).
      {"CD-Work", true,
       [](Pen& p) {
         p.box(0, -0.5, 1, 0.5);
         p.line({0, -0.5, 1, 0.5});
         p.line({0, 0.5, 1, -0.5});
       }},
      {"Brdg", true,
       [](Pen& p) {
         p.line({0, 0.5, 1, 0.5});
         p.line({0, -0.5, 1, -0.5});
         // The abutments at both ends.
         for (double x : {0.0, 1.0}) {
           p.line({x, 0.5, x, 0.3});
           p.line({x, -0.5, x, -0.3});
         }
       }},
      {"Cs-Rd", true,
       [](Pen& p) {
         p.line({0, -0.5, 0, 0.5});
         p.line({1, -0.5, 1, 0.5});
         p.line({0.5, -0.5, 0.5, -0.3});
         p.line({0.5, -0.1, 0.5, 0.1});
         p.line({0.5, 0.3, 0.5, 0.5});
       }},
      {"Sl-Rd", true,
       [](Pen& p) {
         p.line({0, 0, 0, 0.5});
         p.line({1, 0, 1, 0.5});
         p.line({0.5, 0.2, 0.5, 0.5});
       }},
      {"Sr-Rd", true,
       [](Pen& p) {
         p.line({0, 0, 0, -0.5});
         p.line({1, 0, 1, -0.5});
         p.line({0.5, -0.2, 0.5, -0.5});
       }},
      {"Oth-Cntr", true,
       [](Pen& p) {
         p.box(0, -0.5, 1, 0.5);
         p.line({0, 0, 1, 0});
       }},
      // Point features: upright glyphs about the base point.
      {"Ele-Pole", false,
       [](Pen& p) {
         p.circle(0, 0, 0.08);
         p.line({0, -0.15, 0, 0.15});
       }},
      {"Tel-Pole", false,
       [](Pen& p) {
         p.circle(0, 0, 0.08);
         p.line({-0.15, 0, 0.15, 0});
       }},
      {"Tree", false,
       [](Pen& p) {
         p.circle(0, 0, 0.15);
         p.circle(0, 0, 0.03);
       }},
      {"Struct", false, [](Pen& p) { p.box(-0.15, -0.15, 0.15, 0.15); }},
      {"Wel", false,
       [](Pen& p) {
         p.circle(0, 0, 0.15);
         p.circle(0, 0, 0.1);
       }},
      {"E-Tr", false,
       [](Pen& p) {
         p.box(-0.15, -0.1, 0.15, 0.1);
         p.line({-0.1, -0.05, -0.05, 0.05, 0, -0.05, 0.05, 0.05, 0.1, -0.05});
       }},
      {"T-St", false,
       [](Pen& p) {
         p.line({-0.15, -0.13, 0.15, -0.13, 0, 0.13}, true);
       }},
      {"Km-Stone", false,
       [](Pen& p) {
         p.line({-0.1, 0.05, -0.1, -0.15, 0.1, -0.15, 0.1, 0.05});
         p.ms.addArc({0, 0.05, 0}, 0.1, 0, M_PI);
       }},
      {"I-Sign", false,
       [](Pen& p) {
         p.post(0);
         p.box(-0.12, 0, 0.12, 0.2);
       }},
      {"Warn-Sign", false,
       [](Pen& p) {
         p.post(0);
         p.line({-0.12, 0, 0.12, 0, 0, 0.2}, true);
       }},
      {"Mand-Sign", false,
       [](Pen& p) {
         p.post(0);
         p.circle(0, 0.1, 0.1);
       }},
      {"OFC", false,
       [](Pen& p) {
         p.line({0, -0.12, 0.12, 0, 0, 0.12, -0.12, 0}, true);
       }},
      {"Temple", false,
       [](Pen& p) {
         p.box(-0.12, -0.15, 0.12, 0.03);
         p.line({-0.12, 0.03, 0, 0.15, 0.12, 0.03});
       }},
      {"Jal-Kumbh", false,
       [](Pen& p) {
         p.circle(0, 0.06, 0.09);
         p.line({-0.08, -0.15, -0.05, -0.02});
         p.line({0.08, -0.15, 0.05, -0.02});
       }},
      {"Ele-Tw", false,
       [](Pen& p) {
         p.line({-0.12, -0.15, 0, 0.15, 0.12, -0.15});
         p.line({-0.06, 0, 0.06, 0});
         p.line({-0.15, 0.08, 0.15, 0.08});
       }},
      {"Bus-Stop", false,
       [](Pen& p) {
         p.line({-0.12, -0.15, -0.12, 0.08});
         p.line({0.12, -0.15, 0.12, 0.08});
         p.line({-0.16, 0.06, 0, 0.15, 0.16, 0.06});
       }},
      {"Other", false,
       [](Pen& p) {
         p.circle(0, 0, 0.12);
         p.line({-0.08, -0.08, 0.08, 0.08});
         p.line({-0.08, 0.08, 0.08, -0.08});
       }},
  };
  return all;
}

void writeSymbol(const std::filesystem::path& dir, const Symbol& s) {
  cad::Document doc;
  Pen pen{doc.modelSpace()};
  s.draw(pen);
  doc.setVariable("INSBASE", cad::Point3{});
  // Chainage, side and number, remark: above the work for a linear work, beside the glyph for a
  // point feature.
  const double x = s.linear ? 0 : 0.22, h = s.linear ? 0.2 : 0.15;
  const double y0 = s.linear ? 1.2 : 0.05, step = s.linear ? -0.25 : -0.2;
  const struct {
    const char *tag, *prompt;
  } attributes[3] = {{"CHN", "Chainage"}, {"SIDE", "Side and number"}, {"REMARK", "Remark"}};
  for (int i = 0; i < 3; ++i) {
    cad::AttributeDefinition d;
    d.tag = attributes[i].tag;
    d.prompt = attributes[i].prompt;
    d.position = {x, y0 + i * step, 0};
    d.height = h;
    doc.attributeDefinitions().push_back(d);
  }
  doc.saveAs(dir / (std::string(s.name) + ".dxf"));
}

// An arrow pointing up (north when the block is not turned) with the letter N above it.
void writeNorth(const std::filesystem::path& dir) {
  cad::Document doc;
  Pen pen{doc.modelSpace()};
  pen.line({0, 0, 0, 1.5});
  pen.line({-0.2, 1.1, 0, 1.5, 0.2, 1.1}, false);
  pen.line({-0.2, 1.1, 0, 1.5, 0, 1.1}, true);
  doc.modelSpace().addText("N", {-0.11, 1.65, 0}, 0.3);
  doc.setVariable("INSBASE", cad::Point3{});
  doc.saveAs(dir / "North.dxf");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gendxf <folder>\n");
    return 2;
  }
  try {
    std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    writeTemplate(dir / "rod.dxf");
    writeTemplate(dir / "rod1.dxf");
    for (const Symbol& s : symbols()) writeSymbol(dir, s);
    writeNorth(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gendxf: %s\n", e.what());
    return 1;
  }
  return 0;
}
