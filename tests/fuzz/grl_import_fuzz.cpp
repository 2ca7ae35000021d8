// The field book's Import From Excel: the current sheet of a workbook into grid rows, and what the
// import leaves out below the first empty row.
#include "fieldbook/exchange.h"
#include "platform/sheet/reader.h"
#include "tests/fuzz/support/fuzz.h"
#include "tests/fuzz/support/workbook_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::folder() / "Levels.xlsx";
  fuzz::writeWorkbook(file, fuzz::text(data, size));
  try {
    const sheet::SheetData sheet = sheet::XlsxReader(file).activeSheet();
    fieldbook::importRows(sheet);
    fieldbook::importStopMessage(fieldbook::importStop(sheet));
  } catch (const sheet::Error&) {
  }
  return 0;
}
