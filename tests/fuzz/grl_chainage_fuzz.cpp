// The field book's chainage texts: a chainage and an increment (the input split at its first NUL
// byte) stepped on, a chainage cleaned and read as metres. Numbers beyond the range raise the run
// time's errors, which the grid's keys show.
#include "fieldbook/chainage.h"
#include "platform/forms/error.h"
#include "tests/fuzz/support/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [chainage, increment] = fuzz::splitAtNul(fuzz::text(data, size));
  try {
    fieldbook::StrToFig(chainage, increment);
  } catch (const forms::Error&) {
  }
  std::string cleaned(chainage);
  fieldbook::ClnChn(cleaned);
  std::string read(chainage);
  try {
    fieldbook::StoF(read);
  } catch (const forms::Error&) {
  }
  return 0;
}
