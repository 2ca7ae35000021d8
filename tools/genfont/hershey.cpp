#include "tools/genfont/hershey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace genfont {
namespace {

std::string fixed3(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", static_cast<double>(v));
  std::string s = b;
  return s == "-0.000" ? "0.000" : s;
}

// X takes characters 1 to 6 exactly: a negative X starts the line with its sign, so it must
// fill all six; a positive one is padded with blanks in front.
std::string xField(float v) {
  for (int dec = 3; dec >= 0; --dec) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", dec, static_cast<double>(v));
    std::string s = b;
    if (s[0] == '-' && std::strtod(s.c_str(), nullptr) == 0) s.erase(0, 1);
    if (s.size() <= 6) return std::string(6 - s.size(), ' ') + s;
  }
  return "0.000 ";  // out of the font's range; never produced by Hershey glyphs
}

double distanceToSegment(std::pair<int, int> p, std::pair<int, int> a, std::pair<int, int> b) {
  double vx = b.first - a.first, vy = b.second - a.second;
  double wx = p.first - a.first, wy = p.second - a.second;
  double len2 = vx * vx + vy * vy;
  double t = len2 == 0 ? 0 : std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0);
  double dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

std::vector<Glyph> parseJhf(const std::string& text) {
  std::vector<Glyph> glyphs;
  std::istringstream in(text);
  std::string line, record;
  size_t wanted = 0;
  auto finish = [&]() {
    Glyph g;
    std::string pairs = record.substr(8);
    if (pairs.size() >= 2) {
      g.left = pairs[0] - 'R';
      g.right = pairs[1] - 'R';
    }
    std::vector<std::pair<int, int>> stroke;
    for (size_t i = 2; i + 1 < pairs.size(); i += 2) {
      if (pairs[i] == ' ' && pairs[i + 1] == 'R') {
        if (!stroke.empty()) g.strokes.push_back(stroke);
        stroke.clear();
      } else {
        stroke.push_back({pairs[i] - 'R', pairs[i + 1] - 'R'});
      }
    }
    if (!stroke.empty()) g.strokes.push_back(stroke);
    glyphs.push_back(g);
    record.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (record.empty()) {
      if (line.size() < 8) continue;
      record = line;
      wanted = 8 + 2 * static_cast<size_t>(std::atoi(line.substr(5, 3).c_str()));
    } else {
      record += line;
    }
    if (record.size() >= wanted) finish();
  }
  return glyphs;
}

std::vector<FontPoint> glyphPoints(const Glyph& glyph, int baseline, int maxPoints) {
  auto strokes = glyph.strokes;
  auto count = [&]() {
    size_t n = 1;  // the move to the next character
    for (const auto& s : strokes) n += s.size();
    return n;
  };
  // Drop the inner stroke point whose removal changes its stroke least, until the glyph fits.
  while (count() > static_cast<size_t>(maxPoints)) {
    double best = std::numeric_limits<double>::max();
    size_t bs = 0, bp = 0;
    for (size_t s = 0; s < strokes.size(); ++s)
      for (size_t p = 1; p + 1 < strokes[s].size(); ++p) {
        double d = distanceToSegment(strokes[s][p], strokes[s][p - 1], strokes[s][p + 1]);
        if (d < best) best = d, bs = s, bp = p;
      }
    if (best == std::numeric_limits<double>::max()) break;  // only end points left
    strokes[bs].erase(strokes[bs].begin() + static_cast<long>(bp));
  }

  std::vector<FontPoint> out;
  float cx = 0, cy = 0;
  auto to = [&](bool pen, float x, float y) {
    out.push_back({pen, x - cx, y - cy});
    cx = x;
    cy = y;
  };
  for (const auto& s : strokes)
    for (size_t p = 0; p < s.size(); ++p)
      to(p > 0, static_cast<float>(s[p].first - glyph.left), static_cast<float>(baseline - s[p].second));
  to(false, static_cast<float>(glyph.right - glyph.left), 0);
  return out;
}

std::string pointLine(const FontPoint& p) {
  // Y is read from character 7 up to one character before the end (from character 8 to the end
  // when the line begins with "-"): a blank before it and a trailing "0" after its decimals
  // serve both readings.
  return std::string(p.pen ? "" : "*") + xField(p.dx) + " " + fixed3(p.dy) + "0";
}

std::string fontFile(const std::vector<Glyph>& glyphs, int firstCode, int baseline) {
  std::string out;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    int code = firstCode + static_cast<int>(i);
    if (code > 255) break;
    char head[16];  // room for any int, though codes stop at 255
    std::snprintf(head, sizeof head, "%%%03d", code);
    out += head;
    out += "\r\n";
    for (const FontPoint& p : glyphPoints(glyphs[i], baseline)) out += pointLine(p) + "\r\n";
  }
  return out;
}

}  // namespace genfont
