#include "roaddesign/quantities/areadetail.h"

#include <cmath>

#include "shared/numbers/vb.h"

namespace road {

namespace {

constexpr const char* kEol = "\r\n";

enum class Kind { None, Filling, Cutting };

}  // namespace

void appendAreaDetail(std::string& out, const StatementSection& s) {
  if (s.readings.empty()) return;
  out += ",,,Chn : " + s.chn + kEol;
  out += "Side,Offset,Dist,GRL,FRL,Height,Mean,Filling,Depth,Mean,Cutting";
  out += kEol;

  const StatementReading& first = s.readings.front();
  float prevOft = first.oft;
  char prevSide = first.side;
  const float centreHeight = std::fabs(first.frl - first.grl);
  float prevHeight = 0;
  // The kind lasts for the whole chainage: a level reading at the start of a side takes the
  // kind of the last filling or cutting reading before it.
  Kind kind = Kind::None;

  for (const StatementReading& r : s.readings) {
    if (r.frl == 0) continue;  // no formation level: no strip ends here
    float width;
    if (r.side != prevSide) {
      width = r.oft;  // a new side measures from the centre line
      prevHeight = centreHeight;
    } else {
      width = r.oft - prevOft;
    }
    const float height = std::fabs(r.frl - r.grl);
    out += r.side;
    out += ',' + vb::Format(r.oft, " #0.00#") + ',' + vb::Format(width, "#0.00#") + ',' +
           vb::Format(r.grl, "#0.000") + ',' + vb::Format(r.frl, "#0.000") + ',';
    const bool filling = r.frl > r.grl || (r.frl == r.grl && kind == Kind::Filling);
    const bool cutting = r.frl < r.grl || (r.frl == r.grl && kind == Kind::Cutting);
    if (filling || cutting) {
      const float mean = width == 0 ? 0.0f : (height + prevHeight) / 2;
      if (cutting) out += ", , ,";
      out += vb::Format(height, "#0.000") + ',' + vb::Format(mean, "#0.000") + ',' +
             vb::Format(mean * width, "#0.000");
      if (r.frl > r.grl) kind = Kind::Filling;
      if (r.frl < r.grl) kind = Kind::Cutting;
    }
    out += kEol;
    prevHeight = height;
    prevOft = r.oft;
    prevSide = r.side;
  }

  out += ",,Total:,,,,," + vb::Format(s.lfa + s.rfa, "#0.00") + ",,," + vb::Format(s.lca + s.rca, "#0.00");
  out += kEol;
  out += kEol;
}

std::string areaDetailText(const StatementInput& sections) {
  std::string out;
  for (const StatementSection& s : sections) appendAreaDetail(out, s);
  return out;
}

}  // namespace road
