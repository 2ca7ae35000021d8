#include "platform/dao/detail/fileguard.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/dao/detail/filecheck.h"
#include "platform/dao/error.h"
#include "platform/sys/sys.h"

namespace dao::detail {

namespace {

sqlite3_vfs* engineVfs = nullptr;

bool isRollbackJournal(const char* name) {
  const std::string_view n(name ? name : "");
  constexpr std::string_view kEnd = "-journal";
  return n.size() > kEnd.size() && n.substr(n.size() - kEnd.size()) == kEnd;
}

int accessWithoutRollbackJournals(sqlite3_vfs*, const char* name, int flags, int* out) {
  if (isRollbackJournal(name)) {
    *out = 0;
    return SQLITE_OK;
  }
  return engineVfs->xAccess(engineVfs, name, flags, out);
}

// --- the shared journal index --------------------------------------------------------------------
//
// The engine's index of the write-ahead journal, in the first region of the memory every program
// with the file open maps: two copies of a header of 48 bytes (the second written first, so that
// a reader that finds both alike has a whole one), then the write-backs' own record. Words in the
// machine's order.

constexpr std::size_t kIndexHeader = 48;
constexpr std::uint32_t kIndexVersion = 3007000;
constexpr std::size_t kWrittenBackAt = 96, kWriteBackBegunAt = 128;
// The engine's locks on the index: the writer's, then the write-backs'.
constexpr int kWriteBackLock = 1;

std::uint32_t wordAt(const unsigned char* p, std::size_t at) {
  std::uint32_t w = 0;
  std::memcpy(&w, p + at, sizeof w);
  return w;
}

void copyVolatile(unsigned char* out, const volatile unsigned char* in, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
}

// Reads the index from its first region as mapped at `region`.
bool readIndexAt(const volatile void* region, JournalIndex& out) {
  const auto* index = static_cast<const volatile unsigned char*>(region);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (attempt > 0) std::this_thread::yield();
    std::array<unsigned char, kIndexHeader> first{}, second{};
    copyVolatile(first.data(), index, kIndexHeader);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    copyVolatile(second.data(), index + kIndexHeader, kIndexHeader);
    std::array<unsigned char, 2 * sizeof(std::uint32_t)> record{};
    copyVolatile(record.data(), index + kWrittenBackAt, sizeof(std::uint32_t));
    copyVolatile(record.data() + sizeof(std::uint32_t), index + kWriteBackBegunAt, sizeof(std::uint32_t));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::array<unsigned char, kIndexHeader> again{};
    copyVolatile(again.data(), index, kIndexHeader);
    // A header being written, or a record of another run of the journal than the header's.
    if (first != second || first != again) continue;
    if (wordAt(first.data(), 0) != kIndexVersion || first[12] == 0) return false;
    std::uint16_t pageSize = 0;
    std::memcpy(&pageSize, first.data() + 14, sizeof pageSize);
    out.pageSize = pageSize == 1 ? 65536u : pageSize;
    out.frames = wordAt(first.data(), 16);
    std::memcpy(out.salts.data(), first.data() + 32, out.salts.size());
    out.finished = wordAt(record.data(), 0);
    out.writtenBack = std::max(out.finished, wordAt(record.data(), sizeof(std::uint32_t)));
    return true;
  }
  return false;
}

// --- a database file behind a switch -------------------------------------------------------------
//
// A database file the layer opens is the engine's own file object, wrapped: every call goes on to
// it unchanged, but once the layer has sealed the file (it found the file rewritten under the
// connection), writes into it and cuts of it fail. The engine then cannot write a journal's pages
// into a file they no longer belong to, neither in a write-back nor as its last connection closes.
//
// It also watches the engine's own write-backs of the journal into the file (which run while the
// engine holds the write-backs' lock on the shared index): as a write-back is about to write the
// first page, the connection's guard judges the page on disk (FileGuard::beforeFirstWrite); and the
// first page the write-back writes must still be on disk as it ends (see FirstPageWrittenBack).

}  // namespace

// What the watch of the write-backs keeps, apart from the file object: the engine makes every
// file object of the layer (a statement's journal among them) of the size of the largest, and
// clears it.
struct WriteBackWatch {
  bool judged = false;        // the running write-back had the page on disk judged
  bool wroteFirst = false;    // the running write-back wrote the first page (`written`)
  bool firstChecked = false;  // and it was read back as the write-back ended
  FirstPage written{};
  FirstPageWrittenBack last;  // what the last write-back that wrote the first page left
};

struct SealableFile {
  sqlite3_file base;  // its methods are sealableMethods
  // The first region of the shared journal index, while the engine has it mapped.
  volatile void* index = nullptr;
  bool sealed = false;
  bool writingBack = false;         // the engine holds the write-backs' lock
  WriteBackWatch* watch = nullptr;  // made as the first write-back begins
  FileGuard* guard = nullptr;       // asked before a write-back writes the first page
  sqlite3_file* inner();
};

// Where the engine's own file object begins, aligned for any member it has.
constexpr std::size_t kInnerAt = (sizeof(SealableFile) + 15) / 16 * 16;

sqlite3_file* SealableFile::inner() {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kInnerAt);
}

namespace {

SealableFile* sealable(sqlite3_file* f) { return reinterpret_cast<SealableFile*>(f); }
sqlite3_file* innerOf(sqlite3_file* f) { return sealable(f)->inner(); }
const sqlite3_io_methods& innerMethods(sqlite3_file* f) { return *innerOf(f)->pMethods; }

int sealableClose(sqlite3_file* f) {
  if (sealable(f)->guard) sealable(f)->guard->fileClosed();
  const int rc = innerMethods(f).xClose(innerOf(f));
  delete sealable(f)->watch;
  sealable(f)->~SealableFile();
  return rc;
}
int sealableRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
  return innerMethods(f).xRead(innerOf(f), out, amount, at);
}
// As a write-back is about to write the first page, after the journal's sync and any wait for a
// reader: the guard judges the page on disk, with the journal's index as it stands while this
// write-back holds off every other one. A file no longer the connection's is sealed before anything
// goes into it.
int judgeBeforeFirstWrite(SealableFile* s) {
  WriteBackWatch* w = s->watch;
  FirstPage onDisk{};
  sqlite3_file* inner = s->inner();
  const bool whole =
      inner->pMethods->xRead(inner, onDisk.data(), static_cast<int>(onDisk.size()), 0) == SQLITE_OK;
  JournalIndex index;
  const bool indexed = s->index && readIndexAt(s->index, index);
  BeforeFirstWrite verdict = BeforeFirstWrite::Wait;
  try {
    verdict = s->guard->beforeFirstWrite(whole ? &onDisk : nullptr, indexed ? &index : nullptr);
  } catch (...) {
  }
  if (verdict == BeforeFirstWrite::Write) {
    w->judged = true;
    return SQLITE_OK;
  }
  if (verdict != BeforeFirstWrite::Wait) {
    s->sealed = true;
    w->last = {};
    w->last.refused = true;
    w->last.moved = verdict == BeforeFirstWrite::Moved;
  }
  return SQLITE_IOERR_WRITE;
}

int sealableWrite(sqlite3_file* f, const void* in, int amount, sqlite3_int64 at) {
  SealableFile* s = sealable(f);
  if (s->sealed) return SQLITE_IOERR_WRITE;
  const bool firstPage =
      at == 0 && s->writingBack && s->watch && amount >= static_cast<int>(FileKey::kPageSize);
  if (firstPage && s->guard && !s->watch->judged) {
    if (const int rc = judgeBeforeFirstWrite(s); rc != SQLITE_OK) return rc;
  }
  const int rc = innerMethods(f).xWrite(innerOf(f), in, amount, at);
  if (firstPage && rc == SQLITE_OK) {
    std::memcpy(s->watch->written.data(), in, FileKey::kPageSize);
    s->watch->wroteFirst = true;
    s->watch->firstChecked = false;
  }
  return rc;
}

// As a write-back that wrote the first page ends, while no other write-back can run: the page on
// disk must still be the one it wrote, otherwise something outside the engines rewrote the file
// meanwhile (a backup copied over it), and the file is sealed before the write-back cuts it to
// its size and the journal is started again: the journal stays beside the copy, and the next open
// refuses it by name instead of taking a mixture of the two.
void checkFirstPageWrittenBack(SealableFile* s) {
  WriteBackWatch* w = s->watch;
  if (!s->writingBack || !w || !w->wroteFirst || w->firstChecked) return;
  w->firstChecked = true;
  std::array<unsigned char, FileKey::kPageSize> onDisk{};
  sqlite3_file* inner = s->inner();
  const bool same =
      inner->pMethods->xRead(inner, onDisk.data(), static_cast<int>(onDisk.size()), 0) == SQLITE_OK &&
      onDisk == w->written;
  if (same) return;
  s->sealed = true;
  w->last = {};
  w->last.refused = true;
  w->last.writtenInto = true;
}

int sealableTruncate(sqlite3_file* f, sqlite3_int64 size) {
  checkFirstPageWrittenBack(sealable(f));
  if (sealable(f)->sealed) return SQLITE_IOERR_TRUNCATE;
  return innerMethods(f).xTruncate(innerOf(f), size);
}
int sealableSync(sqlite3_file* f, int flags) { return innerMethods(f).xSync(innerOf(f), flags); }
int sealableFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return innerMethods(f).xFileSize(innerOf(f), size);
}
int sealableLock(sqlite3_file* f, int level) { return innerMethods(f).xLock(innerOf(f), level); }
int sealableUnlock(sqlite3_file* f, int level) { return innerMethods(f).xUnlock(innerOf(f), level); }
int sealableCheckReservedLock(sqlite3_file* f, int* out) {
  return innerMethods(f).xCheckReservedLock(innerOf(f), out);
}
int sealableFileControl(sqlite3_file* f, int op, void* arg) {
  return innerMethods(f).xFileControl(innerOf(f), op, arg);
}
int sealableSectorSize(sqlite3_file* f) { return innerMethods(f).xSectorSize(innerOf(f)); }
int sealableDeviceCharacteristics(sqlite3_file* f) {
  return innerMethods(f).xDeviceCharacteristics(innerOf(f));
}
int sealableShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  const int rc = innerMethods(f).xShmMap(innerOf(f), region, size, extend, out);
  if (region == 0 && rc == SQLITE_OK && *out) sealable(f)->index = *out;
  return rc;
}
int sealableShmLock(sqlite3_file* f, int offset, int n, int flags) {
  SealableFile* s = sealable(f);
  const bool writeBacks = offset == kWriteBackLock && n == 1;
  if (writeBacks && (flags & SQLITE_SHM_UNLOCK) && s->writingBack) {
    // The write-back ends (a write-back cut short by a reader cuts nothing): what it wrote is
    // taken, with the run the journal stands at now, while no other write-back can have run since.
    checkFirstPageWrittenBack(s);
    if (WriteBackWatch* w = s->watch; w && w->wroteFirst && !w->last.refused) {
      w->last.written = true;
      w->last.page = w->written;
      JournalIndex index;
      w->last.runKnown = s->index && readIndexAt(s->index, index);
      if (w->last.runKnown) w->last.run = index.salts;
    }
    s->writingBack = false;
  }
  const int rc = innerMethods(f).xShmLock(innerOf(f), offset, n, flags);
  if (writeBacks && rc == SQLITE_OK && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE)) {
    // Without room for the watch the write-back goes on unwatched: the look after it judges the
    // page on disk against the one known before.
    if (!s->watch) s->watch = new (std::nothrow) WriteBackWatch{};
    s->writingBack = true;
    if (s->watch) s->watch->wroteFirst = s->watch->judged = false;
  }
  return rc;
}

void sealableShmBarrier(sqlite3_file* f) { innerMethods(f).xShmBarrier(innerOf(f)); }
int sealableShmUnmap(sqlite3_file* f, int deleteFlag) {
  sealable(f)->index = nullptr;
  return innerMethods(f).xShmUnmap(innerOf(f), deleteFlag);
}
int sealableFetch(sqlite3_file* f, sqlite3_int64 at, int amount, void** out) {
  if (innerMethods(f).iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return innerMethods(f).xFetch(innerOf(f), at, amount, out);
}
int sealableUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  if (innerMethods(f).iVersion < 3) return SQLITE_OK;
  return innerMethods(f).xUnfetch(innerOf(f), at, p);
}

// The engine's file objects of this version have shared memory (version 2) and memory maps
// (version 3); the wrapper answers to the version of the object it wraps.
const sqlite3_io_methods* sealableMethods(int version) {
  static const std::array<sqlite3_io_methods, 3> all = [] {
    std::array<sqlite3_io_methods, 3> m{};
    for (int v = 1; v <= 3; ++v) {
      sqlite3_io_methods& x = m[static_cast<std::size_t>(v - 1)];
      x.iVersion = v;
      x.xClose = sealableClose;
      x.xRead = sealableRead;
      x.xWrite = sealableWrite;
      x.xTruncate = sealableTruncate;
      x.xSync = sealableSync;
      x.xFileSize = sealableFileSize;
      x.xLock = sealableLock;
      x.xUnlock = sealableUnlock;
      x.xCheckReservedLock = sealableCheckReservedLock;
      x.xFileControl = sealableFileControl;
      x.xSectorSize = sealableSectorSize;
      x.xDeviceCharacteristics = sealableDeviceCharacteristics;
      if (v >= 2) {
        x.xShmMap = sealableShmMap;
        x.xShmLock = sealableShmLock;
        x.xShmBarrier = sealableShmBarrier;
        x.xShmUnmap = sealableShmUnmap;
      }
      if (v >= 3) {
        x.xFetch = sealableFetch;
        x.xUnfetch = sealableUnfetch;
      }
    }
    return m;
  }();
  return &all[static_cast<std::size_t>(std::clamp(version, 1, 3) - 1)];
}

int openSealable(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return engineVfs->xOpen(engineVfs, name, file, flags, outFlags);
  auto* wrapper = new (file) SealableFile{};
  sqlite3_file* inner = wrapper->inner();
  inner->pMethods = nullptr;
  const int rc = engineVfs->xOpen(engineVfs, name, inner, flags, outFlags);
  // The engine closes a file whose object has methods even when its open failed.
  wrapper->base.pMethods = inner->pMethods ? sealableMethods(inner->pMethods->iVersion) : nullptr;
  return rc;
}

// The wrapper of the connection's main database file; none when it is not one.
SealableFile* mainFileOf(sqlite3* db) {
  sqlite3_file* f = nullptr;
  if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
      !f->pMethods || f->pMethods->xClose != sealableClose)
    return nullptr;
  return sealable(f);
}

}  // namespace

const char* layerVfs() {
  static const char* const name = [] {
    static sqlite3_vfs vfs{};
    engineVfs = sqlite3_vfs_find(nullptr);
    // The engine's own layer, whose methods read their own settings from the same places.
    vfs = *engineVfs;
    vfs.zName = "dao-no-rollback-journal";
    vfs.xAccess = accessWithoutRollbackJournals;
    vfs.szOsFile = static_cast<int>(kInnerAt) + engineVfs->szOsFile;
    vfs.xOpen = openSealable;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return static_cast<const char*>(nullptr);
    return vfs.zName;
  }();
  return name;
}

bool readMainFile(SealableFile* f, unsigned char* out, int size, std::int64_t at, std::int64_t* fileSize) {
  if (!f) return false;
  sqlite3_file* inner = f->inner();
  if (fileSize) {
    sqlite3_int64 bytes = 0;
    if (inner->pMethods->xFileSize(inner, &bytes) != SQLITE_OK) return false;
    *fileSize = bytes;
  }
  return inner->pMethods->xRead(inner, out, size, at) == SQLITE_OK;
}

void sealMainFile(sqlite3* db) {
  if (SealableFile* f = mainFileOf(db)) f->sealed = true;
}

FirstPageWrittenBack takeFirstPageWrittenBack(sqlite3* db) {
  SealableFile* f = mainFileOf(db);
  if (!f || !f->watch) return {};
  FirstPageWrittenBack out = f->watch->last;
  f->watch->last = {};
  // A refusal stays: the file stays sealed.
  f->watch->last.refused = out.refused;
  f->watch->last.moved = out.moved;
  f->watch->last.writtenInto = out.writtenInto;
  return out;
}

WriteBacksHeld::WriteBacksHeld(SealableFile* f, int waitMs) {
  if (!f || !f->index || innerMethods(&f->base).iVersion < 2) return;
  sqlite3_file* inner = f->inner();
  for (int waited = 0;; ++waited) {
    const int rc =
        inner->pMethods->xShmLock(inner, kWriteBackLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
    if (rc == SQLITE_OK) {
      file_ = inner;
      state_ = State::Held;
      return;
    }
    if (rc != SQLITE_BUSY || waited >= waitMs) {
      state_ = State::Busy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

WriteBacksHeld::~WriteBacksHeld() {
  if (file_) file_->pMethods->xShmLock(file_, kWriteBackLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
}

bool readJournalIndex(SealableFile* f, JournalIndex& out) {
  return f && f->index && readIndexAt(f->index, out);
}

// --- the judgement -------------------------------------------------------------------------------

namespace {

namespace fs = std::filesystem;

// How long a look at the file waits for another program's write-back to end: one of a save takes
// a few milliseconds; a longer one is looked at again later.
constexpr int kWriteBackWaitMs = 100;

// Whether count `a` comes after count `b`: the counts run on through their wrap.
bool countAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

bool readFirstPage(SealableFile* f, FirstPage& out) {
  return readMainFile(f, out.data(), static_cast<int>(out.size()), 0);
}

// A file as the file system knows it: a copy put in place moves its change time on.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t changedSec = 0, changedNsec = 0, size = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
  // The same file, not changed since: a copy put in place moves the change time on.
  bool sameUnchanged(const FileState& o) const {
    return device == o.device && inode == o.inode && changedSec == o.changedSec &&
           changedNsec == o.changedNsec;
  }
};

std::optional<FileState> fileStateOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileState{st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_ctim.tv_sec),
                   static_cast<std::int64_t>(st.st_ctim.tv_nsec), static_cast<std::int64_t>(st.st_size)};
}

// --- the refusal mark --------------------------------------------------------------------------
//
// A few lines of text: a line for the reader, then "journal <salts in hex>" and "file <device>
// <inode> <change time: seconds> <nanoseconds>", each when the mark names it.

constexpr const char* kMarkEnd = "-refused";
constexpr const char* kMarkNote =
    "Left by a program of the road suite: the project file beside it was replaced while the program "
    "had it open, and the saves it could not write into it were refused. Opening the project says "
    "what to do.";

struct RefusalMark {
  std::optional<JournalRun> journal;
  std::optional<FileState> file;  // device, inode and change time (the size is not kept)

  bool namesFile(const fs::path& at) const {
    const std::optional<FileState> now = file ? fileStateOf(at) : std::nullopt;
    return now && now->sameUnchanged(*file);
  }
  // Whether the journal `wal` is still of the run the mark names.
  bool namesJournal(const fs::path& wal) const { return journal && journalRunOf(wal) == journal; }
};

std::string hexOf(const JournalRun& run) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : run) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::optional<JournalRun> runOfHex(const std::string& hex) {
  JournalRun run{};
  if (hex.size() != 2 * run.size()) return std::nullopt;
  for (std::size_t i = 0; i < run.size(); ++i) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + 2 * i, "%2x", &value) != 1) return std::nullopt;
    run[i] = static_cast<unsigned char>(value);
  }
  return run;
}

// The mark at `mark`; none when there is none. Whatever else stands under its name (a folder, a
// pipe) is no mark, and is never opened in a way that could wait.
std::optional<RefusalMark> readMark(const fs::path& mark) {
  struct stat st {};
  if (::lstat(mark.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const int fd = ::open(mark.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text(4096, '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
  ::close(fd);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  RefusalMark out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "journal") {
      std::string hex;
      words >> hex;
      out.journal = runOfHex(hex);
    } else if (what == "file") {
      FileState f;
      unsigned long long device = 0, inode = 0;
      if (words >> device >> inode >> f.changedSec >> f.changedNsec) {
        f.device = static_cast<dev_t>(device);
        f.inode = static_cast<ino_t>(inode);
        out.file = f;
      }
    }
  }
  return out;
}

// Writes the mark whole beside its place and renames it there. A mark that cannot be written is
// left unwritten: the refusal itself stands.
void writeMark(const fs::path& mark, const RefusalMark& m) {
  std::string text = std::string(kMarkNote) + "\n";
  if (m.journal) text += "journal " + hexOf(*m.journal) + "\n";
  if (m.file)
    text += "file " + std::to_string(static_cast<unsigned long long>(m.file->device)) + " " +
            std::to_string(static_cast<unsigned long long>(m.file->inode)) + " " +
            std::to_string(m.file->changedSec) + " " + std::to_string(m.file->changedNsec) + "\n";
  const fs::path part = sys::partFile(mark);
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      std::error_code ec;
      fs::remove(part, ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(part, mark, ec);
  if (ec) fs::remove(part, ec);
}

fs::path journalOf(const fs::path& file) {
  fs::path wal = file;
  wal += "-wal";
  return wal;
}

}  // namespace

fs::path refusalMarkOf(const fs::path& file) {
  fs::path mark = file;
  mark += kMarkEnd;
  return mark;
}

void refuseMarkedFile(const fs::path& file, const std::string& name) {
  const std::optional<RefusalMark> mark = readMark(refusalMarkOf(file));
  if (!mark || !mark->namesFile(file)) return;
  throw Error(err::kDamaged, "'" + name +
                                 "' may hold part of saves that were refused when it was replaced while a "
                                 "program had it open ('" +
                                 name + kMarkEnd +
                                 "' beside it says so): the file was not opened, and nothing was changed. "
                                 "Put the copy in place again, then open the project.");
}

void refuseMarkedJournal(const fs::path& file, const std::string& name) {
  const std::optional<RefusalMark> mark = readMark(refusalMarkOf(file));
  if (!mark) return;
  if (mark->namesJournal(journalOf(file)))
    throw Error(err::kDamaged, "The journal '" + name + "-wal' beside '" + name +
                                   "' holds saves that were refused when the file was replaced while a "
                                   "program had it open ('" +
                                   name + kMarkEnd +
                                   "' beside it says so): they do not belong to the file now in its "
                                   "place. The file was not opened, and nothing was changed. Without "
                                   "that journal beside it, the file opens as it is.");
}

void removeStaleMark(const fs::path& file) {
  const fs::path markPath = refusalMarkOf(file);
  const std::optional<RefusalMark> mark = readMark(markPath);
  // Nothing the mark names is there any more: another file is in place, and the journal is gone or
  // started again.
  if (!mark || mark->namesFile(file) || mark->namesJournal(journalOf(file))) return;
  std::error_code ec;
  fs::remove(markPath, ec);
}

void guardWriteBacks(sqlite3* db, FileGuard* guard) {
  SealableFile* f = mainFileOf(db);
  if (f) f->guard = guard;
  if (guard) guard->file_ = f;
}

FileGuard::~FileGuard() { stop(); }

void FileGuard::start(sqlite3* db, const fs::path& path, const fs::path& real, std::string key) {
  db_ = db;
  path_ = path;
  wal_ = journalOf(real);
  mark_ = refusalMarkOf(real);
  keyText_ = std::move(key);
  guardWriteBacks(db, this);
}

void FileGuard::stop() {
  if (file_) file_->guard = nullptr;
  file_ = nullptr;
  db_ = nullptr;
  key_.reset();
  OPENSSL_cleanse(keyText_.data(), keyText_.size());
  keyText_.clear();
}

FileKey* FileGuard::key() {
  if (!key_ && pageCipherAvailable()) key_ = std::make_unique<FileKey>(keyText_, knownFirst_.data());
  return key_.get();
}

void FileGuard::knowFile() {
  struct stat st {};
  const char* engineFile = sqlite3_db_filename(db_, "main");
  fileKnown_ = engineFile && ::stat(engineFile, &st) == 0;
  if (fileKnown_) {
    device_ = st.st_dev;
    inode_ = st.st_ino;
    openedChangeSec_ = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    openedChangeNsec_ = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
  }
}

bool FileGuard::writtenSinceOpen() const {
  const std::optional<FileState> now = fileStateOf(path_);
  return !now || now->changedSec != openedChangeSec_ || now->changedNsec != openedChangeNsec_;
}

bool FileGuard::stillAtPath() const {
  if (!fileKnown_) return true;
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

bool FileGuard::isFile(dev_t device, ino_t inode) const {
  return fileKnown_ && device == device_ && inode == inode_;
}

void FileGuard::knowFirstPage() {
  const WriteBacksHeld held(file_, kWriteBackWaitMs);
  if (held.state() == WriteBacksHeld::State::Busy && firstKnown_) return;
  FirstPage now{};
  if (!readFirstPage(file_, now)) return;
  knownFirst_ = now;
  firstKnown_ = true;
  JournalIndex index;
  runKnown_ = held.state() == WriteBacksHeld::State::Held && readJournalIndex(file_, index);
  if (runKnown_) knownRun_ = index.salts;
}

void FileGuard::knowRunWhileWriting() {
  JournalIndex index;
  runKnown_ = firstKnown_ && readJournalIndex(file_, index);
  if (runKnown_) knownRun_ = index.salts;
}

void FileGuard::wroteFirstPage(const FirstPageWrittenBack& wrote) {
  if (!wrote.written) return;
  knownFirst_ = wrote.page;
  firstKnown_ = true;
  runKnown_ = wrote.runKnown;
  if (runKnown_) knownRun_ = wrote.run;
}

// The page on disk, `now`, is not the known one: whether a write-back left it. `index` is the
// journal's, read while no write-back can run (none when the connection has no shared index).
FirstPageLook FileGuard::judge(const FirstPage& now, const std::optional<JournalIndex>& index) {
  FileKey* fileKey = key();
  if (!fileKey) return FirstPageLook::WrittenBack;  // as the open, it cannot tell
  const auto stampOf = [&](const unsigned char* page) -> std::optional<FileKey::FileStamp> {
    return fileKey->pageOk(page, 1) ? fileKey->fileStamp(page) : std::nullopt;
  };
  const std::optional<FileKey::FileStamp> is = stampOf(now.data()), was = stampOf(knownFirst_.data());
  if (!is) return FirstPageLook::Rewritten;  // another file's, or one being written
  // A file without a mark gets one in its first transaction.
  const bool later = !was || ((was->mark == 0 || is->mark == was->mark) && countAfter(is->count, was->count));
  if (!index) return later ? FirstPageLook::WrittenBack : FirstPageLook::Rewritten;
  const FirstPagesInJournal journal =
      firstPagesInJournal(wal_, now.data(), index->salts, index->pageSize, index->frames, index->writtenBack);
  JournalIndex after;
  if (!journal.whole || !readJournalIndex(file_, after) || after.salts != index->salts)
    return FirstPageLook::CannotTell;  // the journal started again as it was read
  // A write-back copies the journal's first page as it stands, with its own random IV: no copy of
  // the file made elsewhere has it.
  if (journal.holdsPage) return later ? FirstPageLook::WrittenBack : FirstPageLook::Rewritten;
  // In the run of the journal the known page stood beside, the page on disk is that one or one of
  // the run's own.
  if (runKnown_ && index->salts == knownRun_) return FirstPageLook::Rewritten;
  // The journal started again since: the page is the one a write-back of a run out of sight left,
  // which the first state of the journal's present run (if any) continues.
  if (!later) return FirstPageLook::Rewritten;
  if (!journal.first.empty()) {
    const std::optional<FileKey::FileStamp> next = stampOf(journal.first.data());
    if (!next || next->count != is->count + 1) return FirstPageLook::Rewritten;
  }
  return FirstPageLook::WrittenBack;
}

FirstPageLook FileGuard::look() {
  if (!firstKnown_ || !db_) return FirstPageLook::Known;
  FirstPage now{};
  if (readFirstPage(file_, now) && now == knownFirst_) return FirstPageLook::Known;

  // The first page changed: a write-back's, or something else's. Looked at while no write-back can
  // run, so that neither the page nor the journal's frames it is compared with change meanwhile.
  looking_ = true;
  FirstPageLook look = FirstPageLook::Rewritten;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const WriteBacksHeld held(file_, kWriteBackWaitMs);
    if (held.state() == WriteBacksHeld::State::Busy) {
      look = FirstPageLook::CannotTell;
      break;
    }
    // A file shorter than a page is being written (or was cut off): looked at again a moment later.
    if (!readFirstPage(file_, now)) {
      look = FirstPageLook::Rewritten;
      continue;
    }
    if (now == knownFirst_) {
      look = FirstPageLook::Known;
      break;
    }
    JournalIndex index;
    const bool indexed = held.state() == WriteBacksHeld::State::Held && readJournalIndex(file_, index);
    look = judge(now, indexed ? std::optional<JournalIndex>(index) : std::nullopt);
    if (look == FirstPageLook::WrittenBack) {
      knownFirst_ = now;
      runKnown_ = indexed;
      if (indexed) knownRun_ = index.salts;
    }
    // Without the index, a write-back may be writing the page as it is read, and with it, the
    // journal may have started again as its frames were read: either is looked at again.
    if (look == FirstPageLook::WrittenBack || (look == FirstPageLook::Rewritten && indexed)) break;
  }
  looking_ = false;
  return look;
}

BeforeFirstWrite FileGuard::beforeFirstWrite(const FirstPage* onDisk, const JournalIndex* index) {
  if (!stillAtPath()) return BeforeFirstWrite::Moved;
  // A file just made has no first page on disk before its first write-back.
  if (firstKnown_ && !(onDisk && *onDisk == knownFirst_)) {
    if (!onDisk) return BeforeFirstWrite::Rewritten;  // cut short: a copy being written
    looking_ = true;
    const FirstPageLook look = judge(*onDisk, index ? std::optional<JournalIndex>(*index) : std::nullopt);
    looking_ = false;
    if (look == FirstPageLook::Rewritten) return BeforeFirstWrite::Rewritten;
    if (look == FirstPageLook::CannotTell) return BeforeFirstWrite::Wait;
  }
  return markNames(index) ? BeforeFirstWrite::Rewritten : BeforeFirstWrite::Write;
}

bool FileGuard::marked() {
  JournalIndex index;
  return markNames(readJournalIndex(file_, index) ? &index : nullptr);
}

bool FileGuard::markNames(const JournalIndex* index) const {
  // While there is no mark, as nearly always, one look at its name.
  const std::optional<RefusalMark> mark = readMark(mark_);
  if (!mark) return false;
  if (mark->journal && index && index->salts == *mark->journal) return true;
  return mark->namesFile(path_);
}

void FileGuard::leaveMark(bool writtenInto) {
  if (!file_) return;
  RefusalMark mark;
  JournalIndex index;
  if (readJournalIndex(file_, index) && index.frames > index.finished) mark.journal = index.salts;
  if (writtenInto) {
    waitTillStill();
    mark.file = fileStateOf(path_);
  }
  // What a mark already there still names stays named.
  if (const std::optional<RefusalMark> before = readMark(mark_)) {
    if (!mark.file && before->namesFile(path_)) mark.file = before->file;
    if (!mark.journal && before->namesJournal(wal_)) mark.journal = before->journal;
  }
  if (mark.journal || mark.file) writeMark(mark_, mark);
}

void FileGuard::waitTillStill() const {
  constexpr auto kMoment = std::chrono::milliseconds(50);
  constexpr int kMoments = 60;  // three seconds
  std::optional<FileState> before = fileStateOf(path_);
  for (int i = 0; before && i < kMoments; ++i) {
    std::this_thread::sleep_for(kMoment);
    const std::optional<FileState> now = fileStateOf(path_);
    if (now == before) return;
    before = now;
  }
}

bool FileGuard::pagesWhole() {
  FileKey* fileKey = key();
  if (!fileKey || !db_) return false;
  const WriteBacksHeld held(file_, kWriteBackWaitMs);
  if (held.state() == WriteBacksHeld::State::Busy) return false;
  constexpr std::size_t kPage = FileKey::kPageSize, kRun = 64;
  std::int64_t size = 0;
  FirstPage first{};
  if (!readMainFile(file_, first.data(), static_cast<int>(kPage), 0, &size) || size <= 0 ||
      size % static_cast<std::int64_t>(kPage) != 0)
    return false;
  const std::uint64_t pages = static_cast<std::uint64_t>(size) / kPage;
  std::vector<unsigned char> run(kRun * kPage);
  for (std::uint64_t from = 0; from < pages; from += kRun) {
    const std::uint64_t count = std::min<std::uint64_t>(kRun, pages - from);
    if (!readMainFile(file_, run.data(), static_cast<int>(count * kPage),
                      static_cast<std::int64_t>(from * kPage)))
      return false;
    for (std::uint64_t k = 0; k < count; ++k)
      if (!fileKey->pageOk(run.data() + k * kPage, static_cast<std::uint32_t>(from + k + 1))) return false;
  }
  JournalIndex index;
  if (held.state() != WriteBacksHeld::State::Held || !readJournalIndex(file_, index)) return true;
  return framesPass(wal_, *fileKey, index.salts, index.pageSize, index.finished, index.frames);
}

}  // namespace dao::detail
