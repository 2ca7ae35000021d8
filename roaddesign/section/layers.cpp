/*
 * Computes a pavement layer's area text and decides which colour numbers are stored, reading box
 * texts with vb::Val.
 */
#include "roaddesign/section/layers.h"

#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace road {

std::string layerAreaText(std::string_view wl, std::string_view wr, std::string_view h) {
  double a = (vb::Val(wl) + vb::Val(wr)) * vb::Val(h);
  return objG2().Fm3(static_cast<float>(a));
}

bool storesLayerColour(std::string_view text) { return vb::Val(text) < 257; }

}  // namespace road
