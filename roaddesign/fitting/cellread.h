// The plain readings the fitting code makes of a grid's texts and values.
#pragma once

#include <string>

#include "shared/numbers/vb.h"

namespace fitting::cellread {

// A text's number by the run time's rule (its leading number; none reads 0).
inline double val(const std::string& s) { return vb::Val(s); }
// A value as a single-precision field holds it.
inline float single(double v) { return static_cast<float>(v); }
// Whether a text starts with the character (the flags a template's cells carry).
inline bool beginsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }

}  // namespace fitting::cellread
