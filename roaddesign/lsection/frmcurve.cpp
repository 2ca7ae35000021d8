// frmCurve: layout, loading, the design, Save & Attach and the statement file. The arithmetic and
// the store are in vcurve; here are the controls, the kinds of the shown rows and the messages.
#include "roaddesign/lsection/frmcurve.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"

using forms::CommandButton;
using lsection::PointKind;

namespace {

using forms::describe;

// The main window's rounding step of levels (its opening value when it is not there): every
// attached level is rounded to it.
road::Checked roundingStep() {
  return frmMain::roundingStepOf(forms::isLoaded<frmMain>() ? forms::get<frmMain>().cboRound->text()
                                                            : "0.005");
}

}  // namespace

frmCurve::frmCurve() {
  setCaption("Vertical Curve Design.");
  auto* outer = new QGridLayout(body());
  outer->setContentsMargins(6, 6, 6, 6);

  auto* left = new QVBoxLayout;
  auto* top = new QHBoxLayout;
  lbl = new forms::Label("Enter Curve Interval :", body());
  top->addWidget(lbl);
  cboCI = new forms::ComboBox(forms::ComboBox::DropDownList, body());
  for (const char* ci : {"1", "2", "3", "4", "5"}) cboCI->addItem(ci);
  cboCI->setFixedWidth(60);
  top->addWidget(cboCI);
  top->addStretch(1);
  left->addLayout(top);
  MSFG1 = new forms::FlexGridView(2, lsection::kApexCols, 1, 1, body());
  MSFG1->setMinimumWidth(400);
  left->addWidget(MSFG1, 1);
  auto* buttons = new QGridLayout;
  cmdDesign = new CommandButton("&Design", body());
  cmdAttach = new CommandButton("Save && &Attach", body());
  cmdExport = new CommandButton("Export TO &Excel", body());
  cmdClose = new CommandButton("&Close", body());
  buttons->addWidget(cmdDesign, 0, 0);
  buttons->addWidget(cmdAttach, 0, 1);
  buttons->addWidget(cmdExport, 1, 0);
  buttons->addWidget(cmdClose, 1, 1);
  left->addLayout(buttons);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  left->addWidget(pbr1);
  outer->addLayout(left, 0, 0);

  MSFG = new forms::FlexGridView(2, lsection::kPointCols, 1, 1, body());
  MSFG->setMinimumWidth(560);
  outer->addWidget(MSFG, 0, 1);
  outer->setColumnStretch(0, 2);
  outer->setColumnStretch(1, 5);

  cmdDesign->onClick = [this] { cmdDesign_Click(); };
  cmdAttach->onClick = [this] { cmdAttach_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdClose->onClick = [this] { cmdClose_Click(); };
  MSFG1->onKeyDown = [this](int& k, int s) { MSFG1_KeyDown(k, s); };
  MSFG1->onKeyPress = [this](int& k) { MSFG1_KeyPress(k); };
  resize(1220, 600);
}

// The grade points come from the grade-point window's grid as it stands; the point grid from the
// stored design. A failure shows its description and the window opens with what was filled.
void frmCurve::formLoad() {
  lsection::layOutApexGrid(*MSFG1);
  lsection::layOutPointGrid(*MSFG);
  kinds_.assign(static_cast<size_t>(MSFG->rows()), PointKind::None);
  cboCI->setListIndex(4);
  try {
    std::vector<lsection::GradeRow> rows;
    if (forms::isLoaded<frmFRL>()) rows = lsection::gradeRowsOf(*forms::get<frmFRL>().MSFG);
    std::vector<lsection::ApexCells> apexes = lsection::apexCells(rows);
    const std::vector<lsection::PointRow> stored = lsection::readStoredPoints(road::DbRoad);
    lsection::takeStoredLengths(apexes, stored);
    lsection::fillApexGrid(*MSFG1, apexes);
    if (!stored.empty()) showPoints(stored);
    // The stored design shown, and saved again unchanged, attaches as before.
    shownFrom_ = inputs();
  } catch (const std::exception& e) {
    road::showFailure(e);
  }
}

frmCurve::Inputs frmCurve::inputs() const { return {cboCI->text(), lsection::apexesOf(*MSFG1)}; }

void frmCurve::showPoints(const std::vector<lsection::PointRow>& rows) {
  MSFG->setVisible(false);
  lsection::fillPointGrid(*MSFG, rows);
  kinds_.assign(static_cast<size_t>(MSFG->rows()), PointKind::None);
  for (size_t i = 0; i < rows.size(); ++i) kinds_[i + 1] = rows[i].kind;
  MSFG->setVisible(true);
}

std::vector<lsection::PointRow> frmCurve::pointRows() const {
  std::vector<lsection::PointRow> out;
  for (int r = 1; r < MSFG->rows(); ++r) {
    lsection::PointRow p;
    for (int c = 0; c < lsection::kPointCols; ++c) p.cells[static_cast<size_t>(c)] = MSFG->textMatrix(r, c);
    p.kind = static_cast<size_t>(r) < kinds_.size() ? kinds_[static_cast<size_t>(r)] : PointKind::None;
    out.push_back(std::move(p));
  }
  return out;
}

void frmCurve::cmdDesign_Click() {
  // The points shown are this design's from here on, or none that Save & Attach may take.
  shownFrom_.reset();
  const double interval = vb::Int(vb::Val(cboCI->text()));
  if (interval < 1) {
    forms::ui().msgBox(lsection::kIntervalRefusal);
    return;
  }
  lsection::Design d;
  const Inputs from = inputs();
  try {
    d = lsection::design(static_cast<int>(interval), from.apexes);
  } catch (const lsection::ApexRefusal& e) {
    forms::showRefusedCell(*MSFG1, e.apex, e.col, e.what());
    return;
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  showPoints(d.rows);
  shownFrom_ = from;
  if (!d.overlap.empty()) {
    forms::ui().msgBox(d.overlap);
    return;
  }
  forms::ui().msgBox("Design complete...");
  cmdAttach->setFocus();
}

void frmCurve::cmdAttach_Click() {
  if (shownFrom_ != inputs()) {
    forms::ui().msgBox(lsection::kDesignFirst);
    cmdDesign->setFocus();
    return;
  }
  const road::Checked step = roundingStep();
  if (!step.ok()) {
    forms::ui().msgBox(step.refusal + " Nothing was saved.");
    return;
  }
  lsection::CurveSaveResult r;
  try {
    r = lsection::saveAndAttach(road::DbRoad, pointRows(), static_cast<float>(step.value));
  } catch (const std::exception& e) {
    // Through the project's error trap: the refill of the table as the windows behind close
    // leaves out a refusal of the project file said here.
    road::showFailure(e);
    return;
  }
  if (!r.message.empty()) forms::ui().msgBox(r.message);
  // The way back through the grade-point and longitudinal-section windows reloads the main
  // window's section, as after the grade-point attach.
  if (r.attached && forms::isLoaded<frmFRL>()) {
    if (const auto& told = forms::get<frmFRL>().onAttached) told();
  }
}

void frmCurve::cmdExport_Click() {
  try {
    pbr1->setValue(0);
    pbr1->setVisible(true);
    road::CsvReport report;
    report.projectName = forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
    report.title = "Vertival Curve Stament";
    report.closingEmptyLine = false;
    const int rows = MSFG->rows();
    for (int r = 0; r < rows; ++r) {
      std::vector<std::string> line;
      for (int c = 0; c < MSFG->cols(); ++c) line.push_back(MSFG->textMatrix(r, c));
      report.rows.push_back(std::move(line));
      pbr1->setValue(100 * r / rows);
    }
    pbr1->setVisible(false);
    road::writeCsvReport(road::PrjPath, "VCurve", "", "", "", report);
  } catch (const std::exception& e) {
    pbr1->setVisible(false);
    forms::ui().msgBox(describe(e));
  }
}

void frmCurve::cmdClose_Click() { forms::unload(*this); }

void frmCurve::MSFG1_KeyDown(int& KeyCode, int /*Shift*/) { lsection::apexKeyDown(*MSFG1, KeyCode); }

void frmCurve::MSFG1_KeyPress(int& KeyAscii) { lsection::apexKeyPress(*MSFG1, KeyAscii); }

void frmCurve::inrw(int& r) {
  forms::FlexGrid& g = *MSFG;
  if (r < g.fixedRows() || r > g.rows()) return;
  const int cols = g.cols();
  g.setRows(g.rows() + 1);
  kinds_.resize(static_cast<size_t>(g.rows()), PointKind::None);
  for (int row = g.rows() - 1; row > r; --row) {
    for (int c = 1; c < cols; ++c) {
      g.setTextMatrix(row, c, g.textMatrix(row - 1, c));
      g.setCellBackColor(row, c, g.cellBackColor(row - 1, c));
    }
    g.setTextMatrix(row, 0, std::to_string(row));
    kinds_[static_cast<size_t>(row)] = kinds_[static_cast<size_t>(row) - 1];
  }
  for (int c = 1; c < cols; ++c) {
    g.setTextMatrix(r, c, "");
    g.setCellBackColor(r, c, forms::kWindowBackground);
  }
  kinds_[static_cast<size_t>(r)] = PointKind::None;
}

void connectCurveWindow() {
  frmFRL::curveWindowHook() = [] { forms::get<frmCurve>().showModal(); };
}
