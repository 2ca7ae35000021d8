/*
 * Holds four windows: help text, program information, a tools menu and the drawing settings. The
 * help and tools windows are set up from outside through static functions that return a changeable
 * reference, so the program must fill these in before it makes or loads the window. The settings
 * window reads Setup.ini on load and writes it on OK; readSettingsDialog and keptSetupLines work
 * on plain lines, apart from any window. A line there is a four-character key followed directly by
 * its value.
 */
#include "shared/helpwin/helpwin.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "platform/forms/ui.h"
#include "platform/sys/sys.h"

namespace {
// A title set by the program wins; the fixed one serves when it is empty.
std::string programTitle() { return forms::appTitle().empty() ? std::string("Carvelo") : forms::appTitle(); }
}  // namespace

// --- frmHelp --------------------------------------------------------------------------------

frmHelp::frmHelp() {
  setCaption("Help! Help!! Help!!!");
  auto* lay = new QVBoxLayout(body());
  RTB = new forms::RichTextBox(body());
  cmdOK = new forms::CommandButton("OK", body());
  lay->addWidget(RTB);
  lay->addWidget(cmdOK, 0, Qt::AlignRight);
  cmdOK->onClick = [this] { cmdOK_Click(); };
  resize(640, 520);
}

// Returns a reference, so a program can name another help file; formLoad uses the name held at
// that moment.
std::string& frmHelp::helpFile() {
  static std::string name = kHelpFileName;
  return name;
}

// Empty unless a program sets it, and then a missing help file leaves the window blank without a
// message.
std::string& frmHelp::missingMessage() {
  static std::string text;
  return text;
}

void frmHelp::formLoad() {
  cmdOK->setFocus();
  auto file = sys::findFile(sys::programFolder(), helpFile());
  if (!file) {
    if (!missingMessage().empty()) forms::ui().msgBox(missingMessage());
    return;
  }
  QFile f(QString::fromStdString(file->string()));
  // The file was found but cannot be read, which is reported whether or not a missing message is
  // set.
  if (!f.open(QIODevice::ReadOnly)) {
    forms::ui().msgBox("Path/File access error");
    return;
  }
  RTB->setHtml(QString::fromUtf8(f.readAll()));
}

void frmHelp::cmdOK_Click() { forms::unload(*this); }

// --- frmAbout -------------------------------------------------------------------------------

frmAbout::frmAbout() {
  auto* lay = new QGridLayout(body());
  picIcon = new forms::Label("", body());
  lblTitle = new forms::Label("", body());
  lblVersion = new forms::Label("", body());
  lblDescription = new forms::Label("", body());
  lblDisclaimer = new forms::Label(
      "Warning: this program is protected by copyright law. Copying or distributing it, or any "
      "part of it, without permission is prohibited.",
      body());
  lblDisclaimer->setWordWrap(true);
  cmdOK = new forms::CommandButton("OK", body());
  cmdSysInfo = new forms::CommandButton("&System Info...", body());
  lay->addWidget(picIcon, 0, 0, 3, 1);
  lay->addWidget(lblTitle, 0, 1);
  lay->addWidget(lblVersion, 1, 1);
  lay->addWidget(lblDescription, 2, 1);
  lay->addWidget(lblDisclaimer, 3, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdSysInfo);
  lay->addLayout(buttons, 0, 2, 4, 1, Qt::AlignTop);
  cmdOK->setDefault(true);
  // Enter and Esc both reach OK, since it is the default and the cancel button at once.
  cmdOK->setCancel(true);
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdSysInfo->onClick = [this] { cmdSysInfo_Click(); };
}

void frmAbout::formLoad() {
  setCaption("About " + programTitle());
  lblVersion->setCaption(std::string("Version ") + ROAD_VERSION);
  lblTitle->setCaption(programTitle());
}

void frmAbout::cmdOK_Click() { forms::unload(*this); }
void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

// Tried in this order; the first one installed is the one used.
const std::vector<std::string>& frmAbout::sysInfoPrograms() {
  static const std::vector<std::string> names{"hardinfo2", "hardinfo", "kinfocenter"};
  return names;
}

void frmAbout::StartSysInfo() {
  for (const auto& name : sysInfoPrograms()) {
    QString exe = QStandardPaths::findExecutable(QString::fromStdString(name));
    if (exe.isEmpty()) continue;
    if (QProcess::startDetached(exe, {})) return;
    // A program that is found but does not start ends the search: the later names are not tried
    // and the message below appears.
    break;
  }
  forms::ui().msgBox("System Information Is Unavailable At This Time", forms::Buttons::OK);
}

// --- frmTools -------------------------------------------------------------------------------

frmTools::frmTools() {
  setCaption("Tools.");
  auto* lay = new QHBoxLayout(body());
  cmdHor = new forms::CommandButton("Horizontal Curve", body());
  cmdSuper = new forms::CommandButton("SuperElevation", body());
  cmdLayers = new forms::CommandButton("Layers (Grades)", body());
  lay->addWidget(cmdHor);
  lay->addWidget(cmdSuper);
  lay->addWidget(cmdLayers);
  // Pairs each button with the function that returns its hook, not with the hook itself, so the
  // click reads what is installed at that time.
  const std::pair<forms::CommandButton*, std::function<void()>& (*)()> buttons[] = {
      {cmdHor, &horizontalCurveWindowHook},
      {cmdSuper, &designTablesWindowHook},
      {cmdLayers, &layersWindowHook}};
  // A copy of the hook: the fuzz build's clang 14 cannot capture a structured binding.
  for (const auto& [button, windowHook] : buttons) {
    auto hook = windowHook;
    // Decided once, when the window is made: a hook installed later does not enable the button of
    // a window that already exists.
    button->setEnabled(static_cast<bool>(hook()));
    // A structured binding is captured by copy through a name of its own (clang 14 cannot
    // capture the binding itself).
    button->onClick = [windowHook = hook] {
      // Tested again because the hook may have been cleared since the button was enabled; calling
      // an empty std::function throws.
      if (windowHook()) windowHook()();
    };
  }
}

// This hook and the two below start empty and last for the whole program, shared by all frmTools
// windows.
std::function<void()>& frmTools::horizontalCurveWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmTools::designTablesWindowHook() {
  static std::function<void()> h;
  return h;
}

std::function<void()>& frmTools::layersWindowHook() {
  static std::function<void()> h;
  return h;
}

// --- frmSettings ----------------------------------------------------------------------------

frmSettings::frmSettings() {
  setCaption("Settings..");
  auto* lay = new QGridLayout(body());
  auto* colours = new forms::Frame("Color Settings:", body());
  auto* cl = new QGridLayout(colours);
  // The order is part of the file format: label k belongs to txtCol[k] and to the key "c0k-", so
  // "c03-" is the F. R. L. text. Moving a label would give stored colours to another item.
  const char* labels[] = {"Cutting Text:",  "Height Text:",    "Offset Text:", "F. R. L. Text:",
                          "G. R. L. Text:", "Formation Line:", "Ground Line:"};
  for (int k = 0; k < 7; ++k) {
    cl->addWidget(new forms::Label(labels[k], colours), k, 0);
    auto* t = txtCol.add(new forms::TextBox(colours));
    t->setText("ByLayer");
    cl->addWidget(t, k, 1);
  }
  chkFLD = new forms::CheckBox("Dotted Formation Line", colours);
  chkGLD = new forms::CheckBox("Dotted Ground Line", colours);
  cl->addWidget(chkFLD, 7, 0, 1, 2);
  cl->addWidget(chkGLD, 8, 0, 1, 2);
  lay->addWidget(colours, 0, 0, 3, 1);

  auto* area = new forms::Frame("Area Settings", body());
  auto* al = new QVBoxLayout(area);
  // The position of a button is the digit stored after "Area": "Area2" is Area Details.
  for (const char* c : {"No Area Display", "Area Calculation Details", "Area Details", "Total Area"})
    al->addWidget(optArea.add(new forms::OptionButton(c, area)));
  al->addWidget(new forms::Label("Number of Digits of Area", area));
  cboDigit = new forms::ComboBox(forms::ComboBox::DropDownList, area);
  // Each entry equals its own list index, which lets formLoad pass the stored digit as the index.
  for (const char* d : {"0", "1", "2", "3"}) cboDigit->addItem(d);
  al->addWidget(cboDigit);
  lay->addWidget(area, 0, 1);

  auto* incr = new forms::Frame("Offset Increment", body());
  auto* il = new QHBoxLayout(incr);
  txtCIncr = new forms::TextBox(incr);
  txtCIncr->setText("25");
  il->addWidget(txtCIncr);
  lay->addWidget(incr, 1, 1);

  auto* other = new QVBoxLayout;
  chkSameGrl = new forms::CheckBox("Increase Offset with Same GRL.", body());
  other->addWidget(chkSameGrl);
  // An editable box, so a value outside the list can be typed; the offset digits above allow list
  // entries only.
  cboRound = new forms::ComboBox(forms::ComboBox::DropDownCombo, body());
  for (const char* r : {"0.001", "0.005", "0.01", "0.05", "0.1", "0.5"}) cboRound->addItem(r);
  cboRound->setText("0.005");
  other->addWidget(cboRound);
  cmdOK = new forms::CommandButton("OK", body());
  cmdClose = new forms::CommandButton("&Close", body());
  other->addWidget(cmdOK);
  other->addWidget(cmdClose);
  lay->addLayout(other, 2, 1);
  cmdOK->onClick = [this] { cmdOK_Click(); };
}

namespace {
// The keys this window owns in Setup.ini; other lines of the file are kept as they are.
bool ownKey(const std::string& line) {
  // substr shortens itself on a short line, so the size test must come before the characters are
  // read. "c06-" is owned, "c07-" is not and stays in the file.
  std::string k = line.substr(0, 4);
  if (k.size() == 4 && k[0] == 'c' && k[1] == '0' && k[2] >= '0' && k[2] <= '6' && k[3] == '-') return true;
  for (const char* o : {"Incr", "Area", "FRLD", "GRLD", "Digt", "SGRL"})
    if (k == o) return true;
  return false;
}
// When no file is found under any spelling, the path returned is where a new one will be created.
std::filesystem::path setupFile() {
  auto f = sys::findFile(sys::programFolder(), "Setup.ini");
  return f ? *f : sys::programFolder() / "Setup.ini";
}

}  // namespace

// Collects what the lines say without touching a control. A key given twice takes its last usable
// value. FRLD and GRLD are off only for exactly "0"; other text, even none, turns them on.
SettingsDialogValues readSettingsDialog(const std::vector<std::string>& lines) {
  SettingsDialogValues v;
  for (const std::string& line : lines) {
    if (line.size() < 4) continue;
    std::string key = line.substr(0, 4), value = line.substr(4);
    // A line that cannot be used is passed over; the rest of the file still counts.
    if (key[0] == 'c' && key[1] == '0' && key[2] >= '0' && key[2] <= '6' && key[3] == '-') {
      v.colours[static_cast<size_t>(key[2] - '0')] = value;
    } else if (key == "Area") {
      // Only the last character counts: "Area2" gives 2, while a bare "Area" ends in a letter and
      // is passed over.
      char last = line.back();
      if (last >= '0' && last <= '3') v.area = last - '0';
    } else if (key == "FRLD" || key == "GRLD") {
      (key == "FRLD" ? v.dashedFormation : v.dashedGround) = value == "0" ? 0 : 1;
    } else if (key == "SGRL") {
      // Anything but a single 0 or 1 leaves the earlier value standing.
      if (value == "0" || value == "1") v.sameGrl = value == "1";
    } else if (key == "Incr") {
      v.increment = value;
    } else if (key == "Digt") {
      // Limited to 0 to 3 because the number is used as an index into the four list entries.
      if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') v.digits = value[0] - '0';
    }
  }
  return v;
}

// Gives the lines that must survive a save. Those under four characters, blank ones included,
// cannot hold a key and are dropped.
std::vector<std::string> keptSetupLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines)
    if (line.size() >= 4 && !ownKey(line)) kept.push_back(line);
  return kept;
}

// Without a file the controls keep what the constructor gave them. Settings absent from the file
// leave their control alone, except the digits, which are set in any case.
void frmSettings::formLoad() {
  auto file = sys::findFile(sys::programFolder(), "Setup.ini");
  if (!file) return;
  try {
    // Chosen before the file is read, so three digits stay selected if the reading throws.
    cboDigit->setListIndex(3);
    const SettingsDialogValues v = readSettingsDialog(sys::readLines(*file));
    for (int k = 0; k < 7; ++k)
      if (const auto& c = v.colours[static_cast<size_t>(k)]) txtCol[k].setText(*c);
    if (v.area) optArea[*v.area].setValue(true);
    if (v.dashedFormation) chkFLD->setValue(*v.dashedFormation);
    if (v.dashedGround) chkGLD->setValue(*v.dashedGround);
    if (v.sameGrl) chkSameGrl->setValue(*v.sameGrl);
    if (v.increment) txtCIncr->setText(*v.increment);
    cboDigit->setListIndex(v.digits);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmSettings::cmdOK_Click() {
  try {
    std::vector<std::string> lines;
    // Gives lines such as "c00-ByLayer", the form readSettingsDialog takes apart again.
    for (int k = 0; k < 7; ++k) lines.push_back("c0" + std::to_string(k) + "-" + txtCol[k].text());
    lines.push_back("Incr" + txtCIncr->text());
    // With no option chosen, no Area line is written, and the next load leaves the buttons as they
    // are.
    for (int k = 0; k < 4; ++k)
      if (optArea[k].value()) lines.push_back("Area" + std::to_string(k));
    lines.push_back(std::string("FRLD") + (chkFLD->value() ? "1" : "0"));
    lines.push_back(std::string("GRLD") + (chkGLD->value() ? "1" : "0"));
    std::string digits = cboDigit->text();
    // Blanks would make the value longer than the single character readSettingsDialog accepts.
    std::erase(digits, ' ');
    lines.push_back("Digt" + digits);
    lines.push_back("SGRL" + std::to_string(chkSameGrl->value()));
    // Keep the settings of the main window that this dialog does not show.
    auto file = setupFile();
    std::error_code ec;
    // The old file is read in full before writeLines replaces it. Its other lines follow the new
    // ones, and since the owned keys are filtered out, repeated saves do not pile up duplicates.
    if (std::filesystem::exists(file, ec))
      for (const std::string& line : keptSetupLines(sys::readLines(file))) lines.push_back(line);
    sys::writeLines(file, lines);
  } catch (const std::exception& e) {
    // A failed read of the old file also ends here, before anything is written, so the settings
    // this dialog does not show are not lost.
    forms::ui().msgBox(e.what());
  }
}
