/*
 * Runs the window in which a project folder is picked and opened. Folder moves go through
 * setFolder, which updates the folder list and then the drive list, while Dir1_Change peeks into
 * the folder shown. OK, Ls and a double-click on the grid all end in cmdOK_Click, which opens
 * whatever folder Dir1 holds and passes it to the main window. Three fields carry state between
 * handlers: prjOpn_ makes Exit log the end of the session, opened_ tells it for which folder, and
 * handingOver_ tells queryUnload not to end the program. The last must therefore be set before the
 * window is unloaded.
 */
#include "roaddesign/startup/chooser.h"

#include <algorithm>

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/startup/infosis.h"
#include "roaddesign/startup/mainwindow_hook.h"
#include "roaddesign/startup/mdlroad.h"
#include "roaddesign/startup/recent.h"
#include "shared/conv/isn.h"
#include "shared/project/layout.h"
#include "shared/windows/pelorin.h"
#include "shared/windows/program.h"

namespace fs = std::filesystem;

namespace road {

namespace {

// The folder that stands for "c:\road": the Road folder of the home folder.
fs::path homeRoad() { return sys::homeFolder() / "Road"; }

// Works on a copy of the button's font, so nothing changes on screen until setFont hands it back.
void setEmphasis(forms::CommandButton* b, bool on) {
  QFont f = b->font();
  f.setBold(on);
  f.setUnderline(on);
  b->setFont(f);
}

}  // namespace

// Both halves come from one reading of the clock, so the date and the time cannot fall on
// different sides of midnight. In these formats nn is the minutes, m being the month.
std::string clockText() {
  vb::Date d = now();
  return vb::Format(d, "dddd- d/m/yyyy") + "[" + vb::Format(d, "hh:nn:ss") + "]";
}

// Builds all the controls first and attaches the handlers last, so nothing done to a control while
// it is being filled can reach a half-built window.
frmOpen::frmOpen() {
  setCaption("Open Project");
  auto* outer = new QVBoxLayout(body());
  lbltime = new forms::Label("", body());
  lbltime->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  outer->addWidget(lbltime);
  tim1 = new forms::Timer(this);

  f1 = new forms::Frame("", body());
  auto* g1 = new QGridLayout(f1);
  cmdNew = new forms::CommandButton("&New", f1);
  cmdNew->setToolTipText("To Create New Project");
  cmdOpen = new forms::CommandButton("&Open", f1);
  cmdOpen->setToolTipText("To Open Existing Project");
  cmdLast = new forms::CommandButton("Ls", f1);
  cmdL5 = new forms::CommandButton("L5", f1);
  cmdL5->setToolTipText("Displays Last 5 Projects");
  cmdexit = new forms::CommandButton("E&xit", f1);
  cmdexit->setToolTipText("To Quit or End this software.");
  // The order of adding is the index used in the grid below: 0 beside New, 1 beside Open, 2 beside
  // Exit.
  lbl1.add(new forms::Label("<<= To create new Empty Project", f1));
  lbl1.add(new forms::Label("<<= To open an existing Project, or one made by the field book", f1));
  lbl1.add(new forms::Label("<<= To Close and exit this Software", f1));
  auto* small = new QHBoxLayout;
  small->addWidget(cmdLast);
  small->addWidget(cmdL5);
  g1->addWidget(cmdNew, 0, 1);
  g1->addWidget(&lbl1[0], 0, 2);
  g1->addLayout(small, 1, 0);
  g1->addWidget(cmdOpen, 1, 1);
  g1->addWidget(&lbl1[1], 1, 2);
  g1->addWidget(cmdexit, 2, 1);
  g1->addWidget(&lbl1[2], 2, 2);
  outer->addWidget(f1);

  f2 = new forms::Frame("", body());
  auto* g2 = new QGridLayout(f2);
  drv1 = new forms::ComboBox(forms::ComboBox::DropDownList, f2);
  // Entry 1 has to be the home folder: setFolder compares paths with it and drv1_Change treats
  // that index apart.
  for (const auto& d : sharedwin::driveEntries()) drv1->addItem(d);
  Text1 = new forms::TextBox(f2);
  Dir1 = new sharedwin::DirList(f2);
  lblName = new forms::Label("", f2);
  lblChn = new forms::Label("", f2);
  cmdOK = new forms::CommandButton("OK", f2);
  cmdCancel = new forms::CommandButton("Cancel", f2);
  g2->addWidget(drv1, 0, 0);
  g2->addWidget(Text1, 0, 1, 1, 3);
  g2->addWidget(Dir1, 1, 0, 1, 4);
  g2->addWidget(lblName, 2, 0, 1, 2);
  g2->addWidget(lblChn, 2, 2, 1, 2);
  g2->addWidget(cmdCancel, 3, 2);
  g2->addWidget(cmdOK, 3, 3);
  outer->addWidget(f2);
  f2->setVisible(false);
  Text1->setVisible(false);

  // Six rows by five columns, with row 0 for the headings and column 0 for the numbers. That
  // leaves five rows for projects, which kRecentCount has to fit.
  MSFG = new forms::FlexGridView(6, 5, 1, 1, body());
  outer->addWidget(MSFG, 1);
  outer->addStretch(0);
  MSFG->setVisible(false);
  // At 15 twips to the pixel, 7125 / 15 = 475 and 6915 / 15 = 461.
  setMinimumSize(475, 461);  // 7125 by 6915 twips
  // Wide enough for the whole of each label beside the buttons, whatever the desktop's font.
  resize(std::max(640, sizeHint().width()), 520);

  tim1->onTimer = [this] { tim1_Timer(); };
  Dir1->onChange = [this] { Dir1_Change(); };
  Dir1->onKeyPress = [this](int& k) { Dir1_KeyPress(k); };
  drv1->onClick = [this] { drv1_Change(); };
  Text1->onKeyPress = [this](int& k) { Text1_KeyPress(k); };
  cmdOK->onKeyPress = [this](int& k) { cmdOK_KeyPress(k); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdOpen->onClick = [this] { cmdOpen_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdLast->onClick = [this] { cmdLast_Click(); };
  cmdL5->onClick = [this] { cmdL5_Click(); };
  cmdNew->onClick = [this] { cmdNew_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  MSFG->onDblClick = [this] { MSFG_DblClick(); };
  // Without mouse tracking Qt reports moves only while a mouse button is held down, and hovering
  // would do nothing.
  for (auto* b : {cmdNew, cmdOpen, cmdexit}) {
    b->setMouseTracking(true);
    b->onMouseMove = [this, b](int, int, double, double) { hover(b, true); };
  }
  // These two take the focus but no emphasis, as f1_MouseMove clears it from the other three only.
  for (auto* b : {cmdLast, cmdL5}) {
    b->setMouseTracking(true);
    b->onMouseMove = [this, b](int, int, double, double) { hover(b, false); };
  }
  f1->setMouseTracking(true);
  f1->onMouseMove = [this](int, int, double, double) { f1_MouseMove(); };
}

void frmOpen::formLoad() {
  lbltime->setCaption(clockText());
  tim1->setInterval(1000);
  // Until a handler sets handingOver_ again, closing the window ends the program.
  prjOpn_ = false;
  handingOver_ = false;
  // The folder list starts on the current folder, which is peeked into.
  try {
    // current_path throws when the current folder has been removed. That is ignored, as the
    // remembered folder is tried below anyway.
    Dir1->setPath(fs::current_path());
  } catch (const std::exception&) {
  }
  const char* heads[] = {"SNo", "Path", "Name", "St.Chn", "En.Chn"};
  const int widths[] = {500, 3400, 3400, 900, 900};
  for (int c = 0; c < 5; ++c) {
    MSFG->setTextMatrix(0, c, heads[c]);
    MSFG->setColWidth(c, widths[c]);
  }
  // Comes after the headings, since mNu returns early when there is no list and would not draw
  // them.
  mNu();
  // The tool tip names the folder list's path as it stands once the remembered folder has been
  // tried, before any fall-back to the top folder.
  bool found = tryRemembered();
  cmdLast->setToolTipText("Open Last Project " + Dir1->path().string());
  if (!found) fallBack();
}

// False sends the caller to fallBack. With no Pelorin.tmp the Road folder of home is tried, and
// reaching it counts as success. With a file that yields no path, the Road folder is still set but
// the result is false.
bool frmOpen::tryRemembered() {
  fs::path folder = homeRoad();
  std::optional<std::string> p = readPelorin();
  std::error_code ec;
  // A Pelorin.tmp that is there but empty or unreadable counts as a failure too.
  bool good = p || !fs::exists(pelorinPath(), ec);
  if (p) folder = *p;
  try {
    setFolder(folder);
  } catch (const std::exception&) {
    return false;
  }
  return good;
}

// The last resort: a failure here is shown to the user, as there is nowhere further to go.
void frmOpen::fallBack() {
  try {
    setFolder(sys::homeFolder());
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmOpen::goToRemembered() {
  if (!tryRemembered()) fallBack();
}

// Lets an exception from the folder list through to the caller, in which case the drive list is
// left as it was.
void frmOpen::setFolder(const fs::path& p) {
  Dir1->setPath(p);
  // The drive list shows the "drive" that holds the folder, without going there again.
  std::string home = drv1->list(1), now = Dir1->path().string();
  // The handler is lifted while the index changes. Otherwise drv1_Change could run and replace the
  // folder just set by the Road folder of home.
  auto onDrive = drv1->onClick;
  drv1->onClick = nullptr;
  // The added "/" keeps out folders that merely begin alike: with home "/home/ab", "/home/ab/x"
  // selects entry 1 but "/home/abc" selects entry 0.
  drv1->setListIndex(now == home || now.rfind(home + "/", 0) == 0 ? 1 : 0);
  drv1->onClick = onDrive;
}

void frmOpen::queryUnload(bool& cancel) {
  (void)cancel;
  // Closing the chooser other than by handing over to another window ends the program.
  if (!handingOver_) sharedwin::endProgram();
}

void frmOpen::tim1_Timer() { lbltime->setCaption(clockText()); }

// Each caption is set as soon as its part has been read, so a failure over the chainages still
// leaves the project's name on show.
void frmOpen::Dir1_Change() {
  // What the captions showed was the folder before's: a project that cannot be read shows nothing
  // of it.
  lblName->setCaption("");
  lblChn->setCaption("");
  fs::path folder = Dir1->path();
  std::error_code ec;
  auto db = folder.empty() ? std::nullopt : sys::findFile(folder, kProjectDb);
  if (!db || !fs::is_regular_file(*db, ec)) return;
  try {
    dao::Database peek = openProjectDb(*db, dao::OpenMode::ExclusiveReadOnly);
    dao::Recordset d = peek.openTable("dddd");
    d.moveFirst();
    lblName->setCaption(projectLine(IsN(d, "dddd").toText()));
    d.close();
    std::string text;
    // Plan is looked at only when LSect has no records, and its range is then marked: "Only Plan 0
    // TO 500" instead of "0 TO 500". With both empty the caption stays blank.
    for (const char* table : {"LSect", "Plan"}) {
      dao::Recordset rs = peek.openTable(table);
      if (rs.eof()) {
        rs.close();
        continue;
      }
      // The first and last records are the ends of the range only in the order of this index.
      rs.setIndex("Chn");
      rs.moveFirst();
      std::string first = IsN(rs, "chn").toText();
      rs.moveLast();
      std::string last = IsN(rs, "chn").toText();
      text = std::string(table == std::string("Plan") ? "Only Plan " : "") + first + " TO " + last;
      rs.close();
      break;
    }
    lblChn->setCaption(text);
    peek.close();
  } catch (const std::exception&) {
    // A project in use elsewhere or damaged shows what was read so far.
  }
}

// Return goes into the highlighted entry; with nothing highlighted the index is negative and the
// key does nothing.
void frmOpen::Dir1_KeyPress(int& keyAscii) {
  if (keyAscii != forms::key::Return) return;
  try {
    int i = Dir1->listIndex();
    if (i >= 0) setFolder(Dir1->entryPath(i));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmOpen::drv1_Change() {
  try {
    int i = drv1->listIndex();
    if (i < 0) return;
    // The home folder stands for the system drive, whose projects live in its Road folder.
    setFolder(i == 1 ? homeRoad() : fs::path(drv1->list(i)));
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmOpen::Text1_KeyPress(int& keyAscii) {
  if (keyAscii != forms::key::Return) return;
  try {
    setFolder(Text1->text());
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// Character 10 is the line feed, not Return. It brings up the box for typing a path, which no
// handler here hides again.
void frmOpen::cmdOK_KeyPress(int& keyAscii) {
  if (keyAscii == 10) Text1->setVisible(true);
}

// Opens the folder Dir1 holds, using a separate OpenedProject so that opened_ is replaced only
// after success.
void frmOpen::cmdOK_Click() {
  if (Dir1->path().empty()) {
    forms::ui().msgBox("Defined Path is not the project path or project database file is missing...!!!");
    return;
  }
  // A failed attempt leaves the project opened before (whose session Exit ends) as it was.
  OpenedProject attempt;
  OpenResult r = openProjectFolder(Dir1->path(), attempt);
  if (r != OpenResult::Opened) {
    // Nothing stays open of an opening that failed.
    attempt.log.close();
    if (attempt.db.isOpen()) attempt.db.close();
    return;
  }
  // Set before the main window is tried: if that fails, the chooser stays and Exit still has a
  // session to log.
  prjOpn_ = true;
  f1->setVisible(true);
  f2->setVisible(false);
  // One connection per open project: the main window opens its own.
  attempt.log.close();
  attempt.db.close();
  opened_.log.close();
  if (opened_.db.isOpen()) opened_.db.close();
  // Both connections in it are closed by now; what cmdexit_Click needs from it is the folder, to
  // open the database again.
  opened_ = std::move(attempt);
  if (!openMainWindow(opened_.folder)) return;
  // Must come before unload, because queryUnload would otherwise end the program under the new
  // main window.
  handingOver_ = true;
  forms::unload(*this);
}

// Goes back to the remembered folder at each click, whatever folder was browsed to before.
void frmOpen::cmdOpen_Click() {
  f2->setVisible(true);
  goToRemembered();
  f1->setVisible(false);
  cmdOK->setFocus();
}

void frmOpen::cmdCancel_Click() {
  f1->setVisible(true);
  f2->setVisible(false);
}

// Relies on formLoad having put the remembered folder into Dir1.
void frmOpen::cmdLast_Click() { cmdOK_Click(); }

void frmOpen::cmdL5_Click() {
  // Qt's isVisible is also false while a parent is hidden, hence the second test.
  if (MSFG->isVisible() || MSFG->visibleFlag()) {
    MSFG->setVisible(false);
    cmdOpen->setEnabled(true);
  } else {
    MSFG->setVisible(true);
    cmdOpen->setEnabled(false);
  }
}

void frmOpen::MSFG_DblClick() {
  try {
    // Moves to the Path column first, so a double-click on any column of a row reads that row's
    // path.
    MSFG->setCol(1);
    std::string path = MSFG->text();
    std::error_code ec;
    // An unused row has an empty path and gets the same message as a folder that is gone.
    if (path.empty() || !fs::is_directory(path, ec)) {
      forms::ui().msgBox("Project folder may be Deleted or moved or renamed");
      return;
    }
    setFolder(path);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return;
  }
  cmdOK_Click();
}

void frmOpen::cmdNew_Click() {
  try {
    frmInfosis& info = forms::get<frmInfosis>();
    info.txtPath->setLocked(false);
    // The project-information window's OK and Close both go by this flag, so it is set before the
    // window is shown.
    NewPrj = true;
    info.showModeless();
    handingOver_ = true;
    forms::unload(*this);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

// With a project opened, the end of its session is logged first, and a failure to do so keeps the
// chooser open.
void frmOpen::cmdexit_Click() {
  if (prjOpn_) {
    try {
      // The session's connection was closed when the project was handed over; the record goes
      // through a fresh one.
      if (!opened_.log.isOpen()) {
        auto db = findProjectDb(opened_.folder);
        if (!db) throw dao::Error(dao::err::kFileNotFound, "The project database is no longer there.");
        opened_.db = openProjectDb(*db);
        opened_.log = opened_.db.openTable("dddd");
      }
      appendLog(opened_.log, kLogEnd);
      opened_.log.close();
      opened_.db.close();
    } catch (const std::exception& e) {
      forms::ui().msgBox(e.what());
      return;
    }
  }
  handingOver_ = true;
  sharedwin::endProgram();
}

void frmOpen::mNu() {
  try {
    // Without the file the grid keeps its headings and empty rows, unnumbered.
    std::error_code ec;
    if (!fs::is_regular_file(recentPath(), ec)) return;
    auto lines = readRecent();
    // Row 2 shows lines[1], its fields 0 to 3 in columns 1 to 4. Rows beyond the list are numbered
    // and blanked, which also clears older text.
    for (int r = 1; r <= kRecentCount; ++r) {
      MSFG->setTextMatrix(r, 0, std::to_string(r));
      for (int c = 1; c <= 4; ++c)
        MSFG->setTextMatrix(r, c,
                            r <= static_cast<int>(lines.size())
                                ? lines[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]
                                : std::string());
    }
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmOpen::hover(forms::CommandButton* b, bool emphasise) {
  b->setFocus();
  if (emphasise) setEmphasis(b, true);
}

// Reached when the pointer is over the frame itself, that is, once it has left the buttons.
void frmOpen::f1_MouseMove() {
  for (auto* b : {cmdNew, cmdOpen, cmdexit}) setEmphasis(b, false);
}

// Focus goes to Open once the window is shown.
void showChooser() {
  frmOpen& w = forms::get<frmOpen>();
  w.showModeless();
  w.cmdOpen->setFocus();
}

}  // namespace road
