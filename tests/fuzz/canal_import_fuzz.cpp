// Canal levels imported from a comma-separated file as Get Data File reads it: the file's lines
// made table rows, every number cell of them a number, "--" or blank; every row's Canl.csv line
// imports back as the row; then the imported table drawn as the canal sheet (after the refusals
// the window makes first) into a new drawing.
#include <stdexcept>

#include "platform/cad/document.h"
#include "platform/forms/error.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "roaddesign/lsection/canalio.h"
#include "roaddesign/lsection/canalsheet.h"
#include "shared/numbers/vb.h"
#include "tests/fuzz/support/fuzz.h"

namespace {
// Far fewer rows than a file may hold, so that one input's sheet stays within the fuzzer's time
// limit; a longer table is drawn by the same code.
constexpr std::size_t kMostDrawn = 2000;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lsection;
  const auto file = fuzz::writeInput("levels.csv", data, size);
  const CanalImport in = importCanalLines(sys::readLines(file));
  if (!in.refusal.empty()) {
    if (!in.rows.empty()) throw std::logic_error("a refused import with rows");
    return 0;
  }
  for (const CanalRow& row : in.rows) {
    if (row[ccol::Chn].empty()) throw std::logic_error("an imported row without a chainage");
    for (int c = ccol::Dist; c <= ccol::VRB; ++c) {
      const std::string& cell = row[static_cast<size_t>(c)];
      const bool blank = cell.find_first_not_of(" \t\r\n") == std::string::npos;
      double number = 0;
      if (!blank && vb::Trim(cell) != "--" && sys::readDecimal(cell, number) != sys::DecimalText::Number)
        throw std::logic_error("an imported number cell that is no number: " + cell);
    }
    const CanalImport back = importCanalLines({canalLine(row)});
    if (!back.refusal.empty() || back.rows.size() != 1)
      throw std::logic_error("a saved line does not import back");
    for (int c = ccol::Chn; c <= ccol::Rem; ++c)
      if (back.rows[0][static_cast<size_t>(c)] != row[static_cast<size_t>(c)])
        throw std::logic_error("a saved line imports back as another row: " + row[static_cast<size_t>(c)] +
                               " as " + back.rows[0][static_cast<size_t>(c)]);
  }
  if (in.rows.size() > kMostDrawn) return 0;
  CanalSheetInput sheet;
  sheet.rows = in.rows;
  sheet.boxes.minLevel = "95";
  sheet.boxes.maxLevel = "110";
  sheet.boxes.toChn = in.rows.empty() ? "" : in.rows.back()[ccol::Chn];
  if (!canalRefusal(sheet).empty()) return 0;
  cad::Document doc;
  try {
    drawCanalSheet(doc, sheet);
  } catch (const forms::Error&) {
    // A cell beyond the number range (the run time's overflow): the window names what was left
    // out.
  }
  return 0;
}
