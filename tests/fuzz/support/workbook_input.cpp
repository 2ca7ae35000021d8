/*
 * Turns one fuzz input into a workbook file: input starting with "PK" is written byte for byte,
 * and other input is cut line by line into named parts, which are then zipped.
 */
#include "tests/fuzz/support/workbook_input.h"

#include <string>

#include "tests/fuzz/support/fuzz.h"
#include "tests/platform/sheet/zip_fixture.h"

namespace fuzz {

void writeWorkbook(const std::filesystem::path& file, std::string_view input) {
  if (input.substr(0, 2) == "PK") {
    writeInput(file, input);
    return;
  }
  sheet_test::Parts parts;
  std::size_t at = 0;
  while (at < input.size()) {
    std::size_t end = input.find('\n', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(at, end - at);
    // Lines ahead of the first "@@ " line belong to no part and are dropped.
    if (line.substr(0, 3) == "@@ ")
      parts.emplace_back(std::string(line.substr(3)), std::string());
    else if (!parts.empty())
      parts.back().second.append(line).append("\n");
    at = end + 1;
  }
  std::filesystem::remove(file);
  sheet_test::writeZip(file, parts);
}

}  // namespace fuzz
