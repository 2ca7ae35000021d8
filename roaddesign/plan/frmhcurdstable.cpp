// frmHCurDsTable: layout, loading, Design, Export, Draw and the design tables.
//
// Export and Draw refuse a layer text that cannot name both a layer and a file in the project
// folder before they write anything. Draw binds LRod.dxf first and ends after the binding's own
// message when it fails; once it drew, it saves the drawing (also after a failure midway),
// regenerates it and shows the drawing window.
#include "roaddesign/plan/frmhcurdstable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/cad/application.h"
#include "platform/forms/ui.h"
#include "roaddesign/plan/frmdesign.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/varnok.h"
#include "shared/csv/csv.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

using forms::CommandButton;
using forms::Label;

namespace {

void showError(const std::exception& e) { forms::ui().msgBox(e.what()); }

// A grid's texts from its heading row down.
plan::GridTexts gridTexts(const forms::FlexGrid& g) {
  // One entry per grid row, filled cell by cell, so the result has the grid's shape and entry 0
  // holds the headings.
  plan::GridTexts out(static_cast<size_t>(g.rows()));
  for (int r = 0; r < g.rows(); ++r)
    for (int c = 0; c < g.cols(); ++c) out[static_cast<size_t>(r)].push_back(g.textMatrix(r, c));
  return out;
}

// The (X-Dist, Y-Dist) texts of the grid's rows from `first` to `last`.
std::vector<std::array<std::string, 2>> distances(const forms::FlexGrid& g, int first, int last) {
  // Both bounds count. When last is below first the result is empty, which cmdDraw_Click relies on
  // for a cleared arc table.
  std::vector<std::array<std::string, 2>> out;
  for (int r = first; r <= last; ++r) out.push_back({g.textMatrix(r, 1), g.textMatrix(r, 2)});
  return out;
}

// Replaces the grid's content below its heading: the row count is set to fit exactly, so rows of a
// longer earlier table vanish. N must not exceed the grid's column count. Redrawing is off
// meanwhile, so the grid is not painted for each cell.
template <size_t N>
void fill(forms::FlexGrid& g, const std::vector<std::array<std::string, N>>& rows) {
  g.setRedraw(false);
  g.setRows(static_cast<int>(rows.size()) + 1);
  // Entry r goes to grid row r + 1, because row 0 holds the headings.
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < N; ++c) g.setTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
  g.setRedraw(true);
}

// Both tables draw their widths from the one list of transition widths, so the arc table uses its
// first entries. N must not exceed that list's length.
template <size_t N>
void heading(forms::FlexGrid& g, const std::array<const char*, N>& texts) {
  for (size_t c = 0; c < N; ++c) {
    g.setTextMatrix(0, static_cast<int>(c), texts[c]);
    g.setColWidth(static_cast<int>(c), plan::kTransitionWidths[c]);
  }
}

}  // namespace

// The layout is built first because the handlers are attached to controls that it creates.
frmHCurDsTable::frmHCurDsTable() {
  setCaption("Horizontal Curve Design Table");
  buildLayout();
  cmdDesign->onClick = [this] { cmdDesign_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdDraw->onClick = [this] { cmdDraw_Click(); };
  cmdSElev->onClick = [this] { cmdSElev_Click(); };
  // Each key typed in the text size box is replaced by what tXtN returns for it and the text so
  // far.
  txtSiz->onKeyPress = [this](int& k) {
    k = road::objG2().tXtN(static_cast<std::int16_t>(k), txtSiz->text());
  };
}

// Builds the left column of values, choices and CAD plotting, then the two tables beside it. The
// controls are parented to the body or the frame, so Qt deletes them with it; the members are
// plain pointers to them.
void frmHCurDsTable::buildLayout() {
  auto* outer = new QHBoxLayout(body());
  outer->setContentsMargins(8, 6, 8, 6);
  outer->setSpacing(14);

  // The curve as received, then the user's choices and the commands.
  auto* left = new QVBoxLayout;
  outer->addLayout(left);
  auto* values = new QGridLayout;
  values->setVerticalSpacing(3);
  left->addLayout(values);
  // Shared by the calls of the lambda below through its reference capture; each call takes the
  // next row, so the order of the calls is the order on screen.
  int row = 0;
  auto received = [&](const char* caption, Label*& value) {
    values->addWidget(new Label(caption, body()), row, 0);
    value = new Label({}, body());
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setMinimumWidth(90);
    values->addWidget(value, row++, 1);
  };
  received("Radius of Curve:", lblRadius);
  received("Transition Length (Ls) :", lblLs);
  received("Length of Circular Arc (Lc) :", lblLc);
  received("Chord Length", lblJiva);
  received("Max. Super Elevation", lblSElev);
  received("NormalCamber", lblNorCamber);
  received("Carriage Width", lblRW);
  received("Apex Back Bearing :", lblBB);
  received("Apex Fore Bearing :", lblFB);
  received("Starting Chainage :", lblSC);
  received("Ending Chainage :", lblEC);
  received("New Ending Chn. :", lblNC);

  auto* choices = new QGridLayout;
  left->addSpacing(6);
  left->addLayout(choices);
  // Both boxes let the user type a value besides picking one, so their texts cannot be taken as
  // one of the listed numbers; cmdDesign_Click passes the interval through usableInterval for that
  // reason.
  cboCurInterval = new forms::ComboBox(forms::ComboBox::DropDownCombo, body());
  for (const char* i : {"1.00", "2.00", "5.00", "10.00", "15.00", "20.00"}) cboCurInterval->addItem(i);
  cboCurInterval->setText("5.00");
  cboEW = new forms::ComboBox(forms::ComboBox::DropDownCombo, body());
  for (const char* e : {"0.6", "0.9", "1.2", "1.5"}) cboEW->addItem(e);
  cboEW->setText("0.6");
  choices->addWidget(new Label("Offset Interval :", body()), 0, 0);
  choices->addWidget(cboCurInterval, 0, 1);
  choices->addWidget(new Label("Extra Width :", body()), 1, 0);
  choices->addWidget(cboEW, 1, 1);

  auto* commands = new QHBoxLayout;
  left->addLayout(commands);
  cmdDesign = new CommandButton("Design", body());
  cmdExport = new CommandButton("Export   to   Excel", body());
  cmdSElev = new CommandButton("...", body());
  cmdSElev->setFixedWidth(40);
  commands->addWidget(cmdDesign);
  commands->addWidget(cmdExport);
  commands->addWidget(cmdSElev);

  fraCad = new forms::Frame("CAD Plotting", body());
  left->addWidget(fraCad);
  auto* cad = new QGridLayout(fraCad);
  txtLyr = new forms::TextBox(fraCad);
  txtSiz = new forms::TextBox(fraCad);
  // A starting text size, so that Draw has one when the user enters nothing.
  txtSiz->setText("0.5");
  txtSiz->setFixedWidth(60);
  cmdDraw = new CommandButton("&Draw", fraCad);
  cad->addWidget(new Label("Layer :", fraCad), 0, 0);
  cad->addWidget(txtLyr, 0, 1, 1, 2);
  cad->addWidget(new Label("Text Size :", fraCad), 1, 0);
  cad->addWidget(txtSiz, 1, 1);
  cad->addWidget(cmdDraw, 1, 2);
  left->addStretch(1);

  // The two tables, each under its two captions.
  auto table = [&](const char* first, const char* second, forms::FlexGridView*& grid, int cols) {
    // Each table gets a column of its own with equal stretch, so the two share the width left over
    // by the values on the left.
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    outer->addLayout(column, 1);
    column->addWidget(new Label(first, body()));
    column->addWidget(new Label(second, body()));
    // Starts with the heading row and one empty row, the same shape clearTables goes back to.
    grid = new forms::FlexGridView(2, cols, 1, 1, body());
    // The widths are in twips and are summed before the conversion, so rounding to pixels happens
    // once and not per column.
    int width = 0;
    for (int c = 0; c < cols; ++c) width += plan::kTransitionWidths[static_cast<size_t>(c)];
    // Room for the columns and a scroll bar.
    grid->setMinimumWidth(forms::twipsToPixels(width) + 24);
    column->addWidget(grid, 1);
  };
  table("For Transition Length", "Offset From Tangent Line", MSFG, 5);
  table("For Circular Length", "Offset From Long Chord", MSFG1, 3);
  resize(900, 520);
}

// Sets the headings and the proposed layer name; the curve's own values come separately through
// receive.
void frmHCurDsTable::formLoad() {
  heading(*MSFG, plan::kTransitionHeading);
  heading(*MSFG1, plan::kArcHeading);
  for (forms::FlexGridView* g : {MSFG, MSFG1}) {
    g->setRow(1);
    g->setCol(1);
  }
  // The curve window is asked for its text only when it is loaded. Without it the layer is just
  // "HC-"; with an apex chainage of "1250" it would be "HC-1250".
  const std::string apex = forms::isLoaded<frmHorCurve>() ? forms::get<frmHorCurve>().txtApexChn->text() : "";
  txtLyr->setText("HC-" + apex);
}

// The labels are the window's store, not just its display: Design, Export and Draw read the curve
// back from these captions. Whatever is put in a caption therefore enters the calculation as text.
// The pointers in the list lead into h and are used during this call alone.
void frmHCurDsTable::receive(const plan::CurveHandOver& h) {
  const std::pair<Label*, const std::string*> order[] = {
      {lblRadius, &h.radius},  {lblEC, &h.end},
      {lblNC, &h.newEnd},      {lblSC, &h.start},
      {lblLc, &h.arcLength},   {lblLs, &h.transition},
      {lblRW, &h.carriageway}, {lblBB, &h.backBearing},
      {lblFB, &h.foreBearing}, {lblSElev, &h.superElevation},
      {lblJiva, &h.longChord}, {lblNorCamber, &h.normalCamber},
  };
  for (auto [label, text] : order) label->setCaption(*text);
}

// Gathers the curve's description for both the exported sheet and the drawing. The first group is
// read live from the curve window and keeps its defaults when that window is not loaded; the
// second comes from this window's labels and is there either way.
plan::CurveElementTexts frmHCurDsTable::elementTexts() const {
  plan::CurveElementTexts e;
  if (forms::isLoaded<frmHorCurve>()) {
    const frmHorCurve& c = forms::get<frmHorCurve>();
    e.apexChainage = c.txtApexChn->text();
    e.shift = c.lblS->caption();
    e.tangent = c.lblTs->caption();
    e.apexDistance = c.lblEs->caption();
    e.phi = c.lblThita->caption();
    e.deltaC = c.lblDc->caption();
    e.K = c.lblK->caption();
    e.deviation = c.lblAngle->caption();
  }
  e.radius = lblRadius->caption();
  e.transition = lblLs->caption();
  e.arcLength = lblLc->caption();
  e.superElevation = lblSElev->caption();
  e.chord = lblJiva->caption();
  e.backBearing = lblBB->caption();
  e.foreBearing = lblFB->caption();
  return e;
}

// Cutting to two rows leaves row 1 with its old texts, so its cells are emptied one by one. Row 0
// keeps the headings.
void frmHCurDsTable::clearTables() {
  for (forms::FlexGridView* g : {MSFG, MSFG1}) {
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c) g->setTextMatrix(1, c, "");
  }
}

// Tests the input in two stages before computing. The first refusal empties the tables, the second
// keeps them, so their order decides what the user still sees.
void frmHCurDsTable::cmdDesign_Click() {
  try {
    // The interval actually used is written back to the box, so the box and the tables agree when
    // usableInterval changed the text.
    const std::string interval = plan::usableInterval(cboCurInterval->text());
    if (interval != cboCurInterval->text()) cboCurInterval->setText(interval);
    // The fields are filled by position and are all texts, so two swapped entries would still
    // compile and give a wrong table.
    const plan::SettingOutInput in{
        lblRadius->caption(),    lblLs->caption(), lblJiva->caption(), lblSElev->caption(),
        lblNorCamber->caption(), lblRW->caption(), cboEW->text(),      interval};
    // The tables are cleared here so that no earlier result stands beside values that were
    // refused.
    if (const std::string refusal = plan::settingOutRefusal(in); !refusal.empty()) {
      clearTables();
      forms::ui().msgBox(refusal);
      return;
    }
    // An interval that would make millions of rows (a slip of a few decimal places) leaves the
    // tables as they stand.
    if (const std::string refusal = plan::intervalRefusal(in); !refusal.empty()) {
      forms::ui().msgBox(refusal);
      return;
    }
    // Both tables are computed before either grid is touched; if the computation throws, the
    // earlier pair stays whole.
    const plan::OffsetTables t = plan::offsetTables(in);
    fill(*MSFG, t.transition);
    fill(*MSFG1, t.arc);
  } catch (const std::exception& e) {
    showError(e);
  }
}

// Writes the grids as they stand and computes nothing, so the sheet holds the result of the last
// Design, or empty rows when there is none.
void frmHCurDsTable::cmdExport_Click() {
  try {
    if (!plan::usableSettingOutLayer(txtLyr->text())) {
      forms::ui().msgBox(plan::kLayerRefused);
      return;
    }
    // The main window's path goes first, and the project path serves when that window is not
    // loaded. Folder and name are joined with nothing between them, so the folder text has to end
    // with its separator.
    const std::string folder =
        forms::isLoaded<frmMain>() ? forms::get<frmMain>().lblPath->caption() : road::PrjPath;
    // The layer text doubles as the file name; blanks around it are taken off for the file.
    const std::string name = vb::Trim(txtLyr->text());
    road::writeWholeFile(folder + name + ".csv",
                         plan::settingOutSheet(elementTexts(), gridTexts(*MSFG), gridTexts(*MSFG1)));
    // Reached only when writing did not throw.
    forms::ui().msgBox(folder + name + ".csv File is Created");
  } catch (const std::exception& e) {
    showError(e);
  }
}

// Collects all input before binding the drawing, so an error while reading the controls ends here
// with the drawing untouched.
void frmHCurDsTable::cmdDraw_Click() {
  plan::FigureInput in;
  try {
    if (!plan::usableSettingOutLayer(txtLyr->text())) {
      forms::ui().msgBox(plan::kLayerRefused);
      return;
    }
    in.tangent = forms::isLoaded<frmHorCurve>() ? forms::get<frmHorCurve>().lblTs->caption() : "";
    in.backBearing = lblBB->caption();
    in.foreBearing = lblFB->caption();
    // The transition table is taken to its last row, the arc table to the last but one. An arc
    // grid of 6 rows gives rows 1 to 4; a cleared one of 2 rows gives the range 1 to 0, thus no
    // points.
    in.transition = distances(*MSFG, 1, MSFG->rows() - 1);
    in.arc = distances(*MSFG1, 1, MSFG1->rows() - 2);
    in.textSize = txtSiz->text();
    in.elements = elementTexts();
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // Must succeed before AcadDoc is dereferenced below.
  if (!road::ConAcad("LRod", road::PrjPath)) return;
  cad::Document& doc = *road::AcadDoc;
  // Declared outside the trap because its layer and failure decide what follows. An exception from
  // building the figure or from drawing leaves the layer empty, while a failure that
  // drawSettingOut reports itself can come with a layer.
  plan::DrawnSettingOut drawn;
  try {
    drawn = plan::drawSettingOut(doc, plan::settingOutFigure(in), txtLyr->text());
  } catch (const std::exception& e) {
    drawn.failure = e.what();
  }
  // No layer means there is nothing to save or show, so the message is the only result.
  if (drawn.layer.empty()) {
    forms::ui().msgBox(drawn.failure);
    return;
  }
  // Shows the layer name that the drawing really used, which later exports and drawings then start
  // from.
  txtLyr->setText(drawn.layer);
  // The save error is kept and told last, so that a failed save still lets the user see the
  // drawing. A drawing failure and a save failure are told separately, in that order.
  const std::string saveError = road::saveDrawing(doc);
  road::showDrawing(doc);
  if (!drawn.failure.empty()) forms::ui().msgBox(drawn.failure);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
}

// Opens the design tables for reference; nothing is read back from them.
void frmHCurDsTable::cmdSElev_Click() { forms::get<frmDesign>().showModal(); }
