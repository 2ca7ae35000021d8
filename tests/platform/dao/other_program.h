// Other programs at work on the same files, as child processes, on one core with this one where a
// test asks, and a small disk that fills up: for the tests of what the layer, and the programs on it,
// meet outside themselves.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/dao/detail/fileguard.h"

namespace otherprogram {

namespace apart {

// The engine keeps, in each process, one record of every file its connections have open (found by
// the file's device and inode) with the locks they hold on it. A forked child inherits the parent's
// records, but none of its locks (the system's locks are the process's own): a child that opened
// a file the parent has open would find the parent's record, take the locks for held, and take
// none of its own. The parent's close could then act as the last connection to the file while the
// child is still connected, which programs started apart never allow. So the child's engine sees
// every file under another inode number (in its `stat` and `fstat`, by which it finds its
// records): it keeps records of its own and takes its own locks, as a program started apart does;
// a child of a child sees them under numbers of its own again. The layer takes a file's identity
// from the system's own answer, before the change.
inline ino_t& otherInodes() {
  static ino_t by = 0;
  return by;
}
inline sqlite3_syscall_ptr& engineStat() {
  static sqlite3_syscall_ptr f = nullptr;
  return f;
}
inline sqlite3_syscall_ptr& engineFstat() {
  static sqlite3_syscall_ptr f = nullptr;
  return f;
}
inline int statApart(const char* path, struct stat* out) {
  const int rc = reinterpret_cast<int (*)(const char*, struct stat*)>(engineStat())(path, out);
  if (rc == 0) out->st_ino ^= otherInodes();
  return rc;
}
inline int fstatApart(int fd, struct stat* out) {
  const int rc = reinterpret_cast<int (*)(int, struct stat*)>(engineFstat())(fd, out);
  if (rc == 0) out->st_ino ^= otherInodes();
  return rc;
}

// In a forked child, before it opens anything.
inline void keepTheEnginesRecordsApart() {
  // Numbers no other process of the test uses: a file's number with high bits of this process's.
  constexpr int kBits = sizeof(ino_t) * 8;
  otherInodes() = ino_t{1} << (kBits - 1) | static_cast<ino_t>(::getpid()) << (kBits / 2);
  if (engineStat()) return;  // a child of a child: the calls are changed already
  dao::detail::layerVfs();   // the layer's watch of the engine's `fstat` stands under the change
  sqlite3_vfs* engine = sqlite3_vfs_find("unix");
  if (!engine || engine->iVersion < 3 || !engine->xGetSystemCall || !engine->xSetSystemCall) return;
  const sqlite3_syscall_ptr stat = engine->xGetSystemCall(engine, "stat");
  const sqlite3_syscall_ptr fstat = engine->xGetSystemCall(engine, "fstat");
  if (!stat || !fstat) return;
  engineStat() = stat;
  engineFstat() = fstat;
  engine->xSetSystemCall(engine, "stat", reinterpret_cast<sqlite3_syscall_ptr>(statApart));
  engine->xSetSystemCall(engine, "fstat", reinterpret_cast<sqlite3_syscall_ptr>(fstatApart));
}

}  // namespace apart

// Starts `body` in a child process, as another program at work on the same files; its exit code
// is what it returns (99 when it threw). The child uses only connections it opens itself, and its
// engine takes its own locks on the files, as a program started apart does.
inline pid_t startProgram(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    apart::keepTheEnginesRecordsApart();
    int rc = 99;
    try {
      rc = body();
    } catch (...) {
    }
    _exit(rc);
  }
  return pid;
}

inline int waitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int inProgram(const std::function<int()>& body) { return waitFor(startProgram(body)); }

// Whether the child `pid` still runs.
inline bool stillRuns(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// One byte through a pipe: a child says that it has got as far as it should.
struct Signal {
  int fds[2] = {-1, -1};
  Signal() { EXPECT_EQ(pipe(fds), 0); }
  ~Signal() {
    close(fds[0]);
    close(fds[1]);
  }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void give() const { (void)!write(fds[1], "x", 1); }
  bool wait() const {
    char c = 0;
    return read(fds[0], &c, 1) == 1;
  }
};

// This process, and the programs it starts from now on, on one core while it lives: the moment
// between two programs' steps is then as a loaded machine makes it.
class OnOneCore {
 public:
  OnOneCore() {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    set_ = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OnOneCore() {
    if (set_) sched_setaffinity(0, sizeof before_, &before_);
  }
  OnOneCore(const OnOneCore&) = delete;
  OnOneCore& operator=(const OnOneCore&) = delete;

 private:
  cpu_set_t before_;
  bool set_ = false;
};

// Runs `body` in a child process and gives back the text it returns, or nothing when it has not
// ended within `limit` (it is then killed): for a call that must never hang.
inline std::optional<std::string> textWithin(std::chrono::seconds limit,
                                             const std::function<std::string()>& body) {
  int fds[2] = {-1, -1};
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = startProgram([&] {
    close(fds[0]);
    std::string text = "(threw)";
    try {
      text = body();
    } catch (...) {
    }
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return 0;
  });
  close(fds[1]);
  std::string text;
  bool ended = false;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      char buf[512];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0) {
        text.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      ended = true;  // the child closed its end: it is done
      break;
    }
  }
  close(fds[0]);
  if (!ended) kill(pid, SIGKILL);
  waitFor(pid);
  if (!ended) return std::nullopt;
  return text;
}

// Mounts a small empty disk of `bytes` at `at` (read-only when `readOnly`), seen by this process
// alone: for a child process. False when the machine does not let a test mount one.
inline bool mountSmallDisk(const std::filesystem::path& at, std::size_t bytes, bool readOnly = false) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string size = "size=" + std::to_string(bytes);
  return mount("tmpfs", at.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, size.c_str()) == 0;
}

// Runs `body` in a child process with a small empty disk of `bytes` mounted at `at`, seen by this
// child alone; 77 when the machine does not let a test mount one.
inline int withSmallDisk(const std::filesystem::path& at, std::size_t bytes,
                         const std::function<int()>& body) {
  return inProgram([&] { return mountSmallDisk(at, bytes) ? body() : 77; });
}

// Writes into a file until the disk holding it is full.
inline void fillDisk(const std::filesystem::path& filler) {
  FILE* f = std::fopen(filler.c_str(), "wb");
  if (!f) return;
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
  }
  std::fclose(f);
  // What a block did not take, a byte may.
  if ((f = std::fopen(filler.c_str(), "ab"))) {
    while (std::fputc('x', f) != EOF && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
}

}  // namespace otherprogram
