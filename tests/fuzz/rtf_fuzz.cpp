// The rich-text box's file loader: rich text to plain text.
#include "platform/forms/controls.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  forms::rtfToText(fuzz::text(data, size));
  return 0;
}
