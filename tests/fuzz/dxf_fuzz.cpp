// Drawings: a drawing file read as the programs open one; what reads is saved and read again, as
// the next drawing command saves it over the user's file.
#include <stdexcept>

#include "platform/cad/document.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeInput("Road.dxf", data, size);
  std::unique_ptr<cad::Document> doc;
  try {
    doc = cad::Document::load(file);
  } catch (const cad::Error& e) {
    if (e.number() != cad::kErrBadFile) throw;
    return 0;
  }
  const auto saved = fuzz::folder() / "Saved.dxf";
  doc->saveAs(saved);
  auto back = cad::Document::load(saved);
  if (back->modelSpace().count() != doc->modelSpace().count())
    throw std::logic_error("the saved drawing reads back with another number of entities");
  return 0;
}
