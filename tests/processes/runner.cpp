/*
 * Starts the worker program as a child process, follows its report lines through a pipe, and reads
 * back as text what a run left on disk. A Worker keeps the pipe's reading end, the bytes not yet
 * handed out and the child's state; next() yields one line, and rest() and runToEnd() are built on
 * it. The database readers go through openAny, which finds the key by trial, and the row dumps are
 * sorted so that two runs can be compared directly.
 */
#include "tests/processes/runner.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/dao/database.h"
#include "platform/sheet/reader.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/windows/dirlist.h"

extern char** environ;

namespace fs = std::filesystem;

namespace processes {

fs::path runFolderBase() {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  if (fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) {
    const fs::space_info room = fs::space(shm, ec);
    // At least 1 GiB (1 << 30 bytes) must be free; when the query fails, ec is set and the
    // temporary folder is used.
    if (!ec && room.available >= (std::uintmax_t{1} << 30)) return shm;
  }
  return fs::temp_directory_path();
}

RunFolders makeRunFolders(const fs::path& run) {
  RunFolders f{run};
  fs::create_directories(f.prog());
  fs::create_directories(f.home());
  for (const char* name : {"Rod.mdb", "rod.dxf", "rod1.dxf", "grl.mdb", "main.mdb", "fnt.fnt", "suprt.dll"})
    fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / name, f.prog() / name);
  return f;
}

void copyRun(const RunFolders& from, const RunFolders& to) {
  // The old copy goes first: fs::copy without an overwrite option fails on files already there,
  // and leftovers would mix with the new run.
  fs::remove_all(to.run);
  fs::copy(from.run, to.run, fs::copy_options::recursive);
}

// --- the worker process ------------------------------------------------------------------------

Worker::Worker(const std::string& job, const RunFolders& f, const std::vector<std::string>& args) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, standard output becomes the pipe's writing end, and both original descriptors
  // are then closed. The parent closes its own writing end after the spawn; while it held one,
  // read would never report the child's end.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::vector<std::string> argv = {PROCESS_WORKER, job, f.run.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, PROCESS_WORKER, &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  fd_ = pipeFds[0];
  // A constructor that throws gets no destructor call, so the reading end is closed here.
  if (rc != 0) {
    ::close(fd_);
    throw std::runtime_error("the worker did not start");
  }
}

Worker::~Worker() {
  // A child nobody waited for is killed and reaped, so a test that stops early leaves no process
  // behind.
  if (!waited_) {
    kill();
    wait();
  }
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> Worker::next(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // One read may bring several lines or part of one: from "begin\nste" this returns "begin" and
    // keeps "ste" until its line break arrives.
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    if (fd_ < 0) return std::nullopt;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    // End of output or a read error. Whole lines still buffered are handed out first, by this and
    // later calls; then the fd_ of -1 ends the reading. A last piece without a line break is not
    // returned.
    if (n <= 0) {
      ::close(fd_);
      fd_ = -1;
      continue;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> Worker::rest() {
  std::vector<std::string> lines;
  while (auto line = next()) lines.push_back(*line);
  return lines;
}

void Worker::kill() {
  // Once wait() has reaped the child, its pid may belong to another process, so no signal is sent
  // then.
  if (waited_ || killed_) return;
  ::kill(pid_, SIGKILL);
  killed_ = true;
}

bool Worker::wait() {
  // A child can be reaped only once, so the status is kept and later calls give the same answer. A
  // child ended by a signal counts as false.
  if (!waited_) {
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    waited_ = true;
  }
  return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

std::vector<std::string> runToEnd(const std::string& job, const RunFolders& f,
                                  const std::vector<std::string>& args) {
  Worker w(job, f, args);
  // The lines are read before the wait: a child blocked on a full pipe would never exit.
  std::vector<std::string> lines = w.rest();
  const bool ok = w.wait();
  EXPECT_TRUE(ok) << job << " did not end well";
  for (const std::string& l : lines) EXPECT_FALSE(l.starts_with("fail")) << job << ": " << l;
  EXPECT_TRUE(!lines.empty() && lines.back() == "done") << job << " did not report its end";
  return lines;
}

// --- what a run leaves --------------------------------------------------------------------------

namespace {

// Opens a database of any of the programs' kinds, trying first the password its name suggests.
dao::Database openAny(const fs::path& db) {
  const std::string name = db.filename().string();
  // The swaps below change only the order, and each key is still tried: "Book.grl" gives
  // FieldBook, Project, Converter.
  std::vector<dbkeys::Key> keys = {dbkeys::Key::Project, dbkeys::Key::FieldBook, dbkeys::Key::Converter};
  if (name.ends_with(".grl") || name.ends_with(".bak") || name == "grl.mdb")
    std::swap(keys[0], keys[1]);
  else if (name == "main.mdb" || name.ends_with(".tst"))
    std::swap(keys[0], keys[2]);
  std::string last;
  for (dbkeys::Key key : keys) {
    try {
      return dao::Database::open(db, dbkeys::password(key));
    } catch (const dao::Error& e) {
      last = e.description();
    }
  }
  throw std::runtime_error(db.string() + ": " + last);
}

std::string text(const dao::Value& v) { return v.isNull() ? "-" : v.toText(); }

}  // namespace

// A database that cannot be opened or queried gives the error's text, so a comparison with "ok"
// fails and shows the reason.
std::string integrity(const fs::path& db) {
  try {
    dao::Database d = openAny(db);
    std::string found;
    dao::Recordset rs = d.openQuery("PRAGMA integrity_check");
    for (; !rs.eof(); rs.moveNext()) found += (found.empty() ? "" : "; ") + text(rs.get(0));
    rs.close();
    d.close();
    return found;
  } catch (const std::exception& e) {
    return e.what();
  }
}

Rows dumpRows(const fs::path& db) {
  dao::Database d = openAny(db);
  Rows rows;
  for (const std::string& table : d.tableNames()) {
    dao::Recordset rs = d.openQuery("SELECT * FROM [" + table + "]");
    const int n = static_cast<int>(rs.fields().size());
    for (; !rs.eof(); rs.moveNext()) {
      std::string line = table;
      for (int c = 0; c < n; ++c) line += "|" + text(rs.get(c));
      rows.push_back(std::move(line));
    }
    rs.close();
  }
  d.close();
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::map<std::string, Rows> sectionRows(const fs::path& db) {
  dao::Database d = openAny(db);
  std::map<std::string, Rows> out;
  for (const char* table : {"LSect", "CSect"}) {
    dao::Recordset rs = d.openQuery(std::string("SELECT * FROM ") + table);
    const int n = static_cast<int>(rs.fields().size());
    const int chn = rs.fieldIndex("Chn");
    for (; !rs.eof(); rs.moveNext()) {
      std::string line = table;
      for (int c = 0; c < n; ++c) line += "|" + text(rs.get(c));
      out[text(rs.get(chn))].push_back(std::move(line));
    }
    rs.close();
  }
  d.close();
  for (auto& [chn, rows] : out) std::sort(rows.begin(), rows.end());
  return out;
}

std::optional<std::string> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Only a failed open gives nothing; an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<std::string> workbookText(const fs::path& file) {
  try {
    sheet::XlsxReader book(file);
    std::string out;
    for (std::size_t i = 0; i < book.sheetNames().size(); ++i) {
      out += "[" + book.sheetNames()[i] + "]\n";
      const sheet::SheetData data = book.sheet(i);
      for (const auto& [at, v] : data.cells())
        out += std::to_string(at.row) + "," + std::to_string(at.column) + "=" + v.asText() + " " + v.formula +
               "\n";
    }
    return out;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::string> listedFolders(const fs::path& root) {
  sharedwin::DirList list;
  list.setPath(root);
  std::vector<std::string> names;
  for (int i = 0; i < list.entries(); ++i)
    if (list.entryPath(i).parent_path() == sharedwin::normalFolder(root))
      names.push_back(list.entryPath(i).filename().string());
  return names;
}

std::vector<std::string> filesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  // With an error code the walk does not throw on a missing folder, and the list is simply empty.
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace processes
