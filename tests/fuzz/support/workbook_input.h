// Workbook inputs: an .xlsx file as it is ("PK" first), or its parts as text, packed into one here
// so that mutations reach the XML the reader parses (a changed byte of a packed file only fails
// the archive's checksum). The text form: each part starts with a line "@@ <entry name>".
#pragma once

#include <filesystem>
#include <string_view>

namespace fuzz {

// Writes the workbook of `input` to `file`.
void writeWorkbook(const std::filesystem::path& file, std::string_view input);

}  // namespace fuzz
