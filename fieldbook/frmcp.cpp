/*
 * Shows the list handed to setRows and writes it out on a double click. formLoad fills the heading
 * row, which setRows keeps while it replaces the rows below. The file is made from the grid
 * itself, hidden column included, and takes its name from the field book open at the moment of the
 * click.
 */
#include "fieldbook/frmcp.h"

#include "fieldbook/exchange.h"
#include "fieldbook/frmgrl.h"
#include "platform/forms/ui.h"
#include "shared/csv/csv.h"

namespace fieldbook {

frmCP::frmCP() {
  setCaption("All Change Points.");
  MSFG = new forms::FlexGridView(2, kCpCols, 1, 0, body());
  MSFG->setGeometry(forms::twipsToPixels(120), forms::twipsToPixels(120), forms::twipsToPixels(9600),
                    forms::twipsToPixels(4500));
  MSFG->onDblClick = [this] { MSFG_DblClick(); };
  resize(forms::twipsToPixels(10100), forms::twipsToPixels(5610));
}

void frmCP::formLoad() {
  for (int c = 0; c < kCols; ++c) {
    MSFG->setTextMatrix(0, c, kHeadings[c]);
    MSFG->setColWidth(c, kColWidths[c]);
    MSFG->setCellAlignment(0, c, forms::AlignCenterTop);
    MSFG->setCellFontBold(0, c, true);
  }
  // The book's row number rides along unseen.
  MSFG->setColWidth(kCols, 1);
  MSFG->select(1, 0, 1, 0);
}

void frmCP::resizeEvent(QResizeEvent* e) {
  forms::Window::resizeEvent(e);
  applyResizeRule(*this, *MSFG, 500);
}

void frmCP::setRows(const std::vector<CpRow>& rows) {
  MSFG->setRedraw(false);
  // Cutting back to the headings first drops the old rows, so an empty list does not keep an old
  // one. At least one blank row then stays below the headings.
  MSFG->setRows(1);
  MSFG->setRows(1 + static_cast<int>(std::max<size_t>(rows.size(), 1)));
  for (size_t k = 0; k < rows.size(); ++k)
    for (int c = 0; c < kCpCols; ++c) MSFG->setTextMatrix(static_cast<int>(k) + 1, c, rows[k][c]);
  MSFG->setRedraw(true);
}

void frmCP::MSFG_DblClick() {
  const std::filesystem::path& book = forms::get<frmGrl>().bookPath();
  if (book.empty()) {
    forms::ui().msgBox("1st save this file...");
    return;
  }
  const std::filesystem::path file = cpCsvPath(book);
  // The grid is hidden while its text is built and written, so both the failure and the success
  // path must show it again before their message.
  MSFG->setVisible(false);
  try {
    road::writeWholeFile(file, gridCsvText(*MSFG));
  } catch (const std::exception& e) {
    MSFG->setVisible(true);
    forms::ui().msgBox(e.what());
    return;
  }
  MSFG->setVisible(true);
  forms::ui().msgBox(file.string() + " File is Created");
}

}  // namespace fieldbook
