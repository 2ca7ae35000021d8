// cadview [file.dxf] [--grab picture.png]
// Shows a drawing in the drawing window; without a file, a small sample cross-section.
// With --grab the window saves a picture of itself and the program ends.

#include <QApplication>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "platform/cad/application.h"
#include "platform/cad/view/drawing_window.h"

namespace {

// Fills the document with one sample of many entity kinds, so that layers, linetypes, colours,
// text placing, blocks and attributes can be checked by eye.
void sample(cad::Document& doc) {
  auto& ms = doc.modelSpace();
  doc.layers().add("Notplot").color = 8;
  doc.linetypes().load("DASHED");
  doc.linetypes().load("CENTER");
  cad::Layer& sec = doc.layers().add("02-540");
  sec.color = 7;
  doc.layers().add("02-520").on = false;
  // New entities go on the active layer, so this text lands on a layer that is off and should not
  // be seen. The active layer is switched back before the visible entities are added.
  doc.setActiveLayer("02-520");
  ms.addText("hidden layer", {0, 0, 0}, 1);
  doc.setActiveLayer("02-540");

  // Coordinates are a flat list of x, y pairs: four corners here, with `closed` adding the last
  // side.
  auto& border = ms.addLightWeightPolyline({-4, -2, 30, -2, 30, 12, -4, 12});
  border.closed = true;
  border.setLayer("Notplot");
  auto& ground = ms.addLightWeightPolyline({3, 2.2, 6, 2.6, 9, 2.9, 13, 3.1, 17, 2.7, 20, 2.4, 23, 2.0});
  ground.setColor(3);
  ground.setLinetype("DASHED");
  auto& formation = ms.addLightWeightPolyline({5, 3.6, 9.5, 3.9, 13, 4.0, 16.5, 3.9, 21, 3.6});
  formation.setColor(1);
  auto& datum = ms.addLightWeightPolyline({0, 0, 26, 0});
  datum.setColor(2);
  auto& cl = ms.addLightWeightPolyline({13, -1, 13, 8});
  cl.setLinetype("CENTER");
  cl.setColor(4);
  // Labels 100.250 to 106.250, turned upright, at 3.3 spacing from x = 3.1 to 22.9.
  for (int i = 0; i < 7; ++i) {
    double x = 3 + i * 3.3;
    auto& t = ms.addText(std::to_string(100 + i) + ".250", {x + 0.1, -1.6, 0}, 0.2);
    t.rotation = M_PI / 2;
    t.widthFactor = 0.81;
    t.setColor(5);
  }
  auto& title = ms.addText("02/540", {-2.9, 7, 0}, 0.4);
  title.setColor(6);
  auto& centred = ms.addText("L-SECTION", {13, 10.5, 0}, 0.4);
  centred.horizontalAlignment = 1;
  centred.verticalAlignment = 2;
  // Aligned text is placed by this point, not by the insertion point.
  centred.alignmentPoint = {13, 10.5, 0};
  // \P starts a new paragraph in MText, so this shows as two lines.
  auto& mt = ms.addMText({0.2, 9.5, 0}, 25, "Filling = 10.8 Sqm.\\PCutting = --Nil--");
  mt.attachmentPoint = 4;
  mt.height = 0.3;
  mt.setColor(30);
  ms.addCircle({13, 4, 0}, 0.5).setColor(140);
  ms.addArc({20, 7, 0}, 2, 0, M_PI / 2).setColor(210);
  for (int i = 0; i < 5; ++i) ms.addPoint({1.0 + i, 11, 0}).setColor(2);
  cad::Block& b = doc.addBlock("Tree");
  b.entities.push_back(std::make_unique<cad::Circle>());
  // The cast holds because the entity just pushed is a Circle.
  static_cast<cad::Circle&>(*b.entities.back()).radius = 0.6;
  b.attributeDefinitions.push_back({"CHN", "Chainage", "00-000", {0.8, 0.2, 0}, 0.25});
  // The block needs its attribute definition before it is inserted: attributes[0] of the reference
  // comes from it, and its text then replaces the default 00-000.
  auto& ref = ms.insertBlock({26, 6, 0}, "Tree", 1, 1, 1, 0);
  ref.setColor(3);
  ref.attributes[0].text = "02-540";
  doc.regen();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString file, grab;
  for (int i = 1; i < argc; ++i) {
    QString a = argv[i];
    if (a == "--grab" && i + 1 < argc)
      grab = argv[++i];
    else
      file = a;
  }
  cad::Application& acad = cad::application();
  // A drawing that cannot be opened ends the program with 1 before a window is made.
  try {
    if (file.isEmpty())
      sample(acad.activeDocument());
    else
      acad.open(file.toStdString());
  } catch (const cad::Error& e) {
    std::fprintf(stderr, "cadview: %s (%s)\n", e.what(), e.detail().c_str());
    return 1;
  }
  cad::DrawingWindow window;
  window.resize(1200, 900);
  window.attach();
  acad.setVisible(true);
  window.zoomExtents();
  if (!grab.isEmpty()) {
    // The delay lets the event loop lay out and paint the window first. The captured locals
    // outlive the callback, as main stays in exec() until exit. The exit code tells whether the
    // picture was saved.
    QTimer::singleShot(300, [&] {
      window.zoomExtents();
      bool ok = window.grab().save(grab);
      app.exit(ok ? 0 : 1);
    });
  }
  return app.exec();
}
