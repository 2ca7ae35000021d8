// Control<W>: the behaviour every control shares, over any Qt widget class W: key, mouse and
// focus handlers that run as window code expects, a safe setFocus, a tag and an index for
// control arrays.
#pragma once

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <string>

#include "platform/forms/events.h"
#include "platform/forms/flexgrid.h"

namespace forms {

template <class W>
class Control : public W, public KeyHandlers, public MouseHandlers, public FocusHandlers {
 public:
  using W::W;

  // Focus moves that cannot happen do nothing.
  void setFocus() { trySetFocus(this); }
  bool enabled() const { return this->isEnabled(); }
  // The control's own visible flag (true even while its window is hidden).
  bool visibleFlag() const { return !this->isHidden(); }
  void setToolTipText(const std::string& s) { this->setToolTip(QString::fromStdString(s)); }
  std::string toolTipText() const { return this->toolTip().toStdString(); }

  std::string tag;
  int index = -1;  // position in its control array, -1 when not in one

 protected:
  virtual bool isButton() const { return false; }
  void keyPressEvent(QKeyEvent* e) override {
    routeKeyPress(this, e, *this, isButton(), [this](QKeyEvent* ev) { defaultKeyPress(ev); });
  }
  virtual void defaultKeyPress(QKeyEvent* e) { W::keyPressEvent(e); }
  void keyReleaseEvent(QKeyEvent* e) override {
    routeKeyRelease(this, e, *this);
    W::keyReleaseEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    W::mousePressEvent(e);
    if (onMouseDown) onMouseDown(mouseButtonOf(e->button()), shiftOf(e->modifiers()), twipsX(e), twipsY(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    W::mouseMoveEvent(e);
    if (onMouseMove) onMouseMove(mouseButtonOf(e->buttons()), shiftOf(e->modifiers()), twipsX(e), twipsY(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    W::mouseReleaseEvent(e);
    if (onMouseUp) onMouseUp(mouseButtonOf(e->button()), shiftOf(e->modifiers()), twipsX(e), twipsY(e));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    W::mouseDoubleClickEvent(e);
    if (onDblClick) onDblClick();
  }
  void focusInEvent(QFocusEvent* e) override {
    W::focusInEvent(e);
    if (onGotFocus) onGotFocus();
  }
  void focusOutEvent(QFocusEvent* e) override {
    W::focusOutEvent(e);
    if (onLostFocus) onLostFocus();
  }
  // Mouse positions in the control's units: twips, unless the control has a scale of its own.
  virtual QPointF unitsOf(QPointF pixels) const { return pixels * kTwipsPerPixel; }
  double twipsX(QMouseEvent* e) const { return unitsOf(e->position()).x(); }
  double twipsY(QMouseEvent* e) const { return unitsOf(e->position()).y(); }
};

}  // namespace forms
