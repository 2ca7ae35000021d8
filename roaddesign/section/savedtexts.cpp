#include "roaddesign/section/savedtexts.h"

#include <algorithm>

#include "platform/sys/text.h"
#include "roaddesign/fitting/gridops.h"

namespace section {

namespace {

constexpr const char* kColumnNames[] = {"Side", "Offset", "G.R.L.", "F.R.L.", "Filing", "Cuting", "Area"};

// The marks the load and the fit write for a level or an area of 0: "--" (the load, the fit's
// stages) and "-" (the fit's closing pass writes it in every cell of 0 right of the offset).
bool isNoValueMark(const std::string& text) {
  const std::string_view t = sys::trimBlanks(text);
  return t == "--" || t == "-";
}

}  // namespace

GridReadings readingsToStore(const forms::FlexGrid& g) {
  GridReadings out;
  out.readings.reserve(static_cast<size_t>(std::max(g.rows() - 1, 0)));
  // The cell's number, or the refusal naming the cell (its name made only then).
  auto number = [&](int r, int c, road::Field f, bool noValueMark, float& value) {
    const std::string& text = g.textMatrix(r, c);
    if (noValueMark && isNoValueMark(text)) {
      value = 0;
      return true;
    }
    const road::Checked checked = road::checkNumber(text, f, {});
    if (checked.ok()) {
      value = static_cast<float>(checked.value);
      return true;
    }
    out.refusal = {r, c, road::checkNumber(text, f, road::rowCell(r, kColumnNames[c])).refusal};
    return false;
  };
  for (int r = 1; r < g.rows(); ++r) {
    road::Reading x;
    const std::string& side = g.textMatrix(r, savecol::Side);
    const char s = side.empty() ? '\0' : side.front();
    if (s != 'L' && s != 'R' && s != 'C') {
      out.refusal = {r, savecol::Side,
                     road::rowCell(r, "Side") + ": \"" + side + "\" is not a side (Left, Right or Center)."};
      break;
    }
    x.side.assign(1, s);
    x.calc = g.cellBackColor(r, savecol::Offset) == fitting::kCalcColor;
    if (!number(r, savecol::Offset, road::Field::Single, false, x.oft) ||
        !number(r, savecol::Grl, road::Field::Level, true, x.grl) ||
        !number(r, savecol::Frl, road::Field::Level, true, x.frl) ||
        !number(r, savecol::Area, road::Field::Single, true, x.area))
      break;
    out.readings.push_back(std::move(x));
  }
  if (out.refusal.refused()) out.readings.clear();
  return out;
}

}  // namespace section
