// Grade points read from a polyline drawn over a drawn longitudinal section: each vertex (x, y)
// of the polyline, in drawing units, becomes a chainage and a level by inverting the sheet's
// axes, given the sheet's origin chainage, its datum and its horizontal scale 1:H (the vertical
// scale taken as a tenth of it):
//
//   chainage = start + 10 * s * x  metres        level = datum + y * s  metres,   s = H / 1000
//
// The pick makes one grade-point row per vertex and one list line; the quick listing only lists
// the vertices, at s = 1. The window asks the answers and does the selection; this works on the
// answers and the vertices.
//
//   lsection::PickAnswers a;
//   if (const std::string why = lsection::readPickAnswers("95", "01-250", "1000", a); !why.empty())
//     ... message, nothing picked ...
//   const lsection::Picked p = lsection::pickRows(polyline.coordinates(), a);
//   lsection::showPickRows(grid, p);
//
// Each answer is read by the number rule and refused by its name ("Datum: "1OO" is not a level
// ..."): a datum of "1OO" (letters O) is no datum of 1, which would put every picked level 99 m
// low.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/document.h"
#include "platform/forms/flexgrid.h"
#include "shared/conv/fieldrange.h"

namespace lsection {

// The datum answered, a level by the number rule (a blank answer is 0), as its whole part
// rounded down (94.7 gives 94, -0.5 gives -1); refused naming "Datum".
road::Checked pickDatum(std::string_view typed);
// The start chainage answered, a chainage text ("01-250", "01-250X" and "01-250.5" are 1,250 m,
// 1,250 m and 1,250.5 m), in metres; refused naming "Starting Chainage".
road::Checked pickStart(std::string_view typed);
// The scale factor s = H / 1000 of the horizontal scale H answered: a scale that can be drawn (1
// or more) by the number rule; a blank answer or 0 counts as 1:1000. Refused naming "Horizontal
// Scale".
road::Checked pickScaleFactor(std::string_view typed);

struct PickAnswers {
  std::int16_t datum = 0;  // metres
  double start = 0;        // metres
  double scale = 1;        // s
};

// The three answers of the pick into `a`, or the first one's refusal (and `a` as it was).
std::string readPickAnswers(std::string_view datum, std::string_view start, std::string_view scale,
                            PickAnswers& a);

// The grade-point rows (columns SNo to F.R.L.) and list lines of one polyline.
struct Picked {
  std::vector<std::array<std::string, 5>> rows;
  std::vector<std::string> lines;
};
// Row n for vertex n: its number, the chainage text, from row 2 the distance from the vertex
// before ("#0.###", both chainages first rounded to the metre's thousandth in single precision)
// and the horizontal distance per metre of rise ("#0.00"; "0" on the level), the level
// ("#0.000"). List line: kilometres "#0.000", ", ", level "#0.000". `xy` is x0, y0, x1, y1 ...
// (a lone last number is no vertex).
Picked pickRows(const std::vector<double>& xy, const PickAnswers& a);
// The quick listing's lines at s = 1: kilometres "#0./000" (1.3 km is "1./300"), ", ", level
// "#0.000".
std::vector<std::string> quickLines(const std::vector<double>& xy, std::int16_t datum, double start);

// The grid holds exactly the picked rows (other columns empty); no vertex leaves it as it was.
void showPickRows(forms::FlexGrid& g, const Picked& p);

// The marker application of a drawn section's datum text and the message listing an entity's
// marker data: "MY_APP xdata on <object name>:", an empty line, then "<group code>: <value>" per
// item, or "NONE".
inline constexpr const char* kMarkerApp = "MY_APP";
std::string markerMessage(std::string_view objectName, const std::vector<cad::XDataItem>& items);

// The first of "SS1" ... "SS999" that names no selection set of `doc`; empty when all do.
std::string freeSelectionSetName(cad::Document& doc);

}  // namespace lsection
