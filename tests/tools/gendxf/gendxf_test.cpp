// The block drawings shipped in the program folder for the plan's roadside features and north
// arrow: what the plan relies on when it inserts them, and that another DXF library reads them
// without complaint.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/cad/document.h"
#include "tests/support/ezdxf_audit.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLinearWorks{"CD-Work", "Brdg", "Cs-Rd", "Sl-Rd", "Sr-Rd", "Oth-Cntr"};
const std::vector<std::string> kPointFeatures{
    "Ele-Pole",  "Tel-Pole",  "Tree", "Struct", "Wel",       "E-Tr",   "T-St",     "Km-Stone", "I-Sign",
    "Warn-Sign", "Mand-Sign", "OFC",  "Temple", "Jal-Kumbh", "Ele-Tw", "Bus-Stop", "Other"};

fs::path shipped(const std::string& name) { return fs::path(ROAD_PROGRAM_DIR) / (name + ".dxf"); }

struct Box {
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  void add(double x, double y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
};

// The extents of what a block drawing draws (its attributes left out).
Box extents(const cad::Document& doc) {
  Box b;
  for (const cad::Entity* e : doc.modelSpace().entities()) {
    if (auto* p = dynamic_cast<const cad::LwPolyline*>(e))
      for (const auto& v : p->vertices) b.add(v.x, v.y);
    if (auto* c = dynamic_cast<const cad::Circle*>(e)) {
      b.add(c->center.x - c->radius, c->center.y - c->radius);
      b.add(c->center.x + c->radius, c->center.y + c->radius);
    }
    if (auto* a = dynamic_cast<const cad::Arc*>(e)) {
      b.add(a->center.x - a->radius, a->center.y);
      b.add(a->center.x + a->radius, a->center.y + a->radius);
    }
  }
  return b;
}

std::vector<std::string> tags(const cad::Document& doc) {
  std::vector<std::string> out;
  for (const auto& d : doc.attributeDefinitions()) out.push_back(d.tag);
  return out;
}

// Every feature symbol carries the chainage, the side and number and the remark, in that order;
// a linear work is one unit long along x from its base point and one unit wide about the x axis,
// so that the plan's scales give its length and width; a point feature is a small glyph about
// its base point.
TEST(ShippedBlocks, FeatureSymbolsCarryTheirThreeAttributesAndTheirUnitSize) {
  for (const auto* list : {&kLinearWorks, &kPointFeatures}) {
    for (const std::string& name : *list) {
      SCOPED_TRACE(name);
      auto doc = cad::Document::load(shipped(name));
      EXPECT_EQ(tags(*doc), (std::vector<std::string>{"CHN", "SIDE", "REMARK"}));
      ASSERT_GT(doc->modelSpace().count(), 0);
      const Box b = extents(*doc);
      if (list == &kLinearWorks) {
        EXPECT_DOUBLE_EQ(b.x0, 0);
        EXPECT_DOUBLE_EQ(b.x1, 1);
        EXPECT_GE(b.y0, -0.5);
        EXPECT_LE(b.y1, 0.5);
        EXPECT_DOUBLE_EQ(b.y1 - b.y0, name == "Sl-Rd" || name == "Sr-Rd" ? 0.5 : 1.0);
      } else {
        EXPECT_LE(std::max({-b.x0, b.x1, -b.y0, b.y1}), 0.25) << "a glyph beside a 0.2 text";
      }
    }
  }
  auto north = cad::Document::load(shipped("North"));
  EXPECT_TRUE(tags(*north).empty());
  const Box b = extents(*north);
  EXPECT_DOUBLE_EQ(b.y0, 0);
  EXPECT_GT(b.y1, 1) << "an arrow pointing up from its base point";
  bool letter = false;
  for (const cad::Entity* e : north->modelSpace().entities())
    if (auto* t = dynamic_cast<const cad::Text*>(e)) letter = letter || t->text == "N";
  EXPECT_TRUE(letter);
}

TEST(ShippedBlocks, PassTheIndependentAudit) {
  if (!testsupport::haveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not available";
  // Audited as copies, so that the audit writes nothing into the program folder.
  const fs::path dir = fs::temp_directory_path() / ("gendxf_audit_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::vector<std::string> all = kLinearWorks;
  all.insert(all.end(), kPointFeatures.begin(), kPointFeatures.end());
  all.push_back("North");
  std::vector<fs::path> copies;
  for (const std::string& name : all) {
    copies.push_back(dir / (name + ".dxf"));
    fs::copy_file(shipped(name), copies.back(), fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(testsupport::ezdxfAudit(copies), "");
  fs::remove_all(dir);
}

}  // namespace
