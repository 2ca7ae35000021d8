/*
 * Loads coded chainage rows into a grid, lets the user edit them and passes checking, storing and
 * attaching to the quantities functions. formLoad fills the grid and leaves it locked; Edit
 * unlocks it, and Save locks it again once the rows are stored. Enb and Dsb switch the grid, the
 * thickness boxes and the two button frames together. While editing, Enter drives the entry: a
 * valid code fills its description and height, and Enter on the height goes on to the next row.
 * Attach reads the database, so rows that were typed but not saved do not count.
 */
#include "roaddesign/quantities/frmlayers.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/layerdata.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/isn.h"
#include "shared/csv/csv.h"
#include "shared/numbers/vb.h"

using forms::CommandButton;
using forms::Label;

namespace {

// The index plus one is the code, so the eight labels match the range 1 to 8 that MSFG_KeyPress
// accepts. The first seven get a thickness box beside them; the eighth has none.
const char* const kCodeLabels[8] = {"1. Case - A", "2. Case - B", "3. Case - C", "4. Case - D",
                                    "5. Case - E", "6. Case - F", "7. Case - G", "8. New Alignment"};
const char* const kCases[7] = {"75", "150", "250", "325", "475", "625", "825"};
const char* const kRoadTypes[5] = {"BT Road in Good Condition", "BT Road Detorited", "WBM Detorited",
                                   "WBM Bad Det./Murumi/Excavation/New", "Black cotton Soil"};
const char* const kRefHeadings[11] = {"Type",   "Road Condition", "Min.Thk.", "Case-A", "Case-B",  "Case-C",
                                      "Case-D", "Case-E",         "Case-F",   "Case-G", "Max.Thk."};

// A Null field becomes an empty cell, so a record with gaps still fills its grid row.
std::string cell(const dao::Value& v) { return v.isNull() ? std::string() : v.toText(); }

}  // namespace

frmLayers::frmLayers() {
  setCaption("Layers (Grades)");
  QWidget* b = body();
  auto* top = new QGridLayout(b);

  MSFG = new forms::FlexGridView(2, 5, 1, 1, b);
  MSFG->setMinimumSize(480, 220);
  top->addWidget(MSFG, 0, 0, 2, 1);

  auto* codes = new QGridLayout;
  lbl[11] = new Label("Codes", b);
  QFont f = lbl[11]->font();
  f.setFamily("Arial Black");
  lbl[11]->setFont(f);
  codes->addWidget(lbl[11], 0, 0, 1, 2);
  for (int k = 0; k < 8; ++k) {
    lbl[k] = new Label(kCodeLabels[k], b);
    codes->addWidget(lbl[k], k + 1, 0);
    if (k < 7) {
      auto* t = txtG.add(new forms::TextBox(b));
      t->setText(kCases[k]);
      codes->addWidget(t, k + 1, 1);
    }
  }
  top->addLayout(codes, 0, 1);

  // The button pointers come in by address because the members get their values here. Captions are
  // taken in step with the buttons and their number is not checked, so both lists must be equally
  // long.
  auto frame = [b](forms::Frame*& fr, std::initializer_list<CommandButton**> buttons,
                   std::initializer_list<const char*> captions) {
    fr = new forms::Frame("", b);
    auto* l = new QHBoxLayout(fr);
    auto c = captions.begin();
    for (CommandButton** btn : buttons) {
      *btn = new CommandButton(*c++, fr);
      l->addWidget(*btn);
    }
  };
  frame(ff2, {&cmdEdit, &cmdAttach, &cmdExport, &cmdExit}, {"&Edit", "&Attach", "Export to Excel", "E&xit"});
  frame(ff1, {&cmdAddRow, &cmdDelRow, &cmdSave, &cmdCancel}, {"Insert-Row", "Del-Row", "&Save", "&Cancel"});
  auto* buttons = new QGridLayout;
  // Both frames lie in the same layout cell, and Enb and Dsb show one while hiding the other, so
  // the buttons change in place.
  buttons->addWidget(ff2, 0, 0);
  buttons->addWidget(ff1, 0, 0);
  top->addLayout(buttons, 2, 0, 1, 2);
  // No action of its own.
  cmdExport->setEnabled(false);

  MSFG2 = new forms::FlexGridView(6, 11, 1, 1, b);
  MSFG2->setMinimumHeight(130);
  top->addWidget(MSFG2, 3, 0, 1, 2);

  cmdEdit->onClick = [this] { cmdEdit_Click(); };
  cmdAttach->onClick = [this] { cmdAttach_Click(); };
  cmdExit->onClick = [this] { cmdexit_Click(); };
  cmdAddRow->onClick = [this] { cmdAddRow_Click(); };
  cmdDelRow->onClick = [this] { cmdDelRow_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  MSFG->onKeyDown = [this](int& k, int s) { MSFG_KeyDown(k, s); };
  MSFG->onKeyPress = [this](int& k) { MSFG_KeyPress(k); };
}

void frmLayers::formLoad() {
  forms::FlexGrid& g = *MSFG;
  const char* headings[5] = {"SrNo", "Chainage", "Code", "Perticular", "Height"};
  const int widths[5] = {400, 1100, 450, 2900, 2100};
  for (int c = 0; c < 5; ++c) {
    g.setTextMatrix(0, c, headings[c]);
    g.setColWidth(c, widths[c]);
    g.setCellFontBold(0, c, true);
    g.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  // Numbered before the query, so that a table without records still leaves one numbered, empty
  // row to type into.
  g.setTextMatrix(1, 0, "1");
  g.setRow(1);
  g.setCol(1);
  try {
    dao::Recordset q =
        road::DbRoad.openQuery("SELECT Chn, Code, Remk, RemNum FROM Othr WHERE Tno = 1 ORDER BY Chn");
    // Each record goes into the last row and a new empty row is then added below it. Three records
    // take the grid from 2 rows to 5, and the trim after the loop brings it to 4: the heading and
    // three records. With no records the count stays at 2 and the empty row is kept.
    for (; !q.eof(); q.moveNext()) {
      const int r = g.rows() - 1;
      g.setTextMatrix(r, 0, std::to_string(r));
      g.setTextMatrix(r, 1, cell(q.get("Chn")));
      g.setTextMatrix(r, 2, cell(q.get("Code")));
      g.setTextMatrix(r, 3, cell(q.get("Remk")));
      g.setTextMatrix(r, 4, cell(q.get("RemNum")));
      g.setRows(g.rows() + 1);
    }
    if (g.rows() > 2) g.setRows(g.rows() - 1);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
  for (int c = 0; c < 11; ++c) {
    MSFG2->setTextMatrix(0, c, kRefHeadings[c]);
    MSFG2->setCellFontBold(0, c, true);
  }
  for (int r = 1; r <= 5; ++r) {
    MSFG2->setTextMatrix(r, 0, std::to_string(r));
    MSFG2->setTextMatrix(r, 1, kRoadTypes[r - 1]);
  }
  MSFG2->setColWidth(1, 3000);
  Dsb();
}

// The thickness boxes open together with the grid because entering a code reads them to work out
// its height.
void frmLayers::Enb() {
  ff1->setVisible(true);
  ff2->setVisible(false);
  MSFG->setEnabled(true);
  for (auto* t : txtG) t->setEnabled(true);
}

void frmLayers::Dsb() {
  ff1->setVisible(false);
  ff2->setVisible(true);
  MSFG->setEnabled(false);
  for (auto* t : txtG) t->setEnabled(false);
}

void frmLayers::cmdEdit_Click() {
  try {
    // Edit mode comes on before the road's records are touched, so a failure there is reported but
    // leaves the grid open for editing.
    Enb();
    auto& ls = road::RsLSect;
    // The index has to be set before moveFirst: it is the order by chainage that makes the first
    // record the road's first chainage.
    ls.setIndex("Chn");
    ls.moveFirst();
    // A typed chainage is kept: only an empty single row takes the road's first chainage.
    if (MSFG->rows() == 2 && vb::Trim(MSFG->textMatrix(1, 1)).empty()) {
      MSFG->setCol(1);
      MSFG->setTextMatrix(1, 1, road::IsN(ls, "Chn").toText());
    }
    MSFG->setFocus();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmLayers::cmdAddRow_Click() { quantities::insertCodeRow(*MSFG); }

void frmLayers::cmdDelRow_Click() { quantities::deleteCodeRow(*MSFG); }

// The whole grid is turned into a plan first, and a refusal stops before anything is stored. Dsb
// runs only after storeCodes returns, so after a refusal or a failure the grid stays open with the
// typed rows still in it.
void frmLayers::cmdSave_Click() {
  quantities::CodePlan plan = quantities::codePlan(*MSFG);
  if (!plan.refusal.empty()) {
    forms::ui().msgBox(plan.refusal);
    return;
  }
  try {
    quantities::storeCodes(road::DbRoad, plan.rows);
    Dsb();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmLayers::cmdCancel_Click() { Dsb(); }

void frmLayers::cmdexit_Click() {
  // The file holds eight lines, the title and then the seven thicknesses in the order A to G, each
  // ended by a carriage return and line feed.
  std::string text = std::string(kCaseFileTitle) + "\r\n";
  for (auto* t : txtG) text += t->text() + "\r\n";
  const std::filesystem::path file = sys::homeFolder() / kCaseFileName;
  try {
    road::writeWholeFile(file, text);
  } catch (const std::exception&) {
    // A failed write is only reported; the window closes all the same.
    forms::ui().msgBox("Path/File access error: " + file.string());
  }
  forms::unload(*this);
}

void frmLayers::cmdAttach_Click() {
  try {
    const quantities::AttachResult attached =
        quantities::attachCodes(road::DbRoad, road::RsLSect, road::RsCSect);
    // Having no codes is tested before the refusal, as the two cases have different messages.
    // Either one returns before the main window is asked to reload.
    if (!attached.codes) {
      forms::ui().msgBox("There is no any Records saved...");
      return;
    }
    if (!attached.refusal.empty()) {
      forms::ui().msgBox(attached.refusal + " No level was attached.");
      return;
    }
    // The section on screen shows the new levels, unless it is being edited.
    if (forms::isLoaded<frmMain>()) forms::get<frmMain>().reloadShownChainage();
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmLayers::MSFG_KeyDown(int& KeyCode, int /*Shift*/) {
  // F12 steps the font through 8.25, 9.75 and 12 and back to 8.25. These sizes are exact in
  // binary, so comparing for equality works; at another size the key does nothing.
  if (KeyCode == forms::key::F12) {
    const double s = MSFG->fontSize();
    if (s == 8.25)
      MSFG->setFontSize(9.75);
    else if (s == 9.75)
      MSFG->setFontSize(12);
    else if (s == 12)
      MSFG->setFontSize(8.25);
  } else if (KeyCode == forms::key::Delete) {
    MSFG->setText("");
  }
}

void frmLayers::MSFG_KeyPress(int& KeyAscii) {
  forms::FlexGrid& g = *MSFG;
  const int col = g.col(), row = g.row();
  // The grid text is edited here key by key: 8 is Backspace and takes off the last character, 13
  // is Enter and is handled further down.
  if (KeyAscii == 8) {
    std::string t = g.text();
    if (!t.empty()) g.setText(t.substr(0, t.size() - 1));
    return;
  }
  if (KeyAscii != 13) {
    // Up to the Code column the keys 45 to 57 are taken, which are minus, point, slash and the
    // digits. The text columns take 32 to 255. Other keys are dropped without a message.
    const bool numeric = col <= 2;
    if ((numeric && KeyAscii >= 45 && KeyAscii <= 57) || (!numeric && KeyAscii >= 32 && KeyAscii < 256))
      g.setText(g.text() + static_cast<char>(KeyAscii));
    return;
  }
  if (col == 2) {
    // A code beyond every number (a run of digits) is no code either.
    double n = 0;
    try {
      n = vb::Int(vb::Val(g.text()));
    } catch (const std::exception&) {
    }
    if (n < 1 || n > 8) {
      forms::ui().msgBox("Code is not Correct");
      return;
    }
    const int code = static_cast<int>(n);
    std::array<std::string, 7> cases;
    // The boxes are read at this moment, so changing a thickness later does not alter heights
    // already entered.
    for (int k = 0; k < 7; ++k) cases[k] = txtG[k].text();
    g.setTextMatrix(row, 3, quantities::codeParticular(code));
    g.setTextMatrix(row, 4, quantities::codeHeight(code, cases));
    g.setCol(4);
  } else if (col == 4) {
    // Enter on the height of the last row adds a row first, so that the move down has somewhere to
    // go. With 4 rows and the cursor on row 3, the count becomes 5 and the new row is numbered 4.
    if (row == g.rows() - 1) {
      g.setRows(g.rows() + 1);
      g.setTextMatrix(g.rows() - 1, 0, std::to_string(g.rows() - 1));
    }
    g.setRow(row + 1);
    g.setCol(1);
  } else if (col < g.cols() - 1) {
    g.setCol(col + 1);
  }
}
