/*
 * Moves data between the section window and the fitting engine, which works on plain copies of the
 * boxes rather than on the controls. A check goes through runOnWindow: it copies boxes, labels,
 * counters and levels into the CheckState, runs the engine, then copies the results back. While it
 * runs, the engine reaches the window through CheckState itself, for messages, focus and the
 * datum. The level limits are shared beyond the window, in the road namespace, so a run can change
 * them for other code too.
 */
#include "roaddesign/section/frmmain_checkstate.h"

#include "platform/forms/ui.h"
#include "roaddesign/section/project.h"

namespace {

// Any answer other than Cancel, Yes or No counts as OK.
fitting::Answer toFit(forms::Answer a) {
  switch (a) {
    case forms::Answer::Cancel:
      return fitting::Answer::Cancel;
    case forms::Answer::Yes:
      return fitting::Answer::Yes;
    case forms::Answer::No:
      return fitting::Answer::No;
    default:
      return fitting::Answer::OK;
  }
}

forms::Buttons toForms(fitting::Buttons b) {
  switch (b) {
    case fitting::Buttons::OKCancel:
      return forms::Buttons::OKCancel;
    case fitting::Buttons::YesNo:
      return forms::Buttons::YesNo;
    case fitting::Buttons::YesNoCancel:
      return forms::Buttons::YesNoCancel;
    default:
      return forms::Buttons::OK;
  }
}

}  // namespace

// The focus table is not filled here: until wireCheckHandlers sets it, setFocus finds no entry and
// does nothing.
frmMain::CheckState::CheckState(frmMain& w)
    : win(w), check(*w.MSFG, panels, vars, *this, labels, datumHook(w)) {}

// The returned hook keeps a reference to the window, so it must not outlive it. FndDtm leaves its
// result in the txtDtm box; the text is read back into dtm because the caller works on copies and
// would not see the box change. The grid argument is ignored.
fitting::DatumHook frmMain::CheckState::datumHook(frmMain& w) {
  return [&w](const forms::FlexGrid&, std::string& dtm) {
    w.FndDtm();
    dtm = w.txtDtm->text();
  };
}

fitting::Answer frmMain::CheckState::msgBox(std::string_view text, fitting::Buttons buttons,
                                            std::string_view title) {
  return toFit(forms::ui().msgBox(text, toForms(buttons), forms::Icon::None, title));
}

// The name must match a key of focusTable exactly, index included, as in "txtCamWt(1)". An unknown
// name is passed over silently and the focus stays where it is.
void frmMain::CheckState::setFocus(std::string_view control) {
  auto it = focus.find(std::string(control));
  if (it != focus.end()) it->second();
}

namespace checkpanels {

// Texts are copied as typed, with no conversion to numbers, so blank or malformed entries reach
// the engine unchanged.
void readPanels(const frmMain& w, fitting::Panels& p) {
  p.optWLR = w.optWLR->value();
  p.txtLW = w.txtLW->text();
  p.txtRW = w.txtRW->text();
  p.txtTW = w.txtTW->text();
  for (int i = 0; i < 2; ++i) {
    p.txtCamWt[i] = w.txtCamWt[i].text();
    p.txtCamHt[i] = w.txtCamHt[i].text();
    p.txtCamber[i] = w.txtCamber[i].text();
    p.txtCrgCam[i] = w.txtCrgCam[i].text();
    p.txtSldCam[i] = w.txtSldCam[i].text();
    p.txtExCamWt[i] = w.txtExCamWt[i].text();
    p.txtMidA[i] = w.txtMidA[i].text();
    p.txtDDrn[i] = w.txtDDrn[i].text();
    p.txtWDrn[i] = w.txtWDrn[i].text();
    p.txtGSlp[i] = w.txtGSlp[i].text();
    p.txtGOSlp[i] = w.txtGOSlp[i].text();
    p.txtDGNp[i] = w.txtDGNp[i].text();
  }
  p.chkPer = w.chkPer->value();
  p.chkMirror = w.chkMirror->value();
  p.chkExCamWt = w.chkExCamWt->value();
  p.chkMid = w.chkMid->value();
  // Left is tested first, and None stands for neither option being chosen.
  p.superElevation = w.optL->value()   ? fitting::SuperElevation::LeftUp
                     : w.optR->value() ? fitting::SuperElevation::RightUp
                                       : fitting::SuperElevation::None;
  p.cboFill = w.cboFill->text();
  p.cboCut = w.cboCut->text();
  p.chkLG = w.chkLG->value();
  p.chkRg = w.chkRg->value();
  p.chkWC = w.chkWC->value();
  p.txtLOft = w.txtLOft->text();
  p.txtLrl = w.txtLrl->text();
  p.txtROft = w.txtROft->text();
  p.txtRrl = w.txtRrl->text();
  p.cboRound = w.cboRound->text();
  p.cboDgOft = w.cboDgOft->text();
  p.chkAlignment = w.chkAlignment->value();
  p.chkGut = w.chkGut->value();
  p.chkSameGrl = w.chkSameGrl->value();
  p.chkCOS = w.chkCOS->value();
  p.txtFillTxt = w.txtFillTxt->text();
  p.txtDtm = w.txtDtm->text();
}

// Writes back fewer fields than readPanels takes in. A change the engine makes to another field,
// such as txtGSlp or cboRound, stays in the copy and is overwritten by the next read.
void writePanels(frmMain& w, const fitting::Panels& p) {
  w.txtLW->setText(p.txtLW);
  w.txtRW->setText(p.txtRW);
  w.txtTW->setText(p.txtTW);
  for (int i = 0; i < 2; ++i) {
    w.txtCamWt[i].setText(p.txtCamWt[i]);
    w.txtCamHt[i].setText(p.txtCamHt[i]);
    w.txtCamber[i].setText(p.txtCamber[i]);
    w.txtCrgCam[i].setText(p.txtCrgCam[i]);
    w.txtSldCam[i].setText(p.txtSldCam[i]);
    w.txtExCamWt[i].setText(p.txtExCamWt[i]);
    w.txtMidA[i].setText(p.txtMidA[i]);
  }
  w.chkExCamWt->setValue(p.chkExCamWt);
  w.txtDtm->setText(p.txtDtm);
}

// Reading the captions first means that a label the engine leaves alone is written back with its
// present text.
void readLabels(const frmMain& w, fitting::AreaLabels& l) {
  l.lblFL = w.lblFL->caption();
  l.lblFR = w.lblFR->caption();
  l.lblFT = w.lblFT->caption();
  l.lblCL = w.lblCL->caption();
  l.lblCR = w.lblCR->caption();
  l.lblCT = w.lblCT->caption();
  l.lblGL = w.lblGL->caption();
  l.lblGR = w.lblGR->caption();
  l.lblGT = w.lblGT->caption();
}

void writeLabels(frmMain& w, const fitting::AreaLabels& l) {
  w.lblFL->setCaption(l.lblFL);
  w.lblFR->setCaption(l.lblFR);
  w.lblFT->setCaption(l.lblFT);
  w.lblCL->setCaption(l.lblCL);
  w.lblCR->setCaption(l.lblCR);
  w.lblCT->setCaption(l.lblCT);
  w.lblGL->setCaption(l.lblGL);
  w.lblGR->setCaption(l.lblGR);
  w.lblGT->setCaption(l.lblGT);
}

// Each entry holds a pointer to its control, so the table is usable only while the controls exist.
// Paired controls get one key per index, for example "txtMidA(0)" and "txtMidA(1)".
std::map<std::string, std::function<void()>> focusTable(frmMain& w) {
  std::map<std::string, std::function<void()>> t;
  auto one = [&t](const std::string& name, auto* c) { t[name] = [c] { c->setFocus(); }; };
  auto pair = [&t](const std::string& name, auto& arr) {
    for (int i = 0; i < 2; ++i) {
      auto* c = &arr[i];
      t[name + "(" + std::to_string(i) + ")"] = [c] { c->setFocus(); };
    }
  };
  one("cboFill", w.cboFill);
  one("cboCut", w.cboCut);
  one("txtLW", w.txtLW);
  one("txtRW", w.txtRW);
  one("txtTW", w.txtTW);
  one("txtDtm", w.txtDtm);
  one("cmdDraw", w.cmdDraw);
  one("MSFG", w.MSFG);
  one("cboRound", w.cboRound);
  one("txtLOft", w.txtLOft);
  one("txtLrl", w.txtLrl);
  one("txtROft", w.txtROft);
  one("txtRrl", w.txtRrl);
  pair("txtGSlp", w.txtGSlp);
  pair("txtGOSlp", w.txtGOSlp);
  pair("txtDDrn", w.txtDDrn);
  pair("txtWDrn", w.txtWDrn);
  pair("txtDGNp", w.txtDGNp);
  pair("txtExCamWt", w.txtExCamWt);
  pair("txtCamWt", w.txtCamWt);
  pair("txtCamHt", w.txtCamHt);
  pair("txtCamber", w.txtCamber);
  pair("txtCrgCam", w.txtCrgCam);
  pair("txtSldCam", w.txtSldCam);
  pair("txtMidA", w.txtMidA);
  return t;
}

// Returns the engine's own result. The copying back happens for false as well as true, so a check
// that ended early still shows what it changed. Should the engine throw, the copying back is
// skipped.
bool runOnWindow(frmMain& w, const std::function<bool(frmMain::CheckState&)>& engine) {
  frmMain::CheckState& st = *w.checkState_;
  readPanels(w, st.panels);
  readLabels(w, st.labels);
  st.vars.Corrected = w.CorrMade;
  // Goes in only: the run cannot change WarnNoMeet.
  st.vars.IncompleteMsg = w.WarnNoMeet;
  // The completion's extensions count per chainage: another chainage in the window starts afresh.
  if (w.txtChn->text() != st.checkedChn) w.ExtendCountL = w.ExtendCountR = 0;
  // Must follow the comparison above, or the texts would be equal and the old counts would carry
  // over. Checking 0+100 twice keeps its counts; moving on to 0+120 sets both to zero.
  st.checkedChn = w.txtChn->text();
  st.vars.ExtendCountL = w.ExtendCountL;
  st.vars.ExtendCountR = w.ExtendCountR;
  st.vars.OftDigits = w.OftDigits;
  st.vars.MeetOft = w.MeetOft;
  st.vars.RndStp = w.RndStp;
  st.vars.LowLvl = road::LowLvl;
  st.vars.HighLvl = road::HighLvl;
  const bool done = engine(st);
  writePanels(w, st.panels);
  writeLabels(w, st.labels);
  w.CorrMade = st.vars.Corrected;
  // Kept on the window so that a repeated check of the same chainage continues from these counts.
  w.ExtendCountL = st.vars.ExtendCountL;
  w.ExtendCountR = st.vars.ExtendCountR;
  w.OftDigits = st.vars.OftDigits;
  w.MeetOft = st.vars.MeetOft;
  w.RndStp = st.vars.RndStp;
  road::LowLvl = st.vars.LowLvl;
  road::HighLvl = st.vars.HighLvl;
  return done;
}

}  // namespace checkpanels
