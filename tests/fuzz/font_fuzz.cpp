// The stroke font fnt.fnt of the cross-section preview.
#include "shared/font/fnttbl.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static road::FntTbl table;
  road::LodFnt(fuzz::writeInput("fnt.fnt", data, size), table);
  return 0;
}
