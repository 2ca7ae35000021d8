#include "shared/sheetcell/sheetcell.h"

#include "platform/sys/text.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

// A text cell is a number only as a typed one is ("1.5", " 7 "): "1,5" is no 15 and "&H1A" no
// 26, and they come in as they stand, for the save to refuse by their row and column.
template <class Write>
std::string cellText(const sheet::CellValue& v, Write write) {
  if (v.type == sheet::ValueType::Number) return write(v.number);
  double typed = 0;
  if (v.type == sheet::ValueType::Text && sys::readDecimal(v.text, typed) == sys::DecimalText::Number)
    return write(typed);
  return v.asText();
}

}  // namespace

std::string sheetCellText(const sheet::CellValue& v, const char* pattern) {
  if (!pattern) return v.asText();
  return cellText(v, [pattern](double d) { return vb::Format(d, pattern); });
}

std::string sheetCellAsTyped(const sheet::CellValue& v, const char* pattern) {
  if (!pattern) return v.asText();
  return cellText(v, [pattern](double d) { return vb::CStr(vb::Val(vb::Format(d, pattern))); });
}

}  // namespace road
