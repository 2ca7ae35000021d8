// The field book's windows are laid out in twips, as they were designed; px gives pixels.
#pragma once

#include "platform/forms/flexgrid.h"

namespace fieldbook {

constexpr int px(int twips) { return forms::twipsToPixels(twips); }

}  // namespace fieldbook
