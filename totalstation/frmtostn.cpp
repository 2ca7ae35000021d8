/*
 * Builds the converter's working window and ties its controls to their handlers. The constructor
 * puts the three grids in tabs on the left and the settings, offset list and commands on the
 * right, sets the starting choices and attaches the handlers last. formLoad then gives the grids
 * their headings and applies the starting centre-line choice. Grids and option buttons sit in
 * control arrays, and handlers tell them apart by index, so the order in which they are added
 * matters.
 */
#include "totalstation/frmtostn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "shared/windows/program.h"

namespace tostavi {

namespace {

struct Heading {
  const char* text;
  int width;  // twips
};

// Gives the grid one column per heading and two rows, the headings in row 0 and an empty row
// below. Text, bold and alignment go to the current cell, so the row and column are set before
// each; only the width names its column directly.
void setHeadings(forms::FlexGrid& g, std::initializer_list<Heading> headings) {
  g.setCols(static_cast<int>(headings.size()));
  g.setRows(2);
  int c = 0;
  for (const Heading& h : headings) {
    g.setRow(0);
    g.setCol(c);
    g.setText(h.text);
    g.setCellFontBold(true);
    g.setCellAlignment(forms::AlignCenterTop);
    g.setColWidth(c, h.width);
    ++c;
  }
  // Leaves the current cell on the empty row, not on the last heading, for code that works on the
  // current cell next.
  g.setRow(1);
  g.setCol(0);
}

// Adds the button to the array as well as to the layout, so the order of the calls fixes both its
// index and its place on screen.
forms::OptionButton* option(forms::ControlArray<forms::OptionButton>& arr, const char* caption,
                            QWidget* parent, QLayout* layout) {
  auto* o = arr.add(new forms::OptionButton(caption, parent));
  layout->addWidget(o);
  return o;
}

}  // namespace

frmTostn::frmTostn() {
  setCaption("Tostavi - Total Station Converter");
  auto* outer = new QHBoxLayout(body());

  sst = new forms::TabStrip(body());
  for (const char* t : {"File Data", "Center Line", "Field Book"}) {
    QWidget* page = sst->addTab(t);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    auto* g = MSFG.add(new forms::FlexGridView(2, 2, 1, 0, page));
    // White cells, so that a double click marks them yellow and back.
    g->setBackColor(kWhite);
    l->addWidget(g);
  }
  outer->addWidget(sst, 3);

  auto* side = new QVBoxLayout();
  outer->addLayout(side, 2);

  // The point file.
  btnFlselect = new forms::CommandButton(" Select File", body());
  lblFN = new forms::Label("", body());
  lblFN->setWordWrap(true);
  lbll = new forms::Label("Please Wait...", body());
  lbll->setVisible(false);
  side->addWidget(btnFlselect);
  side->addWidget(lblFN);
  side->addWidget(lbll);
  fraLC = new forms::Frame("List Count", body());
  {
    auto* l = new QHBoxLayout(fraLC);
    for (const char* c : {"1", "0.1", "0.01", "0.001", "0.005"}) option(optLC, c, fraLC, l);
    // Index 3 is the fourth caption, so the list count starts at 0.001.
    optLC[3].setValue(true);
  }
  side->addWidget(fraLC);
  {
    auto* row = new QHBoxLayout();
    lblFName = new forms::Label("Project Folder Name:", body());
    txtFName = new forms::TextBox(body());
    txtFName->setText("Varnok");
    row->addWidget(lblFName);
    row->addWidget(txtFName);
    side->addLayout(row);
  }

  // The centre line.
  fraCen = new forms::Frame("Center Line", body());
  {
    auto* l = new QVBoxLayout(fraCen);
    option(optCen, "Remark Line", fraCen, l);
    option(optCen, "Select Line from Drawing", fraCen, l);
    // Index 1 is the drawing route; formLoad passes the same index to optCen_Click, and the two
    // must agree.
    optCen[1].setValue(true);
    cboRem = new forms::ComboBox(forms::ComboBox::DropDownList, fraCen);
    cboRem->setEnabled(false);
    cmdGetLine = new forms::CommandButton("1. Get 3D Poly Line", fraCen);
    l->addWidget(cboRem);
    l->addWidget(cmdGetLine);
  }
  side->addWidget(fraCen);
  chkZ = new forms::CheckBox("Consider \" Z \" for calculate Distance", body());
  // GetLine takes the value 1 as "with Z", so lengths run along the slope unless the user clears
  // the box.
  chkZ->setValue(1);
  side->addWidget(chkZ);
  {
    auto* g = new QGridLayout();
    lblStChn = new forms::Label("Starting Chainage(like 00-000):", body());
    txtStChn = new forms::TextBox(body());
    // GetLine trims and checks this text before each pick; the pick's chainages run on from it.
    txtStChn->setText("00-000");
    lblChIn = new forms::Label("Chainage Interval", body());
    txtChIn = new forms::TextBox(body());
    txtChIn->setText("25");
    txtChIn->setEnabled(false);
    g->addWidget(lblStChn, 0, 0);
    g->addWidget(txtStChn, 0, 1);
    g->addWidget(lblChIn, 1, 0);
    g->addWidget(txtChIn, 1, 1);
    side->addLayout(g);
  }
  fraType = new forms::Frame("Type", body());
  {
    auto* l = new QVBoxLayout(fraType);
    option(optType, "Middle Points", fraType, l);
    option(optType, "M. P. Including Center Points", fraType, l);
    optType[1].setValue(true);
  }
  side->addWidget(fraType);

  // The offset list.
  fraOffset = new forms::Frame("Offset", body());
  {
    auto* g = new QGridLayout(fraOffset);
    txtp = new forms::TextBox(fraOffset);
    txtp->setText("2");
    txtNp = new forms::TextBox(fraOffset);
    txtNp->setText("3");
    txtNp->setEnabled(false);
    fraOff = new forms::Frame("", fraOffset);
    {
      auto* l = new QVBoxLayout(fraOff);
      option(optOff, "Distance", fraOff, l);
      option(optOff, "Interval", fraOff, l);
      optOff[1].setValue(true);
    }
    fraSd = new forms::Frame("", fraOffset);
    {
      auto* l = new QVBoxLayout(fraSd);
      option(optSd, "Both", fraSd, l);
      option(optSd, "Right", fraSd, l);
      option(optSd, "Left", fraSd, l);
      optSd[0].setValue(true);
    }
    btnAdd = new forms::CommandButton(">>", fraOffset);
    btnAdd->setEnabled(false);
    cmdDel = new forms::CommandButton("<<", fraOffset);
    cmdCL = new forms::CommandButton("Clear List", fraOffset);
    lst7 = new forms::ListBox(fraOffset);
    // The list keeps its own order, so an entry's position does not tell when it was added.
    lst7->setSorted(true);
    g->addWidget(txtp, 0, 0);
    g->addWidget(txtNp, 0, 1);
    g->addWidget(fraOff, 1, 0);
    g->addWidget(fraSd, 1, 1);
    g->addWidget(btnAdd, 2, 0);
    g->addWidget(cmdDel, 2, 1);
    g->addWidget(cmdCL, 3, 0, 1, 2);
    g->addWidget(lst7, 0, 2, 4, 1);
  }
  side->addWidget(fraOffset);

  // The commands that make a project.
  {
    auto* row = new QHBoxLayout();
    // The doubled ampersand shows as a single one; one alone would mark a shortcut key.
    cmdCreate = new forms::CommandButton("Create && Transfer", body());
    cmdCSect = new forms::CommandButton("2. CSect", body());
    cmdTrans = new forms::CommandButton("3. Transfer", body());
    cmdCreate->setEnabled(false);
    for (auto* b : {cmdCreate, cmdCSect, cmdTrans}) row->addWidget(b);
    side->addLayout(row);
  }
  pbr = new forms::ProgressBar(body());
  // Hidden except during work: cmdCSect_Click and cmdTrans_Click show it and hide it again on
  // success and on failure alike.
  pbr->setVisible(false);
  side->addWidget(pbr);
  side->addStretch(1);
  resize(1100, 680);

  // Attached after the starting values are set, so none of the setText and setValue calls above
  // reaches a handler. Code added above this point cannot count on one running.
  btnFlselect->onClick = [this] { btnFlselect_Click(); };
  cmdCreate->onClick = [this] { cmdCreate_Click(); };
  cmdGetLine->onClick = [this] { cmdGetLine_Click(); };
  cmdCSect->onClick = [this] { cmdCSect_Click(); };
  cmdTrans->onClick = [this] { cmdTrans_Click(); };
  // One handler serves the whole array and receives the index of the button clicked.
  optCen.bind(&forms::OptionButton::onClick, [this](int Index) { optCen_Click(Index); });
  btnAdd->onClick = [this] { btnAdd_Click(); };
  cmdDel->onClick = [this] { cmdDel_Click(); };
  cmdCL->onClick = [this] { cmdCL_Click(); };
  lst7->onKeyDown = [this](int& KeyCode, int Shift) { lst7_KeyDown(KeyCode, Shift); };
  lst7->onDblClick = [this] { lst7_DblClick(); };
  optOff.bind(&forms::OptionButton::onClick, [this](int Index) { optOff_Click(Index); });
  txtNp->onChange = [this] { txtNp_Change(); };
  MSFG.bind(&forms::FlexGridView::onDblClick, [this](int Index) { MSFG_DblClick(Index); });
}

// The column counts and order must match the rows written by the drawing route: eight columns in
// MSFG(1) for CentreRow, five in MSFG(2) for SectionRow. Those rows are copied by column index, so
// a heading moved here would stand over the wrong figures. The empty row that setHeadings leaves
// in MSFG(2) is the one cmdCSect_Click inserts before.
void frmTostn::formLoad() {
  setHeadings(MSFG[0],
              {{"Point", 1100}, {"Noerthing", 1100}, {"Easting", 1100}, {"Z-Value", 1100}, {"Remark", 1400}});
  setHeadings(MSFG[1], {{"Pnt", 380},
                        {"Noerthing", 1100},
                        {"Easting", 1100},
                        {"Z-Value", 900},
                        {"Dist.", 700},
                        {"Chn.", 900},
                        {"ForeBr.", 900},
                        {"Remark", 900}});
  setHeadings(MSFG[2],
              {{"Chainage", 1100}, {"Left", 1100}, {"Center", 1100}, {"Right", 1100}, {"GRL", 1400}});
  // Tabs count from 0, so this opens the window on "Center Line".
  sst->setTab(1);
  // Called directly because the constructor chose the option before any handler was attached;
  // without it both the remark list and the pick button would show.
  optCen_Click(1);
}

// The cancel argument is left unnamed because closing is not refused here.
void frmTostn::formUnload(bool&) {
  // Closing the working window ends the program; nothing is saved.
  sharedwin::endProgram();
}

// The two ways to a centre line share the frame: index 0 shows the remark list, any other index
// the pick button, so one of them is visible at a time.
void frmTostn::optCen_Click(int Index) {
  cboRem->setVisible(Index == 0);
  cmdGetLine->setVisible(Index != 0);
}

}  // namespace tostavi
