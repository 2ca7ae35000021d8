// Files and folders: the program folder, the home folder, case-insensitive lookup, text lines.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// A file operation that failed: `number` 53 file not found, 70 permission denied, 75 any other
// path or file access error (the numbers the programs' error traps know).
class FileError : public std::runtime_error {
 public:
  FileError(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The folder of the running executable: what ships beside the programs lives there.
std::filesystem::path programFolder();
// Makes programFolder() answer `folder` (tests); an empty path goes back to the executable's.
void setProgramFolder(const std::filesystem::path& folder);

// The user's home folder, which stands in for the drive "C:\" of the programs' paths.
std::filesystem::path homeFolder();
// Makes homeFolder() answer `folder` (tests); an empty path goes back to the real one.
void setHomeFolder(const std::filesystem::path& folder);

// The entry of `folder` named `name` without regard to letter case ("road.mdb" finds
// "Road.mdb"); the exact spelling wins when both exist. Nothing when there is none.
std::optional<std::filesystem::path> findFile(const std::filesystem::path& folder, std::string_view name);
// folder / (stem + N + extension) for the first N from 1 that the folder does not hold in any
// letter case ("Grid1.xlsx", "Grid2.xlsx" ...).
std::filesystem::path firstFreeName(const std::filesystem::path& folder, std::string_view stem,
                                    std::string_view extension);

// The lines of a text file, ended by CR LF, LF or CR alike; a last line without an ending
// counts; the line endings are not part of the lines. Throws FileError.
std::vector<std::string> readLines(const std::filesystem::path& file);
// Writes the lines, each followed by `ending` (CR LF unless told), replacing the file.
void writeLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                std::string_view ending = "\r\n");

// Files written whole: the content goes into a hidden part file beside the target, which is
// renamed over the target once complete, so the target is always the earlier file or the new
// one. The part file's name carries the writer's process number, ".<name>.<pid>.part", so a
// later start can tell the part of a killed run from one being written now.
std::filesystem::path partFile(const std::filesystem::path& file);
// True while a process of this number runs.
bool processRuns(long pid);
// Removes the part files of `folder` (not its subfolders) whose writer no longer runs. Returns
// how many went; a file that cannot be removed is left.
int removeStaleParts(const std::filesystem::path& folder);

// Asks the system to back the memory [p, p + bytes) with large pages where it can, before it is
// first written. Each first write to a fresh small page costs the program a page fault, which
// for a buffer of a few hundred megabytes (the cells of a grid of a million rows) takes longer
// than filling it; large pages take one fault where small ones take 512. Only the whole large
// pages inside the range are affected; ranges under a few large pages, and systems without
// them, are left as they are. Nothing the memory holds changes.
void preferLargePages(const void* p, size_t bytes);

}  // namespace sys
