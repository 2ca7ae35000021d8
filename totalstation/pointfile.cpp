#include "totalstation/pointfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/sys/sys.h"
#include "platform/sys/text.h"

namespace tostavi {

namespace {

constexpr int kProgressEvery = 8192;
constexpr size_t kShownChars = 60;

// A plain decimal ("-12.5", "500000.125") reads the same through from_chars as through the
// number rule (sys::readDecimal), many times faster; everything else takes the rule's own path.
bool plainDecimal(std::string_view s, double& out) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  size_t digits = 0;
  bool point = false;
  for (size_t j = i; j < s.size(); ++j) {
    char c = s[j];
    if (c >= '0' && c <= '9')
      ++digits;
    else if (c == '.' && !point)
      point = true;
    else
      return false;
  }
  if (digits == 0) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (out == 0) out = 0;  // no negative zero from text
  return true;
}

// What a field holds by the number rule: a whole decimal number with blanks around it, or none
// ("12a", "&H1A" and "1O" are none, as an empty field is), or one too large for any number.
sys::DecimalText fieldNumber(std::string_view field, double& out) {
  if (plainDecimal(sys::trimBlanks(field), out)) return sys::DecimalText::Number;
  return sys::readDecimal(field, out);
}

// The point number: a field that holds no number gives point 0, marked as not numbered with the
// field's text; false for one beyond the range of numbers.
bool pointNumber(std::string_view field, SurveyPoint& p) {
  p.srno = 0;
  switch (fieldNumber(field, p.srno)) {
    case sys::DecimalText::Number:
      return true;
    case sys::DecimalText::NotANumber:
      p.srno = 0;
      p.numbered = false;
      p.numberText.assign(field);
      return true;
    case sys::DecimalText::OutOfRange:
      break;
  }
  return false;
}

// A coordinate or level: a number as a whole.
bool wholeNumber(std::string_view field, double& out) {
  return fieldNumber(field, out) == sys::DecimalText::Number;
}

size_t characters(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string lowerKey(std::string_view s) { return sys::toLower(s); }

}  // namespace

double cellOf(double v) { return std::floor(v / 50); }

PointFile readPointFile(std::string_view bytes, const std::function<void(int lines)>& progress) {
  PointFile out;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Remarks are few and repeat from line to line: look the last one up first.
  std::unordered_map<std::string, size_t> seen;
  std::string lastRemark;
  bool haveLast = false;
  out.points.reserve(bytes.size() / 40);
  sys::preferLargePages(out.points.data(), out.points.capacity() * sizeof(SurveyPoint));

  size_t pos = 0;
  const size_t n = bytes.size();
  while (pos < n) {
    size_t end = pos;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end;
    if (pos < n && bytes[pos++] == '\r' && pos < n && bytes[pos] == '\n') ++pos;
    ++out.lines;
    if (progress && out.lines % kProgressEvery == 0) progress(out.lines);
    if (line.empty()) continue;

    auto fail = [&](const char* reason) {
      out.fault = PointFileFault{out.lines, std::string(line), reason};
      out.points.clear();
      out.remarks.clear();
    };
    std::string_view f[5];
    size_t commas = 0, start = 0;
    for (size_t i = 0; i < line.size() && commas < 5; ++i) {
      if (line[i] != ',') continue;
      f[commas] = line.substr(start, i - start);
      ++commas;
      start = i + 1;
    }
    if (commas < 5) f[commas] = line.substr(start);
    if (commas < 3) {
      fail("fewer than four fields");
      return out;
    }
    SurveyPoint p;
    p.line = out.lines;
    if (!pointNumber(f[0], p)) {
      fail("a point number beyond the range of numbers");
      return out;
    }
    if (!wholeNumber(f[1], p.x) || !wholeNumber(f[2], p.y) || !wholeNumber(f[3], p.z)) {
      fail("a coordinate or level that is blank or not a number");
      return out;
    }
    if (!(std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest && std::fabs(p.z) <= kFarthest)) {
      fail("a coordinate or level beyond 100,000 km");
      return out;
    }
    if (characters(f[4]) > kRemarkChars) {
      fail("a remark longer than 50 characters");
      return out;
    }
    p.rm.assign(f[4]);
    p.xc = cellOf(p.x);
    p.yc = cellOf(p.y);
    if (!haveLast || p.rm != lastRemark) {
      std::string key = lowerKey(p.rm);
      if (seen.find(key) == seen.end()) {
        seen.emplace(std::move(key), out.remarks.size());
        out.remarks.push_back(p.rm);
      }
      lastRemark = p.rm;
      haveLast = true;
    }
    out.points.push_back(std::move(p));
  }
  if (progress) progress(out.lines);
  if (out.points.empty()) {
    out.fault = PointFileFault{0, {}, "no point"};
    return out;
  }
  std::stable_sort(out.remarks.begin(), out.remarks.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(sys::lowerAscii(x)) < static_cast<unsigned char>(sys::lowerAscii(y));
    });
  });
  return out;
}

std::string pointFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) throw sys::FileError(75, "Path/File access error: '" + file.string() + "'");
  // Read in one piece into a buffer of the file's size: a file of a million points is tens
  // of megabytes, and growing a buffer by doubling would write it several times.
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size));
  sys::preferLargePages(bytes.data(), bytes.capacity());
  bytes.resize(static_cast<size_t>(size));
  in.seekg(0);
  in.read(bytes.data(), size);
  if (in.gcount() != size) throw sys::FileError(75, "Path/File access error: '" + file.string() + "'");
  return bytes;
}

std::string faultMessage(const PointFileFault& f) {
  if (f.line == 0) return "There is no point in this File. Select another File...";
  std::string shown = f.text;
  size_t chars = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80 && chars++ == kShownChars) {
      shown.resize(i);
      break;
    }
  }
  std::string why = f.reason;
  if (!why.empty()) why = "\n" + std::string(1, sys::upperAscii(why[0])) + why.substr(1) + ".";
  return "File Format Is Not Valid. Select another File...\nLine " + std::to_string(f.line) + ": " + shown +
         why;
}

}  // namespace tostavi
