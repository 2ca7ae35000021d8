/*
 * Lets the user change the stored records of a chainage range in bulk: design fields, ground and
 * formation levels, or the chainages themselves. The constructor builds the controls and connects
 * handlers that show or hide value boxes as switches are clicked. A command checks its input,
 * reads the LSect chainages, has the levelbooks functions plan the change and then stores it; a
 * refusal is shown and leaves the window open, a success closes it. Row positions index the
 * chainage texts, so the rows and the texts handed to a store must come from the same reading.
 */
#include "roaddesign/levelbooks/frmquery.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <optional>

#include "platform/dao/database.h"
#include "platform/dao/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::Frame;
using forms::Label;
using forms::OptionButton;
using forms::TextBox;
using levelbooks::LevelChange;

namespace {

constexpr const char* kNote =
    "NOTE: It will Only changes the Data in the saved Records not changes the Area or Quantityes you "
    "must check the all Chainages to get accurate Quantityes.";

// Fields 0 and 1 take their value from a combo box, 4 and 5 from ON/OFF buttons. Their txt entry
// stays null, so code that walks txt has to test it.
bool hasValueBox(int k) { return k != 0 && k != 1 && k != 4 && k != 5; }

// Shown while the window is open: the main window's chainage list, refilled from LSect, with the
// chainage it shows selected (by `shown`, its text now) so that its reload on close finds it.
void refillMainList(const std::vector<std::string>& texts, const std::string& shown) {
  if (!forms::isLoaded<frmMain>()) return;
  forms::ListBox& list = *forms::get<frmMain>().lstChn;
  list.clear();
  for (const std::string& t : texts)
    if (!t.empty()) list.addItem(t);
  // -1 leaves nothing selected when the shown chainage is not in the list. Letter case is ignored,
  // and list positions can differ from those in texts because blank chainages are skipped.
  int at = -1;
  for (int i = 0; i < list.listCount() && !shown.empty(); ++i)
    if (vb::UCase(list.list(i)) == vb::UCase(shown)) at = i;
  list.setListIndex(at);
}

// An empty result stands for a main window that is not loaded; refillMainList then selects
// nothing.
std::string shownChainage() {
  return forms::isLoaded<frmMain>() ? vb::Trim(forms::get<frmMain>().txtChn->text()) : std::string();
}

// Reports a range without a first row as a database error, so the callers' catch blocks show it in
// the same way as a failed read or write.
[[noreturn]] void noCurrentRecord() { throw dao::Error(dao::err::kNoCurrentRecord, "No current record."); }

}  // namespace

// The function object lives inside the function and is built at the first call, so it can be set
// during start-up whatever the order in which other static objects are built.
std::function<void()>& frmQuery::layerWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmQuery::recordsWindowHook() {
  static std::function<void()> h;
  return h;
}

// The option arrays count from 0 and the label array from 39, so the order in which controls are
// added fixes the number each one is read by later.
frmQuery::frmQuery() : optLGut(0), optRGut(0), optCam(0), lbl(39) {
  setCaption("Record Alternations");
  QWidget* b = body();
  auto* top = new QGridLayout(b);

  auto* panelHost = new QWidget(b);
  buildPanel(panelHost);
  top->addWidget(panelHost, 0, 0, 1, 2);

  auto* lower = new QVBoxLayout;
  buildRange(b);
  lower->addWidget(f1);
  auto* buttons = new QHBoxLayout;
  cmdLayer = new CommandButton("Layer", b);
  cmdOK = new CommandButton("&OK", b);
  cmdRec = new CommandButton("Records", b);
  cmdClose = new CommandButton("&Close", b);
  for (auto* c : {cmdLayer, cmdOK, cmdRec, cmdClose}) buttons->addWidget(c);
  lower->addLayout(buttons);
  Label1 = new Label(kNote, b);
  Label1->setWordWrap(true);
  lower->addWidget(Label1);
  pbr1 = new forms::ProgressBar(b);
  lower->addWidget(pbr1);
  top->addLayout(lower, 1, 0);

  f = new Frame("", b);
  auto* fl = new QVBoxLayout(f);
  cmdChn = new CommandButton("+/- Chainages", f);
  cmdGRL = new CommandButton("+/-  All GRL's", f);
  cmdFRL = new CommandButton("+/-  FRL's", f);
  cmdGRLFRL = new CommandButton("FRL = GRL + X?", f);
  cmdFRLGRL = new CommandButton("FRL trns. to  GRL", f);
  for (auto* c : {cmdChn, cmdGRL, cmdFRL, cmdGRLFRL, cmdFRLGRL}) fl->addWidget(c);
  top->addWidget(f, 1, 1);

  cmdOK->setToolTipText("to Apply above Changes and Close window");
  cmdClose->setToolTipText("to Close Window");
  cmdRec->setToolTipText("to See Records");
  cboFrChn->setToolTipText("from Where above Changes are Apply");
  cboToChn->setToolTipText("uoto Where above Changes are Apply");
  cmdChn->setToolTipText("to modify chainages by specific distances.");
  cmdGRL->setToolTipText("to Modify all GRLs by given Distance.");
  cmdFRL->setToolTipText("to Change Center FRL's");
  cmdGRLFRL->setToolTipText("take GRL as a FRL with some distance Change");
  cmdFRLGRL->setToolTipText("FRL transfer as a GRL.");

  // Initial state of every opening (the window is unloaded when it closes).
  for (int k = 14; k <= 19; ++k) chk[k].setVisible(false);
  for (int k : {22, 23}) chk[k].setVisible(false);
  // These values are set before the handlers below are connected, so none of them runs and no
  // click is recorded. The state matches what the handlers would give for Camber with percentages:
  // 16 to 19 hidden, 20 and 21 shown.
  chkPer->setValue(1);
  optCam[0].setValue(true);
  optLGut[0].setValue(true);
  optRGut[0].setValue(true);
  pbr1->setVisible(false);
  // The hooks are tested once, here, so they have to be set before the window is built or their
  // buttons stay disabled.
  cmdLayer->setEnabled(static_cast<bool>(layerWindowHook()));
  cmdRec->setEnabled(static_cast<bool>(recordsWindowHook()));

  chk.bind(&CheckBox::onClick, [this](int k) { chk_Click(k); });
  // The number is copied into the handler when it is connected, which is why buildPanel has to set
  // index on each text box first.
  for (TextBox* t : txt)
    if (t) t->onKeyPress = [this, k = t->index](int& key) { txt_KeyPress(k, key); };
  chkExt->onClick = [this] { chkExt_Click(); };
  chkCam->onClick = [this] { chkCam_Click(); };
  chkPer->onClick = [this] { chkPer_Click(); };
  optCam.bind(&OptionButton::onClick, [this](int) { optCam_Click(); });
  chkAll->onClick = [this] { chkAll_Click(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdChn->onClick = [this] { cmdChn_Click(); };
  cmdGRL->onClick = [this] { cmdGRL_Click(); };
  cmdFRL->onClick = [this] { cmdFRL_Click(); };
  cmdGRLFRL->onClick = [this] { cmdGRLFRL_Click(); };
  cmdFRLGRL->onClick = [this] { cmdFRLGRL_Click(); };
  cmdLayer->onClick = [this] { cmdLayer_Click(); };
  cmdRec->onClick = [this] { cmdRec_Click(); };
  cmdClose->onClick = [this] { cmdClose_Click(); };
}

void frmQuery::buildPanel(QWidget* host) {
  auto* g = new QGridLayout(host);
  for (int k = 0; k < 24; ++k) {
    chk.add(new CheckBox(levelbooks::kDesignFields[k].caption, host));
    // The value box starts hidden because its check box starts unmarked; chk_Click shows it.
    if (hasValueBox(k)) {
      txt[k] = new TextBox(host);
      txt[k]->index = k;
      txt[k]->setVisible(false);
    }
  }
  cboFill = new ComboBox(ComboBox::DropDownCombo, host);
  for (const char* s : {"1.0", "1.5", "2.0", "2.5", "3.0"}) cboFill->addItem(s);
  cboFill->setText("2.0");
  cboCut = new ComboBox(ComboBox::DropDownCombo, host);
  for (const char* s : {"0.5", "1.0", "1.5", "2.0"}) cboCut->addItem(s);
  cboCut->setText("1.0");
  cboFill->setVisible(false);
  cboCut->setVisible(false);
  // The frame comes in by reference so that the member itself is set. ON is added first and
  // becomes element 0, the one that chk_Click and panel() read.
  auto gutter = [host](Frame*& frame, forms::ControlArray<OptionButton>& opt) {
    frame = new Frame("", host);
    auto* l = new QHBoxLayout(frame);
    l->addWidget(opt.add(new OptionButton("ON", frame)));
    l->addWidget(opt.add(new OptionButton("OFF", frame)));
    frame->setVisible(false);
  };
  gutter(fGutL, optLGut);
  gutter(fGutR, optRGut);
  chkExt = new CheckBox("Existing Carriageway(Camber)", host);
  chkCam = new CheckBox("New Carriageway (Camber Correction)", host);
  chkPer = new CheckBox("Camber", host);
  fraCam = new Frame("", host);
  auto* cl = new QHBoxLayout(fraCam);
  // The percentage button must be added first: optCam_Click and panel() take element 0 as
  // percentage mode.
  cl->addWidget(optCam.add(new OptionButton("% ge", fraCam)));
  cl->addWidget(optCam.add(new OptionButton("Hight", fraCam)));

  // Two columns, left side and right side, each check box with its value control beside it.
  auto pair = [&](int row, int k) {
    // For 0, 1, 4 and 5 this is null and is replaced below. Even numbers go to grid columns 0 and
    // 1, odd ones to 2 and 3: k = 7 puts its check box in column 2 and its value in column 3.
    QWidget* value = txt[k];
    if (k == 0) value = cboFill;
    if (k == 1) value = cboCut;
    if (k == 4) value = fGutL;
    if (k == 5) value = fGutR;
    g->addWidget(chk.at(k), row, (k % 2) * 2);
    g->addWidget(value, row, (k % 2) * 2 + 1);
  };
  // Fields 0 to 13 fill rows 0 to 6, so chkExt lands in row 7, fields 22 and 23 in row 8, chkCam
  // in row 9 and fields 14 to 19 in rows 10 to 12.
  int row = 0;
  for (int k = 0; k <= 13; k += 2, ++row) {
    pair(row, k);
    pair(row, k + 1);
  }
  g->addWidget(chkExt, row++, 0, 1, 4);
  pair(row, 22);
  pair(row++, 23);
  g->addWidget(chkCam, row++, 0, 1, 4);
  for (int k = 14; k <= 19; k += 2, ++row) {
    pair(row, k);
    pair(row, k + 1);
  }
  // Fields 20 and 21 are placed by hand, one under the other in the right-hand columns, because
  // chkPer and fraCam take the left-hand ones.
  g->addWidget(chkPer, row, 0);
  g->addWidget(chk.at(20), row, 2);
  g->addWidget(txt[20], row++, 3);
  g->addWidget(fraCam, row, 0, 1, 2);
  g->addWidget(chk.at(21), row, 2);
  g->addWidget(txt[21], row, 3);
}

void frmQuery::buildRange(QWidget* host) {
  f1 = new Frame("Chainages", host);
  auto* l = new QGridLayout(f1);
  chkAll = new CheckBox("Take All Chainages", f1);
  // The first label added gets number 39 and the second 40, so "To" is 39 and "From" is 40; the
  // layout below and chkAll_Click rely on this.
  lbl.add(new Label("To", f1));
  lbl.add(new Label("From", f1));
  cboFrChn = new ComboBox(ComboBox::DropDownCombo, f1);
  cboToChn = new ComboBox(ComboBox::DropDownCombo, f1);
  l->addWidget(chkAll, 0, 0, 1, 4);
  l->addWidget(lbl.at(40), 1, 0);
  l->addWidget(cboFrChn, 1, 1);
  l->addWidget(lbl.at(39), 1, 2);
  l->addWidget(cboToChn, 1, 3);
}

void frmQuery::formLoad() {
  // Fills both range boxes from the table; cmdChn_Click repeats this call after a shift, when the
  // old chainages no longer hold.
  road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
  // Only what the user does in this opening counts as a click.
  extClicked_ = camberClicked_ = false;
}

// --- the range ---------------------------------------------------------------------------

std::vector<std::size_t> frmQuery::range(const std::vector<std::string>& texts) const {
  // The bounds need not be stored chainages. With rows 00-020 and 00-040, a From of 00-030 starts
  // at 00-040. With chkAll marked the two texts are ignored.
  return levelbooks::rangeRows(texts, chkAll->value() == 1, cboFrChn->text(), cboToChn->text());
}

bool frmQuery::rangeStarts(const std::vector<std::string>& texts) const {
  return levelbooks::rangeStarts(texts, chkAll->value() == 1, cboFrChn->text());
}

// The fraction is cut off, not rounded: 99.9 shows as 99.
void frmQuery::progress(double percent) { pbr1->setValue(static_cast<int>(percent)); }

void frmQuery::chkAll_Click() {
  bool shown = chkAll->value() != 1;
  for (QWidget* w : std::initializer_list<QWidget*>{cboFrChn, cboToChn, lbl.at(39), lbl.at(40)})
    w->setVisible(shown);
}

// --- value boxes and switches ---------------------------------------------------------------

void frmQuery::txt_KeyPress(int Index, int& KeyAscii) {
  (void)Index;
  if (forms::ascii::editingChord(KeyAscii)) return;  // select all, copy, paste, cut, undo
  TextBox* t = txt[Index];
  // A key code set to 0 drops the key, here a second decimal point: with "1.5" in the box another
  // point is not taken. The next test lets Backspace (8) through and drops the minus sign (45) and
  // the comma (44).
  if (KeyAscii == '.' && t && t->text().find('.') != std::string::npos) KeyAscii = 0;
  if (KeyAscii != 8 && (KeyAscii < 46 || KeyAscii > 58)) KeyAscii = 0;
}

// Hiding a check box does not clear its mark or its text, so a marked one comes back with its
// value box when it is shown again.
void frmQuery::showBox(int k, bool shown) {
  chk[k].setVisible(shown);
  if (txt[k]) txt[k]->setVisible(shown && chk[k].value() == 1);
}

void frmQuery::chk_Click(int k) {
  bool marked = chk[k].value() == 1;
  if (k == 0 || k == 1) {
    (k == 0 ? cboFill : cboCut)->setVisible(marked);
    return;
  }
  if (k == 4 || k == 5) {
    Frame* frame = k == 4 ? fGutL : fGutR;
    frame->setVisible(marked);
    if (marked) (k == 4 ? optLGut : optRGut)[0].setFocus();
    return;
  }
  // Fields 0, 1, 4 and 5 must have returned by now, since they have no text box and this would
  // dereference null.
  TextBox& box = *txt[k];
  if (!marked) {
    box.setVisible(false);
    return;
  }
  box.setVisible(true);
  box.setFocus();
  // The partner is the same field on the other side of the road, 7 for 6 and 6 for 7. If its box
  // is showing, its text replaces this one's: with "2.5" in 6, marking 7 puts "2.5" there too. The
  // whole text is then selected, so typing replaces it.
  TextBox* partner = txt[k % 2 == 0 ? k + 1 : k - 1];
  if (partner && partner->visibleFlag()) box.setText(partner->text());
  box.setFocus();
  box.setSelStart(0);
  box.setSelLength(static_cast<int>(box.text().size()));
}

void frmQuery::chkExt_Click() {
  // The flag stays set even if the switch is clicked back, so the design update can tell a switch
  // that was used from one left alone.
  extClicked_ = true;
  bool on = chkExt->value() == 1;
  for (int k : {22, 23}) showBox(k, on);
}

void frmQuery::chkCam_Click() {
  if (chkCam->value() == 1) {
    for (int k = 14; k <= 19; ++k) showBox(k, true);
    if (chkPer->value() == 1)
      for (int k = 16; k <= 19; ++k) chk[k].setVisible(false);
  } else {
    for (int k = 14; k <= 19; ++k) showBox(k, false);
  }
}

void frmQuery::chkPer_Click() {
  camberClicked_ = true;
  if (chkPer->value() == 1) {
    for (int k : {20, 21}) showBox(k, true);
    for (int k = 16; k <= 19; ++k) showBox(k, false);
    fraCam->setVisible(true);
    // The mode has the last word: with "Hight" selected this hides 20 and 21 again and shows 16 to
    // 19 if chkCam is marked.
    optCam_Click();
  } else {
    for (int k = 16; k <= 21; ++k) showBox(k, false);
    fraCam->setVisible(false);
  }
}

void frmQuery::optCam_Click() {
  camberClicked_ = true;
  if (optCam[0].value()) {
    for (int k : {20, 21}) showBox(k, true);
    for (int k = 16; k <= 19; ++k) showBox(k, false);
  } else {
    for (int k : {20, 21}) showBox(k, false);
    if (chkCam->value() == 1)
      for (int k = 16; k <= 19; ++k) showBox(k, true);
  }
}

// --- design fields ---------------------------------------------------------------------------

levelbooks::DesignPanel frmQuery::panel() const {
  levelbooks::DesignPanel p;
  // Marks and texts are read from hidden boxes too, which is why the camber and
  // existing-carriageway switches are handed over beside them.
  for (int k = 0; k < 24; ++k) {
    p.marked[k] = chk[k].value() == 1;
    if (k == 0) p.text[k] = cboFill->text();
    if (k == 1) p.text[k] = cboCut->text();
    if (txt[k]) p.text[k] = txt[k]->text();
  }
  p.on[4] = optLGut[0].value();
  p.on[5] = optRGut[0].value();
  p.camber = chkPer->value() == 1;
  p.percent = optCam[0].value();
  p.camberClicked = camberClicked_;
  p.existing = chkExt->value() == 1;
  p.existingClicked = extClicked_;
  return p;
}

void frmQuery::cmdOK_Click() {
  // The panel is checked before the table is read, so an empty marked box or a number too large
  // leaves the records untouched and the window open for correction.
  levelbooks::DesignResult r = levelbooks::designUpdate(panel());
  if (!r.update) {
    forms::ui().msgBox(r.refusal);
    return;
  }
  try {
    std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
    // Only the start is tested. A To below From passes here and then gives no rows.
    if (!rangeStarts(texts)) noCurrentRecord();
    pbr1->setVisible(true);
    levelbooks::storeDesignFields(road::DbRoad, road::RsLSect, texts, range(texts), *r.update,
                                  [this](double p) { progress(p); });
    pbr1->setVisible(false);
    cmdClose_Click();
  } catch (const std::exception& e) {
    road::showFailure(e);
  }
}

// --- levels --------------------------------------------------------------------------------

void frmQuery::levels(LevelChange op, float x) {
  try {
    // This change shows its bar while it looks for the first row of the range.
    if (op == LevelChange::FrlFromGrl) pbr1->setVisible(true);
    std::optional<std::string> refusal;
    {
      // The levels are read and written back in one transaction: another program (the field
      // book sending formation levels) cannot store a level in between that this change would
      // then write over with the old one.
      dao::Transaction tr(road::DbRoad);
      std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
      if (!rangeStarts(texts)) noCurrentRecord();
      std::vector<levelbooks::ChainageLevels> plan =
          levelbooks::readLevels(road::RsLSect, road::RsCSect, texts, range(texts));
      // On a refusal plan may already be partly changed. It is dropped at the end of this block,
      // and neither the store nor the commit is reached.
      refusal = levelbooks::changeLevels(op, x, plan);
      if (!refusal) {
        pbr1->setVisible(true);
        // storeLevels has a transaction of its own inside this one, so the outer commit has to
        // follow it. It also needs the levels unchanged since readLevels, which is why both run
        // inside the same block.
        levelbooks::storeLevels(road::DbRoad, road::RsLSect, road::RsCSect, plan,
                                [this](double p) { progress(p); });
        tr.commit();
      }
    }
    pbr1->setVisible(false);
    // The messages wait until the block has ended, so the transaction is not held open while the
    // user reads them.
    if (refusal) {
      forms::ui().msgBox(*refusal + " Nothing has been changed.");
      return;
    }
    forms::ui().msgBox("OK");
    cmdClose_Click();
  } catch (const std::exception& e) {
    road::showFailure(e);
  }
}

namespace {

// The value of a typed answer, or nothing after saying why it is refused (it does not fit a
// Single, holds no number, or holds a comma).
std::optional<float> answerValue(const std::string& answer) {
  const road::Checked x = levelbooks::singleAnswer(answer, "The value");
  if (!x.ok()) {
    forms::ui().msgBox(x.refusal + " Nothing has been changed.");
    return std::nullopt;
  }
  return static_cast<float>(x.value);
}

// The value of a question's answer; nothing when the answer means no change (Cancel, an empty
// answer, 0) or is refused (said).
std::optional<float> askValue(const char* prompt) {
  // A blank answer is read as 0 and so ends here like Cancel, without a message; "0.5" gives 0.5
  // and "abc" is refused with one.
  std::optional<std::string> a = forms::ui().inputBox(prompt, "Be Sure!!!", "");
  if (!a) return std::nullopt;
  std::optional<float> x = answerValue(*a);
  if (!x || *x == 0) return std::nullopt;
  return x;
}

}  // namespace

void frmQuery::cmdFRL_Click() {
  if (auto x = askValue("Enter +/- Value in Meters to change the FRL's..."))
    levels(LevelChange::AddToFrl, *x);
}

void frmQuery::cmdGRL_Click() {
  if (auto x = askValue("Enter +/- Value in Meters to change All GRL's..."))
    levels(LevelChange::AddToGrl, *x);
}

void frmQuery::cmdFRLGRL_Click() {
  // Only Yes goes on. The copy uses no added value, so the 0 passed below has no effect.
  if (forms::ui().msgBox("Are you Sure to Convert FRL to GRL, because once tranfer then its Final",
                         forms::Buttons::YesNoCancel) != forms::Answer::Yes)
    return;
  levels(LevelChange::FrlToGrl, 0);
}

void frmQuery::cmdGRLFRL_Click() {
  std::optional<std::string> a =
      forms::ui().inputBox("Enter value to add in GRL and take as FRL (?)", "Add in GRL", "0");
  // Cancel, or an answer emptied, sets nothing: only a typed value does.
  if (!a || vb::Trim(*a).empty()) return;
  // Unlike in askValue, 0 is a valid answer here: it makes the formation level equal to the ground
  // level. That is why the blank answer, which would also read as 0, is turned away first.
  std::optional<float> x = answerValue(*a);
  if (!x) return;
  levels(LevelChange::FrlFromGrl, *x);
}

// --- chainage shift ---------------------------------------------------------------------------

void frmQuery::cmdChn_Click() {
  std::optional<float> x = askValue("Enter +/- Value in Meters to change then chainages...");
  if (!x) return;
  try {
    std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
    // Kept from before the shift, because the renames below are looked up by the old text.
    const std::string shown = shownChainage();
    refillMainList(texts, shown);
    // The whole shift is planned before anything is stored, so a clash or a refusal returns with
    // every chainage as it was.
    levelbooks::ShiftPlan plan = levelbooks::planShift(texts, range(texts), *x);
    if (!plan.clash.empty()) {
      forms::ui().msgBox("Chainage " + plan.clash +
                         " would be given to two chainages. Nothing has been shifted.");
      return;
    }
    if (!plan.refusal.empty()) {
      forms::ui().msgBox(plan.refusal + " Nothing has been shifted.");
      return;
    }
    pbr1->setVisible(true);
    levelbooks::storeShift(road::DbRoad, plan.renames);
    pbr1->setVisible(false);
    // A chainage outside the range has no rename and keeps its text. With a shift of 20, a shown
    // 00-020 becomes 00-040 and is selected under that name in the refilled list.
    std::string moved = shown;
    for (const levelbooks::Rename& r : plan.renames)
      if (vb::UCase(r.from) == vb::UCase(shown)) moved = r.to;
    // The chainages are read again because texts still holds the names from before the shift.
    refillMainList(levelbooks::chainageTexts(road::RsLSect), moved);
    road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
    forms::ui().msgBox("OK");
    cmdClose_Click();
  } catch (const std::exception& e) {
    road::showFailure(e);
  }
}

// --- other windows and Close -------------------------------------------------------------------

void frmQuery::cmdLayer_Click() {
  // Calling an empty std::function throws, so the hook is tested again here although the button is
  // disabled without one.
  if (layerWindowHook()) layerWindowHook()();
}

void frmQuery::cmdRec_Click() {
  if (recordsWindowHook()) recordsWindowHook()();
}

// The commands that close the window call this as their last step and use no member after it.
void frmQuery::cmdClose_Click() { forms::unload(*this); }

// Hands the main window a function that opens this form, so it has to run before that hook is
// used.
void connectQueryWindow() {
  frmMain::queryWindowHook() = [] { forms::get<frmQuery>().showModal(); };
}
