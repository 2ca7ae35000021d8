/*
 * Reads the stroke font file into a table of pen flag, X and Y. The current code and point number
 * carry over from line to line, and each point is written as it is read, so an error keeps what
 * came before it.
 */
#include "shared/font/fnttbl.h"

#include <fstream>

#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"

namespace road {
namespace {

// Characters `start` (1-based) to start + length - 1, as the run time's Mid does; a negative
// length is an invalid call.
std::string mid(const std::string& s, long start, long length) {
  if (length < 0) throw vb::InvalidCall();
  // Past the end the result is empty, where substr alone could throw.
  if (start > static_cast<long>(s.size())) return {};
  return s.substr(start - 1, length);
}

}  // namespace

FntTbl& fntTbl() {
  static FntTbl table;
  return table;
}

FontLoad LodFnt(const std::filesystem::path& fontFile, FntTbl& table) {
  FontLoad result;
  std::ifstream in(fontFile, std::ios::binary);
  if (!in) return result;
  result.found = true;
  int code = 0;
  int point = 0;
  try {
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
      any = true;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '%') {
        code = vb::CInt(vb::CDbl(mid(line, 2, 3)));
        point = 0;
        continue;
      }
      float pen = 1;
      if (!line.empty() && line[0] == '*') {
        // The star is removed before the columns are counted, so X starts at character 1 either
        // way.
        pen = 0;
        line.erase(0, 1);
      }
      long len = static_cast<long>(line.size());
      float x = vb::CSng(mid(line, 1, 6));
      // "-1.250 2.500" has 12 characters: X is the first six, Y the five from character 8, 2.500.
      // Under seven characters the length turns negative and mid throws.
      float y = vb::CSng(mid(line, (!line.empty() && line[0] == '-') ? 8 : 7, len - 7));
      // Checked before the write, which has no bounds check of its own.
      if (code < 0 || code >= kFontCodes || point >= kFontPoints) throw vb::SubscriptOutOfRange();
      table.pts[code][point] = {pen, x, y};
      ++point;
    }
    // A file without any line fails its first read.
    if (!any) throw forms::Error(62, "Input past end of file");
  } catch (const forms::Error& e) {
    result.error = e.description();
  }
  return result;
}

FontLoad LodFnt(const std::filesystem::path& programDir) {
  auto file = sys::findFile(programDir, "fnt.fnt");
  return file ? LodFnt(*file, fntTbl()) : FontLoad{};
}

}  // namespace road
