#include "shared/csv/csv.h"

#include <fstream>
#include <system_error>

#include "platform/sys/sys.h"

namespace road {

std::string csvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void appendCsvLine(std::string& out, std::span<const std::string> cells) {
  for (const std::string& cell : cells) {
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
      out += cell;
    else
      out += csvCell(cell);
    out += ',';
  }
  out += "\r\n";
}

void writeWholeFile(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path part = sys::partFile(file);
  std::error_code ec;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    throw sys::FileError(75, "The file " + file.string() + " could not be written.");
  }
}

}  // namespace road
