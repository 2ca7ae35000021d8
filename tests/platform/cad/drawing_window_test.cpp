#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "platform/cad/view/drawing_window.h"
#include "tests/support/drawing_input.h"

namespace cad {
namespace {

using drawinginput::sendClick;
using drawinginput::sendKey;
using drawinginput::sendMouse;

class CadWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.layers().add("Notplot");
    doc_.layers().add("02-520").on = false;
    doc_.layers().add("Frozen").frozen = true;
    doc_.layers().add("02-540");
    auto& ms = doc_.modelSpace();
    border_ = &ms.addLightWeightPolyline({0, 0, 100, 0, 100, 60, 0, 60});
    static_cast<LwPolyline*>(border_)->closed = true;
    border_->setLayer("Notplot");
    ground_ = &ms.addLightWeightPolyline({10, 20, 30, 25, 50, 22});
    ground_->setLayer("02-540");
    text_ = &ms.addText("02/540", {60, 40, 0}, 2);
    text_->setLayer("02-540");
    hidden_ = &ms.addCircle({50, 30, 0}, 5);
    hidden_->setLayer("02-520");
    frozen_ = &ms.addPoint({5, 5, 0});
    frozen_->setLayer("Frozen");
    window_.resize(800, 600);
    window_.show(&doc_);
    window_.QWidget::show();
    window_.zoomExtents();
    // Never hang: whatever a test waits for, Esc comes in the end.
    QTimer::singleShot(5000, &window_, [this] { sendKey(window_.view()->viewport(), Qt::Key_Escape); });
  }

  QWidget* vp() { return window_.view()->viewport(); }

  Document doc_;
  DrawingWindow window_;
  Entity *border_, *ground_, *text_, *hidden_, *frozen_;
};

TEST_F(CadWindow, LayersSwitchedOffOrFrozenAreNotShown) {
  auto shown = window_.shownHandles();
  auto has = [&](Entity* e) { return std::find(shown.begin(), shown.end(), e->handle()) != shown.end(); };
  EXPECT_TRUE(has(border_));
  EXPECT_TRUE(has(ground_));
  EXPECT_TRUE(has(text_));
  EXPECT_FALSE(has(hidden_));
  EXPECT_FALSE(has(frozen_));
  doc_.layers().find("02-520")->on = true;
  window_.refresh();
  shown = window_.shownHandles();
  EXPECT_TRUE(has(hidden_));
}

TEST_F(CadWindow, PointPickGivesDrawingCoordinatesAndEscCancels) {
  QPoint at = window_.toViewport(42, 17);
  QTimer::singleShot(0, &window_, [&] {
    EXPECT_EQ(window_.prompt(), "Enter/Pick start point for Plan : ");
    sendClick(vp(), at);
  });
  auto p = window_.getPoint(doc_, "Enter/Pick start point for Plan : ");
  ASSERT_TRUE(p);
  double pixel = 1.0 / window_.view()->transform().m11();
  EXPECT_NEAR(p->x, 42, pixel);
  EXPECT_NEAR(p->y, 17, pixel) << "y grows upwards as in the drawing";

  QTimer::singleShot(0, &window_, [&] { sendKey(vp(), Qt::Key_Escape); });
  EXPECT_FALSE(window_.getPoint(doc_, "again"));
  EXPECT_TRUE(window_.prompt().isEmpty());
}

// A command of a modal window (the plan window's point pick) asks for a point: the drawing
// window takes the input while the pick lasts and gives it back afterwards.
TEST_F(CadWindow, APickAskedFromAModalWindowTakesTheInputForItsTime) {
  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  QWidget* during = nullptr;
  QTimer::singleShot(0, &window_, [&] {
    during = QApplication::activeModalWidget();
    sendClick(vp(), window_.toViewport(42, 17));
  });
  EXPECT_TRUE(window_.getPoint(doc_, "Enter/Pick start point for Plan : "));
  EXPECT_EQ(during, &window_) << "the clicks reach the drawing, not the modal window";
  EXPECT_EQ(QApplication::activeModalWidget(), &modal);
  EXPECT_EQ(window_.windowModality(), Qt::NonModal);
  EXPECT_TRUE(window_.isVisible()) << "the drawing stays on screen";
}

TEST_F(CadWindow, SelectionByClickAndByWindowEndsWithEnter) {
  QTimer::singleShot(0, &window_, [&] {
    sendClick(vp(), window_.toViewport(20, 22.5));  // on the ground line's first segment
    sendClick(vp(), window_.toViewport(20, 22.5));  // twice: still once in the selection
    // A window round the text only (not the border, which it does not enclose).
    QPoint a = window_.toViewport(55, 50), b = window_.toViewport(80, 35);
    sendMouse(vp(), QEvent::MouseButtonPress, a, Qt::LeftButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(b), vp()->mapToGlobal(QPointF(b)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp(), &move);
    sendMouse(vp(), QEvent::MouseButtonRelease, b, Qt::LeftButton);
    sendClick(vp(), window_.toViewport(50, 40));  // empty space inside the border: nothing
    sendKey(vp(), Qt::Key_Return);
  });
  auto picked = window_.selectEntities(doc_, "Select objects: ");
  ASSERT_TRUE(picked);
  EXPECT_EQ(*picked, (std::vector<Entity*>{ground_, text_}));

  QTimer::singleShot(0, &window_, [&] {
    sendClick(vp(), window_.toViewport(0, 30));  // the border's left edge
    sendKey(vp(), Qt::Key_Escape);
  });
  EXPECT_FALSE(window_.selectEntities(doc_, "Select objects: "));
}

TEST_F(CadWindow, ServesTheApplicationsPicksOnceAttached) {
  application().closeAll();
  window_.attach();
  EXPECT_EQ(application().installedPicker(), &window_);
  Document& d = application().activeDocument();
  d.modelSpace().addLine({0, 0, 0}, {10, 10, 0});
  d.regen();
  EXPECT_EQ(window_.document(), &d);
  EXPECT_EQ(window_.shownHandles().size(), 1u);
  QTimer::singleShot(0, &window_, [&] { sendClick(vp(), window_.toViewport(3, 4)); });
  Point3 p = d.getPoint("Pick: ");
  EXPECT_NEAR(p.x, 3, 0.5);
  window_.detach();
  EXPECT_EQ(application().installedPicker(), nullptr);
  application().closeAll();
}

// The window as a program uses it: made hidden at start-up, then a command opens a drawing,
// makes the application visible, draws and regenerates. The drawing is shown fitted to the
// window, and again after the next command drew into it, however the user zoomed in between.
TEST(CadWindowFit, ADrawingIsFittedWhenFirstShownAndAfterACommandDrewIntoIt) {
  Application& app = application();
  app.closeAll();
  app.setVisible(false);
  DrawingWindow w;
  w.resize(800, 600);
  w.attach();
  Document& d = app.newDocument();
  d.modelSpace().addLightWeightPolyline({0, 0, 40, 0, 40, 28, 0, 28});  // a sheet 40 x 28
  d.regen();
  app.setVisible(true);
  ASSERT_TRUE(w.isVisible());

  // The extents fill the view along one side and lie wholly inside it.
  auto expectFitted = [&](double x0, double y0, double x1, double y1) {
    const QRect vp = w.view()->viewport()->rect();
    const QRect r = QRect(w.toViewport(x0, y0), w.toViewport(x1, y1)).normalized();
    EXPECT_TRUE(vp.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_TRUE(r.width() >= 0.8 * vp.width() || r.height() >= 0.8 * vp.height())
        << r.width() << "x" << r.height() << " in " << vp.width() << "x" << vp.height();
  };
  {
    SCOPED_TRACE("first shown");
    expectFitted(0, 0, 40, 28);
  }
  w.zoomBy(0.02);
  d.modelSpace().addLightWeightPolyline({100, 50, 140, 50, 140, 78, 100, 78});
  d.regen();
  {
    SCOPED_TRACE("after a command drew");
    expectFitted(0, 0, 140, 78);
  }
  w.detach();
  app.setVisible(false);
  app.closeAll();
}

// The codes a drawing keeps for the degree, diameter and plus-minus signs are shown as the signs,
// in texts, multiline texts and attributes alike.
TEST(CadWindowText, SignCodesAreShownAsTheirSigns) {
  const struct {
    const char* text;
    const char16_t* shown;
  } cases[] = {{"45%%d30'", u"45\u00B030'"}, {"12%%D59'60\"", u"12\u00B059'60\""}, {"%%c600", u"\u2300600"},
               {"%%p0.005", u"\u00B10.005"}, {"100% sure %%x", u"100% sure %%x"},  {"ends %%", u"ends %%"},
               {"%%d%%d", u"\u00B0\u00B0"}};
  for (const auto& c : cases)
    EXPECT_EQ(DrawingWindow::shownText(c.text), QString::fromUtf16(c.shown)) << c.text;

  Document doc;
  doc.modelSpace().addText("F.B. 45%%d30'", {0, 0, 0}, 1);
  MText& m = doc.modelSpace().addMText({0, 5, 0}, 0, "%%c600 pipe");
  m.height = 1;
  DrawingWindow w;
  w.show(&doc);
  QStringList shown;
  for (QGraphicsItem* i : w.view()->scene()->items())
    if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i)) shown << t->text();
  shown.sort();
  EXPECT_EQ(shown,
            (QStringList{QString::fromUtf16(u"F.B. 45\u00B030'"), QString::fromUtf16(u"\u2300600 pipe")}));
}

// A multiline text wraps at its width on screen, at blanks, keeping its paragraphs.
TEST(CadWindowText, MultilineTextWrapsAtItsWidth) {
  MText t;
  t.height = 0.2;
  t.contents =
      "Left Filling =[(0.8+1.2)/2X(6.0-3.0)]+ [(1.2+1.5)/2X(3.0-0.0)]+ [(1.5+1.9)/2X(9.0-6.0)] = 7.05";
  t.width = 0;
  EXPECT_EQ(DrawingWindow::shownLines(t).size(), 1) << "no width, no wrapping";
  t.width = 25;
  EXPECT_EQ(DrawingWindow::shownLines(t).size(), 1) << "a line that fits its width stays whole";
  t.width = 6;
  const QStringList lines = DrawingWindow::shownLines(t);
  EXPECT_GT(lines.size(), 1);
  EXPECT_EQ(lines.join(' ').toStdString(), t.contents) << "nothing lost, broken at blanks";
  for (const QString& l : lines) EXPECT_FALSE(l.startsWith(' '));
  t.contents = "one\\Ptwo three";
  t.width = 100;
  EXPECT_EQ(DrawingWindow::shownLines(t), (QStringList{"one", "two three"}));
}

}  // namespace
}  // namespace cad
