// frmGrl: the export frame, through which the reduced levels leave for a road project, and its
// handlers that keep the widths and the gutter consistent.
#include "fieldbook/frmgrl.h"

#include <optional>
#include <tuple>

#include "fieldbook/mdltools.h"
#include "fieldbook/transfer.h"
#include "fieldbook/twips.h"
#include "fieldbook/wholegrid.h"
#include "platform/dao/error.h"
#include "platform/forms/ui.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"
#include "shared/project/root.h"

namespace fs = std::filesystem;

namespace fieldbook {

namespace {

// A cell that failed a check of the transfer, and one that passed.
const forms::Color kFailedCell = forms::rgb(250, 200, 50);
// Passed cells are painted too, so a cell marked in an earlier transfer loses its colour once it
// has been corrected.
const forms::Color kPassedCell = forms::rgb(255, 255, 255);

}  // namespace

// Creates the whole frame once, hidden, with positions in twips that the small helpers turn into
// pixels. The start values are set directly and have to agree with what the click handlers would
// have done, because those are joined only at the end.
void frmGrl::buildExport() {
  fExport = new forms::Frame("Exporting Data", body());
  fExport->setGeometry(px(2400), px(300), px(8000), px(6700));
  auto label = [](const char* caption, QWidget* in, int left, int top, int width) {
    auto* l = new forms::Label(caption, in);
    l->setGeometry(px(left), px(top), px(width), px(300));
    return l;
  };
  auto box = [](QWidget* in, const char* text, int left, int top, int width) {
    auto* t = new forms::TextBox(in);
    t->setGeometry(px(left), px(top), px(width), px(315));
    t->setText(text);
    return t;
  };
  auto combo = [](QWidget* in, std::initializer_list<const char*> list, const char* text, int left, int top) {
    auto* c = new forms::ComboBox(forms::ComboBox::DropDownCombo, in);
    c->setGeometry(px(left), px(top), px(900), px(315));
    for (const char* e : list) c->addItem(e);
    c->setText(text);
    return c;
  };
  auto option = [](const char* caption, QWidget* in, int left, int top, int width) {
    auto* o = new forms::OptionButton(caption, in);
    o->setGeometry(px(left), px(top), px(width), px(300));
    return o;
  };

  chkFRL = new forms::CheckBox("Send as a FRL", fExport);
  chkFRL->setGeometry(px(120), px(300), px(1800), px(300));
  cmdSel = new forms::CommandButton("Select Project", fExport);
  cmdSel->setGeometry(px(2000), px(260), px(1500), px(360));
  lblProj = label("", fExport, 3600, 300, 4300);
  // A long path is shortened at its left end, so the project's file name stays readable.
  lblProj->setElided(Qt::ElideLeft);

  Frame2 = new forms::Frame("Name of Work :", fExport);
  Frame2->setGeometry(px(120), px(700), px(7750), px(1900));
  const char* names[] = {"Improvements to Road From", "Constructing New Road From", "S.T.B.T. to", "Other"};
  // Each wide enough for its caption on one line.
  const int nameLeft[] = {120, 2600, 5130, 6400}, nameWidth[] = {2400, 2500, 1250, 1200};
  for (int i = 0; i < 4; ++i) {
    optName[i] = option(names[i], Frame2, nameLeft[i], 280, nameWidth[i]);
    optName[i]->index = i;
  }
  // "Other" goes with the empty name box below, as optName_Click(3) would leave it.
  optName[3]->setValue(true);
  txtName = box(Frame2, "", 120, 640, 7500);
  label("Survey done By: Shri. ", Frame2, 120, 1050, 2000);
  txtSurvey = box(Frame2, "", 2150, 1030, 5470);
  label("Sub-Division:", Frame2, 120, 1470, 1200);
  txtSubDiv = box(Frame2, "P. W. Sub-Division ", 1350, 1450, 2500);
  label("Division:", Frame2, 4000, 1470, 900);
  txtDiv = box(Frame2, "P. W. Division ", 4950, 1450, 2670);

  f3 = new forms::Frame("Formation Width", fExport);
  f3->setGeometry(px(120), px(2700), px(7750), px(700));
  optWLR = option("Left", f3, 120, 300, 800);
  txtLW = box(f3, "", 950, 280, 900);
  label("+", f3, 1900, 300, 200);
  label("Right", f3, 2150, 300, 600);
  txtRW = box(f3, "", 2800, 280, 900);
  label("=", f3, 3800, 300, 200);
  optWTot = option("Total", f3, 4100, 300, 900);
  txtTW = box(f3, "7.5", 5050, 280, 900);
  // With Total chosen, the two side boxes are locked and still empty; optWLR_Click or cmdTr_Click
  // fills them with half the total.
  optWTot->setValue(true);
  txtLW->setEnabled(false);
  txtRW->setEnabled(false);

  fG = new forms::Frame("Gutter", fExport);
  fG->setGeometry(px(120), px(3500), px(4600), px(1900));
  optGut[1] = option("Top Width", fG, 120, 300, 1300);
  txtTopW = box(fG, "1.5", 1450, 280, 800);
  optGut[0] = option("Slope (X:1)", fG, 2400, 300, 1500);
  for (int i = 0; i < 2; ++i) optGut[i]->index = i;
  // The start values already agree: a top width of 1.5, a bottom of 0.5 and a depth of 1 give (1.5
  // - 0.5) / 2 / 1 = 0.5, the slope shown on both sides.
  optGut[1]->setValue(true);
  const std::initializer_list<const char*> gutterSlopes = {"0.1", "0.25", "0.5", "1.0"};
  label("Inner Side:", fG, 120, 720, 1100);
  cboGIS = combo(fG, gutterSlopes, "0.5", 1250, 700);
  label("Outter Side:", fG, 2300, 720, 1200);
  cboGOS = combo(fG, gutterSlopes, "0.5", 3500, 700);
  cboGIS->setEnabled(false);
  cboGOS->setEnabled(false);
  label("Depth:", fG, 120, 1120, 700);
  txtDDrn = box(fG, "1", 850, 1100, 700);
  label("B.Width:", fG, 1700, 1120, 900);
  txtWDrn = box(fG, "0.5", 2650, 1100, 700);
  chkLG = new forms::CheckBox("Left Gutter", fG);
  chkLG->setGeometry(px(120), px(1500), px(1500), px(300));
  chkLG->setValue(1);
  chkRg = new forms::CheckBox("Right Gutter", fG);
  chkRg->setGeometry(px(1800), px(1500), px(1500), px(300));
  chkRg->setValue(1);

  fSlopes = new forms::Frame("Slopes ( X : 1 )", fExport);
  fSlopes->setGeometry(px(4800), px(3500), px(3070), px(1100));
  label("In Filling:", fSlopes, 120, 320, 1100);
  cboFill = combo(fSlopes, {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}, "2.0", 1300, 300);
  label("In Cutting:", fSlopes, 120, 720, 1100);
  cboCut = combo(fSlopes, {"0.1", "0.25", "0.5", "1.0", "1.5", "2.0"}, "1.0", 1300, 700);

  lblCrgW = label("Carriage Way Width:", fExport, 4800, 4800, 1900);
  txtCrgWid = box(fExport, "3.75", 6750, 4780, 900);

  cmdTr = new forms::CommandButton("&Transfer", fExport);
  cmdTr->setGeometry(px(2400), px(5900), px(1400), px(420));
  cmdCancel = new forms::CommandButton("&Cancel", fExport);
  cmdCancel->setGeometry(px(4200), px(5900), px(1400), px(420));
  cmdCancel->setCancel(true);

  // Matches an unticked "Send as a FRL"; chkFRL_Click shows these two when it is ticked.
  cmdSel->setVisible(false);
  lblProj->setVisible(false);
  fExport->setVisible(false);

  // The handlers are joined after the start states, which are no user's choices.
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdTr->onClick = [this] { cmdTr_Click(); };
  chkFRL->onClick = [this] { chkFRL_Click(); };
  cmdSel->onClick = [this] { cmdSel_Click(); };
  for (int i = 0; i < 4; ++i) optName[i]->onClick = [this, i] { optName_Click(i); };
  optWLR->onClick = [this] { optWLR_Click(); };
  optWTot->onClick = [this] { optWTot_Click(); };
  for (int i = 0; i < 2; ++i) optGut[i]->onClick = [this, i] { optGut_Click(i); };
  // Cal runs when one of these three boxes loses the focus and reads the depth and bottom width as
  // they stand then.
  txtTopW->onLostFocus = cboGIS->onLostFocus = cboGOS->onLostFocus = [this] { Cal(); };
}

// --- the two states ----------------------------------------------------------------------------

void frmGrl::Enb() {
  fExport->setVisible(false);
  for (auto* b : {cmdDel, cmdIns, cmdList, cmdNew, cmdOpen, cmdSave, cmdCal, cmdExit}) b->setEnabled(true);
}

// The button list must stay the same as in Enb: a button disabled here and missing there would
// stay disabled after the frame has closed.
void frmGrl::Dsb() {
  fExport->setVisible(true);
  for (auto* b : {cmdDel, cmdIns, cmdList, cmdNew, cmdOpen, cmdSave, cmdCal, cmdExit}) b->setEnabled(false);
}

void frmGrl::cmdExport_Click() {
  // rows() counts the heading row, so at least two reading rows are needed to go on.
  if (MSFG->rows() < 3) {
    forms::ui().msgBox("1st Enter Field Book Data...");
    return;
  }
  try {
    // The main buttons are locked before the levels are reduced, so the frame opens on freshly
    // reduced rows. If the reduction fails, the handler below undoes this with Enb.
    Dsb();
    reduceBook();
    fExport->setVisible(true);
    // The frame lies over the grid in the same parent, so it has to be brought to the top.
    fExport->raise();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    Enb();
  }
}

// Also the way out for cmdTr_Click after a failure or data errors, which is why it hides the
// progress bar as well.
void frmGrl::cmdCancel_Click() {
  fExport->setVisible(false);
  pbr1->setVisible(false);
  Enb();
}

// Formation levels go into a project that already exists, so ticking the box offers the project
// choice and hides the widths, gutter and slopes that only a full transfer uses.
void frmGrl::chkFRL_Click() {
  const bool frl = chkFRL->value() == 1;
  cmdSel->setVisible(frl);
  lblProj->setVisible(frl);
  for (QWidget* w : std::initializer_list<QWidget*>{f3, fG, fSlopes, lblCrgW, txtCrgWid}) w->setVisible(!frl);
}

std::optional<fs::path> frmGrl::pickProject() {
  // The folder of the project chosen before, else the projects root.
  const fs::path chosen(lblProj->caption());
  auto file =
      forms::ui().openFile("Project (*.mdb)|*.mdb", road::dialogFolder(chosen.parent_path(), RootPath()),
                           "Road.mdb", "Select Project");
  // "Road.mdb" is the name the dialog suggests. The whole path is compared, so a file of that name
  // chosen with its folder is still accepted.
  if (!file || file->empty() || *file == "Road.mdb") return std::nullopt;
  return file;
}

void frmGrl::cmdSel_Click() {
  try {
    // A cancelled choice leaves the project chosen before in the label.
    if (auto file = pickProject()) lblProj->setCaption(file->string());
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    Enb();
  }
}

// --- names, widths and the gutter --------------------------------------------------------------

void frmGrl::optName_Click(int index) {
  // The first three choices copy their caption into the name box as a beginning to complete;
  // "Other" empties it.
  txtName->setText(index == 3 ? std::string() : optName[index]->caption());
}

// Opens the side boxes and starts them from half the total: 7.5 gives 3.75 on each side. An uneven
// split entered earlier is overwritten.
void frmGrl::optWLR_Click() {
  reported([&] {
    const bool sides = optWLR->value();
    txtLW->setEnabled(sides);
    txtRW->setEnabled(sides);
    txtTW->setEnabled(!sides);
    const std::string half = vb::CStr(vb::Val(txtTW->text()) / 2);
    txtLW->setText(half);
    txtRW->setText(half);
  });
}

// The reverse of optWLR_Click: sides of 3 and 4.5 give a total of 7.5. The side boxes keep their
// texts but are locked.
void frmGrl::optWTot_Click() {
  reported([&] {
    const bool total = optWTot->value();
    txtTW->setEnabled(total);
    txtLW->setEnabled(!total);
    txtRW->setEnabled(!total);
    txtTW->setText(vb::CStr(vb::Val(txtLW->text()) + vb::Val(txtRW->text())));
  });
}

// Opens the boxes of the chosen way and locks those that Cal works out from them.
void frmGrl::optGut_Click(int index) {
  reported([&] {
    const bool topWidth = index == 1;
    txtTopW->setEnabled(topWidth);
    cboGIS->setEnabled(!topWidth);
    cboGOS->setEnabled(!topWidth);
  });
}

// Works out one half of the gutter from the other: both slopes from the top width, or the top
// width from the slopes. Input that fails a check gives a message and leaves the boxes unchanged.
void frmGrl::Cal() {
  // A message box takes the focus from the box that ran the check; that is no user's move.
  if (inCal_) return;
  inCal_ = true;
  reported([&] {
    const double bottom = vb::Val(txtWDrn->text()), depth = vb::Val(txtDDrn->text());
    if (optGut[1]->value()) {
      const double top = vb::Val(txtTopW->text());
      // The checks protect the division: a bottom wider than the top would give a negative slope,
      // and a depth of zero has no quotient. Equal widths pass and give 0.00.
      if (top <= 0) {
        forms::ui().msgBox("Gutter Top Width is invalid or Zero");
      } else if (bottom > top) {
        forms::ui().msgBox("Top width of gutter is Less than Bottom width, Please check it");
      } else if (depth <= 0) {
        forms::ui().msgBox("Gutter Depth is invalid or Zero");
      } else {
        const std::string slope = vb::Format(((top - bottom) / 2) / depth, "#0.00");
        cboGIS->setText(slope);
        cboGOS->setText(slope);
      }
    } else {
      // The top is the bottom plus the run of both sides: a bottom of 0.5, a depth of 1 and slopes
      // of 0.25 and 0.5 give 1.25.
      const double inner = vb::Val(cboGIS->text()), outer = vb::Val(cboGOS->text());
      if (inner <= 0)
        forms::ui().msgBox("Gutter Inner side is invalid or Zero");
      else if (outer <= 0)
        forms::ui().msgBox("Gutter Outer side is invalid or Zero");
      else
        txtTopW->setText(vb::Format(bottom + depth * (inner + outer), "#0.00#"));
    }
  });
  // Reached after an error too, because reported catches it; otherwise one failure would switch
  // the check off for good.
  inCal_ = false;
}

// Runs in a fixed order: check the widths, save the book, transfer the rows, bring the results
// back to the grid, then report. A refused width leaves the frame open for correction; the later
// endings close it.
void frmGrl::cmdTr_Click() {
  if (chkFRL->value() == 1) {
    CFrl();
    Enb();
    return;
  }
  // The widths as the boxes hold them, each read by the one rule: one that is no number ("7,5",
  // "3.75m", a pasted run of digits) is refused by name and transfers nothing.
  bool widthsTaken = false;
  reported([&] {
    auto width = [](forms::TextBox* box, const char* name) -> std::optional<double> {
      const road::Checked c = road::checkNumber(box->text(), road::Field::Single, name);
      if (c.ok()) return c.value;
      forms::ui().msgBox(c.refusal + " Nothing was transferred.");
      box->setFocus();
      return std::nullopt;
    };
    if (optWLR->value()) {
      for (auto [box, name, message] :
           {std::tuple{txtLW, "Formation Width, Left", "Enter Left Roadwidth 1st ..."},
            std::tuple{txtRW, "Formation Width, Right", "Enter Right Roadwidth 1st ..."}}) {
        const std::optional<double> w = width(box, name);
        if (!w) return;
        if (*w == 0) {
          forms::ui().msgBox(message);
          box->setFocus();
          return;
        }
      }
    } else if (optWTot->value()) {
      const std::optional<double> total = width(txtTW, "Formation Width, Total");
      if (!total) return;
      // Only the two side widths go into the transfer, so a total travels as its halves, with up
      // to three decimals: 7 becomes 3.5 and 3.5.
      const std::string half = vb::Format(*total / 2, "0.0##");
      txtLW->setText(half);
      txtRW->setText(half);
    }
    // A return inside the lambda leaves only the lambda, so this flag tells the method whether all
    // widths passed. An error caught by reported also leaves it false.
    widthsTaken = true;
  });
  if (!widthsTaken) return;
  // The project receives the book as saved: a book that was not stored goes no further.
  if (!cmdSave_Click() || bookPath_.empty()) {
    // Shown only while the book has no name; a failed save of a named book ends here without this
    // message.
    if (bookPath_.empty()) forms::ui().msgBox("1st save this file...");
    Enb();
    return;
  }

  Transfer t;
  // A copy of the reading rows: entry 0 is grid row 1, since the heading is left out.
  t.rows = gridRows();
  // The values are matched by position, and most of them are texts, so a swapped pair would still
  // compile. Cutting stands before filling, and the inner gutter slope before the outer.
  t.settings = {txtName->text(),     txtSubDiv->text(),   txtDiv->text(),   txtSurvey->text(),
                txtLW->text(),       txtRW->text(),       cboCut->text(),   cboFill->text(),
                cboGIS->text(),      cboGOS->text(),      txtWDrn->text(),  txtDDrn->text(),
                chkLG->value() == 1, chkRg->value() == 1, txtCrgWid->text()};
  t.root = RootPath();
  t.book = bookPath_;
  t.progress = [this](int percent) { pbr1->setValue(percent); };
  t.taken = [](const fs::path& folder) {
    forms::ui().msgBox(folder.string() + " Folder is Allready Exists...");
  };
  // The exception is kept until the busy state is over and the grid has its new chainages and cell
  // colours, which are wanted after a failed transfer as well.
  std::exception_ptr failed;
  {
    WholeGrid busy(*this);
    try {
      transferBook(t);
    } catch (...) {
      failed = std::current_exception();
    }
  }
  {
    // These writes are not the user's moves, so the selection check is held off until the block
    // ends.
    QuietMoves quiet(inHandler_);
    // rewritten holds grid rows, which count from 1, while t.rows counts from 0: grid row 5 takes
    // its chainage from t.rows[4].
    for (int r : t.rewritten) MSFG->setTextMatrix(r, cChn, t.rows[static_cast<size_t>(r - 1)][cChn]);
    // The book was saved just before the transfer, so a rewritten chainage makes the grid differ
    // from the file again.
    if (!t.rewritten.empty()) Changed = true;
    for (const CellMark& m : t.marks) MSFG->setCellBackColor(m.row, m.col, m.bad ? kFailedCell : kPassedCell);
  }
  if (failed) {
    try {
      std::rethrow_exception(failed);
    } catch (const TransferRefused& e) {
      // A refusal is caught before the general errors, so it gives its text and colours no cell.
      forms::ui().msgBox(e.what());
    } catch (const std::exception& e) {
      // Above zero, t.row is the row to blame and its chainage cell is coloured; otherwise the
      // grid's current cell is.
      const int row = t.row > 0 ? t.row : MSFG->row();
      MSFG->setCellBackColor(row, t.row > 0 ? int{cChn} : MSFG->col(), kFailedCell);
      auto* d = dynamic_cast<const dao::Error*>(&e);
      // A duplicate key is reported as a mistake in that row's chainage instead of with the
      // database's own text.
      if (d && d->number() == dao::err::kDuplicateKey) {
        forms::ui().msgBox("Chainage " + MSFG->textMatrix(row, cChn) +
                           " have some data entry Mistake CHECK IT!!!");
        MSFG->setFocus();
      } else {
        forms::ui().msgBox(e.what());
      }
    }
    cmdCancel_Click();
    return;
  }
  // Mistakes in the data are counted rather than thrown. Their cells were coloured above, so
  // closing the frame lets the user see them in the grid.
  if (t.errors > 0) {
    std::string message = "There are " + std::to_string(t.errors) +
                          " Errors in your dataentry Please ckeck & then transfer it...";
    if (!t.refusal.empty()) message += "\n" + t.refusal;
    forms::ui().msgBox(message);
    cmdCancel_Click();
    return;
  }
  forms::ui().msgBox(t.folder.string() + " Folder is Created");
  Enb();
}

}  // namespace fieldbook
