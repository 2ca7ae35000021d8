// Driving the program's drawing window as the user does: the polyline command from its command
// bar, clicks at drawing points and keys; picks answered by a click on an entity and Enter from
// inside the pick's wait.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <utility>
#include <vector>

#include "platform/cad/view/drawing_window.h"

namespace drawinginput {

// A mouse event at a pixel of a widget, as the window system delivers it.
inline void sendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b) {
  QMouseEvent ev(type, QPointF(p), w->mapToGlobal(QPointF(p)), b,
                 type == QEvent::MouseButtonRelease ? Qt::NoButton : b, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

inline void sendClick(QWidget* w, QPoint p) {
  sendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton);
}

inline void sendKey(QWidget* w, int k) {
  QKeyEvent ev(QEvent::KeyPress, k, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

inline void mouseAt(cad::DrawingWindow& w, QEvent::Type type, double x, double y, Qt::MouseButton b) {
  sendMouse(w.view()->viewport(), type, w.toViewport(x, y), b);
}

inline void clickAt(cad::DrawingWindow& w, double x, double y) {
  sendClick(w.view()->viewport(), w.toViewport(x, y));
}

inline void key(cad::DrawingWindow& w, int k) { sendKey(w.view()->viewport(), k); }

inline QPushButton* commandButton(cad::DrawingWindow& w, const QString& caption) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == caption) return b;
  return nullptr;
}

// The view at `pixelsPerUnit` about (cx, cy): clicks at points on the pixel grid give them exactly.
inline void zoomTo(cad::DrawingWindow& w, double pixelsPerUnit, double cx, double cy) {
  w.view()->setTransform(QTransform::fromScale(pixelsPerUnit, -pixelsPerUnit));
  w.view()->centerOn(cx, cy);
}

// Once the next pick waits: a click on each point (an entity's line), then Enter.
inline void pickWhenAsked(cad::DrawingWindow& w, std::vector<std::pair<double, double>> at) {
  QTimer::singleShot(0, &w, [&w, at] {
    for (auto [x, y] : at) clickAt(w, x, y);
    key(w, Qt::Key_Return);
  });
}

}  // namespace drawinginput
