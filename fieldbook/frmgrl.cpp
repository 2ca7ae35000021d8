// frmGrl: layout, load, resize, close, hover and menus.
#include "fieldbook/frmgrl.h"

#include <QFont>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include "fieldbook/mdltools.h"
#include "fieldbook/twips.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "shared/helpwin/helpwin.h"
#include "shared/project/layout.h"
#include "shared/project/root.h"
#include "shared/windows/pelorin.h"
#include "shared/windows/program.h"
#include "shared/windows/pwd_window.h"

namespace fs = std::filesystem;

namespace fieldbook {

namespace {

// Builds the field-book window and runs everything about it that is not reading entry. The
// constructor creates the button column, grid and menus, joins the commands, and leaves the rest
// to the build functions of the other parts. formLoad then sets the starting state in steps that
// fail separately. A size change goes through resizeRule, which only calculates, and
// applyResizeRule, which acts on the answer. Exit and the title bar's close share cmdExit_Click,
// which looks at Changed and may save first. RootPath() is filled at load and again when a folder
// is chosen with Set Path.
void setBold(forms::CommandButton* b, bool on) {
  QFont f = b->font();
  if (f.bold() == on) return;
  f.setBold(on);
  b->setFont(f);
}

// Runs one step of the load; a failure is reported and the later steps still run.
template <class F>
void loadStep(F f) {
  reported(f);
}

}  // namespace

// Gives one step per call, the width before the height, and sizes the grid only when both are
// large enough. On a screen of 15,360 by 11,520 twips a window 7,000 wide and 9,000 high gets
// SetWidth with 7,680 and 9,000. At 11,400 by 7,800 with a side room of 2,100 the grid gets 9,300
// by 6,690.
ResizeStep resizeRule(int w, int h, int screenW, int screenH, int sideRoom) {
  // A very small window is left alone. From 2,500 twips up, a side room of 2,100 still leaves the
  // grid 400 wide.
  if (w < 2500 || h < 700) return {};
  if (screenW / 2 > w) return {ResizeStep::SetWidth, screenW / 2, h};
  if (screenH / 2 > h) return {ResizeStep::SetHeight, w, screenH / 2};
  return {ResizeStep::SizeGrid, w - sideRoom, h - 1110};
}

// The control pointers have no starting values, so each control must be created before a line or a
// handler that uses it.
frmGrl::frmGrl() {
  setCaption(kNoNameCaption);

  // Buttons: a column about 2,000 twips wide on the left.
  auto button = [this](const char* caption, const char* tip, int left, int top, int width) {
    auto* b = new forms::CommandButton(caption, body());
    if (*tip) b->setToolTipText(tip);
    b->setGeometry(px(left), px(top), px(width), px(360));
    b->setMouseTracking(true);
    return b;
  };
  int y = 60;
  // Returns the present height and then moves y down by 400: the first call gives 60 and leaves
  // 460. Two buttons share a row when the first takes y itself and the second takes next(), as Del
  // Row and its "..." do.
  auto next = [&y] { return (y += 400) - 400; };
  cmdDel = button("&Del Row", "It Delete Current Row.", 60, y, 1500);
  cmdDels =
      button("...", "It Deletes Number of Rows from Current Row to below permanantly.", 1580, next(), 400);
  cmdIns = button("&Ins Row", "It Inserts Row above the Current row.", 60, y, 1500);
  cmdInss = button("...", "It inserts Number of Rows above the Current Row", 1580, next(), 400);
  cmdList = button("&Settings", "For Seting the chainage Increments & fixed Offsets", 60, next(), 1920);
  cmdNew = button("&New", "To Create New Project.", 60, next(), 1920);
  cmdOpen = button("&Open", "To Open Existing Project.", 60, next(), 1920);
  cmdCal = button("&Cal", "To Calculates HI & RL's", 60, next(), 1920);
  cmdCP = button("CP", "", 60, next(), 1920);
  cmdSave = button("&Save", "It Saves current Project", 60, next(), 1920);
  cmdExit = button("E&xit", "To Close the Software.", 60, next(), 1920);
  // Adds a gap of 120 twips before the next group of buttons.
  y += 120;
  cmdExpTxt =
      button("Export to CSV-File", "To create CSV files that directly open to EXCEL for Printing Purpose", 60,
             next(), 1920);
  cmdImpExl =
      button("Import From Excel",
             "It Imports the Data from EXCEL(but excel sheet must be open and data must be in format.)", 60,
             next(), 1920);
  cmdExport =
      button("Export to Varnok Road Software", "To Exports the Rls to Road Software.", 60, next(), 1920);
  y += 120;
  cmdL = button("L =>Left Side", "To goto the LEFT side", 60, next(), 1920);
  cmdR = button("R =>Right Side", "To goto the RIGHT side", 60, next(), 1920);
  cmdS = button("* =>Next Chainage", "To set Next Chainage by given Chainage Increment.", 60, next(), 1920);
  cmdP = button("P =>Change Point", "To Enter the CP (Change Point)", 60, next(), 1920);

  MSFG = new forms::FlexGridView(2, kCols, 1, 0, body());
  // The button column ends at 60 + 1,920 = 1,980 twips, so the grid starts just right of it.
  MSFG->setGeometry(px(2040), px(60), px(9000), px(6000));
  pbr1 = new forms::ProgressBar(body());
  // The bar shares the grid's top left corner and would cover its headings, so it starts hidden.
  pbr1->setGeometry(px(2040), px(60), px(6000), px(300));
  pbr1->setRange(0, 100);
  pbr1->setVisible(false);

  // Menus.
  mnuFile = addMenu("&File");
  mnuNew = mnuFile->addItem("&New...", "Ctrl+N");
  mnuOpen = mnuFile->addItem("&Open...", "Ctrl+O");
  mnuSaveAs = mnuFile->addItem("Save &as...");
  mnuSave = mnuFile->addItem("&Save", "Ctrl+S");
  mnuAppend = mnuFile->addItem("&Append File");
  mnuFile->addSeparator();
  mnuX1 = mnuFile->addItem("");
  mnuX2 = mnuFile->addItem("");
  mnuX3 = mnuFile->addItem("");
  mnuX4 = mnuFile->addItem("");
  mnuFile->addSeparator();
  mnuExit = mnuFile->addItem("E&xit", "Ctrl+X");
  mnuTools = addMenu("&Tools");
  mnuSettings = mnuTools->addItem("&Settings", "Ctrl+T");
  mnuExport = mnuTools->addItem("&Export to Road Soft.", "Ctrl+E");
  mnuExcel = mnuTools->addItem("Ex&port to Excel");
  mnuImport = mnuTools->addItem("&Import From Excel", "Ctrl+I");
  mnuTools->addSeparator();
  mnuSetPath = mnuTools->addItem("Set Path");
  mnuTools->addSeparator();
  mnuPass = mnuTools->addItem("&Passward");
  mnuHelp = addMenu("&Help");
  MnuHelp1 = mnuHelp->addItem("&Help", "F1");
  mnuAbout = mnuHelp->addItem("&About");
  // The recent items have no caption yet; they stay out of sight until the recent list is put into
  // them.
  for (auto* m : {mnuX1, mnuX2, mnuX3, mnuX4}) m->setVisible(false);

  // Commands.
  cmdNew->onClick = mnuNew->onClick = [this] { cmdNew_Click(); };
  cmdOpen->onClick = mnuOpen->onClick = [this] { cmdOpen_Click(); };
  // The result of the save is dropped here; Exit, the import and Transfer call cmdSave_Click
  // themselves and go on only when it is true.
  cmdSave->onClick = mnuSave->onClick = [this] { cmdSave_Click(); };
  mnuSaveAs->onClick = [this] { mnuSaveAs_Click(); };
  mnuAppend->onClick = [this] { mnuAppend_Click(); };
  mnuX1->onClick = [this] { mnuX_Click(1); };
  mnuX2->onClick = [this] { mnuX_Click(2); };
  mnuX3->onClick = [this] { mnuX_Click(3); };
  mnuX4->onClick = [this] { mnuX_Click(4); };
  cmdExit->onClick = mnuExit->onClick = [this] { cmdExit_Click(); };
  cmdExport->onClick = mnuExport->onClick = [this] { cmdExport_Click(); };
  mnuSetPath->onClick = [this] { mnuSetPath_Click(); };
  mnuPass->onClick = [this] { mnuPass_Click(); };
  MnuHelp1->onClick = [this] { MnuHelp1_Click(); };
  mnuAbout->onClick = [this] { mnuAbout_Click(); };

  wireGrid();
  buildSettings();
  buildExport();
  buildExchange();

  // Hover.
  setMouseTracking(true);
  body()->setMouseTracking(true);
  for (auto* b : buttons())
    if (b != cmdDels) b->onMouseMove = [this, b](int, int, double, double) { buttonMouseMove(b); };
  onMouseMove = [this](int, int, double, double) { Form_MouseMove(); };

  // Sizing comes last because resizeEvent uses MSFG, which must exist by then.
  resize(px(11400), px(7800));
}

std::vector<forms::CommandButton*> frmGrl::buttons() const {
  return {cmdDel,  cmdDels, cmdIns,    cmdInss,   cmdList,   cmdNew, cmdOpen, cmdCal, cmdCP,
          cmdSave, cmdExit, cmdExpTxt, cmdImpExl, cmdExport, cmdL,   cmdR,    cmdS,   cmdP};
}

void frmGrl::formLoad() {
  // The projects root first: every later step may fail on its own.
  loadStep([] {
    std::optional<std::string> root;
    try {
      root = road::readProjectsRoot();
    } catch (const std::exception& e) {
      // The error is shown here and not passed on, so root stays empty and the default below is
      // taken, just as when no root is stored.
      forms::ui().msgBox(std::string(e.what()) + "\n\nThe projects root is " +
                         road::defaultProjectsRoot().string() + ".");
    }
    if (root) {
      RootPath() = *root;
    } else {
      // The path is set before the folder is made, so a failure to create the folder still leaves
      // RootPath() filled.
      RootPath() = road::defaultProjectsRoot().string();
      fs::create_directories(road::defaultProjectsRoot());
    }
  });
  Changed = false;
  loadStep([this] {
    MSFG->setRedraw(false);
    for (int c = 0; c < kCols; ++c) {
      MSFG->setTextMatrix(0, c, kHeadings[c]);
      MSFG->setCellAlignment(0, c, forms::AlignCenterTop);
      MSFG->setCellFontBold(0, c, true);
      MSFG->setColWidth(c, kColWidths[c]);
    }
    MSFG->setRedraw(true);
    MSFG->select(1, 0, 1, 0);
  });
  loadStep([this] {
    bool drawingTemplate = sys::findFile(sys::programFolder(), road::kRoadDrawingTemplate).has_value();
    // The menu item still opens the frame; the transfer then reports the missing drawing.
    cmdExport->setEnabled(drawingTemplate);
  });
  // No fixed offset is in force until the settings are confirmed, even when the file lists some.
  Oft = {};
  loadStep([this] { chkOft_Click(); });
  cmdOpen->setFocus();
  CurSd = "C";
  loadStep([this] { readSettingsFile(); });
  loadStep([this] { mNu(); });
}

void applyResizeRule(forms::Window& w, QWidget& grid, int sideRoom) {
  try {
    // Falls back from the window's own screen to the primary one, and to 1,024 by 768 pixels when
    // there is none.
    QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    QSize sz = s ? s->geometry().size() : QSize(1024, 768);
    ResizeStep step =
        resizeRule(forms::pixelsToTwips(w.width()), forms::pixelsToTwips(w.height()),
                   forms::pixelsToTwips(sz.width()), forms::pixelsToTwips(sz.height()), sideRoom);
    switch (step.kind) {
      case ResizeStep::Nothing:
        break;
      case ResizeStep::SetWidth:
      case ResizeStep::SetHeight:
        // For the field-book window this raises another resize event, which applies the rule
        // again. A window too small both ways is thus widened, then heightened, and only then is
        // its grid sized.
        w.resize(px(step.width), px(step.height));
        break;
      case ResizeStep::SizeGrid:
        grid.resize(px(step.width), px(step.height));
        break;
    }
  } catch (const std::exception& ex) {
    forms::ui().msgBox(ex.what());
  }
}

void frmGrl::resizeEvent(QResizeEvent* e) {
  forms::Window::resizeEvent(e);
  // The 2,100 twips are the 2,040 to the left of the grid and a margin of 60 to its right.
  applyResizeRule(*this, *MSFG, 2100);
}

// Cancel, or Yes followed by a save that did not store, returns false and the program goes on. No
// ends it and drops the changes.
bool frmGrl::cmdExit_Click() {
  if (Changed) {
    forms::Answer a = forms::ui().msgBox("Do you want to Save the changes you made to this file",
                                         forms::Buttons::YesNoCancel, forms::Icon::Question);
    if (a == forms::Answer::Cancel) return false;
    if (a == forms::Answer::Yes && !cmdSave_Click()) return false;
  }
  sharedwin::endProgram();
  return true;
}

void frmGrl::queryUnload(bool& cancel) {
  // The title bar's close asks as Exit does; the program ends through Exit or not at all.
  cmdExit_Click();
  cancel = true;
}

// The focus follows the pointer. The four key buttons take it but do not turn bold. Moves arrive
// in quick succession, and setBold changes the font only on the first of them.
void frmGrl::buttonMouseMove(forms::CommandButton* b) {
  b->setFocus();
  if (b != cmdL && b != cmdR && b != cmdS && b != cmdP) setBold(b, true);
}

// buttonMouseMove never takes the bold off another button; that happens here, when the pointer
// moves over the form itself.
void frmGrl::Form_MouseMove() {
  for (auto* b : buttons()) setBold(b, false);
}

void frmGrl::MnuHelp1_Click() { forms::get<frmHelp>().showModal(); }
void frmGrl::mnuAbout_Click() { forms::get<frmAbout>().showModal(); }
void frmGrl::mnuPass_Click() { forms::get<sharedwin::frmPwd>().showModal(); }
void frmGrl::mnuSetPath_Click() {
  // The handler must be in place before the modal window opens. It captures nothing, so it stays
  // valid after this method has returned.
  sharedwin::frmPelorin::onChosen() = [](const std::string& root) { RootPath() = root; };
  forms::get<sharedwin::frmPelorin>().showModal();
}

}  // namespace fieldbook
