// Colour values (0xBBGGRR, system colours with the top bit) to and from Qt colours.
#pragma once

#include <QColor>

#include "platform/forms/flexgrid.h"

namespace forms {
QColor toQColor(Color c);
Color fromQColor(const QColor& q);
}  // namespace forms
