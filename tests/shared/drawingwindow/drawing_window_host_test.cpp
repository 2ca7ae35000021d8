// The program's drawing window as the user meets it beside the program's windows: it takes input
// beside whichever modal window waits now, its view stays where the user put it, and a command
// that drew brings it to the front; the window that waits keeps the keys in front of the windows
// it blocks, and has them back when a window opened from it closes. Input goes through the window
// system (QTest on the window), where the toolkit's modality applies. The program's Ui is on
// screen (QtUi), as in the programs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <xcb/xcb.h>

#include "platform/cad/application.h"
#include "platform/cad/view/drawing_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/qtui.h"
#include "platform/forms/window.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "tests/support/drawing_input.h"

namespace fs = std::filesystem;

namespace {

// The program's window with its polyline command (P), showing a drawing of its own file.
class DrawingWindowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("drawing_host_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    doc_ = &cad::application().newDocument();
    doc_->setFullName(dir_ / "LRod.dxf");
    doc_->modelSpace().addLightWeightPolyline({0, 0, 40, 0, 40, 28, 0, 28});
    road::startDrawingWindow();
    road::addPolylineCommand();
    w_ = road::drawingWindow();
    w_->resize(800, 600);
    cad::application().setVisible(true);  // a command bound the drawing: the window shows
    main_.show();
    QApplication::processEvents();
    w_->zoomExtents();
  }
  void TearDown() override {
    modals_.clear();
    delete road::drawingWindow();
    cad::application().setVisible(false);
    cad::application().closeAll();
    fs::remove_all(dir_);
  }

  // A window of the program shown modally from the last one (from the main window first), as
  // the program shows its windows.
  QWidget* openModal() {
    QWidget* from = modals_.empty() ? &main_ : modals_.back().get();
    modals_.push_back(std::make_unique<QWidget>());
    QWidget* m = modals_.back().get();
    m->resize(300, 200);
    m->setWindowModality(Qt::ApplicationModal);
    m->show();
    m->windowHandle()->setTransientParent(from->windowHandle());
    m->activateWindow();
    QApplication::processEvents();
    return m;
  }
  // The last one closed: unloaded (gone) or only hidden, its modality set back as it ends.
  void closeModal(bool unload) {
    QWidget* m = modals_.back().get();
    m->hide();
    m->setWindowModality(Qt::NonModal);
    if (unload) {
      modals_.back().release()->deleteLater();
      modals_.pop_back();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
      hidden_.push_back(std::move(modals_.back()));
      modals_.pop_back();
    }
    QApplication::processEvents();
  }

  QWindow* win() { return w_->windowHandle(); }
  QWidget* vp() { return w_->view()->viewport(); }
  QPoint inWindow(QPoint p) { return vp()->mapTo(w_, p); }
  cad::Point3 centre() { return w_->toDrawing(vp()->rect().center()); }
  void drag(QPoint from, QPoint to, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(win(), b, {}, inWindow(from));
    QTest::mouseMove(win(), inWindow((from + to) / 2));
    QTest::mouseMove(win(), inWindow(to));
    QTest::mouseRelease(win(), b, {}, inWindow(to));
  }
  void wheel(QPoint at, int steps) {
    for (int i = 0; i < steps; ++i) {
      QWheelEvent ev(QPointF(at), QPointF(vp()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(vp(), &ev);
    }
  }

  forms::QtUi qtUi_;
  fs::path dir_;
  cad::Document* doc_ = nullptr;
  cad::DrawingWindow* w_ = nullptr;
  QWidget main_;
  std::vector<std::unique_ptr<QWidget>> modals_;
  std::vector<std::unique_ptr<QWidget>> hidden_;
};

// After windows opened from the waiting window closed again (unloaded or kept), a click, P and
// a drag reach the drawing window beside the window that waits now, as beside the first one.
TEST_F(DrawingWindowHost, TakesInputBesideTheWindowLeftWaitingAfterNestedOnesClosed) {
  enum Step { Open, CloseUnloaded, CloseHidden };
  struct Case {
    const char* what;
    std::vector<Step> steps;  // after the longitudinal-section window opened
  };
  const Case cases[] = {
      {"none opened from it", {}},
      {"one opened from it, closed and unloaded", {Open, CloseUnloaded}},
      {"one opened from it, closed and kept", {Open, CloseHidden}},
      {"two nested, closed in turn", {Open, Open, CloseUnloaded, CloseUnloaded}},
      {"one opened and closed three times", {Open, CloseUnloaded, Open, CloseHidden, Open, CloseUnloaded}},
      {"two nested, the inner one closed: beside the outer one", {Open, Open, CloseUnloaded}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openModal();  // the longitudinal-section window
    for (Step s : c.steps) {
      if (s == Open)
        openModal();
      else
        closeModal(s == CloseUnloaded);
    }
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);

    QTest::mouseClick(win(), Qt::LeftButton, {}, inWindow({200, 200}));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), w_) << "a click gives the drawing the keys";
    QTest::keyClick(win(), Qt::Key_P);
    EXPECT_TRUE(w_->drawingPolyline()) << "P starts a polyline";
    QTest::keyClick(win(), Qt::Key_Escape);
    EXPECT_FALSE(w_->drawingPolyline());
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton}) {
      const cad::Point3 before = centre();
      drag({300, 300}, {360, 330}, b);
      EXPECT_NE(centre(), before) << "a drag pans, button " << b;
    }

    while (!modals_.empty()) closeModal(true);
  }
}

// Zoomed by the wheel and panned by a drag, the view stays as the user left it through the
// polyline command and a pick, and through a resize of the window; only a command that drew anew
// fits it to the drawing.
TEST_F(DrawingWindowHost, TheViewStaysWhereTheUserZoomedAndPannedIt) {
  enum Action { PressP, PolylineEndedByEnter, PickAnswered, Resized, CommandDrew };
  struct Case {
    const char* what;
    Action action;
  };
  const Case cases[] = {
      {"P starts a polyline", PressP},
      {"a polyline ended with Enter", PolylineEndedByEnter},
      {"a pick waits and is answered", PickAnswered},
      {"the window resized", Resized},
      {"a command drew anew", CommandDrew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w_->resize(800, 600);
    w_->zoomExtents();
    wheel({500, 200}, 3);
    drag({400, 300}, {250, 300});
    QApplication::processEvents();
    const double zoom = w_->view()->transform().m11();
    const cad::Point3 panned = centre();
    const QPoint corner = w_->toViewport(40, 28);
    auto expectKept = [&](const char* when) {
      QApplication::processEvents();  // the window laid out again
      EXPECT_NEAR(w_->view()->transform().m11(), zoom, 1e-9 * zoom) << when;
      EXPECT_NEAR(centre().x, panned.x, 1e-6) << when;
      EXPECT_NEAR(centre().y, panned.y, 1e-6) << when;
    };
    switch (c.action) {
      case PressP:
        QTest::keyClick(win(), Qt::Key_P);
        ASSERT_TRUE(w_->drawingPolyline());
        expectKept("P pressed");
        EXPECT_EQ(w_->toViewport(40, 28), corner) << "a vertex stays where it was on screen";
        QTest::keyClick(win(), Qt::Key_Escape);
        expectKept("the polyline cancelled");
        break;
      case PolylineEndedByEnter: {
        QTest::keyClick(win(), Qt::Key_P);
        drawinginput::clickAt(*w_, 10, 10);
        drawinginput::clickAt(*w_, 20, 12);
        const auto before = doc_->modelSpace().count();
        QTest::keyClick(win(), Qt::Key_Return);
        ASSERT_EQ(doc_->modelSpace().count(), before + 1) << "the polyline drawn and saved";
        expectKept("the polyline ended");
        break;
      }
      case PickAnswered: {
        QTimer::singleShot(0, w_, [&] {
          expectKept("while the pick waits");
          drawinginput::clickAt(*w_, 20, 0);
          drawinginput::key(*w_, Qt::Key_Return);
        });
        auto picked = cad::application().picker().selectEntities(*doc_, "Select objects: ");
        ASSERT_TRUE(picked.has_value());
        EXPECT_EQ(picked->size(), 1u);
        expectKept("the pick answered");
        break;
      }
      case Resized:
        w_->resize(700, 520);
        QApplication::processEvents();
        expectKept("smaller");
        w_->resize(900, 640);
        QApplication::processEvents();
        expectKept("larger");
        break;
      case CommandDrew: {
        doc_->modelSpace().addLightWeightPolyline({100, 100, 140, 120});
        road::showDrawing(*doc_);
        QApplication::processEvents();
        EXPECT_NE(centre(), panned) << "the view fitted to what was drawn";
        for (auto [x, y] : {std::pair{0.0, 0.0}, {140.0, 120.0}})
          EXPECT_TRUE(vp()->rect().contains(w_->toViewport(x, y))) << x << ", " << y << " in view";
        break;
      }
    }
  }
}

// A command that drew brings the drawing in front with the keys, from behind the window that
// asked, from closed or from minimised; that window stays open and waits. A pick keeps the
// drawing in front while it waits, and gives the keys back to the window that asked.
TEST_F(DrawingWindowHost, ACommandThatDrewBringsTheDrawingToTheFrontBesideTheWindowThatAsked) {
  enum Before { Behind, ClosedByTheUser, Minimised };
  struct Case {
    const char* what;
    Before before;
  };
  const Case cases[] = {
      {"behind the window that asked", Behind},
      {"closed by the user", ClosedByTheUser},
      {"minimised", Minimised},
  };
  QWidget* lsection = openModal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before == ClosedByTheUser) w_->close();
    if (c.before == Minimised) w_->showMinimized();
    lsection->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), lsection);

    road::showDrawing(*doc_);  // the end of the command that drew
    QApplication::processEvents();
    EXPECT_TRUE(w_->isVisible());
    EXPECT_FALSE(w_->isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), w_) << "the drawing in front with the keys";
    EXPECT_TRUE(lsection->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), lsection) << "the window that asked still waits";
    QTest::keyClick(win(), Qt::Key_P);
    EXPECT_TRUE(w_->drawingPolyline()) << "the drawing takes the keys beside it";
    QTest::keyClick(win(), Qt::Key_Escape);
  }

  lsection->activateWindow();
  QApplication::processEvents();
  QWidget* activeDuringPick = nullptr;
  QTimer::singleShot(0, w_, [&] {
    QApplication::processEvents();
    activeDuringPick = QApplication::activeWindow();
    drawinginput::key(*w_, Qt::Key_Escape);
  });
  EXPECT_FALSE(cad::application().picker().getPoint(*doc_, "Pick a point: "));
  QApplication::processEvents();
  EXPECT_EQ(activeDuringPick, w_) << "the drawing in front while the pick waits";
  EXPECT_EQ(QApplication::activeWindow(), lsection) << "the keys back with the window that asked";
}

// A window of the program that waits for the user: a box that had the keys and a button.
class WaitingWindow : public forms::Window {
 public:
  WaitingWindow() {
    box = new forms::TextBox(body());
    button = new forms::CommandButton("Draw", body());
    button->move(0, 40);
    button->onClick = [this] { ++pressed; };
    auto* key = new QShortcut(QKeySequence(Qt::Key_F4), this);  // a menu's key, say
    QObject::connect(key, &QShortcut::activated, this, [this] { ++pressed; });
    resize(300, 200);
  }
  forms::TextBox* box;
  forms::CommandButton* button;
  int pressed = 0;
};

// How often a window was raised (brought to the top of the stack).
class RaiseCount : public QObject {
 public:
  explicit RaiseCount(QWidget& w) { w.installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ZOrderChange) ++count;
    return false;
  }
};

// The order the program's windows stand in, bottom first, as raising them makes it: each window
// raised goes to the top.
class Stacking : public QObject {
 public:
  Stacking() { qApp->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::ZOrderChange && w && w->isWindow()) {
      std::erase(order, w);
      order.push_back(w);
    }
    return false;
  }
  // Whether the windows stand in this order, each above the one before it.
  bool upwards(std::initializer_list<const QWidget*> ws) const {
    long below = -1;
    for (const QWidget* w : ws) {
      const long at = std::find(order.begin(), order.end(), w) - order.begin();
      if (at == long(order.size()) || at <= below) return false;
      below = at;
    }
    return true;
  }
  QWidget* top() const { return order.empty() ? nullptr : order.back(); }
  std::vector<QWidget*> order;
};

QPoint buttonIn(WaitingWindow& w) { return w.button->mapTo(&w, w.button->rect().center()); }

// Runs `check` while a window of the program waits: `outer` (the longitudinal-section window), or,
// when nested, `inner` opened from it. `check` hides the window that waits when it is done.
void whileWaiting(bool nested, WaitingWindow& outer, WaitingWindow& inner,
                  const std::function<void()>& check) {
  QTimer::singleShot(0, &outer, [&] {
    if (nested) {
      QTimer::singleShot(0, &inner, check);
      forms::ui().runModal(inner);
      outer.hide();
    } else {
      check();
    }
  });
  forms::ui().runModal(outer);
}

// The window system gives `w` the keys as X11 tells it, by its focus event alone: for a blocked
// window the toolkit says nothing and passes the keys on to the waiting window.
void focusEventTo(QWidget& w) {
  xcb_focus_in_event_t event{};
  event.response_type = XCB_FOCUS_IN;
  event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  event.event = xcb_window_t(w.windowHandle()->winId());
  event.mode = XCB_NOTIFY_MODE_NORMAL;
  qintptr result = 0;
  QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &event, &result);
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// A waiting window (and one opened from it), the drawing brought in front of it, then the window
// it blocks clicked: the waiting window comes to the front with the keys on the box that had
// them, and the blocked window takes neither the click nor a key, not even a menu's key typed
// while it still has the keys. The window system either gives the keys to the clicked window or,
// as X11 does, hands them on to the waiting window without raising it (the drawing worked beside
// it).
TEST_F(DrawingWindowHost, AClickOnABlockedWindowBringsTheWaitingWindowToTheFrontWithTheKeys) {
  enum Reach { KeysToClicked, KeysHandedToWaiting, KeyBeforeHandedOn };
  struct Case {
    const char* what;
    bool nested;  // a second window opened from the first waits; the first one is clicked
    Reach reach;
  };
  const Case cases[] = {
      {"main clicked, the keys given to it", false, KeysToClicked},
      {"main clicked, the keys handed to the waiting window unraised", false, KeysHandedToWaiting},
      {"a menu key typed before main hands the keys on", false, KeyBeforeHandedOn},
      {"the outer waiting window clicked, the keys given to it", true, KeysToClicked},
      {"the outer waiting window clicked, the keys handed on unraised", true, KeysHandedToWaiting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingWindow mainWindow;
    mainWindow.show();
    WaitingWindow outer;
    WaitingWindow inner;
    WaitingWindow& waiting = c.nested ? inner : outer;
    WaitingWindow& blocked = c.nested ? outer : mainWindow;
    whileWaiting(c.nested, outer, inner, [&] {
      settle();
      waiting.box->setFocus();
      road::showDrawing(*doc_);  // a command drew: the drawing in front with the keys
      settle();
      EXPECT_EQ(QApplication::activeWindow(), w_);
      RaiseCount raised(waiting);
      switch (c.reach) {
        case KeysToClicked:
          QTest::mouseClick(blocked.windowHandle(), Qt::LeftButton, {}, buttonIn(blocked));
          blocked.activateWindow();
          break;
        case KeysHandedToWaiting:
          QTest::mouseClick(blocked.windowHandle(), Qt::LeftButton, {}, buttonIn(blocked));
          waiting.windowHandle()->requestActivate();
          break;
        case KeyBeforeHandedOn:
          // Main has the keys for a moment (the window system has not yet handed them on).
          QApplication::setActiveWindow(&blocked);
          QTest::keyClick(blocked.windowHandle(), Qt::Key_F4);
          break;
      }
      settle();
      EXPECT_GE(raised.count, 1) << "the waiting window raised";
      EXPECT_EQ(QApplication::activeWindow(), &waiting) << "the waiting window has the keys";
      EXPECT_EQ(QApplication::focusWidget(), waiting.box) << "on the box that had them";
      EXPECT_EQ(blocked.pressed, 0) << "the blocked window took no click or key";
      for (char k : {'1', '2'}) QTest::keyClick(QApplication::focusWindow(), k);
      QTest::keyClick(QApplication::focusWindow(), Qt::Key_Space);
      EXPECT_EQ(waiting.box->text(), "12 ") << "the keys typed go to the waiting window";
      EXPECT_EQ(blocked.pressed, 0);

      QTest::mouseClick(win(), Qt::LeftButton, {}, inWindow({200, 200}));
      settle();
      EXPECT_EQ(QApplication::activeWindow(), w_) << "the drawing still takes a click beside it";
      QTest::keyClick(win(), Qt::Key_P);
      EXPECT_TRUE(w_->drawingPolyline()) << "and a key";
      QTest::keyClick(win(), Qt::Key_Escape);
      waiting.hide();
    });
  }
}

// A command that drew and then opens a window (a batch run that drew ends with its statement):
// the window opens over the drawing, which has the keys, and waits; the drawing works beside it.
// (The two made each other's transient parent, and the program hung as the window showed.)
TEST_F(DrawingWindowHost, AWindowOpenedWhileTheDrawingHasTheKeysWaitsWithTheDrawingBesideIt) {
  road::showDrawing(*doc_);
  settle();
  ASSERT_EQ(QApplication::activeWindow(), w_);
  WaitingWindow statement;
  bool waited = false;
  QTimer::singleShot(0, &statement, [&] {
    settle();
    waited = true;
    EXPECT_EQ(QApplication::activeModalWidget(), &statement);
    QTest::mouseClick(win(), Qt::LeftButton, {}, inWindow({200, 200}));
    settle();
    EXPECT_EQ(QApplication::activeWindow(), w_) << "the drawing takes a click beside it";
    QTest::keyClick(win(), Qt::Key_P);
    EXPECT_TRUE(w_->drawingPolyline()) << "and a key";
    QTest::keyClick(win(), Qt::Key_Escape);
    WaitingWindow haulage;  // and a window opened from it
    QTimer::singleShot(0, &haulage, [&] {
      settle();
      EXPECT_EQ(QApplication::activeModalWidget(), &haulage);
      haulage.hide();
    });
    forms::ui().runModal(haulage);
    statement.hide();
  });
  forms::ui().runModal(statement);
  EXPECT_TRUE(waited);
}

// With the drawing in front or not, a window opened from a waiting window closes (unloaded or
// only hidden): the waiting window is in front again with the keys on the control that had them,
// also when the window manager gives the drawing the keys first, as X11 does.
TEST_F(DrawingWindowHost, ClosingAWindowOpenedFromAWaitingWindowGivesItTheKeysBack) {
  struct Case {
    const char* what;
    bool drawingInFront;
    bool unloaded;
    bool drawingGetsTheKeysFirst = false;
  };
  const Case cases[] = {
      {"the drawing in front, the window unloaded", true, true},
      {"the drawing in front, the window hidden", true, false},
      {"the drawing behind, the window unloaded", false, true},
      {"the drawing behind, the window hidden", false, false},
      {"the drawing in front given the keys first, the window unloaded", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingWindow lsection;
    QPointer<WaitingWindow> frl = new WaitingWindow;
    QTimer::singleShot(0, &lsection, [&] {
      settle();
      lsection.button->setFocus();
      RaiseCount raised(lsection);
      QTimer::singleShot(0, frl, [&] {
        settle();
        if (c.drawingInFront) {
          road::showDrawing(*doc_);
          settle();
          EXPECT_EQ(QApplication::activeWindow(), w_);
        }
        if (c.unloaded)
          forms::unload(*frl);
        else
          frl->hide();
      });
      raised.count = 0;
      Stacking stacking;
      forms::ui().runModal(*frl);
      if (c.drawingGetsTheKeysFirst) {
        w_->activateWindow();       // the window manager's own choice
        lsection.activateWindow();  // then the program's request
      }
      settle();
      EXPECT_GE(raised.count, 1) << "the waiting window raised";
      EXPECT_EQ(stacking.top(), &lsection) << "in front";
      EXPECT_EQ(QApplication::activeWindow(), &lsection);
      EXPECT_EQ(QApplication::focusWidget(), lsection.button) << "the keys on the control that had them";
      QTest::keyClick(QApplication::focusWindow(), Qt::Key_Space);
      EXPECT_EQ(lsection.pressed, 1) << "a key presses it";
      lsection.hide();
    });
    forms::ui().runModal(lsection);
    delete frl.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The longitudinal-section window waits and the user minimises it; then a window it blocks gets
// the keys (clicked, picked with Alt+Tab, or chosen by the window manager as the minimised window
// went): the waiting window is back in front with the keys on the box that had them. On X11 the
// toolkit passes a blocked window's keys straight on to the waiting window, which, minimised,
// cannot take them: only the window system's focus event tells, and the program looked hung.
TEST_F(DrawingWindowHost, AMinimisedWaitingWindowComesBackWithTheKeysWhenAWindowItBlocksGetsThem) {
  enum Then { FocusEvent, Activated, DrawingFirst, MainMinimisedFirst };
  struct Case {
    const char* what;
    bool nested;  // a window opened from the longitudinal-section window waits and is minimised
    Then then;
  };
  const Case cases[] = {
      {"the main window's focus event alone (X11)", false, FocusEvent},
      {"the main window activated", false, Activated},
      {"the drawing given the keys, then the main window clicked", false, DrawingFirst},
      {"the inner of two waiting windows minimised, the outer one's focus event", true, FocusEvent},
      {"the inner one minimised, the outer one activated", true, Activated},
      {"the main window minimised first, then shown again with the keys", false, MainMinimisedFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingWindow mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    settle();
    WaitingWindow outer;
    WaitingWindow inner;
    WaitingWindow& waiting = c.nested ? inner : outer;
    WaitingWindow& blocked = c.nested ? outer : mainWindow;
    whileWaiting(c.nested, outer, inner, [&] {
      settle();
      waiting.box->setFocus();
      if (c.then == MainMinimisedFirst) mainWindow.showMinimized();
      waiting.showMinimized();
      settle();
      switch (c.then) {
        case FocusEvent:
          focusEventTo(blocked);
          break;
        case Activated:
          blocked.activateWindow();
          break;
        case DrawingFirst:
          w_->activateWindow();
          settle();
          EXPECT_TRUE(waiting.isMinimized()) << "minimised while the drawing has the keys";
          focusEventTo(blocked);
          break;
        case MainMinimisedFirst:
          EXPECT_TRUE(waiting.isMinimized()) << "minimised with the program";
          mainWindow.showNormal();
          focusEventTo(mainWindow);
          break;
      }
      settle();
      EXPECT_FALSE(waiting.isMinimized()) << "the waiting window shown again";
      EXPECT_TRUE(waiting.isVisible());
      EXPECT_EQ(QApplication::activeWindow(), &waiting) << "with the keys";
      EXPECT_EQ(QApplication::focusWidget(), waiting.box) << "on the box that had them";
      QTest::keyClick(QApplication::focusWindow(), '7');
      EXPECT_EQ(waiting.box->text(), "7") << "a key typed goes to it";
      EXPECT_EQ(blocked.pressed, 0);
      waiting.hide();
    });
  }
}

// Minimising the main window behind a waiting window, and showing it again, works as for any
// window: the waiting window stays in front with the keys, the main window comes back.
TEST_F(DrawingWindowHost, TheMainWindowMinimisedBehindAWaitingWindowStaysSoUntilShownAgain) {
  WaitingWindow mainWindow;
  mainWindow.show();
  mainWindow.activateWindow();
  settle();
  WaitingWindow lsection;
  QTimer::singleShot(0, &lsection, [&] {
    settle();
    mainWindow.showMinimized();
    settle();
    EXPECT_TRUE(mainWindow.isMinimized()) << "the main window stays minimised";
    EXPECT_FALSE(lsection.isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), &lsection);
    mainWindow.showNormal();
    settle();
    EXPECT_FALSE(mainWindow.isMinimized());
    EXPECT_FALSE(lsection.isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), &lsection);
    lsection.hide();
  });
  forms::ui().runModal(lsection);
}

// The drawing gets the keys while a waiting window stands over it (the user picked it with Alt+Tab
// or the window list, and the window manager gave it the keys without raising it): it comes to
// the front, so the keys act on the window in view.
TEST_F(DrawingWindowHost, TheDrawingGivenTheKeysUnderAWaitingWindowComesToTheFront) {
  struct Case {
    const char* what;
    bool nested;
  };
  const Case cases[] = {
      {"under the longitudinal-section window", false},
      {"under FRL Calculations over the longitudinal-section window", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingWindow mainWindow;
    mainWindow.show();
    settle();
    WaitingWindow outer;
    WaitingWindow inner;
    WaitingWindow& waiting = c.nested ? inner : outer;
    whileWaiting(c.nested, outer, inner, [&] {
      settle();
      road::showDrawing(*doc_);  // Draw L-Section
      settle();
      waiting.activateWindow();  // the user clicked the waiting window
      settle();
      Stacking stacking;
      waiting.raise();
      ASSERT_EQ(stacking.top(), &waiting);
      w_->activateWindow();  // Alt+Tab
      settle();
      EXPECT_EQ(QApplication::activeWindow(), w_);
      EXPECT_EQ(stacking.top(), w_) << "the drawing in front";
      QTest::keyClick(win(), Qt::Key_P);
      EXPECT_TRUE(w_->drawingPolyline()) << "and a key reaches it";
      QTest::keyClick(win(), Qt::Key_Escape);
      waiting.hide();
    });
  }
}

// FRL Calculations waits, opened from the longitudinal-section window; a click on the main window
// (which the window manager raises over all but the window with the keys) brings the two windows
// that wait forward in their order: FRL Calculations over the longitudinal-section window over the
// main window, with the keys in FRL Calculations; the drawing in front before or not.
TEST_F(DrawingWindowHost, AClickOnTheMainWindowBringsTheWaitingWindowsForwardInTheirOrder) {
  enum Reach { KeysToClicked, FocusEventAlone, KeysHandedToWaiting };
  struct Case {
    const char* what;
    bool drawingInFront;
    Reach reach;
  };
  const Case cases[] = {
      {"the keys given to the main window", false, KeysToClicked},
      {"X11: the main window's focus event alone, FRL Calculations keeps the keys", false, FocusEventAlone},
      {"the drawing in front, the keys given to the main window", true, KeysToClicked},
      {"the drawing in front, the keys handed on to FRL Calculations unraised", true, KeysHandedToWaiting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingWindow mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    settle();
    WaitingWindow lsection;
    WaitingWindow frl;
    whileWaiting(true, lsection, frl, [&] {
      settle();
      frl.box->setFocus();
      if (c.drawingInFront) {
        road::showDrawing(*doc_);
        settle();
      }
      Stacking stacking;
      mainWindow.raise();  // the window manager raises the window clicked
      QTest::mouseClick(mainWindow.windowHandle(), Qt::LeftButton, {}, buttonIn(mainWindow));
      switch (c.reach) {
        case KeysToClicked:
          mainWindow.activateWindow();
          break;
        case FocusEventAlone:
          focusEventTo(mainWindow);
          break;
        case KeysHandedToWaiting:
          focusEventTo(mainWindow);
          frl.windowHandle()->requestActivate();
          break;
      }
      settle();
      EXPECT_TRUE(stacking.upwards({&mainWindow, &lsection, &frl}))
          << "FRL Calculations over the longitudinal-section window over the main window";
      EXPECT_EQ(QApplication::activeWindow(), &frl);
      EXPECT_EQ(QApplication::focusWidget(), frl.box);
      EXPECT_EQ(mainWindow.pressed + lsection.pressed, 0) << "neither blocked window took the click";
      frl.hide();
    });
  }
}

// The longitudinal-section (or plan) window, opened from the main window, closes (unloaded or only
// hidden), with the drawing in front or behind: the main window is in front with the keys on the
// control that had them, not the drawing the window manager hands them to. On X11 the window
// manager gives the drawing the keys as the window goes, before it carries out the program's
// request for the main window: the main window still ends in front.
TEST_F(DrawingWindowHost, ClosingAWindowOpenedFromTheMainWindowGivesTheMainWindowTheKeys) {
  struct Case {
    const char* what;
    bool drawingInFront;
    bool unloaded;
    bool drawingGetsTheKeysFirst;
  };
  const Case cases[] = {
      {"the drawing in front, the window unloaded", true, true, false},
      {"the drawing in front, the window hidden", true, false, false},
      {"the drawing behind, the window unloaded", false, true, false},
      {"the drawing behind, the window hidden", false, false, false},
      {"the drawing behind given the keys first, the window unloaded", false, true, true},
      {"the drawing in front given the keys first, the window hidden", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaitingWindow mainWindow;
    mainWindow.show();
    mainWindow.activateWindow();
    settle();
    mainWindow.button->setFocus();
    QPointer<WaitingWindow> lsection = new WaitingWindow;
    QTimer::singleShot(0, lsection, [&] {
      settle();
      road::showDrawing(*doc_);  // Draw L-Section
      settle();
      if (!c.drawingInFront) {
        lsection->activateWindow();
        settle();
      }
      if (c.unloaded)
        forms::unload(*lsection);
      else
        lsection->hide();
    });
    Stacking stacking;
    forms::ui().runModal(*lsection);
    if (c.drawingGetsTheKeysFirst) {
      w_->activateWindow();         // the window manager's own choice
      mainWindow.activateWindow();  // then the program's request
    }
    settle();
    EXPECT_EQ(stacking.top(), &mainWindow) << "the main window in front";
    EXPECT_EQ(QApplication::activeWindow(), &mainWindow) << "with the keys";
    EXPECT_EQ(QApplication::focusWidget(), mainWindow.button) << "on the control that had them";
    QTest::keyClick(QApplication::focusWindow(), Qt::Key_Space);
    EXPECT_EQ(mainWindow.pressed, 1) << "a key presses it";
    delete lsection.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
