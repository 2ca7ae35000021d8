/*
 * Shows one randomly drawn line of the tip file at a time and keeps the choice to show the window
 * at start-up in a settings file. Loading reads that choice first, and a stored 0 unloads the
 * window before any tip is read. Otherwise the generator is seeded, the tips are read into memory
 * and one is drawn. The Next Tip button repeats the draw over those lines without reading the file
 * again, so the same tip can come up twice running.
 */
#include <QGridLayout>
#include <algorithm>
#include <chrono>
#include <random>

#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "shared/helpwin/helpwin.h"

namespace {
// One generator shared by every frmTip, built on first use with a fixed default seed; formLoad
// reseeds it from the clock so that runs differ.
std::mt19937& rng() {
  static std::mt19937 r;
  return r;
}
const char* const kTipKey = "Show Tips at Startup";
}  // namespace

frmTip::frmTip() {
  setCaption("Tip of the Day");
  auto* lay = new QGridLayout(body());
  Picture1 = new forms::Label("", body());
  Label1 = new forms::Label("Did you know...", body());
  lblTipText = new forms::Label("", body());
  lblTipText->setWordWrap(true);
  lblTipText->setMinimumSize(320, 90);
  lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  chkLoadTipsAtStartup = new forms::CheckBox("&Show Tips at Startup", body());
  cmdNextTip = new forms::CommandButton("&Next Tip", body());
  cmdOK = new forms::CommandButton("OK", body());
  lay->addWidget(Picture1, 0, 0, 2, 1);
  lay->addWidget(Label1, 0, 1);
  lay->addWidget(lblTipText, 1, 1);
  lay->addWidget(chkLoadTipsAtStartup, 2, 0, 1, 2);
  lay->addWidget(cmdOK, 0, 2);
  lay->addWidget(cmdNextTip, 1, 2, Qt::AlignTop);
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdNextTip->onClick = [this] { cmdNextTip_Click(); };
  chkLoadTipsAtStartup->onClick = [this] { chkLoadTipsAtStartup_Click(); };
}

bool frmTip::showTipsAtStartup() {
  auto file = sys::findFile(sys::programFolder(), kTipSettingsFileName);
  if (!file) return true;
  try {
    bool inOptions = false;
    for (const std::string& line : sys::readLines(*file)) {
      if (!line.empty() && line[0] == '[') {
        // The header must match exactly, and any other header ends the section, so the same key
        // elsewhere is passed over.
        inOptions = line == "[Options]";
      } else if (inOptions && line.rfind(std::string(kTipKey) + "=", 0) == 0) {
        // The first matching key decides, and just an exact "0" turns the tips off: "1", an empty
        // value and " 0" all count as show.
        return line.substr(std::string(kTipKey).size() + 1) != "0";
      }
    }
  } catch (const sys::FileError&) {
  }
  return true;
}

void frmTip::setShowTipsAtStartup(bool show) {
  sys::writeLines(sys::programFolder() / kTipSettingsFileName,
                  {"[Options]", std::string(kTipKey) + "=" + (show ? "1" : "0")});
}

void frmTip::formLoad() {
  try {
    if (!showTipsAtStartup()) {
      forms::unload(*this);
      return;
    }
    // Should setting the box run its click handler, this flag makes the handler return at once, so
    // loading does not write the settings file.
    loading_ = true;
    chkLoadTipsAtStartup->setValue(1);
    loading_ = false;
    rng().seed(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
    auto file = sys::findFile(sys::programFolder(), kTipFileName);
    if (!LoadTips(file ? *file : std::filesystem::path())) {
      lblTipText->setCaption(std::string("That the ") + kTipFileName + " file was not found? " + "\n\n" +
                             "Create a text file named " + kTipFileName +
                             " using NotePad with 1 tip per line. " +
                             "Then place it in the same directory as the application. ");
    }
  } catch (const std::exception& e) {
    loading_ = false;
    forms::ui().msgBox(e.what());
  }
}

bool frmTip::LoadTips(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return false;
  tips_ = sys::readLines(file);
  PickTip();
  return true;
}

// With 5 tips a draw of 0.5 gives 3.5, cut to 3; a draw of 1 gives 6, held at 5. With no tips the
// minimum is 0.
int frmTip::tipNumber(std::size_t count, double unit) {
  // The draw may come out as 1 itself, which would name a tip past the last.
  return static_cast<int>(
      std::min<double>(static_cast<double>(count) * unit + 1, static_cast<double>(count)));
}

void frmTip::PickTip() {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  current_ = tipNumber(tips_.size(), unit(rng()));
  DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip() {
  // After an empty tip file current_ is 0, and the label keeps the text it has.
  if (current_ >= 1 && static_cast<size_t>(current_) <= tips_.size())
    lblTipText->setCaption(tips_[static_cast<size_t>(current_ - 1)]);
}

void frmTip::cmdNextTip_Click() { PickTip(); }
void frmTip::cmdOK_Click() { forms::unload(*this); }

void frmTip::chkLoadTipsAtStartup_Click() {
  if (loading_) return;
  try {
    setShowTipsAtStartup(chkLoadTipsAtStartup->value() == 1);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}
