// Chainage texts of the field book: kilometres with at least two digits, "-", metres with at
// least three integer digits ("02-540", "00-009.5").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fieldbook {

// The chainage `increment` metres on from `chainage` (the chainage increment of the settings,
// as text; any leading number counts). Whole kilometres carry both ways; a chainage that would
// fall below 0 m gives "00-000". The metres are written "000", or "000.###" when not whole.
std::string StrToFig(std::string_view chainage, std::string_view increment);

// The chainage text of a number of metres, the metres rounded to two decimals (metres that
// round up to 1,000 carry into the kilometres; no limit on the kilometres).
std::string ChnStr(float metres);

// Cleans a chainage read from a file or a cell: blanks around it go, and leading characters
// that are not digits are dropped (a short text of letters keeps its last ones: "TBM" gives
// "M"). "CP" in any letter case and the empty text stay as they are. Writes the result back
// and returns it.
std::string ClnChn(std::string& text);

// Kilometres to a chainage text, the metres rounded to whole metres (1.234 gives "01-234").
std::string FtoS(float kilometres);
// A chainage text to whole metres from its first six characters after trimming (which are
// written back): "01-234.5" gives 1234.
std::int32_t StoF(std::string& text);

}  // namespace fieldbook
