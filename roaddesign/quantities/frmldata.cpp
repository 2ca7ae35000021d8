/*
 * Fills a grid with one row per record of the shared section recordset, under two heading rows.
 * The work happens once, in formLoad: it sets that recordset's index to Chn, walks it to the end
 * and leaves it there, so callers can't count on its earlier position. Failures are shown as a
 * message, and resizeEvent fits the grid to the window.
 */
#include "roaddesign/quantities/frmldata.h"

#include <QResizeEvent>

#include "platform/forms/ui.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/quantities/layerdata.h"
#include "roaddesign/section/project.h"
#include "shared/conv/isn.h"

namespace {

// Neighbouring columns repeat a text on purpose: row merging joins equal neighbours into one
// heading above their two sides.
const char* const kHead0[quantities::kSheetCols] = {
    "Chn.",       "Carriage",   "Carriage",    "Shoulder",    "Shoulder", "Formation", "Formation", "Camber%",
    "Camber%",    "SElev",      "Gutter",      "Gutter",      "Bot.Wid.", "Bot.Wid.",  "Depth",     "Depth",
    "InnerSdSlp", "InnerSdSlp", "OutterSdSlp", "OutterSdSlp", "WorkComp", "Fill.Slp",  "Cutt.Slp"};
// The order the cells of a row are filled in.
const int kFillOrder[quantities::kSheetCols] = {0,  9,  20, 1,  2,  3,  4,  5,  6,  7,  8, 10,
                                                11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22};

// The record alterations window's bar, when that window is open.
forms::ProgressBar* bar() { return forms::isLoaded<frmQuery>() ? forms::get<frmQuery>().pbr1 : nullptr; }

}  // namespace

frmLData::frmLData() {
  setCaption("Data in Excel Format");
  MSFG = new forms::FlexGridView(3, quantities::kSheetCols, 2, 1, body());
  resize(900, 500);
}

void frmLData::formLoad() {
  forms::FlexGrid& g = *MSFG;
  g.setRedraw(false);
  for (int c = 0; c < quantities::kSheetCols; ++c) {
    const bool whole = c == 0 || c == 9 || c >= 20;
    g.setTextMatrix(0, c, kHead0[c]);
    g.setTextMatrix(1, c, whole ? kHead0[c] : (c % 2 ? "Left" : "Right"));
    g.setColWidth(c, c == 0 ? 1000 : 650);
    for (int r = 0; r < 2; ++r) {
      g.setCellAlignment(r, c, forms::AlignCenterCenter);
      g.setCellFontBold(r, c, true);
    }
  }
  g.setMergeCells(forms::MergeMode::Free);
  g.setMergeRow(0, true);
  // These columns carry the same text in both heading rows, so merging joins the two cells into
  // one tall heading.
  for (int c : {0, 9, 20, 21, 22}) g.setMergeCol(c, true);
  g.setRows(3);
  forms::ProgressBar* pbr = bar();
  try {
    auto& ls = road::RsLSect;
    ls.setIndex("Chn");
    const long count = ls.recordCount();
    if (count > 0) {
      if (pbr) pbr->setVisible(true);
      long n = 0;
      for (ls.moveFirst(); !ls.eof(); ls.moveNext()) {
        auto cells = quantities::parameterCells([&](std::string_view f) { return ls.get(f); });
        // The last row is the blank one being filled, and a new blank follows each record. Three
        // records take the grid from 3 rows to 6, and the spare is then dropped, leaving 5.
        const int r = g.rows() - 1;
        for (int c : kFillOrder) g.setTextMatrix(r, c, cells[c]);
        g.setRows(g.rows() + 1);
        if (pbr) pbr->setValue(static_cast<int>(++n * 100 / count));
      }
      g.setRows(g.rows() - 1);
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
  // Loading always ends with the bar hidden, also after a failure.
  if (pbr) pbr->setVisible(false);
  g.setRedraw(true);
}

void frmLData::resizeEvent(QResizeEvent* e) {
  forms::Window::resizeEvent(e);
  const int w = forms::pixelsToTwips(width()), h = forms::pixelsToTwips(height());
  int gw = MSFG->width(), gh = MSFG->height();
  // Sizes are compared in twips. At or below the limit the grid keeps its present size, so the
  // subtraction can't give a tiny or negative one.
  if (w > 5000) gw = forms::twipsToPixels(w - 375);
  if (h > 1550) gh = forms::twipsToPixels(h - 780);
  MSFG->setGeometry(forms::twipsToPixels(120), forms::twipsToPixels(120), gw, gh);
}
