/*
 * Converts colours, reading system ones from the application's palette at each call.
 */
#include "platform/forms/qtcolor.h"

#include <QApplication>
#include <QPalette>

namespace forms {

QColor toQColor(Color c) {
  if (!isSystemColor(c)) return QColor(redOf(c), greenOf(c), blueOf(c));
  const QPalette p = QApplication::palette();
  // The low byte picks the palette role; an unlisted one gives the window colour.
  switch (c & 0xFF) {
    case 0x05:
      return p.color(QPalette::Base);
    case 0x08:
      return p.color(QPalette::Text);
    case 0x0D:
      return p.color(QPalette::Highlight);
    case 0x0E:
      return p.color(QPalette::HighlightedText);
    case 0x0F:
      return p.color(QPalette::Button);
    case 0x12:
      return p.color(QPalette::ButtonText);
    default:
      return p.color(QPalette::Window);
  }
}

// The result is a plain colour: system origin and alpha are lost.
Color fromQColor(const QColor& q) { return rgb(q.red(), q.green(), q.blue()); }

}  // namespace forms
