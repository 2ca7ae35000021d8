// The field book's settings file VarnokGRL.KZT: its lines applied to the settings; then, as the
// settings frame's OK does, the fixed-offset list made into the entry's offset tables, and the
// chainage increment used once as Enter uses it. Numbers beyond the range raise the run time's
// errors, which the frame and the grid's keys show.
#include "fieldbook/chainage.h"
#include "fieldbook/settings.h"
#include "platform/forms/error.h"
#include "platform/sys/sys.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fieldbook::Settings s;
  fieldbook::readSettingsLines(sys::readLines(fuzz::writeInput(fieldbook::kSettingsFile, data, size)), s);
  fieldbook::settingsLines(s);
  try {
    fieldbook::offsetTables(s.offsets);
  } catch (const forms::Error&) {
  }
  try {
    fieldbook::StrToFig("01-020", s.increment);
  } catch (const forms::Error&) {
  }
  return 0;
}
