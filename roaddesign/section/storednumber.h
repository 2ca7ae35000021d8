// Stored numbers as the reports read them from a project's tables.
//
//   float lfa = road::storedNumber(rs.get("LfA"));          // Null is 0
//   std::optional<float> grl = road::optStoredNumber(rs.get("Grl"));
#pragma once

#include <optional>

#include "platform/dao/value.h"
#include "shared/numbers/vb.h"

namespace road {

// A stored number: Null is 0, a text field its leading number.
inline float storedNumber(const dao::Value& v) {
  if (v.isNull()) return 0;
  if (v.isText()) return static_cast<float>(vb::Val(v.asText()));
  return v.toFloat();
}

// The same, but Null stays without a value.
inline std::optional<float> optStoredNumber(const dao::Value& v) {
  if (v.isNull()) return std::nullopt;
  return storedNumber(v);
}

}  // namespace road
