// The drawing window as a user works in it beside the program: the polyline command driven by
// clicks and keys, and the mouse and keys reaching the window while a modal window of the program
// waits (input given through the window system, where the toolkit's modality applies).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <optional>
#include <variant>

#include "platform/cad/view/drawing_window.h"
#include "tests/support/drawing_input.h"

namespace cad {
namespace {

using drawinginput::sendKey;
using drawinginput::sendMouse;

// The drawing holds one polyline before a test starts, so a model space count of 1 afterwards
// means the command added no entity. The document is declared before the window, so the window,
// which was given its address, is destroyed first.
class PolylineInput : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.modelSpace().addLightWeightPolyline({0, 0, 40, 0, 40, 28, 0, 28});
    window_.resize(800, 600);
    window_.show(&doc_);
    // DrawingWindow's own show takes a document and hides the inherited one, so the widget's show
    // has to be named in full to put the window on screen.
    window_.QWidget::show();
    // 50 pixels a unit: a pixel is 0.02 units, clicks give points to 0.01.
    window_.view()->setTransform(QTransform::fromScale(50, -50));
    window_.view()->centerOn(10, 5);
  }
  QWidget* vp() { return window_.view()->viewport(); }
  // Press and release go to the same pixel, so the pair is a click and not a drag. The drawing
  // point is turned into whole viewport pixels first.
  void clickAt(double x, double y, Qt::MouseButton b = Qt::LeftButton) {
    const QPoint p = window_.toViewport(x, y);
    sendMouse(vp(), QEvent::MouseButtonPress, p, b);
    sendMouse(vp(), QEvent::MouseButtonRelease, p, b);
  }
  Document doc_;
  DrawingWindow window_;
};

TEST_F(PolylineInput, ClicksAddVerticesBackspaceTakesOneBackAndTheEndGivesThem) {
  struct Click {
    double x, y;
  };
  struct RightClick {};
  using Step = std::variant<Click, int, RightClick>;  // an int is a key
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<std::vector<Point3>> drawn;  // none: cancelled, or still under way
    // An empty drawn fits both a cancelled polyline and an unfinished one; this flag tells the two
    // apart.
    bool stillDrawing = false;
  };
  // The vertices are compared exactly, so each coordinate falls on a whole pixel at 50 pixels a
  // unit: 2.3 is 115 pixels and 1.8 is 90. A value between pixels, such as 2.31, could come back
  // changed.
  const Case cases[] = {
      {"Enter ends",
       {Click{5, 2.3}, Click{10, 2.8}, Click{15, 2.8}, int(Qt::Key_Return)},
       std::vector<Point3>{{5, 2.3, 0}, {10, 2.8, 0}, {15, 2.8, 0}}},
      {"Backspace takes the last vertex back",
       {Click{5, 2.3}, Click{7, 9}, int(Qt::Key_Backspace), Click{20, 1.8}, int(Qt::Key_Space)},
       std::vector<Point3>{{5, 2.3, 0}, {20, 1.8, 0}}},
      {"the right button ends",
       {Click{0, 0}, Click{0, 10.5}, RightClick{}},
       std::vector<Point3>{{0, 0, 0}, {0, 10.5, 0}}},
      {"Esc cancels", {Click{5, 2.3}, Click{10, 2.8}, int(Qt::Key_Escape)}, std::nullopt},
      {"one vertex does not end it", {Click{5, 2.3}, int(Qt::Key_Return), RightClick{}}, std::nullopt, true},
      {"Backspace with no vertex does nothing",
       {int(Qt::Key_Backspace), Click{1, 1}, Click{2, 2}, int(Qt::Key_Enter)},
       std::vector<Point3>{{1, 1, 0}, {2, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::vector<Point3>> drawn;
    int calls = 0;
    // The callback holds references to this turn's drawn and calls, so the polyline must have
    // ended or been cancelled before the turn is over.
    ASSERT_TRUE(window_.beginPolyline([&](const std::vector<Point3>& v) {
      drawn = v;
      ++calls;
    }));
    for (const Step& s : c.steps) {
      if (auto* k = std::get_if<Click>(&s)) clickAt(k->x, k->y);
      if (auto* k = std::get_if<int>(&s)) sendKey(vp(), *k);
      // The point (1, 1) is in none of the expected lists of the cases with a right click, so a
      // right click taken as a vertex would show.
      if (std::holds_alternative<RightClick>(s)) clickAt(1, 1, Qt::RightButton);
    }
    EXPECT_EQ(window_.drawingPolyline(), c.stillDrawing);
    EXPECT_EQ(drawn, c.drawn);
    // Counting the calls catches a callback run twice with the same vertices, which the comparison
    // of drawn would let through.
    EXPECT_EQ(calls, c.drawn ? 1 : 0);
    if (c.stillDrawing) {
      EXPECT_TRUE(window_.prompt().contains("two vertices at least")) << window_.prompt().toStdString();
      // Only one polyline can be under way, so without this Esc the next case's beginPolyline
      // would be refused.
      sendKey(vp(), Qt::Key_Escape);
    }
    EXPECT_TRUE(window_.prompt().isEmpty());
    EXPECT_EQ(doc_.modelSpace().count(), 1) << "the window itself draws nothing into the drawing";
  }
}

TEST_F(PolylineInput, ThePromptCountsTheVerticesAndShowsTheCursorsPoint) {
  ASSERT_TRUE(window_.beginPolyline([](const std::vector<Point3>&) {}));
  clickAt(5, 2.3);
  // Both values are whole pixels at this scale (12.34 * 50 = 617, 5.6 * 50 = 280), so the prompt
  // can be compared to two decimals.
  const QPoint at = window_.toViewport(12.34, 5.6);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), vp()->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(vp(), &move);
  EXPECT_TRUE(window_.prompt().startsWith("Polyline: 1 vertex.")) << window_.prompt().toStdString();
  EXPECT_TRUE(window_.prompt().contains("(12.34, 5.60)")) << window_.prompt().toStdString();
  EXPECT_FALSE(window_.beginPolyline([](const std::vector<Point3>&) {})) << "one at a time";
  sendKey(vp(), Qt::Key_Escape);
}

// A pick asked while a polyline is under way ends the polyline without drawing it.
TEST_F(PolylineInput, APickCancelsThePolylineUnderWay) {
  bool drawn = false;
  ASSERT_TRUE(window_.beginPolyline([&](const std::vector<Point3>&) { drawn = true; }));
  clickAt(5, 2.3);
  clickAt(10, 2.8);
  // The timer fires only when events are processed, which happens while selectEntities waits. It
  // has to be set before the call, or nothing would end the pick.
  QTimer::singleShot(0, &window_, [&] { sendKey(vp(), Qt::Key_Escape); });
  EXPECT_FALSE(window_.selectEntities(doc_, "Select objects: "));
  EXPECT_FALSE(window_.drawingPolyline());
  EXPECT_FALSE(drawn);
}

// Zoom, pan and the polyline's clicks reach the window while a modal window of the program is
// open (and a second one opened from it); a modal message box holds them back until it closes.
TEST(DrawingWindowBesideModal, TakesInputBesideTheProgramsModalWindowsButNotBesideAMessage) {
  Document doc;
  doc.modelSpace().addLightWeightPolyline({0, 0, 40, 0, 40, 28, 0, 28});
  DrawingWindow w;
  w.resize(800, 600);
  w.show(&doc);
  w.QWidget::show();
  w.zoomExtents();
  QWidget main;
  main.show();
  QWidget lsection;
  lsection.setWindowModality(Qt::ApplicationModal);
  lsection.show();
  lsection.windowHandle()->setTransientParent(main.windowHandle());
  QWidget gradePoints;
  // winId creates the native window now. Before that windowHandle is null, and the transient
  // parent is to be set before the window is shown.
  gradePoints.winId();
  gradePoints.windowHandle()->setTransientParent(lsection.windowHandle());
  gradePoints.setWindowModality(Qt::ApplicationModal);
  gradePoints.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &gradePoints);

  QWindow* win = w.windowHandle();
  QWidget* vp = w.view()->viewport();
  // QTest gets the top-level window here, so points chosen in the viewport are converted to that
  // window's coordinates.
  auto inWindow = [&](QPoint p) { return vp->mapTo(&w, p); };
  w.view()->setFocus();
  const double before = w.view()->transform().m11();
  QTest::keyClick(win, Qt::Key_Plus);
  EXPECT_GT(w.view()->transform().m11(), before) << "zoomed in by its key";
  const Point3 centre = w.toDrawing(vp->rect().center());
  QTest::mousePress(win, Qt::LeftButton, {}, inWindow({300, 300}));
  QTest::mouseMove(win, inWindow({350, 320}));
  QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow({350, 320}));
  EXPECT_NE(w.toDrawing(vp->rect().center()), centre) << "panned by a drag";

  std::vector<Point3> drawn;
  ASSERT_TRUE(w.beginPolyline([&](const std::vector<Point3>& v) { drawn = v; }));
  QTest::mouseClick(win, Qt::LeftButton, {}, inWindow({200, 200}));
  {
    // The message lives only in this block: its destructor closes it, and the clicks after the
    // block are no longer held back by it.
    QDialog message(&gradePoints);
    message.setModal(true);
    message.show();
    QTest::mouseClick(win, Qt::LeftButton, {}, inWindow({250, 200}));
    QTest::keyClick(win, Qt::Key_Return);
    EXPECT_EQ(w.polylineVertices().size(), 1u) << "held back while the message waits";
  }
  QTest::mouseClick(win, Qt::LeftButton, {}, inWindow({300, 200}));
  QTest::keyClick(win, Qt::Key_Return);
  EXPECT_EQ(drawn.size(), 2u) << "a vertex given and the polyline ended once the message closed";

  gradePoints.hide();
  lsection.hide();
  QTest::keyClick(win, Qt::Key_Minus);
  // One Plus multiplied the scale by 1.25 and one Minus by 0.8, which together make 1, so the
  // scale is back at its first value. The pan between them does not change it.
  EXPECT_NEAR(w.view()->transform().m11(), before * 1.25 * 0.8, 1e-9) << "and once they closed";
}

}  // namespace
}  // namespace cad
