#include "shared/sheetcell/sheetcell.h"

#include "shared/numbers/vb.h"

namespace road {

std::string sheetCellText(const sheet::CellValue& v, const char* pattern) {
  if (!pattern || v.type == sheet::ValueType::Empty) return v.asText();
  if (v.type == sheet::ValueType::Number) return vb::Format(v.number, pattern);
  if (v.type == sheet::ValueType::Text && vb::IsNumeric(v.text)) return vb::Format(vb::CDbl(v.text), pattern);
  return v.asText();
}

}  // namespace road
