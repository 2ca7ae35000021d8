// The storage floor of the batch: the rows a batch run stored, written again straight through
// the database engine's C interface into a fresh copy of the project template, one transaction
// a section, with the key, journal and sync settings the program uses. What the batch takes
// beyond this is our own code.
#pragma once

#include <filesystem>
#include <string>

namespace benchsupport {

struct FloorRun {
  int sections = 0;       // transactions written
  long rows = 0;          // rows written in all
  double seconds = 0;     // wall time of the writes, from the first BEGIN to the last COMMIT
  double cpuSeconds = 0;  // the process's CPU time over the same span
};

// CPU time of this process so far, seconds.
double processCpuSeconds();

// Reads every LSect, CSect and NLay row of `project` (grouped by chainage), copies `templ`
// into `scratch` and writes the rows there, one section a transaction. Throws on any failure.
FloorRun writeStorageFloor(const std::filesystem::path& project, const std::filesystem::path& templ,
                           const std::filesystem::path& scratch, const std::string& password);

// Writes every row of every table of `project` to `out` as text, table by table in rowid order,
// numbers to the last digit, so that two projects can be compared with diff.
void dumpProject(const std::filesystem::path& project, const std::string& password,
                 const std::filesystem::path& out);

}  // namespace benchsupport
