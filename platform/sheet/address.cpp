/*
 * Converts between cell addresses as text and row and column numbers that start at 1, throwing
 * Error for what does not fit the sheet. Both parsers trim the text, accept dollar signs and leave
 * the letters to columnNumber, then replace its error with one that quotes the whole input. No
 * state is kept between calls.
 */
#include "platform/sheet/address.h"

#include <cctype>

namespace sheet {

namespace {

// The result views the caller's characters, so it lives no longer than they do. The casts matter
// because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

void checkCell(int row, int column) {
  if (row < 1 || row > kMaxRows)
    throw Error("Row " + std::to_string(row) + " is outside the sheet (1 to " + std::to_string(kMaxRows) +
                ")");
  if (column < 1 || column > kMaxColumns)
    throw Error("Column " + std::to_string(column) + " is outside the sheet (1 to " +
                std::to_string(kMaxColumns) + ")");
}

std::string columnName(int column) {
  // Row 1 is just a valid filler, so only the column is judged. Without the check, zero would give
  // an empty name.
  checkCell(1, column);
  std::string name;
  while (column > 0) {
    // There is no zero digit, hence the minus 1 here and in the division: 28 gives B, leaves 1,
    // which gives A, so "AB".
    const int digit = (column - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + digit));
    column = (column - 1) / 26;
  }
  return name;
}

int columnNumber(std::string_view name) {
  const std::string_view original = name;
  // Three letters reach at most 18278 (ZZZ), so the sum below cannot overflow.
  if (name.empty() || name.size() > 3) throw Error("Not a column name: \"" + std::string(original) + "\"");
  int column = 0;
  for (char ch : name) {
    const int up = std::toupper(static_cast<unsigned char>(ch));
    if (up < 'A' || up > 'Z') throw Error("Not a column name: \"" + std::string(original) + "\"");
    // "AB" goes 1, then 1 * 26 + 2 = 28, the inverse of columnName.
    column = column * 26 + (up - 'A' + 1);
  }
  if (column > kMaxColumns) throw Error("Not a column name: \"" + std::string(original) + "\"");
  return column;
}

std::string cellName(int row, int column) {
  checkCell(row, column);
  return columnName(column) + std::to_string(row);
}

CellRef parseCell(std::string_view address) {
  const std::string text(address);
  std::string_view s = trim(address);
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  const std::size_t letters = i;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
  const std::string_view col = s.substr(letters, i - letters);
  if (i < s.size() && s[i] == '$') ++i;
  const std::size_t digits = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  const std::string_view row = s.substr(digits, i - digits);
  // Anything left after the digits fails, as in "A1:B2". Seven digits at most keep stoi within
  // int, though leading zeros count towards them.
  if (col.empty() || row.empty() || i != s.size() || row.size() > 7)
    throw Error("Not a cell address: \"" + text + "\"");
  CellRef ref;
  try {
    ref.column = columnNumber(col);
  } catch (const Error&) {
    throw Error("Not a cell address: \"" + text + "\"");
  }
  ref.row = std::stoi(std::string(row));
  // "A0" passes the scan above and is refused here.
  if (ref.row < 1 || ref.row > kMaxRows) throw Error("Not a cell address: \"" + text + "\"");
  return ref;
}

ColumnSpan parseColumns(std::string_view columns) {
  const std::string_view s = trim(columns);
  const std::size_t colon = s.find(':');
  // Only the first colon splits, so in "A:B:C" the second part is "B:C", which columnNumber
  // refuses. An empty side, as in ":C", fails too.
  auto one = [&](std::string_view part) {
    part = trim(part);
    if (!part.empty() && part.front() == '$') part.remove_prefix(1);
    try {
      return columnNumber(part);
    } catch (const Error&) {
      throw Error("Not a column span: \"" + std::string(columns) + "\"");
    }
  };
  ColumnSpan span;
  if (colon == std::string_view::npos) {
    span.first = span.last = one(s);
  } else {
    span.first = one(s.substr(0, colon));
    span.last = one(s.substr(colon + 1));
    // Reversed ends are accepted: "D:B" becomes 2 to 4, so first never exceeds last.
    if (span.first > span.last) std::swap(span.first, span.last);
  }
  return span;
}

}  // namespace sheet
