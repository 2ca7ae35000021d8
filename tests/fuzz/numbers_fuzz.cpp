// Number and chainage texts: the run time's readers and the chainage readers.
#include <cmath>
#include <stdexcept>
#include <string>

#include "shared/conv/chainage.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "tests/fuzz/support/fuzz.h"

namespace {

// A reader gives a finite number or raises one of the run time's errors (Overflow, Type mismatch).
template <class F>
void finite(const char* name, F read) {
  try {
    const double v = read();
    if (!std::isfinite(v)) throw std::logic_error(std::string(name) + " gave a number that is not finite");
  } catch (const forms::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  finite("Val", [&] { return vb::Val(text); });
  finite("CDbl", [&] { return vb::CDbl(text); });
  finite("CSng", [&] { return static_cast<double>(vb::CSng(text)); });
  vb::IsNumeric(text);
  finite("StoF", [&] {
    std::string chainage(text);
    return road::objG2().StoF(chainage);
  });
  road::isChainageText(text);
  return 0;
}
