// Workbooks: the reader's sheet list and shared strings, the sheet that was current, each sheet by
// its place and by its name, and every value as text.
#include "platform/sheet/reader.h"
#include "tests/fuzz/support/fuzz.h"
#include "tests/fuzz/support/workbook_input.h"

namespace {
void readAll(const sheet::SheetData& data) {
  for (const auto& [ref, value] : data.cells()) value.asText();
  data.lastRow();
  data.lastColumn();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::folder() / "Book.xlsx";
  fuzz::writeWorkbook(file, fuzz::text(data, size));
  try {
    const sheet::XlsxReader book(file);
    readAll(book.activeSheet());
    const auto& names = book.sheetNames();
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
      readAll(book.sheet(i));
      readAll(book.sheet(names[i]));
    }
    book.sheet(names.size());
  } catch (const sheet::Error&) {
  }
  return 0;
}
