#include "shared/drawingwindow/drawing_window_host.h"

#include <QPointer>

#include "platform/cad/view/drawing_window.h"

namespace road {

namespace {
QPointer<cad::DrawingWindow>& window() {
  static QPointer<cad::DrawingWindow> w;
  return w;
}
}  // namespace

void startDrawingWindow() {
  if (window()) return;
  window() = new cad::DrawingWindow;
  window()->setAttribute(Qt::WA_QuitOnClose, false);
  window()->attach();
}

cad::DrawingWindow* drawingWindow() { return window().data(); }

void showDrawingWindow() {
  cad::DrawingWindow* w = window().data();
  if (!w || !cad::application().visible()) return;
  if (w->isHidden()) w->QWidget::show();
  w->raise();
}

}  // namespace road
