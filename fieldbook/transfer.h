// The transfer of a reduced field book into a new road project: every reading becomes a ground
// reading of CSect ("GG"), every centre reading opens its chainage's LSect row with the design
// values of the export frame, and dddd receives the name-of-work lines. The folder is built
// hidden under the projects root and appears whole (Road.mdb, Road.dxf, LRod.dxf and a copy of
// the book) or not at all.
//
// Row rules, in order, for each grid row:
//   a chainage without "-" (but empty or CP) is rewritten as ChnStr of its number (540 -> 00-540)
//   an empty or CP chainage, a "TBM" remark, and a row without an offset are not transferred
//   side and offset: the last filled of Left, Center, Right; a centre reading has offset 0
//   a chainage that is no chainage text of the road (road::checkChainage: "01-1250" is none)
//   marks the Chainage cell and is named in `refusal`
//   a chainage, side and offset met before marks the Chainage cell; an empty R.Level. marks its
//   cell; so does one the project would read as no level (0.000, levelLostToProject), named in
//   `refusal`; each such row counts one error and a book with errors makes nothing
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fieldbook/grlfile.h"

namespace fieldbook {

// The export frame's boxes, as typed.
struct ExportSettings {
  std::string name, subDiv, div, survey;  // the name-of-work lines
  std::string leftWidth, rightWidth;      // formation widths, metres
  std::string cut, fill;                  // side slopes X : 1
  std::string gutterInner, gutterOuter;   // gutter side slopes X : 1
  std::string gutterBottom, gutterDepth;  // metres
  bool leftGutter = true, rightGutter = true;
  std::string carriageway;  // carriageway width, metres
};

// The five dddd rows of a new project: blank boxes take the default texts, the surveyor is
// written after "$", and the fifth row is empty.
std::vector<std::string> projectLines(const ExportSettings& s);

// A cell the transfer checked: `bad` when it failed (marked), otherwise cleared.
struct CellMark {
  int row, col;  // grid row (1 for the first reading row) and column
  bool bad;
  bool operator==(const CellMark&) const = default;
};

// Refused before anything is made; the message is for the user.
class TransferRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Transfer {
  // --- in ---
  std::vector<Row> rows;  // grid rows 1 to the last; chainage rewrites are made here
  ExportSettings settings;
  std::filesystem::path root;  // the projects root
  std::filesystem::path book;  // the saved field book
  std::function<void(int percent)> progress;
  std::function<void(const std::filesystem::path&)> taken;  // told of each folder name taken

  // --- out ---
  std::vector<int> rewritten;  // grid rows whose chainage was rewritten
  std::vector<CellMark> marks;
  int errors = 0;
  std::string refusal;           // the first reading refused by name (its chainage or level), if any
  int row = 0;                   // the grid row being walked when a failure came; 0 outside the walk
  std::filesystem::path folder;  // the project folder made
};

// The project folder's name for `book`: its file name without ".grl". Throws TransferRefused when
// that is no single folder name.
std::string projectName(const std::filesystem::path& book);

// Runs the transfer. With errors in the book (t.errors > 0) nothing is made. Throws
// TransferRefused (a cell the book's Save refuses, a box of the export frame that holds no number
// by the one rule, named; a projects root that is no folder, a book name that is no folder name),
// dao::Error, sys::FileError or a number error of the run time on any other failure; nothing
// is then left under the projects root.
void transferBook(Transfer& t);

}  // namespace fieldbook
