/*
 * Keeps one drawing window for the whole program and connects commands to it. startDrawingWindow
 * must run before addDrawingCommand, which does nothing without a window. Drawing commands change
 * the document, save it, and then refresh or show the window; a failed save comes back as text for
 * the caller to report.
 */
#include "shared/drawingwindow/drawing_window_host.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "platform/cad/document.h"
#include "platform/cad/view/drawing_window.h"
#include "platform/forms/ui.h"
#include "shared/project/acad.h"

namespace road {

namespace {
// QPointer turns null when the window is destroyed, so the callers' null tests hold and a later
// start can make a new one.
QPointer<cad::DrawingWindow>& window() {
  static QPointer<cad::DrawingWindow> w;
  return w;
}
}  // namespace

void startDrawingWindow() {
  if (window()) return;
  window() = new cad::DrawingWindow;
  // An open drawing window must not keep the program running once its other windows are closed.
  window()->setAttribute(Qt::WA_QuitOnClose, false);
  window()->attach();
}

cad::DrawingWindow* drawingWindow() { return window().data(); }

void showDrawingWindow() {
  cad::DrawingWindow* w = window().data();
  if (!w || !cad::application().visible()) return;
  w->bringToFront();
}

std::string saveDrawing(cad::Document& doc) {
  try {
    doc.save();
    return {};
  } catch (const std::exception& e) {
    return doc.name() + " could not be saved: " + e.what();
  }
}

void showDrawing(cad::Document& doc) {
  doc.regen();
  showDrawingWindow();
}

// The bar is made by the first command and found again by its object name for later ones.
void addDrawingCommand(const QString& caption, const QKeySequence& key, std::function<void()> run) {
  cad::DrawingWindow* w = window().data();
  if (!w) return;
  auto* layout = qobject_cast<QBoxLayout*>(w->layout());
  if (!layout) return;
  QHBoxLayout* bar = w->findChild<QHBoxLayout*>("commandBar");
  if (!bar) {
    bar = new QHBoxLayout;
    bar->setObjectName("commandBar");
    bar->addStretch(1);
    layout->insertLayout(0, bar);
  }
  auto* button = new QPushButton(caption, w);
  button->setToolTip(caption + " (" + key.toString(QKeySequence::NativeText) + ")");
  // A click leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  // The stretch stays last, so buttons line up on the left in the order they were added.
  bar->insertWidget(bar->count() - 1, button);
  auto* shortcut = new QShortcut(key, w);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(button, &QPushButton::clicked, w, [run] { run(); });
  QObject::connect(shortcut, &QShortcut::activated, w, [run] { run(); });
}

}  // namespace road

namespace road {

void drawPolyline(const std::vector<double>& xy) {
  cad::DrawingWindow* w = window().data();
  if (!ConAcad()) return;
  AcadMS->addLightWeightPolyline(xy);
  const std::string saveError = saveDrawing(*AcadDoc);
  // The view stays where the user drew.
  if (w) w->refresh();
  // The message waits until the window shows the new line, which stays in the drawing even when
  // the save failed.
  if (!saveError.empty()) forms::ui().msgBox(saveError);
}

void addPolylineCommand() {
  addDrawingCommand("Polyline", QKeySequence(Qt::Key_P), [] {
    cad::DrawingWindow* w = window().data();
    if (!w) return;
    w->beginPolyline([](const std::vector<cad::Point3>& vertices) {
      std::vector<double> xy;
      for (const cad::Point3& v : vertices) xy.insert(xy.end(), {v.x, v.y});
      drawPolyline(xy);
    });
  });
}

}  // namespace road
