// frmMain: the Check and Cal commands, the batch frame "Automatic Calculations:", the progress
// window it drives, the whole-project keys of the Draw button and the formation-level tools of
// the Start button. The fit itself runs on plain data (roaddesign/fitting); this file copies the
// window's boxes into it and back.
#include <QGridLayout>
#include <functional>
#include <map>
#include <utility>

#include "platform/dao/database.h"
#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/ui.h"
#include "roaddesign/fitting/batch.h"
#include "roaddesign/fitting/check.h"
#include "roaddesign/fitting/frltransfer.h"
#include "roaddesign/fitting/frmfront.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/frmmain_checkstate.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/statement_hook.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

namespace {

using forms::describe;

}  // namespace

// --- wiring ----------------------------------------------------------------------------------

void frmMain::wireCheckHandlers() {
  checkState_ = std::make_shared<CheckState>(*this);
  checkState_->focus = checkpanels::focusTable(*this);

  cmdChk->onClick = [this] { cmdChk_Click(); };
  cmdCal->onClick = [this] { cmdcal_Click(); };
  cmdChk->setEnabled(true);
  cmdCal->setEnabled(true);

  // The batch frame's further options, under the three the layout holds.
  auto* la = static_cast<QGridLayout*>(ff5->layout());
  const char* more[] = {"Use Cal Button Procedure", "Increase Offset with Same GRL.",
                        "Use Check Button Procedure"};
  for (int k = 0; k < 3; ++k) la->addWidget(chkSS.add(new forms::CheckBox(more[k], ff5)), 7 + k, 0, 1, 2);
  chkSS[0].setToolTipText("Given Chainages are saved to get updated Quantity.");
  chkSS[1].setToolTipText("C/S of Given Chainages will be drawn to AutoCAD");
  chkSS[2].setToolTipText("If there is no any null (meet) point then it gives massage to you.");
  chkSS[3].setToolTipText("It only calculates the Area");
  chkSS[4].setToolTipText("if there is no null(meet) point then it increases last reading.");
  chkSS[5].setToolTipText("Given Chainages are checked.");
  cmdStart->setToolTipText("To Start the Process.");
  chkSS[0].setValue(1);
  chkSS[4].setValue(1);
  chkSS[5].setValue(1);
  chkSS[2].setValue(0);
  chkSS[2].setVisible(false);
  chkSS[1].setValue(0);
  chkSS.bind(&forms::CheckBox::onClick, [this](int i) { chkSS_Click(i); });

  mnuAuto->onClick = [this] { mnuAuto_Click(); };
  mnuAuto->setEnabled(true);
  cmdStart->onClick = [this] { cmdStart_Click(); };
  cmdStart->onKeyPress = [this](int& k) { cmdStart_KeyPress(k); };
  cmdStart->setEnabled(true);
  // The Draw button takes the focus for its whole-project keys.
  cmdDraw->onKeyPress = [this](int& k) { cmdDraw_KeyPress(k); };
  cmdDraw->setEnabled(true);
}

// --- Check and Cal ---------------------------------------------------------------------------

namespace {

// The engine runs the check's stages in their order and reports whether it reached the end (not
// after a failed input check, a section it cannot fit or a run-time failure); it shows the grid
// again on every way out.
bool runCheck(frmMain& w, bool command) {
  return checkpanels::runOnWindow(w, [&w, command](frmMain::CheckState& st) {
    st.check.bind(*w.MSFG, st.panels, st.labels);
    return st.check.run(command);
  });
}

}  // namespace

bool frmMain::checkSection() { return runCheck(*this, true); }

void frmMain::cmdChk_Click() { checkSection(); }

bool frmMain::ChkMe() { return runCheck(*this, false); }

void frmMain::cmdcal_Click() { calculateSection(); }

bool frmMain::calculateSection() {
  CheckState& st = *checkState_;
  checkpanels::readPanels(*this, st.panels);
  checkpanels::readLabels(*this, st.labels);
  bool done = false;
  try {
    done = fitting::calculate(*MSFG, st.panels, st.labels, st, CheckState::datumHook(*this)) !=
           fitting::Calculation::Stopped;
  } catch (const std::exception& e) {
    st.msgBox(describe(e), fitting::Buttons::OK, {});
  }
  MSFG->setVisible(true);
  checkpanels::writeLabels(*this, st.labels);
  txtDtm->setText(st.panels.txtDtm);
  return done;
}

// --- the batch frame -------------------------------------------------------------------------

void frmMain::mnuAuto_Click() {
  road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
  ff5->setVisible(true);
}

void frmMain::chkSS_Click(int Index) {
  if (Index != 4) return;
  // The completion message can be chosen only without the extension of the last reading.
  chkSS[2].setValue(0);
  chkSS[2].setVisible(chkSS[4].value() != 1);
}

namespace {

struct SectionRunScope {
  frmMain& w;
  explicit SectionRunScope(frmMain& main) : w(main) { w.SectionRun = true; }
  ~SectionRunScope() { w.SectionRun = false; }
  SectionRunScope(const SectionRunScope&) = delete;
  SectionRunScope& operator=(const SectionRunScope&) = delete;
};

// Where a run is when a failure ends it: at a section (its chainage), before the first, or at its
// end, where its saves go into the project file.
struct RunPlace {
  std::string at;
  bool ending = false;
};

// A run stopped by a failure before its end still ends: the saves it made go into the project file
// now. The refusal of that end (the file replaced or moved under the run), when there is one.
std::string endStoppedRun(dao::SaveRun& run) {
  try {
    run.end();
  } catch (const std::exception& e) {
    return describe(e);
  }
  return {};
}

// What a run ended by a failure says first: where it stopped and why, and what it saved before
// (the sections it passed over follow, named by fitting::batchSummary). A run of saves (`run`)
// stopped before its end is ended here. A project file that refused the run (replaced, moved or
// damaged), as it stopped or at its end, holds none of its saves: none is said to be saved
// (`saved` is cleared), and no volumes are read from it.
std::string stoppedRun(const RunPlace& where, const std::exception& e, bool& saved,
                       const std::vector<std::string>& failures, dao::SaveRun* run) {
  const std::string ended = run && !where.ending ? endStoppedRun(*run) : std::string();
  const bool fileRefused = road::projectFileRefused(e);
  if (fileRefused || !ended.empty()) saved = false;
  // A refusal of the file said as the run stopped is not said again for its end.
  const std::string endRefusal = fileRefused ? std::string() : ended;
  std::string s;
  if (where.ending) {
    s = "The run reached its end, but none of its sections is saved: " + describe(e);
  } else {
    s = where.at.empty() ? describe(e) : "The run stopped at " + where.at + ": " + describe(e);
    if (!endRefusal.empty())
      s += "\nNone of its sections is saved: " + endRefusal;
    else if (saved && !where.at.empty())
      s += "\nThe chainages before " + where.at + " are saved" +
           (failures.empty() ? "." : ", but for those below.");
  }
  return s;
}

std::vector<std::string> chainageSnapshot(const frmMain& w) {
  std::vector<std::string> list;
  list.reserve(static_cast<size_t>(w.lstChn->listCount()));
  for (int i = 0; i < w.lstChn->listCount(); ++i) list.push_back(w.lstChn->list(i));
  return list;
}

// Whether a run over many sections may round by the rounding step box; when not, its refusal is
// shown once and nothing is loaded, checked or saved.
bool roundingStepForRun(frmMain& w) {
  const road::Checked step = frmMain::roundingStepOf(w.cboRound->text());
  if (step.ok()) return true;
  forms::ui().msgBox(step.refusal + " The run did not start: nothing was checked, drawn or saved.");
  w.cboRound->setFocus();
  return false;
}

// Selects the list entry named `chn` (it may have moved since the snapshot) and loads it. False
// when the entry is gone or the load did not happen (refused, not found, failed).
bool loadChainage(frmMain& w, const std::string& chn) {
  const int at = w.lstChn->indexOf(chn, w.lstChn->listIndex());
  if (at < 0) return false;
  w.lstChn->setListIndex(at);
  w.lstChn_DblClick();
  w.ExtendCountL = w.ExtendCountR = 0;
  return !w.editMode() && vb::Trim(w.txtChn->text()) == chn && w.lstChn->listIndex() >= 0 &&
         w.lstChn->list(w.lstChn->listIndex()) == chn;
}

}  // namespace

// The run over the chosen range. Each section is loaded, checked (or calculated) and saved as
// chosen; a section that did not load or whose check or calculation ended early (a reading
// without a ground level or a level beyond a level's range among them) is neither drawn nor saved
// and is named at the end. The volumes of the remembered range are worked out once, after the
// last save.
void frmMain::cmdStart_Click() {
  const bool save = chkSS[0].value() == 1;
  const bool draw = chkSS[1].value() == 1;
  const bool cal = chkSS[3].value() == 1;
  const bool chk = !cal && chkSS[5].value() == 1;
  // A run that checks or calculates rounds every level it writes: a rounding step that is no
  // number stops it before the first section is loaded, rather than at every section.
  if ((chk || cal) && !roundingStepForRun(*this)) return;
  const std::vector<std::string> list = chainageSnapshot(*this);
  const std::vector<int> range = fitting::batchRange(list, cboFrChn->text(), cboToChn->text());
  const bool warnBefore = WarnNoMeet;

  AskUser = false;
  NoBatch = false;
  if (draw) {
    BatchDraw = true;
    beginDrawRun();
  }
  WarnNoMeet = chkSS[2].value() == 1;
  chkSameGrl->setValue(chkSS[4].value() == 1 ? 1 : 0);
  // Loading happens out of edit mode; uncommitted corrections are still asked about.
  if (editMode()) Dsb();

  auto& front = forms::get<fitting::frmFront>();
  front.lblF->setCaption(cboFrChn->text());
  front.lblT->setCaption(cboToChn->text());
  front.lblC->setCaption("");
  front.pbr->setValue(0);
  front.showModeless();
  setVisible(false);

  BatchFailures.clear();
  bool saved = false, cutShort = false;
  RunPlace where;
  std::string stopped;
  {
    // The sections go into the project file once, at the end of the run: after each of them, the
    // writing back would take most of the run's time.
    dao::SaveRun run(road::DbRoad);
    try {
      const SectionRunScope scope(*this);
      for (size_t pos = 0; pos < range.size(); ++pos) {
        const std::string& chn = list[static_cast<size_t>(range[pos])];
        where.at = chn;
        front.lblC->setCaption(chn);
        front.pbr->setValue(fitting::batchProgress(static_cast<int>(pos), static_cast<int>(range.size())));
        front.repaint();
        if (!loadChainage(*this, chn)) {
          BatchFailures.push_back(chn);
          continue;
        }
        bool ok = true;
        if (cal)
          ok = calculateSection();
        else if (chk)
          ok = checkSection();
        if (!ok) {
          BatchFailures.push_back(chn);
          continue;
        }
        // The check procedure draws before the save, the calculation after it with its datum.
        if (draw && !cal) cmdDraw_Click();
        if (save) {
          if (SavMe())
            saved = true;
          else
            BatchFailures.push_back(chn);
        }
        if (draw && cal) {
          FndDtm();
          cmdDraw_Click();
        }
      }
      // The run's saves are in the project only once its end has written them into the file.
      where.ending = true;
      if (save) run.end();
    } catch (const std::exception& e) {
      stopped = stoppedRun(where, e, saved, BatchFailures, save ? &run : nullptr);
      cutShort = true;
    }
  }

  setVisible(true);
  MSFG->setVisible(true);
  forms::unload(front);
  BatchDraw = false;
  // A run cut short by a failure leaves the frame open, so it can be started again.
  if (!cutShort) ff5->setVisible(false);
  AskUser = true;
  NoBatch = true;
  WarnNoMeet = warnBefore;
  if (saved) CQty();
  const std::vector<std::string> drawNotes = endDrawRun();
  if (!stopped.empty() || !BatchFailures.empty() || !drawNotes.empty())
    forms::ui().msgBox(fitting::batchSummary("", BatchFailures, drawNotes, stopped));
  // A saving run ends with the statement of the remembered range (not cut short by a failure).
  if (save && !cutShort)
    if (const auto& show = road::statementWindowHook()) show();
}

// Ctrl+J: the formation levels from the vertical-curve design and the layer thicknesses; the
// section on screen is loaded again so that a later Save keeps the new levels.
void frmMain::cmdStart_KeyPress(int& KeyAscii) {
  if (KeyAscii != 10) return;
  try {
    fitting::FrlTransfer tools(road::DbRoad, *checkState_);
    const bool stored = tools.run();
    const std::string chn = vb::Trim(txtChn->text());
    if (stored && !chn.empty() && !editMode()) loadChainage(*this, chn);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

// Ctrl+J draws every chainage, Ctrl+G checks, draws and saves every chainage. The loops go over
// a snapshot of the list, so entries that a load removes or a save adds move nothing.
void frmMain::cmdDraw_KeyPress(int& KeyAscii) {
  if (KeyAscii != 10 && KeyAscii != 7) return;
  const bool checkAndSave = KeyAscii == 7;
  if (checkAndSave && !roundingStepForRun(*this)) return;
  const std::vector<std::string> list = chainageSnapshot(*this);
  BatchFailures.clear();
  bool saved = false;
  RunPlace where;
  std::string stopped;
  beginDrawRun();
  {
    dao::SaveRun run(road::DbRoad);
    try {
      const SectionRunScope scope(*this);
      for (const std::string& chn : list) {
        where.at = chn;
        if (!loadChainage(*this, chn)) {
          BatchFailures.push_back(chn);
          continue;
        }
        if (!checkAndSave) {
          txtDtm->setFocus();
          FndDtm();
          cmdDraw_Click();
          continue;
        }
        if (!checkSection()) {
          BatchFailures.push_back(chn);
          continue;
        }
        cmdDraw_Click();
        if (SavMe())
          saved = true;
        else
          BatchFailures.push_back(chn);
      }
      // Ctrl+J saves nothing; the saves of Ctrl+G are in the project once its end has written them
      // into the file.
      where.ending = true;
      if (checkAndSave) run.end();
    } catch (const std::exception& e) {
      stopped = stoppedRun(where, e, saved, BatchFailures, checkAndSave ? &run : nullptr);
    }
  }
  if (saved) CQty();
  forms::ui().msgBox(fitting::batchSummary("Completed", BatchFailures, endDrawRun(), stopped));
}
