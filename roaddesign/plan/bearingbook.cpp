/*
 * Copies the apex grid's texts into a one-sheet workbook below the project name and a title; put
 * decides whether a text is kept literally.
 */
#include "roaddesign/plan/bearingbook.h"

#include "roaddesign/plan/alignment.h"

namespace plan {

namespace {

void put(sheet::Cell& cell, std::string_view text) {
  if (!text.empty() && text.front() == '=')
    cell.setText(text);
  else
    cell.setValue(text);
}

}  // namespace

sheet::Workbook makeBearingBook(const forms::FlexGrid& g, std::string_view projectName) {
  sheet::Workbook book;
  book.setTitle("Bearing Statement");
  book.setSubject("Bearing Statement");
  sheet::Worksheet& ws = book.sheet("Sheet1");
  put(ws.cell(1, 1), projectName);
  ws.cell(2, 1).setText("Bearing Statement");
  // Grid row 0 holds the headings, and grid column 1 matches sheet column A.
  for (int r = 0; r < g.rows(); ++r)
    for (int c = kApex; c <= kIncluded; ++c) put(ws.cell(r + 3, c), g.textMatrix(r, c));
  return book;
}

}  // namespace plan
