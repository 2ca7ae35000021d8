/*
 * Builds two fixed lines of text and writes the header line to disk; the new content is complete
 * in a part file before the rename touches the target.
 */
#include "roaddesign/section/contour.h"

#include <cstdio>
#include <fstream>

#include "platform/sys/sys.h"

namespace road {

const std::string& contourHeader() {
  static const std::string h =
      " 250       9        0         -8        5         2         Pelorin V. Dovesk";
  return h;
}

// For example -8 becomes -08.000, 0 becomes 000.000 and 8 becomes 008.000, run together without
// separators.
std::string contourOffsetsLine() {
  std::string s = "Pelorin ";
  for (int off = -8; off <= 8; off += 2) {
    char buf[16];
    // Seven characters, three decimals, leading zeros; a minus sign takes the first zero's place.
    if (off < 0)
      std::snprintf(buf, sizeof buf, "-%06.3f", static_cast<double>(-off));
    else
      std::snprintf(buf, sizeof buf, "%07.3f", static_cast<double>(off));
    s += buf;
  }
  return s;
}

void writeContourFile(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const fs::path tmp = sys::partFile(file);
  std::error_code ec;
  fs::remove(tmp, ec);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw sys::FileError(75, "Path/File access error");
    out << contourHeader() << "\r\n";
    // Closed before the test because buffered text may fail only when flushed, and the destructor
    // would drop that error.
    out.close();
    if (!out) throw sys::FileError(75, "Path/File access error");
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    fs::remove(tmp, ec);
    throw sys::FileError(75, "Path/File access error");
  }
}

}  // namespace road
