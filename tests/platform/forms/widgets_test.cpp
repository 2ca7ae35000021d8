#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/keys.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/qtui.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "platform/forms/window.h"

namespace {

using forms::Answer;
using forms::Buttons;

// --- small windows that behave as the programs' windows do -------------------------------------

struct frmAsk : forms::Window {
  static inline int loads = 0;
  forms::TextBox* txtValue = new forms::TextBox(body());
  forms::CommandButton* cmdOK = new forms::CommandButton("&OK", body());
  forms::CommandButton* cmdCancel = new forms::CommandButton("&Cancel", body());
  bool accepted = false;
  frmAsk() {
    auto* l = new QVBoxLayout(body());
    l->addWidget(txtValue);
    l->addWidget(cmdOK);
    l->addWidget(cmdCancel);
    cmdOK->onClick = [this] {
      accepted = true;
      hide();
    };
    cmdCancel->onClick = [this] { forms::unload(*this); };
    cmdCancel->setCancel(true);
  }
  void formLoad() override { ++loads; }
};

struct frmEdit : forms::Window {
  forms::Frame* f2 = new forms::Frame("", body());
  forms::CommandButton* cmdSave = new forms::CommandButton("&Save", f2);
  forms::CommandButton* cmdCancel = new forms::CommandButton("C&ancel", body());
  forms::FlexGridView* MSFG = new forms::FlexGridView(2, 8, 1, 0, body());
  bool dirty = true;
  std::vector<std::string> log;
  int unloadQueries = 0;
  frmEdit() {
    auto* l = new QVBoxLayout(body());
    l->addWidget(f2);
    l->addWidget(cmdCancel);
    l->addWidget(MSFG);
    cmdCancel->setCancel(true);
    cmdCancel->onClick = [this] { log.push_back("cancel"); };
  }
  // Asks before leaving a changed section: three answers, three paths.
  void leave() {
    if (!dirty) return;
    switch (forms::ui().msgBox("Save changes?", Buttons::YesNoCancel)) {
      case Answer::Yes:
        log.push_back("saved");
        break;
      case Answer::No:
        log.push_back("dropped");
        break;
      default:
        log.push_back("stayed");
        return;
    }
    dirty = false;
  }
  void queryUnload(bool& cancel) override {
    ++unloadQueries;
    if (f2->isHidden()) return;
    forms::ui().msgBox("Current C/S is not saved, 1st save it");
    cancel = true;
  }
};

struct WindowsTest : ::testing::Test {
  void TearDown() override { forms::unloadAll(); }
};

// --- registry -----------------------------------------------------------------------------------

TEST_F(WindowsTest, RegistryGivesOneInstanceAndAFreshOneAfterUnload) {
  frmAsk::loads = 0;
  EXPECT_FALSE(forms::isLoaded<frmAsk>());
  frmAsk& a = forms::get<frmAsk>();
  a.txtValue->setText("kept");
  EXPECT_EQ(&forms::get<frmAsk>(), &a);
  EXPECT_EQ(frmAsk::loads, 1) << "the load hook runs once, on first reference";
  EXPECT_TRUE(forms::unload<frmAsk>());
  EXPECT_FALSE(forms::isLoaded<frmAsk>());
  frmAsk& b = forms::get<frmAsk>();
  EXPECT_NE(&b, &a);
  EXPECT_EQ(b.txtValue->text(), "") << "a fresh window, not the old one's state";
  EXPECT_EQ(frmAsk::loads, 2);
}

TEST_F(WindowsTest, AWindowThatRefusesToUnloadStaysLoadedAndSaysWhy) {
  forms::ScriptedUi s;
  s.expect("Current C/S is not saved, 1st save it");
  frmEdit& w = forms::get<frmEdit>();
  w.show();
  EXPECT_FALSE(w.close()) << "the close box is refused while editing";
  EXPECT_TRUE(forms::isLoaded<frmEdit>());
  EXPECT_EQ(&forms::get<frmEdit>(), &w);
  w.f2->hide();
  EXPECT_TRUE(forms::unload<frmEdit>());
  EXPECT_FALSE(forms::isLoaded<frmEdit>());
  EXPECT_EQ(s.shown(), std::vector<std::string>{"Current C/S is not saved, 1st save it"});
}

// Closing a message box never ends the program nor asks its windows to close: the programs end
// through endProgram alone. Qt's own rule (end when the last window it counts closes) does not
// count a window opened from one that has hidden since, so a message box closing over such a
// window alone asked every window to close; a window being edited refused with a message box,
// whose closing asked again, for ever.
TEST_F(WindowsTest, AMessageBoxClosingNeitherEndsTheProgramNorAsksItsWindowsToClose) {
  struct QuitCounter : QObject {
    int quits = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (o == QCoreApplication::instance() && e->type() == QEvent::Quit) ++quits;
      return false;
    }
  } counter;
  forms::ScriptedUi s;
  forms::Window opener;
  opener.show();
  frmEdit& w = forms::get<frmEdit>();
  w.show();
  ASSERT_NE(w.windowHandle(), nullptr);
  w.windowHandle()->setTransientParent(opener.windowHandle());
  opener.hide();
  QCoreApplication::instance()->installEventFilter(&counter);
  // The run is bounded: it ends 300 ms after the box closed, whatever happened meanwhile.
  QTimer end;
  end.setSingleShot(true);
  QObject::connect(&end, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  QTimer::singleShot(0, &end, [&end] {
    // A box shown while no window has the keys (straight after another box closed) has no
    // window it was opened from; Return closes it.
    const std::unique_ptr<QMessageBox> box =
        forms::makeMessageBox("Right Side Not Completed", Buttons::OK, forms::Icon::None, "Carvelo");
    box->show();
    box->accept();
    end.start(300);
  });
  const int rc = QApplication::exec();
  QCoreApplication::instance()->removeEventFilter(&counter);
  QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
  EXPECT_EQ(rc, 7) << "the program ran on";
  EXPECT_EQ(counter.quits, 0) << "no end of the program was asked";
  EXPECT_EQ(w.unloadQueries, 0) << "no window was asked to close";
  EXPECT_TRUE(s.shown().empty());
  EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowsTest, UnloadingFromInsideTheUnloadHookRunsTheHookOnce) {
  struct frmSelf : forms::Window {
    int runs = 0;
    void queryUnload(bool&) override {
      ++runs;
      forms::unload(*this);  // the close sequence unloads its own window again
    }
  };
  frmSelf& w = forms::get<frmSelf>();
  EXPECT_TRUE(forms::unload<frmSelf>());
  EXPECT_EQ(w.runs, 1);  // still alive until the event loop runs
  EXPECT_FALSE(forms::isLoaded<frmSelf>());
}

// --- scripted Ui ------------------------------------------------------------------------------------

TEST_F(WindowsTest, ScriptedAnswersTakeDifferentPaths) {
  frmEdit& w = forms::get<frmEdit>();
  forms::ScriptedUi s;
  s.answer("Save changes?", Answer::Yes)
      .answer("Save changes?", Answer::No)
      .answer("Save changes?", Answer::Cancel);
  w.leave();
  w.dirty = true;
  w.leave();
  w.dirty = true;
  w.leave();
  EXPECT_EQ(w.log, (std::vector<std::string>{"saved", "dropped", "stayed"}));
  EXPECT_TRUE(w.dirty) << "Cancel kept the section";
  ASSERT_EQ(s.messages().size(), 3u);
  EXPECT_EQ(s.messages()[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(s.messages()[0].title, forms::appTitle()) << "no title given: the program's title";
}

TEST(ScriptedUiFailures, AnUnexpectedMessageFailsTheTestWithItsText) {
  EXPECT_NONFATAL_FAILURE(
      {
        forms::ScriptedUi s;
        EXPECT_EQ(forms::ui().msgBox("Disk full", Buttons::YesNo), Answer::No);
      },
      "Disk full");
  EXPECT_NONFATAL_FAILURE(
      {
        forms::ScriptedUi s;
        s.answer("First", Answer::OK);
        forms::ui().msgBox("Second");
        forms::ui().msgBox("First");
      },
      "unexpected message box: \"Second\"");
  EXPECT_NONFATAL_FAILURE(
      {
        forms::ScriptedUi s;
        s.expect("Never shown");
      },
      "never shown: \"Never shown\"");
  EXPECT_NONFATAL_FAILURE(
      {
        forms::ScriptedUi s;
        s.answer("Sure?", Answer::Yes);
        forms::ui().msgBox("Sure?", Buttons::OKCancel);
      },
      "not a button");
}

TEST(ScriptedUiFailures, APrefixPatternAndInputsFollowTheScriptInOrder) {
  forms::ScriptedUi s;
  s.expect("/tmp/x/WidthRL.csv*")
      .answerInput("Enter Number to Add:", "0.5")
      .answerInput("Minus", std::nullopt);
  forms::ui().msgBox("/tmp/x/WidthRL.csv File is Created");
  EXPECT_EQ(forms::ui().inputBox("Enter Number to Add:", "Addition"), std::optional<std::string>("0.5"));
  EXPECT_EQ(forms::ui().inputBox("Minus", "Minus Value"), std::nullopt);
  EXPECT_TRUE(s.scriptDone());
  EXPECT_EQ(s.prompts(), (std::vector<std::string>{"Enter Number to Add:", "Minus"}));
}

TEST_F(WindowsTest, AModalWindowIsDrivenByItsCallbackAndTheCallerContinuesAfterIt) {
  forms::ScriptedUi s;
  s.onModal<frmAsk>([](frmAsk& w) {
    w.txtValue->setText("12.5");
    w.cmdOK->press();
  });
  forms::get<frmAsk>().showModal();
  // The caller reads the modal window's controls after it closed, as the programs do.
  EXPECT_TRUE(forms::get<frmAsk>().accepted);
  EXPECT_EQ(forms::get<frmAsk>().txtValue->text(), "12.5");
  EXPECT_FALSE(forms::get<frmAsk>().isVisible());

  // The same callback runs again; this time the window unloads itself through Esc (its cancel button).
  s.onModal<frmAsk>([](frmAsk& w) { forms::sim::pressKey(w.txtValue, forms::key::Escape); });
  forms::get<frmAsk>().showModal();
  EXPECT_FALSE(forms::isLoaded<frmAsk>());
  EXPECT_EQ(s.modals(), (std::vector<std::string>{"frmAsk", "frmAsk"}));
}

TEST_F(WindowsTest, AModalWindowWithoutACallbackOrLeftOpenFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        forms::ScriptedUi s;
        forms::get<frmAsk>().showModal();
      },
      "unexpected modal window frmAsk");
  EXPECT_NONFATAL_FAILURE(
      {
        forms::ScriptedUi s;
        s.onModal<frmAsk>([](frmAsk&) {});
        forms::get<frmAsk>().showModal();
      },
      "still open");
}

// --- controls: code changes run the same handlers ------------------------------------------------------

TEST(Controls, SettingAValueFromCodeRunsTheHandlerOnceAndOnlyOnChange) {
  int n = 0;
  auto count = [&] { ++n; };
  struct Case {
    const char* what;
    std::function<void()> wire, change, same;
    int expected;
  };
  forms::TextBox t;
  forms::CheckBox chk;
  forms::ListBox lst;
  forms::ComboBox cbo(forms::ComboBox::DropDownList);
  forms::UpDown ud;
  for (auto* s : {"a", "b", "c"}) {
    lst.addItem(s);
    cbo.addItem(s);
  }
  const std::vector<Case> cases = {
      {"text box", [&] { t.onChange = count; }, [&] { t.setText("02-540"); }, [&] { t.setText("02-540"); },
       1},
      {"check box", [&] { chk.onClick = count; }, [&] { chk.setValue(1); }, [&] { chk.setValue(1); }, 1},
      {"list box", [&] { lst.onClick = count; }, [&] { lst.setListIndex(2); }, [&] { lst.setListIndex(2); },
       1},
      {"combo list", [&] { cbo.onClick = count; }, [&] { cbo.setText("b"); }, [&] { cbo.setListIndex(1); },
       1},
      {"up-down", [&] { ud.onChange = count; }, [&] { ud.setValue(5); }, [&] { ud.setValue(5); }, 1},
  };
  for (const auto& c : cases) {
    n = 0;
    c.wire();
    c.change();
    c.same();
    EXPECT_EQ(n, c.expected) << c.what;
  }
  EXPECT_EQ(chk.value(), 1);
  EXPECT_EQ(lst.list(lst.listIndex()), "c");
  EXPECT_EQ(cbo.listIndex(), 1);
  EXPECT_THROW(cbo.setText("zz"), forms::Error) << "a drop-down list takes only its own entries";
  ud.setRange(0, 256);
  ud.setValue(300);
  EXPECT_EQ(ud.value(), 256);
}

TEST(Controls, OptionButtonsOfOneFrameFormAGroupAndSettingOneRunsItsClick) {
  forms::Frame f("Offset Increment");
  forms::OptionButton optTy("Typing", &f), optFx("Fix.", &f);
  forms::Frame other;
  forms::OptionButton optOther("Other", &other);
  std::vector<std::string> clicks;
  optTy.onClick = [&] { clicks.push_back("Ty"); };
  optFx.onClick = [&] { clicks.push_back("Fx"); };
  optTy.setValue(true);
  optOther.setValue(true);
  optFx.setValue(true);
  EXPECT_FALSE(optTy.value());
  EXPECT_TRUE(optFx.value());
  EXPECT_TRUE(optOther.value()) << "another frame is another group";
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ty", "Fx"}));
}

// A frame placed over a grid hides the grid's texts: where a reading was, the frame's own
// background shows.
TEST_F(WindowsTest, AFrameOverAGridHidesTheGridsTexts) {
  forms::Window w;
  auto* grid = new forms::FlexGridView(12, 3, 1, 0, w.body());
  grid->setGeometry(0, 0, 300, 240);
  for (int r = 1; r < 12; ++r)
    for (int c = 0; c < 3; ++c) grid->setTextMatrix(r, c, "888888");
  auto* frame = new forms::Frame("Exporting Data", w.body());
  frame->setGeometry(20, 40, 260, 160);
  w.resize(300, 240);
  w.show();
  grid->flush();
  QApplication::processEvents();
  const QImage shot = w.body()->grab().toImage();
  // Inside the frame, below its caption: the frame's own plain background, nothing of the
  // readings drawn under it.
  const QColor back = shot.pixelColor(30, 70);
  EXPECT_GT(back.lightness(), 200);
  int ink = 0;
  for (int y = 70; y < 190; ++y)
    for (int x = 30; x < 270; ++x)
      if (shot.pixelColor(x, y) != back) ++ink;
  EXPECT_EQ(ink, 0);
}

// A frame opened over part of a grid: the cells it covers in part show no text beside it (no
// "0.300" left of a frame over "100.300"), the cells clear of it keep theirs, and once the frame
// closes every cell shows its text again.
TEST_F(WindowsTest, AFrameOverPartOfAGridLeavesNoCutTextBesideIt) {
  forms::Window w;
  auto* grid = new forms::FlexGridView(12, 3, 1, 0, w.body());
  grid->setGeometry(0, 0, 300, 240);
  for (int c = 0; c < 3; ++c) grid->setColWidth(c, 100 * 15);  // 100 pixels
  for (int r = 1; r < 12; ++r)
    for (int c = 0; c < 3; ++c) grid->setTextMatrix(r, c, "100.300");
  auto* frame = new forms::Frame("Settings", w.body());
  frame->setGeometry(180, 40, 120, 160);  // over the right of the middle column's numbers
  w.resize(300, 240);
  w.show();
  grid->flush();
  QApplication::processEvents();
  // Dark pixels (text, not the light grid lines) in columns x0..x1 over the frame's rows.
  auto ink = [&](int x0, int x1) {
    const QImage shot = w.body()->grab().toImage();
    int n = 0;
    for (int y = 60; y < 190; ++y)
      for (int x = x0; x < x1; ++x)
        if (shot.pixelColor(x, y).lightness() < 100) ++n;
    return n;
  };
  EXPECT_GT(ink(2, 98), 0) << "the column clear of the frame shows its readings";
  EXPECT_EQ(ink(102, 178), 0) << "the column the frame covers in part shows none of them cut";
  frame->hide();
  QApplication::processEvents();
  EXPECT_GT(ink(102, 178), 0) << "shown again once the frame closed";
}

// A column set narrower than its heading or a number it shows widens to them; a column of no
// width stays hidden; a text cell keeps the width set.
TEST_F(WindowsTest, GridColumnsWidenToTheirHeadingsAndNumbers) {
  forms::Window w;
  auto* grid = new forms::FlexGridView(4, 4, 1, 1, w.body());
  grid->setGeometry(0, 0, 400, 200);
  const char* cells[4][4] = {{"", "Quantity (Cum.)", "Hidden", "Rem"},
                             {"1", "133.528", "123456.789", "a remark longer than its column"},
                             {"2", "123456.789", "", ""},
                             {"3", "-0.00999", "", ""}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) grid->setTextMatrix(r, c, cells[r][c]);
  grid->setColWidth(1, 450);  // 30 pixels
  grid->setColWidth(2, 0);
  grid->setColWidth(3, 450);
  w.resize(400, 200);
  w.show();
  QApplication::processEvents();
  grid->flush();
  for (int r = 0; r < 4; ++r) {
    const QString t = QString::fromStdString(grid->textMatrix(r, 1));
    EXPECT_GE(grid->cellTextRoom(r, 1), QFontMetrics(grid->cellFont(r, 1)).horizontalAdvance(t)) << r;
  }
  EXPECT_EQ(grid->cellTextRoom(1, 2), -6) << "a hidden column stays hidden";
  EXPECT_EQ(grid->cellTextRoom(1, 3), 30 - 6) << "a text is not a number";
  EXPECT_EQ(grid->colWidth(1), 450) << "the model keeps the width set";
  // The widened column is hit where it is drawn.
  const int x = grid->cellTextRoom(1, 0) + 6 + grid->cellTextRoom(1, 1);
  EXPECT_EQ(grid->cellAt(QPoint(x, 30)).second, 1);
}

// A caption wider than a button of a fixed size wraps at its spaces; the caption stays as set,
// and a layout gives the button the caption's width on one line.
TEST_F(WindowsTest, ACaptionWiderThanItsButtonWrapsAndALayoutGivesItOneLine) {
  forms::Window w;
  auto* fixed = new forms::CommandButton("Export to Varnok Road Software", w.body());
  fixed->setGeometry(0, 0, 110, 40);
  auto* check = new forms::CheckBox("Offset alignment according to side", w.body());
  check->setGeometry(0, 50, 120, 40);
  auto* host = new QWidget(w.body());
  host->setGeometry(0, 100, 400, 40);
  auto* lay = new QVBoxLayout(host);
  auto* laid = new forms::CommandButton("Export to Varnok Road Software", host);
  lay->addWidget(laid);
  w.resize(400, 160);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(fixed->caption(), "Export to Varnok Road Software");
  EXPECT_TRUE(fixed->text().contains('\n'));
  for (const QString& line : fixed->text().split('\n'))
    EXPECT_LE(fixed->fontMetrics().horizontalAdvance(line), 110) << line.toStdString();
  EXPECT_TRUE(check->text().contains('\n'));
  EXPECT_EQ(check->caption(), "Offset alignment according to side");
  EXPECT_FALSE(laid->text().contains('\n'));
  fixed->setCaption("OK");
  EXPECT_EQ(fixed->text(), "OK");
}

// A window shown from another opens centred over it and stays above it; one shown from none
// opens centred on the screen.
TEST_F(WindowsTest, AWindowOpensCentredOverTheWindowItWasOpenedFrom) {
  forms::QtUi qt;
  forms::Window parent;
  parent.setGeometry(60, 50, 500, 400);
  parent.show();
  QApplication::setActiveWindow(&parent);
  forms::Window child;
  child.resize(200, 100);
  qt.showModeless(child);
  EXPECT_LE((child.frameGeometry().center() - parent.frameGeometry().center()).manhattanLength(), 2);
  ASSERT_NE(child.windowHandle(), nullptr);
  EXPECT_EQ(child.windowHandle()->transientParent(), parent.windowHandle());
  parent.hide();
  forms::Window alone;
  alone.resize(200, 100);
  qt.showModeless(alone);
  const QRect screen = alone.screen()->availableGeometry();
  EXPECT_LE((alone.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// A long path in a message may break after its "/", so the message box wraps it.
TEST_F(WindowsTest, AMessageWithALongPathWrapsInTheMessageBox) {
  forms::QtUi qt;
  const std::string path =
      "/home/engineer/Road/National-Highway-Four-Widening-Phase-Two/Statements/"
      "EarthWork00-000TO12-500.xlsx";
  QString shown;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text();
      box->accept();
    }
  });
  qt.msgBox(path + " is written", forms::Buttons::OK, forms::Icon::None, "Carvelo");
  EXPECT_EQ(QString(shown).remove(QChar(0x200B)).toStdString(), path + " is written");
  EXPECT_TRUE(shown.contains(QStringLiteral("/\u200B"))) << "a break after each separator";
}

TEST(Controls, AddingManyEntriesAtOnceListsThemAsAddingOneByOne) {
  struct Case {
    bool sorted;
    std::vector<std::string> start, added;
  };
  const Case cases[] = {
      {true, {}, {"02-540", "01-000", "02-540X", "02-100", "a-1", "A-1"}},
      {true, {}, {"00-000", "00-020", "00-040"}},
      {true, {}, {"b", "B", "a", "b"}},
      {true, {"01-000", "03-000"}, {"02-000", "00-500", "03-000"}},
      {false, {"x"}, {"c", "a", "b"}},
      {true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.added));
    forms::ListBox oneByOne, atOnce;
    for (forms::ListBox* l : {&oneByOne, &atOnce}) {
      l->setSorted(c.sorted);
      for (const std::string& e : c.start) l->addItem(e);
    }
    for (const std::string& e : c.added) oneByOne.addItem(e);
    atOnce.addItems(c.added);
    ASSERT_EQ(atOnce.listCount(), oneByOne.listCount());
    for (int i = 0; i < oneByOne.listCount(); ++i) EXPECT_EQ(atOnce.list(i), oneByOne.list(i)) << i;
    if (!c.added.empty()) {
      EXPECT_EQ(atOnce.newIndex(), oneByOne.newIndex());
    }
  }
}

TEST(Controls, ComboTakesManyEntriesAtOnceAsOneByOne) {
  struct Case {
    forms::ComboBox::Style style;
    std::vector<std::string> start;
    std::string text;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {forms::ComboBox::DropDownCombo, {}, "", {"00-000", "00-020", "00-020X"}},
      {forms::ComboBox::DropDownCombo, {}, "01-500", {"00-000", "00-020"}},
      {forms::ComboBox::DropDownCombo, {"00-000"}, "00-000", {"00-020", "00-040"}},
      {forms::ComboBox::SimpleCombo, {}, "typed", {"b", "a"}},
      {forms::ComboBox::DropDownList, {}, "", {"b", "a", "b"}},
      {forms::ComboBox::DropDownList, {"x", "y"}, "y", {"z"}},
      {forms::ComboBox::DropDownList, {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.start) + " + " + testing::PrintToString(c.added));
    forms::ComboBox oneByOne(c.style), atOnce(c.style);
    int clicks = 0;
    for (forms::ComboBox* b : {&oneByOne, &atOnce}) {
      for (const std::string& e : c.start) b->addItem(e);
      if (!c.text.empty()) b->setText(c.text);
      b->onClick = [&] { ++clicks; };
    }
    for (const std::string& e : c.added) oneByOne.addItem(e);
    atOnce.addItems(c.added);
    ASSERT_EQ(atOnce.listCount(), oneByOne.listCount());
    for (int i = 0; i < oneByOne.listCount(); ++i) EXPECT_EQ(atOnce.list(i), oneByOne.list(i)) << i;
    EXPECT_EQ(atOnce.listIndex(), oneByOne.listIndex());
    EXPECT_EQ(atOnce.text(), oneByOne.text());
    EXPECT_EQ(clicks, 0) << "adding entries is no click";
    // The next choice runs the click handler alike.
    if (oneByOne.listCount() > 0) {
      oneByOne.setListIndex(0);
      atOnce.setListIndex(0);
      EXPECT_EQ(clicks % 2, 0);
    }
  }
}

// A box sizes itself as a plain QComboBox of the same entries does, at every moment Qt measures
// or keeps its sizes: before and after the first show, entries added after it, fonts and styles
// changed, icons and a placeholder, and configurations that hand the sizing back to Qt.
TEST(Controls, ComboFitsItsEntriesAsQtWould) {
  QStringList chainages;
  for (int m = 0; m < 10000 * 20; m += 20)
    chainages << QString::asprintf("%03d-%03d", m / 1000, m % 1000) + (m % 1000 == 500 ? ".5" : "");
  const QStringList mixed = {"a", "", "Wide entry WWW", "iii", "iii", "\u00c9tage 3", "x y", "10-000.25"};
  std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion")), windows(QStyleFactory::create("Windows"));
  ASSERT_TRUE(fusion && windows);
  QPixmap pixmap(20, 30);
  pixmap.fill(Qt::red);
  QFont big = QApplication::font();
  big.setPointSize(big.pointSize() + 7);
  big.setBold(true);

  using Act = std::function<void(QComboBox&)>;
  const Act add = [&](QComboBox& b) { b.addItems(chainages); };
  const Act addMixed = [&](QComboBox& b) { b.addItems(mixed); };
  const Act addWider = [](QComboBox& b) { b.addItem("a much wider entry than any chainage"); };
  const Act show = [](QComboBox& b) { b.show(); };
  const Act hide = [](QComboBox& b) { b.hide(); };
  const Act bigFont = [&](QComboBox& b) { b.setFont(big); };
  const Act styleWindows = [&](QComboBox& b) { b.setStyle(windows.get()); };
  const Act styleFusion = [&](QComboBox& b) { b.setStyle(fusion.get()); };
  const Act icon = [&](QComboBox& b) { b.setItemIcon(2, QIcon(pixmap)); };
  const Act placeholder = [](QComboBox& b) { b.setPlaceholderText("a placeholder wider than the rest"); };
  const Act clear = [](QComboBox& b) { b.clear(); };
  const Act toContents = [](QComboBox& b) { b.setSizeAdjustPolicy(QComboBox::AdjustToContents); };
  const Act minLength = [](QComboBox& b) { b.setMinimumContentsLength(30); };
  const Act iconSize = [](QComboBox& b) { b.setIconSize(QSize(40, 40)); };
  struct Step {
    Act act;
    bool compare;  // ask both sizes after the step (asking is itself what makes Qt keep them)
  };
  struct Case {
    const char* name;
    forms::ComboBox::Style style;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"empty box", forms::ComboBox::DropDownCombo, {{show, true}, {addMixed, true}}},
      {"chainages, shown", forms::ComboBox::DropDownCombo, {{add, false}, {show, true}, {addWider, true}}},
      {"chainages, asked before the show",
       forms::ComboBox::DropDownCombo,
       {{add, true}, {addWider, true}, {show, true}, {hide, false}, {show, true}}},
      {"entries added between asking and showing",
       forms::ComboBox::DropDownList,
       {{addMixed, true}, {add, false}, {show, true}}},
      {"mixed texts", forms::ComboBox::DropDownList, {{addMixed, false}, {show, true}}},
      {"simple combo", forms::ComboBox::SimpleCombo, {{addMixed, false}, {show, true}}},
      {"font changed after the show",
       forms::ComboBox::DropDownCombo,
       {{add, false}, {show, true}, {bigFont, true}, {addWider, true}}},
      {"font changed before the show",
       forms::ComboBox::DropDownCombo,
       {{addMixed, true}, {bigFont, false}, {show, true}}},
      {"style changed",
       forms::ComboBox::DropDownCombo,
       {{addMixed, false}, {show, true}, {styleWindows, true}, {add, true}, {styleFusion, true}}},
      {"an entry with an icon",
       forms::ComboBox::DropDownList,
       {{addMixed, false}, {icon, false}, {show, true}}},
      {"placeholder",
       forms::ComboBox::DropDownList,
       {{addMixed, true}, {placeholder, true}, {show, true}, {placeholder, true}}},
      {"emptied after the show",
       forms::ComboBox::DropDownCombo,
       {{add, false}, {show, true}, {clear, true}, {styleWindows, true}}},
      {"adjusting to its contents: Qt sizes it",
       forms::ComboBox::DropDownCombo,
       {{addMixed, false}, {show, true}, {toContents, true}, {add, true}, {clear, true}}},
      {"a minimum contents length: Qt sizes it",
       forms::ComboBox::DropDownCombo,
       {{addMixed, false}, {minLength, false}, {show, true}}},
      {"an icon size: Qt sizes it",
       forms::ComboBox::DropDownList,
       {{addMixed, false}, {icon, false}, {show, true}, {iconSize, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forms::ComboBox box(c.style);
    QComboBox qt;  // configured as the box configures itself
    qt.setEditable(c.style != forms::ComboBox::DropDownList);
    qt.setInsertPolicy(QComboBox::NoInsert);
    int step = 0;
    for (const Step& s : c.steps) {
      ++step;
      s.act(box);
      s.act(qt);
      // A box adjusting to its contents resizes itself from a 20 ms timer that each box starts
      // when its entries change; wait past it so that both boxes have had theirs, however long
      // the second one's step took.
      QElapsedTimer settle;
      settle.start();
      do QApplication::processEvents(QEventLoop::AllEvents, 5);
      while (settle.elapsed() < 40);
      if (!s.compare) continue;
      EXPECT_EQ(box.sizeHint(), qt.sizeHint()) << "step " << step;
      EXPECT_EQ(box.minimumSizeHint(), qt.minimumSizeHint()) << "step " << step;
      if (qt.isVisible()) {
        EXPECT_EQ(box.size(), qt.size()) << "step " << step;
      }
    }
  }

  // Boxes of the same entries in different fonts, and the same box's list measured in turn for
  // both sizes, are each measured in their own font.
  std::vector<std::unique_ptr<forms::ComboBox>> boxes;
  std::vector<std::unique_ptr<QComboBox>> plain;
  for (const QFont& f : {QApplication::font(), big, QApplication::font()}) {
    boxes.push_back(std::make_unique<forms::ComboBox>());
    plain.push_back(std::make_unique<QComboBox>());
    plain.back()->setEditable(true);
    for (QComboBox* b : {static_cast<QComboBox*>(boxes.back().get()), plain.back().get()}) {
      b->setFont(f);
      b->addItems(chainages);
      b->show();
    }
  }
  QApplication::processEvents();
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i]->sizeHint(), plain[i]->sizeHint()) << i;
    EXPECT_EQ(boxes[i]->minimumSizeHint(), plain[i]->minimumSizeHint()) << i;
  }
  EXPECT_GT(boxes[1]->sizeHint().width(), boxes[0]->sizeHint().width()) << "the big font measured anew";
}

TEST(Controls, SortedListPlacesEntriesAsTextIgnoringCaseWithEqualsAfterEachOther) {
  forms::ListBox lst;
  lst.setSorted(true);
  for (auto* s : {"02-540", "01-000", "02-540X", "02-100", "a-1", "A-1"}) lst.addItem(s);
  std::vector<std::string> got;
  for (int i = 0; i < lst.listCount(); ++i) got.push_back(lst.list(i));
  EXPECT_EQ(got, (std::vector<std::string>{"01-000", "02-100", "02-540", "02-540X", "a-1", "A-1"}));
  EXPECT_EQ(lst.newIndex(), 5);
  lst.setMultiSelect(forms::ListBox::Extended);
  lst.setSelected(1, true);
  lst.setSelected(3, true);
  EXPECT_EQ(lst.selCount(), 2);
  EXPECT_TRUE(lst.selected(3));
  EXPECT_THROW(lst.selected(6), forms::Error);
  // Finding an entry by its exact text, from where a walk stands or from the top.
  EXPECT_EQ(lst.indexOf("02-540X"), 3);
  EXPECT_EQ(lst.indexOf("02-540X", 4), 3) << "wraps round to the top";
  EXPECT_EQ(lst.indexOf("a-1", 5), 4);
  EXPECT_EQ(lst.indexOf("02-540x"), -1) << "letter case counts";
  EXPECT_EQ(lst.indexOf("02-541"), -1);
  // Choosing an entry from code leaves it alone selected, as a plain click would.
  lst.setListIndex(4);
  EXPECT_EQ(lst.selCount(), 1);
  EXPECT_TRUE(lst.selected(4));
  EXPECT_EQ(lst.listIndex(), 4);
}

TEST(Controls, ControlArraysReachByIndexAndBindHandlersWithTheIndex) {
  forms::ControlArray<forms::CheckBox> chkLayer;
  std::vector<std::unique_ptr<forms::CheckBox>> own;
  for (int i = 0; i < 10; ++i)
    own.push_back(std::make_unique<forms::CheckBox>()), chkLayer.add(own.back().get());
  std::vector<int> clicked;
  chkLayer.bind(&forms::CheckBox::onClick, [&](int Index) { clicked.push_back(Index); });
  chkLayer[3].setValue(1);
  chkLayer[9].setValue(1);
  for (auto* c : chkLayer) c->setValue(0);  // "Clear All": each box that changes runs its click
  EXPECT_EQ(clicked, (std::vector<int>{3, 9, 3, 9}));
  EXPECT_EQ(chkLayer.ubound(), 9);
  try {
    chkLayer[10];
    ADD_FAILURE() << "no error";
  } catch (const forms::Error& e) {
    EXPECT_EQ(e.number(), 340);
  }
}

// --- focus -------------------------------------------------------------------------------------------------

TEST_F(WindowsTest, AFocusMoveThatCannotHappenDoesNothing) {
  frmEdit& w = forms::get<frmEdit>();
  w.cmdSave->setFocus();  // window not shown
  EXPECT_EQ(w.focusWidget(), nullptr);
  w.show();
  w.f2->setEnabled(false);
  w.cmdSave->setFocus();  // frame disabled
  EXPECT_NE(w.focusWidget(), w.cmdSave);
  w.f2->setEnabled(true);
  w.f2->hide();
  w.cmdSave->setFocus();  // frame hidden
  EXPECT_NE(w.focusWidget(), w.cmdSave);
  w.f2->show();
  w.cmdSave->setFocus();
  EXPECT_EQ(w.focusWidget(), w.cmdSave);
  w.f2->hide();  // so the unload is not refused
}

// --- keys
// ----------------------------------------------------------------------------------------------------

TEST_F(WindowsTest, GridKeysReachTheHandlersWithTheirCodesAndNeverEditTheCell) {
  frmEdit& w = forms::get<frmEdit>();
  w.cmdCancel->setCancel(false);
  std::vector<std::pair<int, int>> downs;
  std::vector<int> presses;
  w.MSFG->onKeyDown = [&](int& code, int shift) { downs.emplace_back(code, shift); };
  w.MSFG->onKeyPress = [&](int& ascii) { presses.push_back(ascii); };
  w.MSFG->setRow(1);
  w.MSFG->setCol(1);
  forms::sim::pressKey(w.MSFG, forms::key::F8);
  forms::sim::pressKey(w.MSFG, forms::key::letter('c'), forms::CtrlMask);
  // Delete gives the character 127 as its text: a key down, and nothing typed.
  forms::sim::pressKey(w.MSFG, forms::key::Delete);
  forms::sim::typeText(w.MSFG, "1.+A\r");
  EXPECT_EQ(downs[0], std::make_pair(forms::key::F8, 0));
  EXPECT_EQ(downs[1], std::make_pair(forms::key::letter('c'), forms::CtrlMask));
  EXPECT_EQ(downs[2], std::make_pair(forms::key::Delete, 0));
  EXPECT_EQ(presses, (std::vector<int>{forms::ascii::CtrlC, '1', '.', '+', 'A', forms::ascii::Return}));
  EXPECT_EQ(w.MSFG->text(), "") << "typing reaches the handlers only";
}

TEST_F(WindowsTest, CtrlEnterTypesALineFeedAsCtrlJDoes) {
  frmEdit& w = forms::get<frmEdit>();
  w.cmdCancel->setCancel(false);
  std::vector<int> presses;
  w.MSFG->onKeyPress = [&](int& ascii) { presses.push_back(ascii); };
  forms::sim::pressKey(w.MSFG, forms::key::Return, forms::CtrlMask);
  forms::sim::pressKey(w.MSFG, forms::key::letter('j'), forms::CtrlMask);
  forms::sim::pressKey(w.MSFG, forms::key::Return);
  EXPECT_EQ(presses,
            (std::vector<int>{forms::ascii::LineFeed, forms::ascii::LineFeed, forms::ascii::Return}));
}

TEST_F(WindowsTest, KeyPreviewRunsFirstAndHandlersCanCancelOrChangeAKey) {
  frmEdit& w = forms::get<frmEdit>();
  forms::TextBox* t = new forms::TextBox(w.body());
  std::vector<std::string> order;
  w.onKeyPress = [&](int& a) {
    order.push_back("window");
    if (a == 'x') a = 0;  // swallowed before the box sees it
  };
  t->onKeyPress = [&](int& a) {
    order.push_back("box");
    if (a >= 'a' && a <= 'z') a -= 32;  // typed letters become capitals
  };
  forms::sim::typeText(t, "ax");
  EXPECT_EQ(order, (std::vector<std::string>{"box", "box"})) << "no preview: the window is not asked";
  EXPECT_EQ(t->text(), "AX");
  order.clear();
  w.keyPreview = true;
  forms::sim::typeText(t, "bx");
  EXPECT_EQ(order, (std::vector<std::string>{"window", "box", "window"}));
  EXPECT_EQ(t->text(), "AXB");
}

TEST_F(WindowsTest, EscPressesTheCancelButtonEvenFromTheGrid) {
  frmEdit& w = forms::get<frmEdit>();
  w.show();
  int gridEsc = 0;
  w.MSFG->onKeyPress = [&](int& a) { gridEsc += a == forms::ascii::Escape; };
  forms::sim::pressKey(w.MSFG, forms::key::Escape);
  EXPECT_EQ(w.log, std::vector<std::string>{"cancel"});
  EXPECT_EQ(gridEsc, 0);
  w.cmdCancel->hide();  // a hidden cancel button takes no key: the grid gets it
  forms::sim::pressKey(w.MSFG, forms::key::Escape);
  EXPECT_EQ(gridEsc, 1);
  w.f2->hide();
}

TEST_F(WindowsTest, GridViewArrowsMoveTheCurrentCellAndVisibleIsOneProperty) {
  frmEdit& w = forms::get<frmEdit>();
  w.show();
  forms::FlexGrid& g = *w.MSFG;  // the fitting code sees only the model
  g.setRows(5);
  g.setRow(1);
  g.setCol(0);
  int changes = 0;
  g.onSelChange = [&] { ++changes; };
  forms::sim::pressKey(w.MSFG, forms::key::Down);
  forms::sim::pressKey(w.MSFG, forms::key::Right);
  forms::sim::pressKey(w.MSFG, forms::key::Up);
  forms::sim::pressKey(w.MSFG, forms::key::Up);  // row 0 is fixed: stays on row 1
  EXPECT_EQ(g.row(), 1);
  EXPECT_EQ(g.col(), 1);
  EXPECT_EQ(changes, 3);
  g.setVisible(false);
  EXPECT_FALSE(w.MSFG->isVisible());
  w.MSFG->setVisible(true);
  EXPECT_TRUE(g.visible());
  EXPECT_TRUE(w.MSFG->isVisible());
  w.f2->hide();
}

// --- picture box and help text
// -------------------------------------------------------------------------------

// A box with a key filter takes a paste or a drop whole when typing could bring in each of its
// characters in turn, and refuses it whole (a beep, the box as it was) when it holds one typing
// could not: "1O0.5" is never 10.5. A paste's closing line end is no part of it.
TEST_F(WindowsTest, AFilteredBoxTakesAPasteOrDropWholeOrRefusesItWhole) {
  forms::ScriptedUi s;
  struct DropBox : forms::TextBox {
    using forms::TextBox::dropEvent;
  } box;
  int changes = 0;
  box.onChange = [&] { ++changes; };
  // Digits, Backspace and one point, as the programs' number boxes filter; the editing chords
  // pass.
  box.onKeyPress = [&box](int& k) {
    if (forms::ascii::editingChord(k)) return;
    const bool point = k == '.' && box.text().find('.') == std::string::npos;
    if (!(k >= '0' && k <= '9') && k != 8 && !point) k = 0;
  };
  const int ctrl = forms::CtrlMask;
  struct Case {
    const char* before;
    const char* pasted;
    const char* after;  // the box's text afterwards
  } cases[] = {
      {"", "10.5", "10.5"},
      {"7", "1O0.5", "7"},
      {"7", "1e400", "7"},
      {"", "&H1A", ""},
      {"2.5", "1.5", "2.5"},
      {"", "1.5.5", ""},
      {"", "-.5", ""},
      {"", "１２", ""},
      {"", "0x1A", ""},
      {"12", "34", "1234"},
      // A spreadsheet cell comes with its closing line end: the number is taken without it. More
      // than one line, or a line break inside, is refused whole.
      {"", "12\n", "12"},
      {"", "7.5\r\n", "7.5"},
      {"", "7.5\r", "7.5"},
      {"", "7.5\n8\n", ""},
      {"", "7.5\n\n", ""},
      {"", "\n7.5", ""},
      {"", "7.5\r\n\r\n", ""},
      {"", "1O\n", ""},
  };
  for (const Case& c : cases) {
    box.setText(c.before);
    const int beeps = s.beeps();
    changes = 0;
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    forms::sim::pressKey(&box, forms::key::letter('v'), ctrl);
    EXPECT_EQ(box.text(), c.after) << c.pasted;
    const bool taken = std::string(c.after) != c.before;
    EXPECT_EQ(s.beeps() - beeps, taken ? 0 : 1) << c.pasted;
    EXPECT_EQ(changes, taken ? 1 : 0) << c.pasted << ": the change handler hears the box's text only";
  }
  // A paste over a selection replaces it when the box then takes it: "2.5" selected, "7.25".
  box.setText("2.5");
  box.selectAll();
  QGuiApplication::clipboard()->setText("7.25");
  forms::sim::pressKey(&box, forms::key::letter('v'), ctrl);
  EXPECT_EQ(box.text(), "7.25");
  // A refused paste leaves the selection as it was.
  box.setSelection(1, 2);
  QGuiApplication::clipboard()->setText("x");
  forms::sim::pressKey(&box, forms::key::letter('v'), ctrl);
  EXPECT_EQ(box.text(), "7.25");
  EXPECT_EQ(box.selectedText().toStdString(), ".2");

  // A drop follows the same rule.
  auto drop = [&box](const char* text) {
    QMimeData data;
    data.setText(QString::fromUtf8(text));
    QDropEvent e(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    box.dropEvent(&e);
  };
  box.setText("");
  const int beeps = s.beeps();
  drop("1O0.5");
  EXPECT_EQ(box.text(), "");
  EXPECT_EQ(s.beeps(), beeps + 1);
  drop("12.5");
  EXPECT_EQ(box.text(), "12.5");

  // A box without a filter pastes as it is.
  forms::TextBox plain;
  QGuiApplication::clipboard()->setText("Ring Road 2");
  forms::sim::pressKey(&plain, forms::key::letter('v'), ctrl);
  EXPECT_EQ(plain.text(), "Ring Road 2");
}

TEST(PictureBoxDrawing, DrawsInItsOwnUnitsAndReadsColoursBack) {
  forms::PictureBox pic;
  pic.resize(200, 100);
  pic.setBackColor(forms::rgb(255, 255, 255));
  EXPECT_DOUBLE_EQ(pic.scaleWidth(), 200);
  pic.scale(0, 0, 20, 10);  // 10 pixels a unit
  EXPECT_DOUBLE_EQ(pic.scaleHeight(), 10);
  pic.line(0, 5, 20, 5, forms::rgb(100, 0, 0));
  EXPECT_EQ(pic.point(10, 5), forms::rgb(100, 0, 0));
  EXPECT_EQ(pic.point(10, 2), forms::rgb(255, 255, 255));
  pic.pset(3, 3, forms::rgb(0, 0, 255));
  EXPECT_EQ(pic.point(3, 3), forms::rgb(0, 0, 255));
  EXPECT_EQ(pic.point(30, 3), 0xFFFFFFFFu) << "outside the picture";
  pic.cls();
  EXPECT_EQ(pic.point(10, 5), forms::rgb(255, 255, 255));
}

TEST(RichText, TheTextOfAnRtfDocumentKeepsLinesAndDropsTables) {
  const char* rtf =
      R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0 Press \b F8\b0  for crossing points.\par Use \{braces\}\'e9\par})";
  EXPECT_EQ(forms::rtfToText(rtf), "Press F8 for crossing points.\nUse {braces}\xC3\xA9\n");
}

// A bad character escape is skipped whole, and the text around it still comes out.
TEST(RichText, ABadCharacterEscapeIsSkipped) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({\rtf1 a\'zzb\par})", "ab\n"}, {R"({\rtf1 a\'4zb})", "ab"}, {R"({\rtf1 a\'4}b)", "ab"},
      {R"({\rtf1 {a\'}b})", "ab"},       {R"({\rtf1 a\'e)", "a"},     {R"({\rtf1 a\'41b})", "aAb"},
  };
  for (const auto& [rtf, text] : cases) EXPECT_EQ(forms::rtfToText(rtf), text) << rtf;
}
TEST(Filters, OldStyleFiltersSplitIntoDescriptionsAndPatterns) {
  using F = forms::FilterEntry;
  EXPECT_EQ(forms::parseFilter("Text (*.txt)|*.txt|Points|*.csv;*.txt"),
            (std::vector<F>{{"Text (*.txt)", {"*.txt"}}, {"Points", {"*.csv", "*.txt"}}}));
  EXPECT_EQ(forms::parseFilter("Field Book|*.grl|"), (std::vector<F>{{"Field Book", {"*.grl"}}}));
  EXPECT_EQ(forms::parseFilter(""), (std::vector<F>{}));
}

}  // namespace
