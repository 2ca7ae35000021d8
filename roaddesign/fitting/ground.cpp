/*
 * Finds grid readings whose ground or formation level a calculation could not use, and words the
 * refusal for the user. The ground finders walk the data rows from 1 down, stop at the first bad
 * cell and return its row with a message; they leave the grid untouched. Only showGroundRefusal
 * and levelsInRange move the current cell and the focus, both through showRefusalAtCell. Texts are
 * judged as they stand in the grid, so a finder has to run before a calculation writes its levels.
 */
#include "roaddesign/fitting/ground.h"

#include "platform/sys/text.h"
#include "roaddesign/fitting/cellread.h"
#include "roaddesign/fitting/gridops.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/nolevel.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

// Row 1 counts as the centre whatever its side cell says, so the advice to delete a reading is
// never given for it.
bool isCentre(const forms::FlexGrid& g, int row) {
  const std::string& side = g.textMatrix(row, 0);
  return row == 1 || (!side.empty() && side[0] == 'C');
}

// "Row 4, G.R.L.: the reading at Left 3" or "Row 1, G.R.L.: the centre reading".
std::string readingNamed(const forms::FlexGrid& g, int row) {
  const std::string where = road::rowCell(row, "G.R.L.") + ": ";
  if (isCentre(g, row)) return where + "the centre reading";
  return where + "the reading at " + g.textMatrix(row, 0) + " " + vb::Trim(g.textMatrix(row, 1));
}

// Why 0.000 cannot stand and what to type instead: a level the rounding step keeps off 0.
std::string zeroLevelAdvice(const forms::FlexGrid& g, int row, float step) {
  // A step of 0.005 advises at least 0.005 m; no step, or one below a millimetre, advises 0.001 m,
  // the least that three decimals can show.
  const float least = step >= 0.001f ? step : 0.001f;
  return "; a ground level of 0.000 reads as no level in the project's files: type one at least " +
         vb::CStr(least) + " m above or below 0 m" + (isCentre(g, row) ? "." : ", or delete the reading.");
}

std::string typedLevel(const forms::FlexGrid& g, int row) {
  return std::string(sys::trimBlanks(g.textMatrix(row, kGrlColumn)));
}

// A refusal shown with what it stops, the grid's current cell on the cell it names and the focus
// on the grid.
void showRefusalAtCell(forms::FlexGrid& g, FitMessages& ui, int row, int col, const std::string& message,
                       const std::string& stops) {
  g.setRow(row);
  g.setCol(col);
  ui.msgBox(message + " " + stops);
  ui.setFocus("MSFG");
}

}  // namespace

// Val takes the leading number, so "0.000" and text without a number both hold no level, while
// "-0.2" is a level below the datum.
bool holdsGroundLevel(const std::string& t) {
  const std::string_view s = sys::trimBlanks(t);
  return !(s.empty() || s == "-" || s == "--") && vb::Val(s) != 0;
}

// The colour of the Offset cell is the only mark of an inserted row; recolouring it changes which
// rows are checked.
bool insertedRow(const forms::FlexGrid& g, int row) { return g.cellBackColor(row, 1) == kCalcColor; }

// The level is narrowed to single precision before it is rounded; a step of 0 or less leaves it
// unrounded.
float fittedLevel(double level, float step) {
  const float v = cellread::single(level);
  return step > 0 ? road::objG2().Rond(v, step) : v;
}

// The finders call this once holdsGroundLevel has failed, so a numeric text here is one that reads
// 0, such as "0.000"; "--" or an empty cell takes the second message.
GroundRefusal groundRefusal(const forms::FlexGrid& g, int row, float step) {
  const std::string t = typedLevel(g, row);
  if (vb::IsNumeric(t))
    return {row, readingNamed(g, row) + " has the ground level " + t + zeroLevelAdvice(g, row, step)};
  return {row, readingNamed(g, row) + " has no ground level; type its ground level" +
                   (isCentre(g, row) ? "." : " or delete the reading.")};
}

GroundRefusal levelLostRefusal(const forms::FlexGrid& g, int row, LevelLost how, float step) {
  std::string why;
  switch (how) {
    case LevelLost::Rounded:
      why = " has the ground level " + typedLevel(g, row) + ", which the rounding step " + vb::CStr(step) +
            " makes 0.000";
      break;
    case LevelLost::Decimals:
      why = " has the ground level " + typedLevel(g, row) + ", which the grid's three decimals make 0.000";
      break;
    case LevelLost::Interpolated:
      why = " has no ground level, and the one interpolated between its neighbours is 0.000";
      break;
  }
  return {row, readingNamed(g, row) + why + zeroLevelAdvice(g, row, step)};
}

GroundRefusal readingWithoutGround(const forms::FlexGrid& g, float step) {
  if (g.cols() <= kGrlColumn) return {};
  for (int r = 1; r < g.rows(); ++r) {
    if (insertedRow(g, r)) continue;
    if (!holdsGroundLevel(g.textMatrix(r, kGrlColumn))) return groundRefusal(g, r, step);
  }
  return {};
}

// The emptiness test comes first, so a level that reaches the rounding below was not 0 as typed.
GroundRefusal groundAFitLoses(const forms::FlexGrid& g, float step) {
  if (g.cols() <= kGrlColumn) return {};
  for (int r = 1; r < g.rows(); ++r) {
    if (insertedRow(g, r)) continue;
    const std::string& t = g.textMatrix(r, kGrlColumn);
    if (!holdsGroundLevel(t)) return groundRefusal(g, r, step);
    // What the fit writes for the level, as the grid shows it.
    const float level = fittedLevel(cellread::val(t), step);
    // With a step of 0.005, "0.002" rounds to 0 and is reported as Rounded; with no step, "0.0004"
    // stays above 0 but shows as 0.000, and is reported as Decimals.
    if (road::readsAsNoLevel(level))
      return levelLostRefusal(g, r, step > 0 && level == 0 ? LevelLost::Rounded : LevelLost::Decimals, step);
  }
  return {};
}

void showGroundRefusal(forms::FlexGrid& g, FitMessages& ui, const GroundRefusal& why,
                       const std::string& stops) {
  showRefusalAtCell(g, ui, why.row, kGrlColumn, why.message, stops);
}

road::LevelCellRefusal levelBeyondRange(const forms::FlexGrid& g, bool passInserted) {
  if (g.cols() <= 3) return {};
  // Returning no value passes the row over; otherwise the cell's number goes with its text.
  return road::levelBeyondRange(g.rows(), [&g, passInserted](int r, int c) -> std::optional<road::LevelCell> {
    if (passInserted && insertedRow(g, r)) return std::nullopt;
    const std::string& t = g.textMatrix(r, c);
    return road::LevelCell{cellread::val(t), t};
  });
}

bool levelsInRange(forms::FlexGrid& g, FitMessages& ui, bool passInserted, const std::string& stops) {
  const road::LevelCellRefusal why = levelBeyondRange(g, passInserted);
  if (!why.refused()) return true;
  showRefusalAtCell(g, ui, why.row, why.col, why.message, stops);
  return false;
}

}  // namespace fitting
