// The converter's drawing route: a picked drawing read, its 3-D polylines taken as picked (the
// first as the centre line, the others as cross-sections), the centre-line rows and the
// cross-section rows made from them, as the window does (which shows their refusals).
#include "platform/cad/document.h"
#include "platform/cad/entities.h"
#include "tests/fuzz/support/fuzz.h"
#include "totalstation/drawingroute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<cad::Document> doc;
  try {
    doc = cad::Document::load(fuzz::writeInput("Survey.dxf", data, size));
  } catch (const cad::Error& e) {
    if (e.number() != cad::kErrBadFile) throw;
    return 0;
  }
  std::vector<tostavi::Polyline> polylines;
  for (cad::Entity* e : doc->modelSpace().entities())
    if (e->kind() == cad::EntityKind::Polyline3d) {
      tostavi::Polyline line;
      for (const cad::Point3& v : static_cast<const cad::Polyline3d*>(e)->vertices)
        line.push_back({v.x, v.y, v.z});
      polylines.push_back(std::move(line));
    }
  if (polylines.empty()) return 0;
  try {
    const tostavi::CentreLinePick centre =
        tostavi::centreLineRows({polylines.front()}, "00-000", size % 2 == 1);
    tostavi::sectionRows(std::vector<tostavi::Polyline>(polylines.begin() + 1, polylines.end()), centre.mid);
  } catch (const std::runtime_error&) {
    // Refused with a message: a vertex beyond any survey.
  }
  return 0;
}
