// The program's drawing window as the user meets it beside the program's windows: it takes input
// beside whichever modal window waits now, its view stays where the user put it, and a command
// that drew brings it to the front. Input goes through the window system (QTest on the window),
// where the toolkit's modality applies.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/cad/application.h"
#include "platform/cad/view/drawing_window.h"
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

}  // namespace
