/*
 * Makes a laying chart for a range of chainages at a list of offsets, shows it in a grid and
 * exports that grid. The offsets are edited in the Settings list, but the chart uses ofs_, which
 * cmdOK_Click copies from the list before it lays out the grid again. Correct reads the sections,
 * makes the chart and remembers its range for the export. A line feed key on the same button first
 * raises the stored formation levels, after a question, and then makes the chart anew.
 */
#include "roaddesign/quantities/frmlaying.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/layingchart.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/storingwindow.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

using forms::CheckBox;
using forms::CommandButton;
using forms::Label;
using forms::TextBox;

namespace {

using forms::describe;

// Turns a list entry back into a number. It narrows to float just as Add and Delete do with the
// typed answer, so that equal values compare equal: an entry of 0.15 matches a typed 0.15, which a
// float compared with a double would not.
float entryValue(const std::string& entry) { return static_cast<float>(vb::Val(entry)); }

}  // namespace

frmLaying::frmLaying() {
  setCaption("Laying Chart Correction...");
  auto* outer = new QVBoxLayout(body());

  auto* top = new QGridLayout;
  outer->addLayout(top);
  top->addWidget(new Label("From Chn.", body()), 0, 0);
  cboFrChn = new forms::ComboBox(forms::ComboBox::DropDownCombo, body());
  top->addWidget(cboFrChn, 0, 1);
  top->addWidget(new Label("To Chn.", body()), 1, 0);
  cboToChn = new forms::ComboBox(forms::ComboBox::DropDownCombo, body());
  top->addWidget(cboToChn, 1, 1);
  top->addWidget(new Label("Enter max. Height", body()), 0, 2);
  txtHt = new TextBox(body());
  txtHt->setText("0.15");
  top->addWidget(txtHt, 0, 3);
  chkMN = new CheckBox("Chek min. Height", body());
  top->addWidget(chkMN, 1, 2);
  txtHtm = new TextBox(body());
  txtHtm->setText("0.045");
  top->addWidget(txtHtm, 1, 3);
  optAvg = new forms::OptionButton("Avg. Area", body());
  optCS = new forms::OptionButton("C/S Area", body());
  top->addWidget(optAvg, 0, 4);
  top->addWidget(optCS, 1, 4);
  optCS->setValue(true);
  top->setColumnStretch(5, 1);

  auto* middle = new QHBoxLayout;
  outer->addLayout(middle, 1);
  MSFG = new forms::FlexGridView(2, 2, 1, 1, body());
  middle->addWidget(MSFG, 1);

  f1 = new forms::Frame("Settings:", body());
  auto* fl = new QVBoxLayout(f1);
  chkBM = new CheckBox("Export Only BM. Depths.", f1);
  lst1 = new forms::ListBox(f1);
  // Entries are written with two decimals, the same format cmdAdd_Click gives a new offset; its
  // search for duplicates compares texts and relies on this.
  for (float o : quantities::kDefaultChartOffsets) lst1->addItem(vb::Format(o, "#0.00"));
  cmdAdd = new CommandButton("Add", f1);
  cmdDel = new CommandButton("Delete", f1);
  cmdOK = new CommandButton("OK", f1);
  for (QWidget* w : std::initializer_list<QWidget*>{chkBM, lst1, cmdAdd, cmdDel, cmdOK}) fl->addWidget(w);
  middle->addWidget(f1);

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  cmdCorrect = new CommandButton("&Correct", body());
  cmdSet = new CommandButton("&Settings", body());
  cmdExport = new CommandButton("Export to &Excel", body());
  cmdClose = new CommandButton("C&lose", body());
  for (auto* b : {cmdCorrect, cmdSet, cmdExport, cmdClose}) bottom->addWidget(b);
  pbr1 = new forms::ProgressBar(body());
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);
  bottom->addWidget(pbr1, 1);

  // The key filter sees the key and the text so far and may replace the key. It acts on typing
  // only, so the heights are checked again when they are used.
  for (TextBox* t : {txtHt, txtHtm})
    t->onKeyPress = [t](int& k) { k = road::objG2().tXtN(static_cast<std::int16_t>(k), t->text()); };
  cmdCorrect->onClick = [this] { cmdCorrect_Click(); };
  cmdCorrect->onKeyPress = [this](int& k) { cmdCorrect_KeyPress(k); };
  cmdSet->onClick = [this] { cmdSet_Click(); };
  cmdExport->onClick = [this] { cmdExport_Click(); };
  cmdClose->onClick = [this] { cmdClose_Click(); };
  cmdAdd->onClick = [this] { cmdAdd_Click(); };
  cmdDel->onClick = [this] { cmdDel_Click(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  resize(1000, 600);
}

void frmLaying::formLoad() {
  // Runs as if OK had been pressed on the default list: it fills ofs_, hides the Settings frame
  // and lays out the grid, so Correct has offsets even if Settings is never opened.
  cmdOK_Click();
  road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
}

void frmLaying::Refr() { quantities::layOutChartGrid(*MSFG, ofs_); }

void frmLaying::cmdSet_Click() { f1->setVisible(true); }

void frmLaying::cmdAdd_Click() {
  // The window's trap: an offset beyond every number is told by its description.
  try {
    const std::optional<std::string> answer =
        forms::ui().inputBox("Enter Offset Distance to ADD :", "Offset");
    // Cancel gives no answer and counts as 0, so Cancel, an empty answer and a typed 0 all end
    // here without a message.
    const float v = answer ? static_cast<float>(vb::Val(*answer)) : 0.f;
    if (v == 0) return;
    // Readings lie at offsets of 0 or more, and the chart has room for eleven entries.
    if (v < 0) {
      forms::ui().msgBox("The offset is measured from the centre on both sides; enter it without a sign.");
      return;
    }
    const std::string text = vb::Format(v, "#0.00");
    // Finds the place that keeps the list ascending. The list count stands for "no larger entry
    // yet", and the scan runs on after finding one because a duplicate ends the method. With 0.00,
    // 1.50 and 3.00 in the list, 2 goes in at index 2, before 3.00.
    int at = lst1->listCount();
    for (int i = 0; i < lst1->listCount(); ++i) {
      if (lst1->list(i) == text) return;
      if (at == lst1->listCount() && entryValue(lst1->list(i)) > v) at = i;
    }
    // Tested after the duplicates, so entering an offset that a full list already holds passes
    // silently instead of being refused.
    if (lst1->listCount() >= quantities::kMaxChartOffsets) {
      forms::ui().msgBox("The chart takes at most 11 offsets (the centre and 10 more).");
      return;
    }
    lst1->addItem(text, at);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

void frmLaying::cmdDel_Click() {
  try {
    if (lst1->listCount() == 0) return;
    // Without a selection the last entry is offered, as the input box needs a valid index for its
    // default text.
    if (lst1->listIndex() < 0) lst1->setListIndex(lst1->listCount() - 1);
    const std::optional<std::string> answer =
        forms::ui().inputBox("Enter Offset value to DELETE :", "Check it...", lst1->list(lst1->listIndex()));
    const float v = answer ? static_cast<float>(vb::Val(*answer)) : 0.f;
    // Cancel arrives here as 0 too, which is why one message covers both cases. It also means that
    // a centre entry of 0.00 cannot be deleted.
    if (v == 0) {
      forms::ui().msgBox("You Can't Delete '0' Center reading or you press cancel button");
      cmdAdd->setFocus();
      return;
    }
    // Going from the end keeps the indexes still to be visited right after a removal. Entries are
    // matched by value, so 1.5 removes 1.50; a value that is not in the list changes nothing.
    for (int i = lst1->listCount() - 1; i >= 0; --i)
      if (entryValue(lst1->list(i)) == v) lst1->removeItem(i);
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
  }
}

void frmLaying::cmdOK_Click() {
  // The count is tested before ofs_ is cleared, so a refused OK leaves the former offsets in force
  // and the Settings frame as it was.
  if (lst1->listCount() < 2) {
    forms::ui().msgBox("Requires minimum 2 readings...");
    cmdAdd->setFocus();
    return;
  }
  ofs_.clear();
  for (int i = 0; i < lst1->listCount(); ++i) ofs_.push_back(entryValue(lst1->list(i)));
  f1->setVisible(false);
  Refr();
}

// Undoes what Correct and Export do to the grid and the progress bar while they work. Correct
// calls it on failure as well, or the grid would stay hidden.
void frmLaying::showGridAgain() {
  MSFG->setRedraw(true);
  pbr1->setVisible(false);
  MSFG->setVisible(true);
}

void frmLaying::cmdCorrect_Click() {
  // The range is copied once, so the one remembered for the export is the one the sections were
  // read for.
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  try {
    const std::vector<quantities::ChartSection> in = quantities::readChartInput(road::DbRoad, from, to);
    quantities::ChartOptions o;
    o.offsets = ofs_;
    const road::Checked maxHeight =
        road::checkNumber(txtHt->text(), road::Field::DepthHeight, "Enter max. Height");
    // The height is checked before the grid is hidden, so this return has nothing to restore.
    if (!maxHeight.ok()) {
      forms::ui().msgBox(maxHeight.refusal + " The chart was not made.");
      txtHt->setFocus();
      return;
    }
    o.maxHeight = static_cast<float>(maxHeight.value);
    o.averageArea = optAvg->value();
    pbr1->setValue(0);
    pbr1->setVisible(true);
    MSFG->setVisible(false);
    MSFG->setRedraw(false);
    const quantities::Chart chart = quantities::makeChart(in, o, [this](int p) { pbr1->setValue(p); });
    quantities::fillChartGrid(*MSFG, chart);
    // Remembered only once the grid is filled; if reading or making the chart fails, the range of
    // the chart before it stays.
    chartFrom_ = from;
    chartTo_ = to;
    charted_ = true;
  } catch (const std::exception& e) {
    showGridAgain();
    forms::ui().msgBox(describe(e));
    return;
  }
  showGridAgain();
}

void frmLaying::cmdCorrect_KeyPress(int& KeyAscii) {
  if (KeyAscii != forms::ascii::LineFeed) return;
  const std::string from = cboFrChn->text(), to = cboToChn->text();
  try {
    // The least height raises every formation level of the range: read by the one rule, whatever
    // way its text came into the box.
    const road::Checked leastHeight =
        road::checkNumber(txtHtm->text(), road::Field::DepthHeight, "Chek min. Height");
    if (!leastHeight.ok()) {
      forms::ui().msgBox(leastHeight.refusal + " No level was raised.");
      txtHtm->setFocus();
      return;
    }
    const float least = static_cast<float>(leastHeight.value);
    const std::string question = "Raise the formation levels from " + from + " to " + to +
                                 " wherever the new layer is thinner than " + vb::Format(least, "#0.000") +
                                 " m?";
    // Nothing is written until the user answers Yes. The question repeats the range and the least
    // height as it was read, to three decimals.
    if (forms::ui().msgBox(question, forms::Buttons::YesNo, forms::Icon::Question) != forms::Answer::Yes)
      return;
    const quantities::RaiseResult raised = quantities::raiseFormation(
        road::DbRoad, road::RsLSect, road::RsCSect, from, to, least, "Chek min. Height");
    if (!raised.ok()) {
      forms::ui().msgBox(raised.refusal + " No level was raised.");
      txtHtm->setFocus();
      return;
    }
    // The callback runs only if at least one level was raised, and it may be unset, so it is
    // tested before the call.
    if (!raised.raises.empty() && onStored) onStored();
  } catch (const std::exception& e) {
    forms::ui().msgBox(describe(e));
    return;
  }
  // The sections are read again, so that the chart shows the levels just raised.
  cmdCorrect_Click();
  forms::ui().msgBox("OK.ssssss.s.s.s....");
}

void frmLaying::cmdExport_Click() {
  // The file is named after the chart it holds, not after boxes changed since.
  const std::string from = charted_ ? chartFrom_ : cboFrChn->text();
  const std::string to = charted_ ? chartTo_ : cboToChn->text();
  pbr1->setValue(0);
  pbr1->setVisible(true);
  MSFG->setVisible(false);
  road::CsvReport report;
  report.projectName = forms::isLoaded<frmMain>() ? forms::get<frmMain>().txPName->text() : std::string();
  report.title = "Laying Chart";
  report.closingEmptyLine = false;
  // The rows come from the grid as it stands and are not worked out again, so a height or offset
  // changed in its box since then has no effect on the export until a new chart or layout is made.
  report.rows = quantities::chartReportRows(*MSFG, chkBM->value() == 1);
  showGridAgain();
  road::writeCsvReport(road::PrjPath, "LayChart", from, "to", to, report);
}

void frmLaying::cmdClose_Click() { forms::unload(*this); }

// Fills a hook of frmMain with the opening of this window; nothing is shown until that hook is
// called. The member passed along is the callback that cmdCorrect_KeyPress runs after raising
// levels.
void connectLayingWindow() {
  frmMain::layingWindowHook() = [] { road::showStoringWindow(&frmLaying::onStored); };
}
