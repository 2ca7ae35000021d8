/*
 * Locates folders and files, reads and writes text files, and looks after the part files of
 * whole-file saves. The two overrides are shared state that lasts as long as the process, and an
 * empty path means none is set. Reading and writing lines report trouble as FileError through
 * fileFailure(), whereas the folder scans treat a folder they cannot read as having no entries.
 * partFile() puts the process number into the name, and removeStaleParts() takes it out again with
 * partWriter() and asks processRuns() about it.
 */
#include "platform/sys/sys.h"

#include "platform/sys/text.h"

#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sys {

namespace fs = std::filesystem;

namespace {

fs::path& programOverride() {
  static fs::path p;
  return p;
}
fs::path& homeOverride() {
  static fs::path p;
  return p;
}

[[noreturn]] void fileFailure(const fs::path& file, int err) {
  // EBUSY, for example, gives 70 and EISDIR gives 75; the system's own text is kept in the
  // message.
  int number = err == ENOENT ? 53 : (err == EACCES || err == EPERM || err == EBUSY) ? 70 : 75;
  const char* what = number == 53   ? "File not found"
                     : number == 70 ? "Permission denied"
                                    : "Path/File access error";
  throw FileError(number, std::string(what) + ": '" + file.string() + "' (" + std::strerror(err) + ")");
}

}  // namespace

fs::path programFolder() {
  if (!programOverride().empty()) return programOverride();
  std::error_code ec;
  // On Linux this link leads to the running executable; where it cannot be read, the current
  // folder is the answer.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

void setProgramFolder(const fs::path& folder) { programOverride() = folder; }

fs::path homeFolder() {
  if (!homeOverride().empty()) return homeOverride();
  // An empty HOME counts as unset, and the user database is asked next.
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

void setHomeFolder(const fs::path& folder) { homeOverride() = folder; }

std::optional<fs::path> findFile(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  fs::path exact = folder / std::string(name);
  if (fs::exists(exact, ec)) return exact;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    // Directory order is not defined, so among several matches the smallest name in byte order
    // wins: for "road.mdb", "ROAD.MDB" is taken before "Road.mdb".
    if (equalsNoCase(entry, name) && (!found || entry < found->filename().string())) found = it->path();
  }
  return found;
}

fs::path firstFreeName(const fs::path& folder, std::string_view stem, std::string_view extension) {
  for (int n = 1;; ++n) {
    std::string name = std::string(stem) + std::to_string(n) + std::string(extension);
    // Nothing is created here, so the name is free only until somebody takes it.
    if (!findFile(folder, name)) return folder / name;
  }
}

std::vector<std::string> readLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) fileFailure(file, errno ? errno : ENOENT);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fileFailure(file, EIO);
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      // A moved-from string has no defined content, so it is emptied before the next line is
      // gathered.
      line.clear();
      // CR LF counts as one ending: "a", CR LF, LF, "b" gives "a", an empty line and "b".
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

void writeLines(const fs::path& file, const std::vector<std::string>& lines, std::string_view ending) {
  // Cleared so that a value left by an earlier call is not reported as the reason.
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) fileFailure(file, errno ? errno : EACCES);
  for (const auto& l : lines) {
    out.write(l.data(), static_cast<std::streamsize>(l.size()));
    out.write(ending.data(), static_cast<std::streamsize>(ending.size()));
  }
  out.close();
  // A failed write leaves the stream in its failed state, so this one test after the closing flush
  // covers every line.
  if (!out) fileFailure(file, errno ? errno : EIO);
}

fs::path partFile(const fs::path& file) {
  fs::path part = file;
  // Process 4321 writing Grid1.xlsx uses ".Grid1.xlsx.4321.part". Two saves of one target within a
  // process would share this name, so they must not overlap.
  part.replace_filename("." + file.filename().string() + "." + std::to_string(::getpid()) + ".part");
  return part;
}

bool processRuns(long pid) {
  // kill() takes 0 and negative numbers as process groups, so they are turned away first. Signal 0
  // delivers nothing and only tests that the process exists.
  if (pid <= 0) return false;
  // EPERM: it runs, under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

namespace {

// The writer's process number of a part file's name, or 0 when the name is no part file's.
long partWriter(const std::string& name) {
  constexpr std::string_view kEnd = ".part";
  if (name.size() < 2 + kEnd.size() || name[0] != '.' || !name.ends_with(kEnd)) return 0;
  std::string_view rest(name.data(), name.size() - kEnd.size());
  size_t dot = rest.rfind('.');
  // Both a target name and a number are required: ".4321.part" has its last dot at 0, and
  // ".a..part" has nothing after it.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return 0;
  long pid = 0;
  for (char c : rest.substr(dot + 1)) {
    // The bound is tested before each digit, so the result is at most 1000000009 and fits a 32-bit
    // process number.
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

int removeStaleParts(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, so trouble with one entry does not end the scan.
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    long pid = partWriter(it->path().filename().string());
    // If another process has since been given the number, the file stays until a later call.
    if (pid == 0 || processRuns(pid)) continue;
    if (fs::remove(it->path(), e2)) ++removed;
  }
  return removed;
}

void preferLargePages(const void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  if (!p || bytes < 4 * kLarge) return;
  // The start is rounded up and the end down to 2 MiB, so neighbouring memory is not touched: 16
  // MiB at address 3 MiB becomes 4 to 18 MiB, seven large pages.
  auto begin = (reinterpret_cast<std::uintptr_t>(p) + kLarge - 1) & ~(kLarge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kLarge - 1);
  // Only advice: where it is refused, the memory keeps its small pages.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace sys
