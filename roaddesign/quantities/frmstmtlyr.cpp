/*
 * Shows the layer quantities of a chainage range in a grid and writes that grid to a
 * comma-separated file. cmdShow_Click reads the rows, fills the grid and then records the range,
 * both in the project folder and in the window. formLoad restores the remembered range and runs it
 * once, and cmdExp_Click works from the grid's texts, so the file holds what is on screen.
 */
#include "roaddesign/quantities/frmstmtlyr.h"

#include <filesystem>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/layerstmt.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/volumes.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

using forms::ComboBox;
using forms::CommandButton;
using forms::Label;

namespace {

using forms::describe;

// Kept apart from the earthwork statement's tmp.tmp, so each window remembers its own range.
std::filesystem::path rangeFilePath() { return std::filesystem::path(road::PrjPath) / "tm1.tmp"; }

}  // namespace

frmStmtLyr::frmStmtLyr() {
  setCaption("Layer Statement");
  auto* outer = new QVBoxLayout(body());
  auto* top = new QHBoxLayout;
  outer->addLayout(top);
  top->addWidget(lbl.add(new Label("From Chn.", body())));
  cboFrChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboFrChn);
  top->addWidget(lbl.add(new Label("To Chn.", body())));
  cboToChn = new ComboBox(ComboBox::DropDownCombo, body());
  top->addWidget(cboToChn);
  top->addWidget(lbl.add(new Label("Number of Digits for Area", body())));
  cboDigit = new ComboBox(ComboBox::DropDownList, body());
  for (const char* d : {"0", "1", "2", "3"}) cboDigit->addItem(d);
  top->addWidget(cboDigit);
  cmdShow = new CommandButton("&Show", body());
  cmdExp = new CommandButton("&Export", body());
  cmdexit = new CommandButton("E&xit", body());
  for (auto* b : {cmdShow, cmdExp, cmdexit}) top->addWidget(b);
  top->addStretch(1);
  MSFG = new forms::FlexGridView(body());
  outer->addWidget(MSFG, 1);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  outer->addWidget(pbr1);

  cmdShow->onClick = [this] { cmdShow_Click(); };
  cmdExp->onClick = [this] { cmdExp_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  resize(900, 500);
}

void frmStmtLyr::formLoad() {
  try {
    road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
    const road::ChainageRange range = road::readRange(rangeFilePath());
    // One text is enough to replace both boxes, so the other box may become blank; with neither,
    // the boxes keep what FilChn gave them.
    if (!range.from.empty() || !range.to.empty()) {
      cboFrChn->setText(range.from);
      cboToChn->setText(range.to);
    }
    // The digit box gets its choice of 3 after a statement was shown; with no rows or a failure
    // its selection is left alone.
    if (cmdShow_Click()) cboDigit->setListIndex(3);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

bool frmStmtLyr::cmdShow_Click() {
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  try {
    const std::vector<road::LayerRow> rows = road::readLayerRows(road::DbRoad, from, to);
    // Returning here leaves the grid and the remembered range of an earlier statement untouched.
    if (rows.empty()) {
      forms::ui().msgBox("There is no records of Layer");
      return false;
    }
    MSFG->setRedraw(false);
    road::fillLayerGrid(*MSFG, road::makeLayerStatement(rows));
    MSFG->setRedraw(true);
    sys::writeLines(rangeFilePath(), {from, to});
    stmtFrom_ = from;
    stmtTo_ = to;
    haveStatement_ = true;
    return true;
  } catch (const std::exception& e) {
    // Redrawing may have been off when the failure came, and the grid would stay frozen without
    // this.
    MSFG->setRedraw(true);
    pbr1->setVisible(false);
    forms::ui().msgBox(dao::isNoCurrentRecord(e) ? "There is no Data Entry..." : describe(e));
    return false;
  }
}

void frmStmtLyr::cmdExp_Click() {
  // The file is named after the statement it holds, not after boxes changed since.
  const std::string from = haveStatement_ ? stmtFrom_ : cboFrChn->text();
  const std::string to = haveStatement_ ? stmtTo_ : cboToChn->text();
  pbr1->setVisible(true);
  MSFG->setVisible(false);
  road::CsvReport report;
  report.projectName = forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
  report.title = "Layers Quantity";
  const int rows = MSFG->rows(), cols = MSFG->cols();
  const road::clsVarnokG2& g2 = road::objG2();
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> line;
    for (int c = 0; c < cols; ++c) {
      std::string text = MSFG->textMatrix(r, c);
      // Chainage cells are written in thousandths: where StoF gives 1500, the cell becomes 1.5
      // with a space after it. The two top rows and the last row keep their text, so of 5 rows
      // just 2 and 3 are converted.
      if (c == 1 && r >= 2 && r < rows - 1) text = vb::Str(g2.StoF(text) / 1000.0) + " ";
      line.push_back(std::move(text));
    }
    report.rows.push_back(std::move(line));
    // Stops short of 100, since r never reaches rows: four rows give 0, 25, 50 and 75.
    pbr1->setValue(100 * r / rows);
  }
  pbr1->setVisible(false);
  MSFG->setVisible(true);
  road::writeCsvReport(road::PrjPath, "LayersQty", from, "to", to, report);
}

void frmStmtLyr::cmdexit_Click() {
  try {
    forms::unload(*this);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}
