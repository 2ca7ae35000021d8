#include "platform/dao/detail/sqlite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <thread>

#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/error.h"

namespace dao::detail {

namespace {

// The file name of the connection's database, for a message.
std::string fileName(sqlite3* db) {
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  return file && *file ? std::filesystem::path(file).filename().string() : "The database";
}

// The engine keeps pages in memory that a file rewritten in place (a backup copied over it) no
// longer holds, and finds the mix of both damaged: that is named as what it is.
[[noreturn]] void damaged(sqlite3* db, std::string_view context, std::string_view why) {
  refuseIfRewritten(db);
  throw Error(err::kDamaged, (context.empty() ? std::string() : std::string(context) + ": ") + fileName(db) +
                                 " cannot be read: the project file is damaged (" + std::string(why) + ").");
}

// Whether a page read by the call into the engine that ended with `rc` failed its check
// (`failedBefore` is failedPageChecks() from before the call). The engine goes on with such a
// page as zeros, so the rows of that call must not reach the caller. A wrong password fails the
// check of the first page, and stays the wrong password's error.
bool pagesFailed(std::uint64_t failedBefore, int rc) {
  return failedPageChecks() != failedBefore && (rc & 0xff) != SQLITE_NOTADB;
}
constexpr std::string_view kPageFails = "a page of it fails its check";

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
    out.writtenBack = std::max(wordAt(record.data(), 0), wordAt(record.data(), sizeof(std::uint32_t)));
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
// engine holds the write-backs' lock on the shared index): the first page a write-back writes, and
// whether that page is still on disk as the write-back ends (see FirstPageWrittenBack).

// What the watch of the write-backs keeps, apart from the file object: the engine makes every
// file object of the layer (a statement's journal among them) of the size of the largest, and
// clears it.
struct WriteBackWatch {
  bool wroteFirst = false;    // the running write-back wrote the first page (`written`)
  bool firstChecked = false;  // and it was read back as the write-back ended
  std::array<unsigned char, FileKey::kPageSize> written{};
  FirstPageWrittenBack last;  // what the last write-back that wrote the first page left
};

struct SealableFile {
  sqlite3_file base;  // its methods are sealableMethods
  // The first region of the shared journal index, while the engine has it mapped.
  volatile void* index = nullptr;
  bool sealed = false;
  bool writingBack = false;         // the engine holds the write-backs' lock
  WriteBackWatch* watch = nullptr;  // made as the first write-back begins
  sqlite3_file* inner();
};

// Where the engine's own file object begins, aligned for any member it has.
constexpr std::size_t kInnerAt = (sizeof(SealableFile) + 15) / 16 * 16;

sqlite3_file* SealableFile::inner() {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kInnerAt);
}

SealableFile* sealable(sqlite3_file* f) { return reinterpret_cast<SealableFile*>(f); }
sqlite3_file* innerOf(sqlite3_file* f) { return sealable(f)->inner(); }
const sqlite3_io_methods& innerMethods(sqlite3_file* f) { return *innerOf(f)->pMethods; }

int sealableClose(sqlite3_file* f) {
  const int rc = innerMethods(f).xClose(innerOf(f));
  delete sealable(f)->watch;
  sealable(f)->~SealableFile();
  return rc;
}
int sealableRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
  return innerMethods(f).xRead(innerOf(f), out, amount, at);
}
int sealableWrite(sqlite3_file* f, const void* in, int amount, sqlite3_int64 at) {
  SealableFile* s = sealable(f);
  if (s->sealed) return SQLITE_IOERR_WRITE;
  const int rc = innerMethods(f).xWrite(innerOf(f), in, amount, at);
  if (at == 0 && s->writingBack && s->watch && rc == SQLITE_OK &&
      amount >= static_cast<int>(FileKey::kPageSize)) {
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
  w->last.rewritten = true;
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
    if (WriteBackWatch* w = s->watch; w && w->wroteFirst && !w->last.rewritten) {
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
    if (s->watch) s->watch->wroteFirst = false;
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

bool readMainFile(sqlite3* db, unsigned char* out, int size, std::int64_t at, std::int64_t* fileSize) {
  SealableFile* f = mainFileOf(db);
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
  // A rewrite found stays found: the file stays sealed.
  f->watch->last.rewritten = out.rewritten;
  return out;
}

WriteBacksHeld::WriteBacksHeld(sqlite3* db, int waitMs) {
  SealableFile* f = mainFileOf(db);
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

bool readJournalIndex(sqlite3* db, JournalIndex& out) {
  SealableFile* f = mainFileOf(db);
  return f && f->index && readIndexAt(f->index, out);
}

std::string readOnlyMessage(const std::string& name) {
  return "'" + name + "' is read-only: nothing can be saved in it. " + kMakeWritable;
}

Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  const char* tail = nullptr;
  const std::uint64_t failedBefore = failedPageChecks();
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s_, &tail);
  if (pagesFailed(failedBefore, rc)) [[unlikely]] {
    reset();
    damaged(db, {}, kPageFails);
  }
  if (rc != SQLITE_OK) {
    s_ = nullptr;
    fail(db, rc);
  }
  if (!s_) throw Error(err::kSyntaxError, "The statement is empty.");
  // One statement only: a second one after a ';' is refused, never run.
  for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      reset();
      throw Error(err::kSyntaxError, "Only one statement can be run at a time.");
    }
  }
}

Stmt& Stmt::operator=(Stmt&& o) noexcept {
  if (this != &o) {
    reset();
    db_ = o.db_;
    s_ = o.s_;
    o.s_ = nullptr;
  }
  return *this;
}

void Stmt::reset() {
  if (s_) sqlite3_finalize(s_);
  s_ = nullptr;
}

void Stmt::bind(int i, const Value& v) {
  int rc = SQLITE_OK;
  switch (v.kind()) {
    case Value::Kind::Null:
      rc = sqlite3_bind_null(s_, i);
      break;
    case Value::Kind::Bool:
      rc = sqlite3_bind_int(s_, i, v.asBool() ? 1 : 0);
      break;
    case Value::Kind::Int:
      rc = sqlite3_bind_int64(s_, i, v.asInt());
      break;
    case Value::Kind::Float:
      rc = sqlite3_bind_double(s_, i, v.asFloat());
      break;
    case Value::Kind::Double:
      rc = sqlite3_bind_double(s_, i, v.asDouble());
      break;
    case Value::Kind::Text:
      rc = sqlite3_bind_text(s_, i, v.asText().data(), static_cast<int>(v.asText().size()), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) fail(db_, rc);
}

void Stmt::bindAll(const std::vector<Value>& params) {
  int n = sqlite3_bind_parameter_count(s_);
  if (n != static_cast<int>(params.size()))
    throw Error(err::kInvalidArgument, "The statement takes " + std::to_string(n) + " parameters, " +
                                           std::to_string(params.size()) + " were given.");
  for (int i = 0; i < n; ++i) bind(i + 1, params[i]);
}

bool Stmt::step() {
  const std::uint64_t failedBefore = failedPageChecks();
  const int rc = sqlite3_step(s_);
  if (pagesFailed(failedBefore, rc)) [[unlikely]] {
    sqlite3_reset(s_);
    damaged(db_, {}, kPageFails);
  }
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(s_);
  fail(db_, rc);
}

void Stmt::rewind() {
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

namespace {

std::string after(std::string_view msg, std::string_view prefix) {
  auto p = msg.find(prefix);
  if (p == std::string_view::npos) return {};
  return std::string(msg.substr(p + prefix.size()));
}

}  // namespace

void fail(sqlite3* db, int rc, std::string_view context) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  std::string ctx = context.empty() ? std::string() : std::string(context) + ": ";
  // A disk without room shows as the engine's "full" or as a failed write of the journal or its
  // index; either way a user's words say what to do.
  const int sysErr = db ? sqlite3_system_errno(db) : 0;
  if ((rc & 0xff) == SQLITE_FULL || ((rc & 0xff) == SQLITE_IOERR && (sysErr == ENOSPC || sysErr == EDQUOT)))
    throw Error(err::kDiskFull, ctx + "The disk holding '" + fileName(db) + "' is full: nothing was saved.");
  switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
      if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY) {
        throw Error(err::kDuplicateKey, ctx + "The change would put a duplicate value into a unique index (" +
                                            after(msg, "failed: ") + ").");
      }
      if (ext == SQLITE_CONSTRAINT_CHECK) {
        std::string name = after(msg, "failed: ");
        if (name.rfind("len_", 0) == 0)
          throw Error(err::kFieldTooSmall,
                      ctx + "The field '" + name.substr(4) + "' is too small for the text given.");
        if (name.rfind("rng_", 0) == 0)
          throw Error(err::kOverflow,
                      ctx + "Overflow: the value does not fit field '" + name.substr(4) + "'.");
      }
      throw Error(err::kConversion, ctx + msg);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      throw Error(err::kFileInUse,
                  ctx + fileName(db) +
                      " is in use by another program; nothing was changed. Try again when that "
                      "program is done.");
    case SQLITE_CORRUPT:
      damaged(db, context, msg);
    case SQLITE_READONLY:
      throw Error(err::kReadOnly, ctx + readOnlyMessage(fileName(db)));
    case SQLITE_NOTADB:
      throw Error(err::kBadPassword,
                  ctx + "Not a valid password, or the file is not a database of this kind.");
    case SQLITE_CANTOPEN:
      throw Error(err::kFileNotFound, ctx + "Could not open the database file.");
    default:
      break;
  }
  if (msg.rfind("no such table: ", 0) == 0)
    throw Error(err::kObjectNotFound,
                ctx + "Could not find the table '" + after(msg, "no such table: ") + "'.");
  if (msg.rfind("no such column: ", 0) == 0)
    throw Error(err::kItemNotFound,
                ctx + "Could not find the field '" + after(msg, "no such column: ") + "'.");
  if (msg.find("already exists") != std::string::npos && msg.rfind("table", 0) == 0)
    throw Error(err::kTableExists, ctx + "The table already exists (" + msg + ").");
  if (msg.find("already exists") != std::string::npos && msg.rfind("index", 0) == 0)
    throw Error(err::kIndexExists, ctx + "The index already exists (" + msg + ").");
  if (msg.rfind("duplicate column name", 0) == 0)
    throw Error(err::kFieldExists, ctx + "The field already exists (" + msg + ").");
  if (msg.find("syntax error") != std::string::npos || msg.rfind("near ", 0) == 0)
    throw Error(err::kSyntaxError, ctx + "Syntax error in the statement (" + msg + ").");
  throw Error(err::kEngine, ctx + msg);
}

void exec(sqlite3* db, std::string_view sql) {
  Stmt s(db, sql);
  while (s.step()) {
  }
}

std::string quoteId(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void checkName(std::string_view name, const char* what) {
  bool ok = !name.empty() && name.size() <= 64 && name.front() != ' ';
  for (unsigned char c : name)
    if (c < 32 || c == '"' || c == '.' || c == '[' || c == ']' || c == '`' || c == '!') ok = false;
  if (!ok)
    throw Error(err::kInvalidArgument, std::string("Invalid ") + what + " name '" + std::string(name) + "'.");
}

std::string columnSql(const FieldDef& f) {
  std::string q = quoteId(f.name);
  auto check = [&](const char* prefix, const std::string& cond) {
    return " CONSTRAINT " + quoteId(std::string(prefix) + f.name) + " CHECK(" + cond + ")";
  };
  switch (f.type) {
    case FieldType::YesNo:
      return q + " BOOLEAN" + check("rng_", q + " IN (-1, 0, 1)");
    case FieldType::Byte:
      return q + " TINYINT" + check("rng_", q + " BETWEEN 0 AND 255");
    case FieldType::Integer:
      return q + " SMALLINT" + check("rng_", q + " BETWEEN -32768 AND 32767");
    case FieldType::Long:
      return q + " INTEGER" + check("rng_", q + " BETWEEN -2147483648 AND 2147483647");
    case FieldType::Single:
      return q + " FLOAT";
    case FieldType::Double:
      return q + " DOUBLE";
    case FieldType::Text:
      return q + " VARCHAR(" + std::to_string(f.size) + ") COLLATE NOCASE" +
             check("len_", "length(" + q + ") <= " + std::to_string(f.size));
  }
  return q;
}

bool typeFromDecl(std::string_view declType, FieldDef& out) {
  std::string d = sys::toLower(declType);
  if (d.empty()) return false;
  auto paren = d.find('(');
  std::string base = d.substr(0, paren);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int size = 0;
  if (paren != std::string::npos) size = std::atoi(d.c_str() + paren + 1);
  if (base == "boolean")
    out.type = FieldType::YesNo;
  else if (base == "tinyint")
    out.type = FieldType::Byte;
  else if (base == "smallint")
    out.type = FieldType::Integer;
  else if (base == "integer")
    out.type = FieldType::Long;
  else if (base == "float")
    out.type = FieldType::Single;
  else if (base == "double")
    out.type = FieldType::Double;
  else if (base == "varchar") {
    out.type = FieldType::Text;
    out.size = size > 0 ? size : 255;
    return true;
  } else if (d.find("int") != std::string::npos)
    out.type = FieldType::Long;
  else if (d.find("char") != std::string::npos || d.find("text") != std::string::npos ||
           d.find("clob") != std::string::npos) {
    out.type = FieldType::Text;
    out.size = 255;
    return true;
  } else
    out.type = FieldType::Double;
  out.size = 0;
  return true;
}

FieldDef fieldFromDecl(std::string name, std::string_view declType) {
  FieldDef f;
  f.name = std::move(name);
  if (!typeFromDecl(declType, f)) {
    f.type = FieldType::Text;
    f.size = 255;
  }
  return f;
}

Value readColumn(sqlite3_stmt* s, int i, const FieldDef* f) {
  int t = sqlite3_column_type(s, i);
  if (t == SQLITE_NULL) return {};
  if (f) {
    switch (f->type) {
      case FieldType::YesNo:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Value(sqlite3_column_double(s, i) != 0);
        break;
      case FieldType::Byte:
      case FieldType::Integer:
      case FieldType::Long:
        if (t == SQLITE_INTEGER) return Value(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
        break;
      case FieldType::Single:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
          return Value(static_cast<float>(sqlite3_column_double(s, i)));
        break;
      case FieldType::Double:
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Value(sqlite3_column_double(s, i));
        break;
      case FieldType::Text:
        break;
    }
  }
  switch (t) {
    case SQLITE_INTEGER:
      return Value(static_cast<std::int64_t>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(s, i));
    default: {
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      return Value(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, i))));
    }
  }
}

int compareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

namespace {
int rank(const Value& v) {
  if (v.isNull()) return 0;
  if (v.isText()) return 2;
  return 1;
}
}  // namespace

int compareKey(const Value& a, const Value& b) {
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) return 0;
  if (ra == 2) return compareNoCase(a.asText(), b.asText());
  if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int)
    return a.asInt() < b.asInt() ? -1 : (a.asInt() > b.asInt() ? 1 : 0);
  double x = a.toDouble(), y = b.toDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace dao::detail
