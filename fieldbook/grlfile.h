// Field-book files (.grl): a copy of the template grl.mdb of the program folder holding one
// table Grl with a record per row of the entry grid, and the list of recent field books.
//
// Grid row <-> record:
//   Chainage            Chn (text, at most 25 characters)
//   Left/Center/Right   Oft, signed: -Left, 0 centre, +Right; Right wins over Left, Left over
//                       Center; a row without any offset stores no Oft and comes back without one
//   B.S., I.S., F.S.    B, i, F  (numbers; an empty cell stores nothing)
//   Hgt.Inst, R.Level.  HI, rl   (numbers, read back as "#0.000")
//   Remark              Rem (text, at most 50 characters)
// Reading cleans the chainage (ClnChn) and writes the numbers in their shortest form.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fieldbook {

inline constexpr int kCols = 10;
enum Col : int { cChn = 0, cLeft, cCenter, cRight, cBS, cIS, cFS, cHI, cRL, cRem };
using Row = std::array<std::string, kCols>;
extern const std::array<const char*, kCols> kHeadings;

inline constexpr const char* kTemplate = "grl.mdb";
inline constexpr const char* kRecentFile = "GRL.KZT";
inline constexpr int kRecentCount = 4;

// A file that opens but is not a field book (not a database of this kind, another password, or
// no table Grl).
class NotAFieldBook : public std::runtime_error {
 public:
  NotAFieldBook() : std::runtime_error("Your Selected file is not a grl database file") {}
};

// A cell that the file cannot hold; the save stops before anything is written.
class UnstorableCell : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Told the percent done, only when it changes.
using Progress = std::function<void(int percent)>;

struct Book {
  std::vector<Row> rows;
  std::optional<double> lastHI;  // HI of the last record that has one
};

// Reads every record in stored order. Throws NotAFieldBook, sys::FileError (70 when the file
// cannot be read) or dao::Error (3024 for a missing file).
Book readBook(const std::filesystem::path& file, const Progress& progress = {});

// Whether a number cell holds anything but blanks: an empty or blank cell stores nothing.
bool filledCell(std::string_view cell);
// The number of a cell that unstorableCell let pass (0 for a blank one).
double cellNumber(std::string_view cell);

// The first cell of `rows` that cannot be stored, as a message naming its row (1 for rows[0])
// and column and ending with `stopped` (what the refusal stops); nothing when all can. A filled
// number cell must be a number by the one rule (road::checkNumber): an offset one the stored
// field holds, a sight (B.S., I.S., F.S.) a depth or height, Hgt.Inst and R.Level. a level.
inline constexpr const char* kNotSaved = "The field book was not saved.";
std::optional<std::string> unstorableCell(const std::vector<Row>& rows, std::string_view stopped = kNotSaved);

// The refusal of the reading in `row` (grid row `gridRow`) when its reduced level, written into
// a road project, would read there as no level (road::readsAsNoLevel: 0.000 on a sea-level
// datum): "Row 2, R.Level.: the reduced level 0.000 reads as no level in a road project's files;
// a bench mark that keeps every level off 0.000 (such as 100.000) avoids it." and `stopped`.
// An empty or blank R.Level. would be written as 0, no level, over the level the project holds:
// "Row 2, R.Level.: the cell is empty, and a road project would take it as no level." and
// `stopped`. Nothing when the level is kept. The book itself keeps such a level: only a project
// cannot.
std::optional<std::string> levelLostToProject(const Row& row, int gridRow, std::string_view stopped);

// Replaces the records of `file` by `rows`, all in one transaction: nothing changes on a
// failure. Throws UnstorableCell before opening the file, NotAFieldBook, dao::Error.
void writeBook(const std::filesystem::path& file, const std::vector<Row>& rows,
               const Progress& progress = {});

// A name for a field book: kept when it ends in ".grl" (any letter case), a three-letter
// extension becomes "grl", otherwise ".grl" is appended.
std::filesystem::path normaliseName(const std::filesystem::path& name);

// Copies the template of the program folder onto `target`, replacing a file there (and its
// journal). Throws sys::FileError (53 when the template is missing).
void copyTemplate(const std::filesystem::path& target);

// Copies `file` to the same path with ".bak" appended, replacing an older backup; the backup is
// the older one or the new one whole, whenever the program stops. Throws sys::FileError,
// NotAFieldBook.
void backup(const std::filesystem::path& file);

// The recent field books of the program folder's list, newest first, always four entries ("" where
// the list has none). Throws sys::FileError when the list cannot be read.
std::vector<std::string> readRecent();
// Puts `path` at the top of the list unless it is listed already (letter case counts); the
// fourth entry drops out. True when the list changed. Throws sys::FileError.
bool addRecent(const std::string& path);

}  // namespace fieldbook
