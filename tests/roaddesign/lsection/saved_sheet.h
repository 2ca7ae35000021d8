// Reading a longitudinal-section sheet back from a drawing: what one layer holds, found by text,
// place and shape.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cad/application.h"
#include "platform/cad/document.h"
#include "platform/cad/entities.h"
#include "shared/project/acad.h"

namespace lsectiontest {

// What a sheet holds on its layer.
struct Sheet {
  std::vector<const cad::Text*> texts;
  std::vector<const cad::LwPolyline*> lines;
  int points = 0;
  std::vector<const cad::Text*> named(const std::string& s) const {
    std::vector<const cad::Text*> out;
    for (const cad::Text* t : texts)
      if (t->text == s) out.push_back(t);
    return out;
  }
  const cad::Text* text(const std::string& s) const {
    auto all = named(s);
    return all.empty() ? nullptr : all.front();
  }
  // The text `s` inserted at (x, y), if any.
  const cad::Text* at(const std::string& s, double x, double y) const {
    for (const cad::Text* t : named(s))
      if (std::abs(t->insertion.x - x) < 1e-6 && std::abs(t->insertion.y - y) < 1e-9) return t;
    return nullptr;
  }
  // Lines from (x, y1) up to (x, y2).
  std::vector<const cad::LwPolyline*> verticals(double y1, double y2) const {
    std::vector<const cad::LwPolyline*> out;
    for (const cad::LwPolyline* l : lines) {
      const auto c = l->coordinates();
      if (c.size() == 4 && c[0] == c[2] && std::abs(c[1] - y1) < 1e-9 && std::abs(c[3] - y2) < 1e-9)
        out.push_back(l);
    }
    return out;
  }
  // How many lines run at y from x1 to x2.
  int horizontals(double y, double x1, double x2) const {
    int n = 0;
    for (const cad::LwPolyline* l : lines) {
      const auto c = l->coordinates();
      if (c.size() == 4 && std::abs(c[1] - y) < 1e-9 && std::abs(c[3] - y) < 1e-9 && c[0] == x1 &&
          std::abs(c[2] - x2) < 1e-9)
        ++n;
    }
    return n;
  }
  // The lines of more than two vertices or with a linetype: the profile lines, in drawing order.
  std::vector<const cad::LwPolyline*> profiles() const {
    std::vector<const cad::LwPolyline*> out;
    for (const cad::LwPolyline* l : lines)
      if (!l->closed && l->coordinates().size() >= 4 && l->linetypeGeneration()) out.push_back(l);
    return out;
  }
  // The closed polyline round the sheet.
  const cad::LwPolyline* frame() const {
    for (const cad::LwPolyline* l : lines)
      if (l->closed) return l;
    return nullptr;
  }
};

inline Sheet sheetOn(const cad::Document& d, const std::string& layer) {
  Sheet s;
  for (cad::Entity* e : d.modelSpace().entities()) {
    if (e->layer() != layer) continue;
    if (e->kind() == cad::EntityKind::Text) s.texts.push_back(static_cast<const cad::Text*>(e));
    if (e->kind() == cad::EntityKind::LwPolyline) s.lines.push_back(static_cast<const cad::LwPolyline*>(e));
    if (e->kind() == cad::EntityKind::Point) ++s.points;
  }
  return s;
}

// Every drawing closed and the program's binding to the drawing program dropped, as after a
// test that drew.
inline void closeDrawings() {
  cad::application().closeAll();
  road::AcadApp = nullptr;
  road::AcadDoc = nullptr;
  road::AcadMS = nullptr;
}

// The entities of one kind on a layer, in drawing order.
template <class T>
std::vector<const T*> entitiesOn(const cad::Document& d, const std::string& layer, cad::EntityKind kind) {
  std::vector<const T*> out;
  for (cad::Entity* e : d.modelSpace().entities())
    if (e->layer() == layer && e->kind() == kind) out.push_back(static_cast<const T*>(e));
  return out;
}

inline void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << i;
}

}  // namespace lsectiontest
