// What the database layer's tests share: the password of their files, and the number of the
// error a call raises.
#pragma once

#include <functional>

#include "platform/dao/error.h"

inline constexpr const char* kPw = "s3cret";

// The number of the database error `f` raises; 0 when it raises none.
inline int errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const dao::Error& e) {
    return e.number();
  }
  return 0;
}
