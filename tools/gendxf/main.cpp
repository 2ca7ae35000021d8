// Writes the project drawing templates into a folder: rod.dxf (cross-sections) and rod1.dxf
// (plan, longitudinal sections and curve tables). Both carry the layer "Notplot", kept on when
// the programs switch the other layers off, and the linetypes the programs' lines use.

#include <cstdio>
#include <filesystem>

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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gendxf: %s\n", e.what());
    return 1;
  }
  return 0;
}
