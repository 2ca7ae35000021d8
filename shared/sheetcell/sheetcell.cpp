#include "shared/sheetcell/sheetcell.h"

#include "shared/numbers/vb.h"

namespace road {

namespace {

template <class Write>
std::string cellText(const sheet::CellValue& v, Write write) {
  if (v.type == sheet::ValueType::Number) return write(v.number);
  if (v.type == sheet::ValueType::Text && vb::IsNumeric(v.text)) return write(vb::CDbl(v.text));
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
