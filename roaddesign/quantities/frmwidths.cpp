/*
 * Fills a grid with road widths for a chosen chainage range and writes that grid out as a CSV
 * report. Loading lays out the grid, fills the range boxes and runs Show once; Show reads the
 * widths from the project database, and Export works from the grid's texts without reading the
 * widths again. Both hide the grid behind a progress bar while they work and share one helper to
 * bring it back.
 */
#include "roaddesign/quantities/frmwidths.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/widths.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/project/chnlist.h"

using forms::ComboBox;
using forms::CommandButton;

namespace {

using forms::describe;

}  // namespace

frmWidths::frmWidths() {
  setCaption("Road Widths information");
  auto* outer = new QVBoxLayout(body());
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  top->addWidget(new forms::Label("From Chn.", body()));
  cboFrChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboFrChn);
  top->addWidget(new forms::Label("To Chn.", body()));
  cboToChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboToChn);
  cmdShow = new CommandButton("&Show", body());
  cmdExp = new CommandButton("&Export", body());
  cmdexit = new CommandButton("E&xit", body());
  for (auto* b : {cmdShow, cmdExp, cmdexit}) top->addWidget(b);
  top->addStretch(1);

  MSFG = new forms::FlexGridView(3, road::kWidthCols, 2, 1, body());
  outer->addWidget(MSFG, 1);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  outer->addWidget(pbr1);

  cmdShow->onClick = [this] { cmdShow_Click(); };
  cmdExp->onClick = [this] { cmdExp_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  resize(1100, 560);
}

void frmWidths::formLoad() {
  try {
    road::layOutWidthGrid(*MSFG);
    road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    // Without a range in the boxes there is nothing to show, so a failure ends the loading before
    // the first Show.
    return;
  }
  cmdShow_Click();
}

// Undoes the set-up of both Show and Export. It runs before any message box, on success and on
// failure, so the grid is back when the user reads the message. A second call changes nothing, as
// happens when the CSV write fails after the first.
void frmWidths::showGridAgain() {
  MSFG->setRedraw(true);
  pbr1->setVisible(false);
  MSFG->setVisible(true);
}

void frmWidths::cmdShow_Click() {
  try {
    pbr1->setValue(0);
    pbr1->setVisible(true);
    MSFG->setVisible(false);
    MSFG->setRedraw(false);
    const road::WidthInput in = road::readWidthInput(road::DbRoad, cboFrChn->text(), cboToChn->text());
    road::fillWidthGrid(*MSFG, in, [this](int percent) { pbr1->setValue(percent); });
    showGridAgain();
    // The count is queried only when the range gave nothing, and the message needs LSect itself to
    // be empty; a range that merely matches no rows gets no message.
    if (in.empty() && road::DbRoad.openQuery("SELECT COUNT(*) FROM LSect").get(0).toInt() == 0)
      forms::ui().msgBox("There is no Data Entry...");
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(describe(e));
  }
}

void frmWidths::cmdExp_Click() {
  try {
    pbr1->setValue(0);
    pbr1->setVisible(true);
    MSFG->setVisible(false);
    road::CsvReport report;
    // The main window is asked for only if it is already loaded, because get would otherwise load
    // it; the name is then left empty.
    report.projectName = forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
    report.title = "Various Width";
    report.closingEmptyLine = false;
    report.rows.emplace_back(road::widthTitles().begin(), road::widthTitles().end());
    // Row 0 is skipped because widthTitles has already supplied the first line. The texts are
    // those of the last Show, even if the range boxes have changed since.
    for (int r = 1; r < MSFG->rows(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < MSFG->cols(); ++c) row.push_back(MSFG->textMatrix(r, c));
      report.rows.push_back(std::move(row));
      pbr1->setValue(r * 100 / MSFG->rows());
    }
    showGridAgain();
    road::writeCsvReport(road::PrjPath, "WidthRL", "", "", "", report);
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(describe(e));
  }
}

void frmWidths::cmdexit_Click() { forms::unload(*this); }
