// Comma-separated files as the programs write them: every cell followed by ",", lines ended by
// CR LF. A cell holding a comma, a double quote or a line break is quoted (its quotes doubled),
// so it stays one cell when the file is read back; other cells are written as they are.
//
//   std::string text;
//   road::appendCsvLine(text, {"Chainage", "Left"});   // "Chainage,Left,\r\n"
//   road::writeWholeFile(folder / "a.csv", text);        // beside, then renamed into place
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace road {

// A cell as the file holds it, without its trailing comma.
std::string csvCell(std::string_view text);
// Appends the cells, each followed by ",", and the line end CR LF.
void appendCsvLine(std::string& out, std::span<const std::string> cells);

// Writes `text` as `file`: into a file beside it first, then renamed over the old one, so a
// failed write keeps the earlier file and leaves no part behind. Throws sys::FileError naming the
// file.
void writeWholeFile(const std::filesystem::path& file, std::string_view text);

// The same in two steps, for a file that goes with a store of rows: the content is written
// beside the target at once (throwing sys::FileError when it cannot be), and put in place by
// place() once the rows are committed. Dropped without place(), the part file goes and the target
// stays as it was.
class FileBeside {
 public:
  FileBeside(const std::filesystem::path& file, std::string_view text);
  ~FileBeside();
  FileBeside(const FileBeside&) = delete;
  FileBeside& operator=(const FileBeside&) = delete;
  // Renames the part over the target; throws sys::FileError naming the target when it cannot.
  void place();

 private:
  std::filesystem::path file_, part_;
  bool placed_ = false;
};

}  // namespace road
