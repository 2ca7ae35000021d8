/*
 * Builds comma-separated text in memory and puts it on disk in two steps. FileBeside writes the
 * part file in its constructor, place() renames it over the target, and the destructor removes a
 * part that was not placed.
 */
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
    // Plain cells are appended directly, without the temporary string csvCell would make.
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
      out += cell;
    else
      out += csvCell(cell);
    out += ',';
  }
  out += "\r\n";
}

FileBeside::FileBeside(const std::filesystem::path& file, std::string_view text)
    : file_(file), part_(sys::partFile(file)) {
  std::ofstream out(part_, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing flushes the buffer, so a failure that shows only then is seen by the test below.
  out.close();
  if (!out) {
    std::error_code ec;
    // The destructor does not run when the constructor throws, so the part is removed here.
    std::filesystem::remove(part_, ec);
    throw sys::FileError(75, "The file " + file_.string() + " could not be written.");
  }
}

FileBeside::~FileBeside() {
  if (placed_) return;
  std::error_code ec;
  std::filesystem::remove(part_, ec);
}

void FileBeside::place() {
  std::error_code ec;
  std::filesystem::rename(part_, file_, ec);
  if (ec) throw sys::FileError(75, "The file " + file_.string() + " could not be written.");
  placed_ = true;
}

void writeWholeFile(const std::filesystem::path& file, std::string_view text) {
  FileBeside(file, text).place();
}

}  // namespace road
