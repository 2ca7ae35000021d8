// The test side of the worker program: run folders, starting a worker, reading its report lines,
// killing it, and what a run leaves, read back.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/processes/layout.h"

namespace processes {

// Where a test makes its run folders: a memory-backed folder (/dev/shm) when the system has one
// with room to spare, else the temporary folder. What a killed process wrote before the kill is
// in its files either way; on a disk each commit of a run also waits for the disk, which takes
// most of a kill test's time and shows nothing a kill can show.
std::filesystem::path runFolderBase();

// A fresh run folder `run` with a program folder holding the shipped templates.
RunFolders makeRunFolders(const std::filesystem::path& run);
// Copies a whole run folder (nothing of it may be open).
void copyRun(const RunFolders& from, const RunFolders& to);

// One worker process, its standard output read line by line.
class Worker {
 public:
  Worker(const std::string& job, const RunFolders& f, const std::vector<std::string>& args = {});
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // The next report line; nothing once the worker has ended (or after `timeout`).
  std::optional<std::string> next(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Every line up to the worker's end.
  std::vector<std::string> rest();
  void kill();
  // Waits for the end; true when it ended by itself with status 0.
  bool wait();
  pid_t pid() const { return pid_; }
  bool killed() const { return killed_; }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
  bool killed_ = false, waited_ = false;
  int status_ = 0;
};

// Runs a job to its end; fails the test (and returns nothing) when it reports "fail" or ends
// badly. The lines it reported.
std::vector<std::string> runToEnd(const std::string& job, const RunFolders& f,
                                  const std::vector<std::string>& args = {});

// --- what a run leaves ------------------------------------------------------------------------

// "ok" when the database file passes the engine's integrity check, else what it found.
std::string integrity(const std::filesystem::path& db);
// Every row of every table, as text lines "<table>|<field>|...", sorted, with "-" for Null.
using Rows = std::vector<std::string>;
Rows dumpRows(const std::filesystem::path& db);
// The LSect and CSect rows of each chainage, by chainage.
std::map<std::string, Rows> sectionRows(const std::filesystem::path& db);
// The bytes of a file; nothing when there is none.
std::optional<std::string> bytesOf(const std::filesystem::path& file);
// Every cell of every sheet of a workbook as text; nothing when it cannot be read whole.
std::optional<std::string> workbookText(const std::filesystem::path& file);
// The folders the programs' folder lists show under `root` (hidden ones are not shown).
std::vector<std::string> listedFolders(const std::filesystem::path& root);
// Every file under `folder`, by path relative to it.
std::vector<std::string> filesUnder(const std::filesystem::path& folder);

}  // namespace processes
