#include "platform/dao/detail/fileguard.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dao/detail/filecheck.h"
#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/error.h"
#include "platform/sys/sys.h"

namespace dao::detail {

namespace {

sqlite3_vfs* engineVfs = nullptr;

// The guard's `stat` of a path (usePathStat).
PathStat pathStatInUse = nullptr;
int statPath(const char* path, struct stat* out) {
  return pathStatInUse ? pathStatInUse(path, out) : ::stat(path, out);
}

// The guard's `lseek` for a file's holes and data (useHoleSeek).
HoleSeek holeSeekInUse = nullptr;
off_t seekHoleOrData(int fd, off_t from, int whence) {
  return holeSeekInUse ? holeSeekInUse(fd, from, whence) : ::lseek(fd, from, whence);
}

// The engine takes a database file's device and inode by `fstat` of the descriptor it opened (or
// took again from an earlier connection of the process) as it opens the file: the layer takes the
// descriptor and the identity from that very call, while its own open of a database file runs on
// this thread.
sqlite3_syscall_ptr engineFstat = nullptr;
thread_local SealableFile* beingOpened = nullptr;
int fstatSeen(int fd, struct stat* out);

// The engine maps its index of a journal through its own `mmap`, from the descriptor it opened the
// index by (shared by every connection of the process on the file): the layer takes the identity of
// the file behind each mapping at its start there, and looks it up by the address the engine hands
// a connection. An index removed and made again at its name is another file; the mapping stays the
// one the engine opened.
sqlite3_syscall_ptr engineMmap = nullptr, engineMunmap = nullptr;
struct MappedFile {
  dev_t device = 0;
  ino_t inode = 0;
};
std::mutex mappedLock;
std::unordered_map<const void*, MappedFile>& mappedFiles() {
  static std::unordered_map<const void*, MappedFile> all;
  return all;
}
void* mmapSeen(void* at, std::size_t size, int protection, int flags, int fd, off_t offset) {
  void* const mapped = reinterpret_cast<void* (*)(void*, std::size_t, int, int, int, off_t)>(engineMmap)(
      at, size, protection, flags, fd, offset);
  struct stat st {};
  if (mapped != MAP_FAILED && offset == 0 && (flags & MAP_SHARED) && ::fstat(fd, &st) == 0) {
    const std::lock_guard<std::mutex> hold(mappedLock);
    mappedFiles()[mapped] = {st.st_dev, st.st_ino};
  }
  return mapped;
}
int munmapSeen(void* at, std::size_t size) {
  {
    const std::lock_guard<std::mutex> hold(mappedLock);
    mappedFiles().erase(at);
  }
  return reinterpret_cast<int (*)(void*, std::size_t)>(engineMunmap)(at, size);
}

// Whether `name` is a name before `end`, and ends with it.
bool namedBefore(const char* name, std::string_view end) {
  const std::string_view n(name ? name : "");
  return n.size() > end.size() && n.substr(n.size() - end.size()) == end;
}

bool isRollbackJournal(const char* name) { return namedBefore(name, "-journal"); }

int accessWithoutRollbackJournals(sqlite3_vfs*, const char* name, int flags, int* out) {
  if (isRollbackJournal(name)) {
    *out = 0;
    return SQLITE_OK;
  }
  return engineVfs->xAccess(engineVfs, name, flags, out);
}

bool isWriteAheadJournal(const char* name) { return namedBefore(name, "-wal"); }

// The database file whose close on this thread has just judged it may delete the file's journal
// (see sealableFileControl); the engine closes the file after the delete.
thread_local const SealableFile* closeMayDelete = nullptr;
// A file is being made on this thread (MakingAFile).
thread_local bool makingAFile = false;

// --- the shared journal index --------------------------------------------------------------------
//
// The engine's index of the write-ahead journal, in the first region of the memory every program
// with the file open maps: two copies of a header of 48 bytes (the second written first, so that
// a reader that finds both alike has a whole one), then the write-backs' own record. Words in the
// machine's order.

constexpr std::size_t kIndexHeader = 48;
// The header's count of changes (moved on by every commit), and its checksum over what comes before.
constexpr std::size_t kIndexChangesAt = 8, kIndexChecksumAt = 40;
constexpr std::uint32_t kIndexVersion = 3007000;
constexpr std::size_t kWrittenBackAt = 96, kWriteBackBegunAt = 128;
// The word after the write-backs' record, which the engine leaves unused: the layer's count of
// write-back counts taken back, moved on by every take-back after the count goes (see takeBacks).
constexpr std::size_t kTakeBacksAt = 132;
// The engine's locks on the index: the writer's, then the write-backs', then (after one for
// rebuilding the index) one for each of the five readers.
constexpr int kWriterLock = 0, kWriteBackLock = 1, kFirstReaderLock = 3, kReaderLocks = 5;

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
    out.changes = wordAt(first.data(), 8);
    std::memcpy(out.salts.data(), first.data() + 32, out.salts.size());
    out.finished = wordAt(record.data(), 0);
    out.writtenBack = std::max(out.finished, wordAt(record.data(), sizeof(std::uint32_t)));
    return true;
  }
  return false;
}

// --- a database file and its journal behind a switch ---------------------------------------------
//
// A database file the layer opens is the engine's own file object, wrapped: every call goes on to
// it unchanged, but once the layer has sealed the file (it found the file rewritten under the
// connection, or no longer at its path), writes into it and cuts of it fail. The engine then cannot
// write a journal's pages into a file they no longer belong to, neither in a write-back nor as its
// last connection closes; and a file sealed for a refusal never gets the exclusive lock under which
// the engine's close deletes the journal and its index by name.
//
// It also watches the engine's own write-backs of the journal into the file (which run while the
// engine holds the write-backs' lock on the shared index): as a write-back is about to make its
// first write, the connection's guard judges the first page on disk
// (FileGuard::beforeFirstWrite); and as the write-back ends, the first page it wrote, or the one
// judged when it wrote none, must still be on disk (see FirstPageWrittenBack).
//
// The write-ahead journal is wrapped too: the frame that commits a transaction goes into it only
// while the path names the connection's file, and once the journal's sync after it finds the path
// naming another file, the frame is made unreadable before the engine shows the commit to any
// program.

}  // namespace

// What the watch of the write-backs keeps, apart from the file object: the engine makes every
// file object of the layer (a statement's journal among them) of the size of the largest, and
// clears it.
struct WriteBackWatch {
  bool judged = false;  // the running write-back had the file judged before its first write
  // Nothing was proved of the file (the path could not be told, a read failed, the file was found
  // cut): the write-back writes, cuts and restarts nothing more, and counts no frame written back.
  bool putOff = false;
  // The size the file has at least while the running write-back writes: its size as judged before
  // the first write, then as the write-back's own writes and its cut to size leave it.
  std::int64_t atLeast = 0;
  bool judgedPageKnown = false;
  FirstPage judgedPage{};   // the first page on disk as it was judged
  bool wroteAny = false;    // the running write-back wrote into the file
  bool wroteFirst = false;  // it wrote the first page (`written`)
  bool endChecked = false;  // and the file was looked at as it ended, after its last write
  // and every page it wrote was read back, and the file asked for a hole, after its last write
  bool pagesChecked = false;
  std::int64_t cutTo = -1;  // the size its own cut to size left (-1: none made)
  // The engine's own handle of the journal, and the run the write-back began on (the index's, as
  // judged before the first write); null where either is not known.
  sqlite3_file* journal = nullptr;
  JournalRun run{};
  FirstPage written{};
  std::vector<PageWritten> pages;  // what the running write-back wrote
  FirstPageWrittenBack last;       // what the last write-back that wrote the first page left
};

// A transaction a connection committed into the journal: the run, and where the header of its first
// frame and of the frame that commits it lie.
struct OwnCommit {
  JournalRun run{};
  std::int64_t first = 0, commit = 0;
};

// What a connection wrote into its journal itself, and what it saw of the journal at the path: what
// a move found later may name, and what it must leave alone.
struct OwnJournal {
  std::optional<JournalRun> run;        // the run of the last frame the connection wrote
  std::int64_t txFirst = -1;            // the first frame's header of the transaction under way; -1: none yet
  std::vector<OwnCommit> unreturned;    // committed since the connection's last step that returned
  std::optional<OwnCommit> lastCommit;  // its latest commit, returned or not
  // The run, and its committed frames, as a write-back of the connection found them when it was
  // judged at the path.
  std::optional<std::pair<JournalRun, std::uint32_t>> seen;
};

struct SealableFile {
  sqlite3_file base;  // its methods are sealableMethods
  // The first region of the shared journal index, while the engine has it mapped.
  volatile void* index = nullptr;
  bool sealed = false;
  bool refused = false;             // sealed for a file no longer the connection's (Seal::Refused)
  bool foundMoved = false;          // a write into the journal found the path naming another file
  // A write into the journal found the journal's index at its name not the one the engine mapped.
  bool foundIndexReplaced = false;
  bool couldNotTell = false;        // a write into the journal could not tell what the path names
  bool writingBack = false;         // the engine holds the write-backs' lock
  bool writerHeld = false;          // the engine holds the writer's lock (a transaction, a write-back)
  WriteBackWatch* watch = nullptr;  // made as the first write-back begins
  FileGuard* guard = nullptr;       // asked before a write-back writes into the file
  sqlite3* db = nullptr;            // the connection, once its guard is set (guardWriteBacks)
  // The engine's descriptor of the file and the file's identity, as the engine took them by `fstat`
  // as it opened the file.
  bool identityKnown = false;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  // The identity of the journal's index the engine mapped (the file behind its first region), from
  // its first map on; while the close has not deleted it.
  bool indexKnown = false;
  dev_t indexDevice = 0;
  ino_t indexInode = 0;
  OwnJournal own;
  std::string journalName;  // the name of its write-ahead journal, as the engine names it
  sqlite3_file* inner();
};

// The layer's wrapper of a connection's write-ahead journal.
struct JournalFile {
  sqlite3_file base;  // its methods are journalMethods
  // The database file whose journal it is, once a transaction of the connection has begun.
  SealableFile* main = nullptr;
  // The first frame header that commits, written since the journal's last sync; -1 when none.
  std::int64_t commitAt = -1;
};

// Where the engine's own file object begins behind either wrapper, aligned for any member it has.
constexpr std::size_t kInnerAt = (std::max(sizeof(SealableFile), sizeof(JournalFile)) + 15) / 16 * 16;

sqlite3_file* SealableFile::inner() {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kInnerAt);
}

namespace {

int fstatSeen(int fd, struct stat* out) {
  const int rc = reinterpret_cast<int (*)(int, struct stat*)>(engineFstat)(fd, out);
  if (rc == 0 && beingOpened) {
    beingOpened->identityKnown = true;
    beingOpened->fd = fd;
    beingOpened->device = out->st_dev;
    beingOpened->inode = out->st_ino;
  }
  return rc;
}

}  // namespace

namespace {

SealableFile* sealable(sqlite3_file* f) { return reinterpret_cast<SealableFile*>(f); }

// The checksum of an index header `h` as the engine makes it, over the words before it in the
// machine's order.
std::pair<std::uint32_t, std::uint32_t> indexChecksumOf(const unsigned char* h) {
  std::uint32_t s1 = 0, s2 = 0;
  for (std::size_t at = 0; at < kIndexChecksumAt; at += 2 * sizeof(std::uint32_t)) {
    s1 += wordAt(h, at) + s2;
    s2 += wordAt(h, at + sizeof(std::uint32_t)) + s1;
  }
  return {s1, s2};
}

// Moves the index's header on as a commit does: its count of changes one on, its checksum made
// again, its second copy written first. An engine that finds its own copy of the header no longer
// the one in the index, as its next read begins, drops every page it keeps in memory, as after
// another program's save. Only under the writer's lock, which every commit holds as it writes the
// header; and only over a whole header (one cleared, or being made again, is rebuilt from the
// journal by the next engine to read it, which drops what it keeps then too).
void moveIndexHeaderOn(SealableFile* s) {
  auto* index = static_cast<volatile unsigned char*>(s->index);
  std::array<unsigned char, kIndexHeader> header{}, second{};
  copyVolatile(header.data(), index, kIndexHeader);
  copyVolatile(second.data(), index + kIndexHeader, kIndexHeader);
  const auto [s1, s2] = indexChecksumOf(header.data());
  if (header != second || wordAt(header.data(), 0) != kIndexVersion || header[12] == 0 ||
      wordAt(header.data(), kIndexChecksumAt) != s1 ||
      wordAt(header.data(), kIndexChecksumAt + sizeof(std::uint32_t)) != s2)
    return;
  const std::uint32_t changes = wordAt(header.data(), kIndexChangesAt) + 1;
  std::memcpy(header.data() + kIndexChangesAt, &changes, sizeof changes);
  const auto [n1, n2] = indexChecksumOf(header.data());
  std::memcpy(header.data() + kIndexChecksumAt, &n1, sizeof n1);
  std::memcpy(header.data() + kIndexChecksumAt + sizeof n1, &n2, sizeof n2);
  sqlite3_file* inner = s->inner();
  for (std::size_t i = 0; i < kIndexHeader; ++i) index[kIndexHeader + i] = header[i];
  inner->pMethods->xShmBarrier(inner);
  for (std::size_t i = 0; i < kIndexHeader; ++i) index[i] = header[i];
  inner->pMethods->xShmBarrier(inner);
}

// How a count of frames written back is taken back where the writer's lock cannot be had.
enum class TakeBack {
  // Only under the writer's lock: otherwise nothing is taken back, and the look that asked looks
  // again (or refuses its step).
  OnlyUnderTheWritersLock,
  // In any case (the engine has just counted frames the file at the path lacks, or a copy found to
  // continue the journal's run is left to it): the count goes for every program; the header moves
  // on with it where the lock can be had, and otherwise with the commit of the program holding it.
  Always,
};

// Takes back the count of the journal's frames written back into the file, for every program on the
// journal: they read every frame of the run from the journal again, never from the file, nor start
// the journal again over them, and the next write-back writes them all again; and under the
// writer's lock (this connection's engine's, or taken here, waiting up to `waitMs` for another
// program's save) the index's header moves on, so that no engine reads by the count from what it
// keeps in memory either. For a file at the path that is not the one the count stands for (cut,
// being copied, replaced, a copy of the state the run began on, or one that could not be told).
// Only while this connection holds off every other write-back (the writers of the count), through
// the engine's own write-back or WriteBacksHeld. Whether the count was taken back.
bool takeBackWrittenBack(SealableFile* s, TakeBack how, int waitMs) {
  sqlite3_file* inner = s->inner();
  if (!s->index || !inner->pMethods || inner->pMethods->iVersion < 2) return false;
  bool taken = false;
  for (int waited = 0; !s->writerHeld;) {
    const int rc = inner->pMethods->xShmLock(inner, kWriterLock, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE);
    taken = rc == SQLITE_OK;
    if (taken || rc != SQLITE_BUSY || waited++ >= waitMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool underTheLock = s->writerHeld || taken;
  if (underTheLock || how == TakeBack::Always) {
    // The count first: an engine that took it before it went finds the header moved on as it makes
    // sure of its snapshot, and begins its read again (but in the moment between the two).
    auto* index = static_cast<volatile unsigned char*>(s->index);
    for (std::size_t i = 0; i < sizeof(std::uint32_t); ++i) index[kWrittenBackAt + i] = 0;
    inner->pMethods->xShmBarrier(inner);
    // Then the number of take-backs, after the count: a transaction that finds it unchanged since
    // before its snapshot was fixed took no count that went (see FileGuard::takeBacks). Every
    // take-back holds off every write-back, so no two move it on at once.
    std::array<unsigned char, sizeof(std::uint32_t)> word{};
    copyVolatile(word.data(), index + kTakeBacksAt, word.size());
    const std::uint32_t takeBacks = wordAt(word.data(), 0) + 1;
    std::memcpy(word.data(), &takeBacks, word.size());
    for (std::size_t i = 0; i < word.size(); ++i) index[kTakeBacksAt + i] = word[i];
    inner->pMethods->xShmBarrier(inner);
    if (underTheLock) moveIndexHeaderOn(s);
  }
  if (taken) inner->pMethods->xShmLock(inner, kWriterLock, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
  return underTheLock || how == TakeBack::Always;
}
JournalFile* journalFile(sqlite3_file* f) { return reinterpret_cast<JournalFile*>(f); }
sqlite3_file* innerOf(sqlite3_file* f) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kInnerAt);
}
const sqlite3_io_methods& innerMethods(sqlite3_file* f) { return *innerOf(f)->pMethods; }

// What the path of the connection's file names (the file, while nothing is known).
PathLook whereIs(const SealableFile* s) { return s->guard ? s->guard->where() : PathLook::AtPath; }
bool atPath(const SealableFile* s) { return whereIs(s) == PathLook::AtPath; }

// A write-ahead journal is deleted by name only by the close that judged it may (its file its own,
// at its path, written back whole), judged once more at the delete itself, or as a file is made.
// The engine also deletes one it finds beside a file of no pages as it first reads it: a file the
// open's checks found whole reads so only once something cut it (`cp` cuts a file before it writes
// the copy), and with the journal would go the saves that returned to another program.
int deleteOnlyWhatACloseJudged(sqlite3_vfs*, const char* name, int syncDir) {
  if (isWriteAheadJournal(name) && !makingAFile) {
    const SealableFile* closing = closeMayDelete;
    closeMayDelete = nullptr;
    if (!closing || closing->journalName != name || !atPath(closing)) return SQLITE_IOERR_DELETE;
  }
  return engineVfs->xDelete(engineVfs, name, syncDir);
}

// The file is no longer the connection's: nothing more goes into it, nor into its journal, and
// neither is cut or deleted by it.
void sealRefused(SealableFile* s) { s->sealed = s->refused = true; }

int sealableClose(sqlite3_file* f) {
  if (sealable(f)->guard) sealable(f)->guard->fileClosed();
  if (closeMayDelete == sealable(f)) closeMayDelete = nullptr;
  const int rc = innerMethods(f).xClose(innerOf(f));
  delete sealable(f)->watch;
  sealable(f)->~SealableFile();
  return rc;
}
// The engine's reads that fail are counted (failedReadsOnThisThread): its full check answers one of a
// page with a finding, as it would a damaged page, and a check that met one proves nothing either way.
int readCounting(sqlite3_file* f, void* out, int amount, sqlite3_int64 at, std::uint64_t& failed) {
  const int rc = innerMethods(f).xRead(innerOf(f), out, amount, at);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) ++failed;
  return rc;
}
int sealableRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
  return readCounting(f, out, amount, at, failedReadsOnThisThread().file);
}
int journalRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
  return readCounting(f, out, amount, at, failedReadsOnThisThread().journal);
}
// As a write-back is about to make its first write into the file, at `at` (after the journal's sync
// and any wait for a reader): the guard judges the first page on disk, with the journal's index as
// it stands while this write-back holds off every other one. A file no longer the connection's is
// sealed before anything goes into it.
JournalFile* journalFileOf(sqlite3* db);
int judgeBeforeFirstWrite(SealableFile* s, std::int64_t at) {
  WriteBackWatch* w = s->watch;
  FirstPage onDisk{};
  std::int64_t size = 0;
  const FileRead read = readMainFile(s, onDisk.data(), static_cast<int>(onDisk.size()), 0, &size);
  const bool whole = read == FileRead::Whole;
  JournalIndex index;
  const bool indexed = s->index && readIndexAt(s->index, index);
  BeforeFirstWrite verdict = BeforeFirstWrite::Wait;
  try {
    verdict = s->guard->beforeFirstWrite(read, onDisk, size, indexed ? &index : nullptr, at);
  } catch (...) {
  }
  if (verdict == BeforeFirstWrite::Write) {
    w->judged = true;
    w->judgedPageKnown = whole;
    if (whole) w->judgedPage = onDisk;
    w->atLeast = whole ? size : 0;
    // Every committed frame of the run, as it stands while this write-back holds off every other
    // one, is the file's own: the path named the file as it was judged.
    if (indexed) {
      OwnJournal& own = s->own;
      const std::uint32_t before = own.seen && own.seen->first == index.salts ? own.seen->second : 0;
      own.seen = {index.salts, std::max(before, index.frames)};
    }
    JournalFile* journal = indexed ? journalFileOf(s->db) : nullptr;
    w->journal = journal ? innerOf(&journal->base) : nullptr;
    w->run = index.salts;
    return SQLITE_OK;
  }
  if (verdict != BeforeFirstWrite::Wait) {
    sealRefused(s);
    w->last = {};
    w->last.refused = true;
    w->last.moved = verdict == BeforeFirstWrite::Moved;
  } else {
    // Nothing proved of the file (or the count just taken back): put off, for the next step's look.
    w->putOff = true;
  }
  return SQLITE_IOERR_WRITE;
}

// Whether the file was cut while the running write-back writes it: it is shorter than its size as
// judged before the first write, or than the write-back's own writes and cut to size have left it
// (a write-back never makes a file shorter but by that cut). A write past the end of a file cut
// meanwhile, and the cut to size, would lengthen it again, leaving zeros where the cut took pages no
// frame rewrites: nothing more is written, and the write-back is put off, the frames staying in the
// journal. A size that cannot be read proves nothing, and puts it off the same way.
bool cutWhileWritten(SealableFile* s, std::int64_t size, bool sizeRead) {
  WriteBackWatch* w = s->watch;
  if (sizeRead && size >= w->atLeast) return false;
  w->putOff = true;
  return true;
}
bool foundCutWhileWritten(SealableFile* s) {
  sqlite3_int64 size = 0;
  sqlite3_file* inner = s->inner();
  const bool read = inner->pMethods->xFileSize(inner, &size) == SQLITE_OK;
  return cutWhileWritten(s, size, read);
}

// Whether, while the running write-back writes, the journal's index at its name is no longer the one
// the engine mapped (removed, or made anew by another program's open), or a `stat` of it cannot tell;
// or the journal's header, read through the engine's own handle, no longer holds the run the
// write-back began on. The engine lists the pages to write from the index it mapped, and reads each
// page's frame from the journal just before its write: once another program on an index of its own
// has started the journal again, the frames at those places are its new run's pages, and would go
// into the file in the places of this run's. Nothing more is written, and the write-back is put off
// as one that met a replaced index (no frame counted, the journal kept, no mark): the next step's
// look refuses by the index's words.
bool foundIndexReplacedWhileWritten(SealableFile* s) {
  WriteBackWatch* w = s->watch;
  bool replaced = s->guard->whereIsTheIndex() != PathLook::AtPath;
  if (!replaced && w->journal) {
    std::array<unsigned char, kJournalHeaderSize> header{};
    replaced = w->journal->pMethods->xRead(w->journal, header.data(), static_cast<int>(header.size()), 0) !=
                   SQLITE_OK ||
               std::memcmp(header.data() + kJournalRunAt, w->run.data(), w->run.size()) != 0;
  }
  if (replaced) w->putOff = true;
  return replaced;
}

int sealableWrite(sqlite3_file* f, const void* in, int amount, sqlite3_int64 at) {
  SealableFile* s = sealable(f);
  if (s->sealed) return SQLITE_IOERR_WRITE;
  WriteBackWatch* w = s->writingBack ? s->watch : nullptr;
  if (w && s->guard) {
    if (w->putOff) return SQLITE_IOERR_WRITE;
    if (!w->judged) {
      if (const int rc = judgeBeforeFirstWrite(s, at); rc != SQLITE_OK) return rc;
    } else if (foundCutWhileWritten(s) || foundIndexReplacedWhileWritten(s)) {
      return SQLITE_IOERR_WRITE;
    }
  }
  const int rc = innerMethods(f).xWrite(innerOf(f), in, amount, at);
  if (!w || rc != SQLITE_OK) return rc;
  w->atLeast = std::max<std::int64_t>(w->atLeast, at + amount);
  w->wroteAny = true;
  w->endChecked = w->pagesChecked = false;
  const auto* bytes = static_cast<const unsigned char*>(in);
  if (amount >= static_cast<int>(PageWritten{}.tail.size())) {
    PageWritten page;
    page.at = at + amount - static_cast<int>(page.tail.size());
    std::memcpy(page.tail.data(), bytes + amount - page.tail.size(), page.tail.size());
    w->pages.push_back(page);
  }
  if (at == 0 && amount >= static_cast<int>(FileKey::kPageSize)) {
    std::memcpy(w->written.data(), bytes, FileKey::kPageSize);
    w->wroteFirst = true;
  }
  return rc;
}

// As a write-back that wrote ends, while no other write-back can run: the path must still name the
// file, and the first page on disk must still be the one it wrote, or the one judged before its
// first write when it wrote none; otherwise something outside the engines moved or rewrote the file
// meanwhile (a backup copied over it), and the file is sealed before the write-back cuts it to its
// size and the journal is started again: the journal stays beside the copy, and the next open
// refuses it by name instead of taking a mixture of the two. A read of the page (or of the file's
// size) that fails proves nothing, as a `stat` that fails, nor does a file shorter than a page (cut,
// or cut first by a copy that has written nothing yet), or one with that page but shorter than the
// database it describes (cut to its first pages): the write-back is put off, and nothing is sealed.
void judgeWriteBackEnd(SealableFile* s) {
  WriteBackWatch* w = s->watch;
  const PathLook where = whereIs(s);
  // No proof of a move: the file is not cut nor the journal started again (the frames stay for the
  // next write-back), and nothing is sealed.
  if (where == PathLook::CannotTell) {
    w->putOff = true;
    return;
  }
  if (where == PathLook::Moved) {
    sealRefused(s);
    w->last = {};
    w->last.refused = w->last.moved = true;
    w->last.pages = std::move(w->pages);
    return;
  }
  // The journal's index at its name is another program's now, which may have started the journal
  // again: nothing more goes by the one this write-back counts with (the next step's look refuses).
  if (where == PathLook::IndexReplaced) {
    w->putOff = true;
    return;
  }
  const FirstPage* expected = w->wroteFirst ? &w->written : w->judgedPageKnown ? &w->judgedPage : nullptr;
  if (!expected) return;
  FirstPage onDisk{};
  std::int64_t size = 0;
  const FileRead read = readMainFile(s, onDisk.data(), static_cast<int>(onDisk.size()), 0, &size);
  if (read != FileRead::Whole) {
    w->putOff = true;
    return;
  }
  // Its page, in a file shorter than the write-back's writes have left it, or than the database that
  // page describes: cut since (to its first pages), and no proof of another file there either; the
  // write-back is put off as for a file shorter than a page. A write-back leaves no such file: it
  // writes every page it grows the file by before it cuts the file to its size.
  if (onDisk == *expected) {
    if (cutWhileWritten(s, size, true)) return;
    if (s->guard && s->guard->shorterThanItsFirstPageSays(onDisk, size)) w->putOff = true;
    return;
  }
  sealRefused(s);
  w->last = {};
  w->last.refused = true;
  w->last.writtenInto = true;
  w->last.pages = std::move(w->pages);
}

void checkWriteBackEnd(SealableFile* s) {
  WriteBackWatch* w = s->watch;
  if (!s->writingBack || !w || !w->wroteAny || w->endChecked) return;
  w->endChecked = true;
  judgeWriteBackEnd(s);
}

// Whether every page the running write-back wrote still holds what it wrote, read back through the
// engine's own handle: the last bytes of the last write at each place (its random IV and MAC tell it
// from any other state of the page), but where the write-back's own cut to size took the page. Runs
// of pages close together are read at once. A read that fails or ends short answers no.
bool stillHoldsWhatItWrote(SealableFile* s, const WriteBackWatch& w) {
  constexpr auto kTail = static_cast<std::int64_t>(std::tuple_size_v<decltype(PageWritten::tail)>);
  constexpr std::int64_t kGap = 4 * FileKey::kPageSize, kMostAtOnce = 64 * FileKey::kPageSize;
  std::vector<PageWritten> last(w.pages);
  std::stable_sort(last.begin(), last.end(),
                   [](const PageWritten& a, const PageWritten& b) { return a.at < b.at; });
  // The engine writes each page once in a write-back; were one written twice, its last write stands.
  std::vector<PageWritten> asked;
  asked.reserve(last.size());
  for (std::size_t i = 0; i < last.size(); ++i)
    if ((i + 1 == last.size() || last[i + 1].at != last[i].at) &&
        (w.cutTo < 0 || last[i].at + kTail <= w.cutTo))
      asked.push_back(last[i]);
  std::vector<unsigned char> bytes;
  for (std::size_t from = 0, to = 0; from < asked.size(); from = to) {
    for (to = from + 1; to < asked.size() && asked[to].at - asked[to - 1].at <= kGap &&
                        asked[to].at + kTail - asked[from].at <= kMostAtOnce;
         ++to) {
    }
    const std::int64_t start = asked[from].at;
    bytes.resize(static_cast<std::size_t>(asked[to - 1].at + kTail - start));
    if (readMainFile(s, bytes.data(), static_cast<int>(bytes.size()), start) != FileRead::Whole) return false;
    for (std::size_t k = from; k < to; ++k)
      if (std::memcmp(bytes.data() + (asked[k].at - start), asked[k].tail.data(), asked[k].tail.size()) != 0)
        return false;
  }
  return true;
}

// Whether the file has a hole among the pages of the database its first page `page` describes (all of
// it, where the page does not say), as the file system tells it through the engine's own descriptor
// (one that tells none, or cannot be asked, shows none). Every page of a project's database is
// written but the engine's lock page, so only a cut that something wrote or grew the file past since
// leaves one there; past the database's end the engine may leave one itself (its cut to size
// lengthens a file shorter than its journal's index says, with bytes no program reads). A hole of
// exactly the lock page, in a database larger than it, is the file system's answer for a page never
// written, where its blocks are no larger than a page: the file system is asked again past it. One
// that begins before it, or runs on past it, is a cut.
bool holeInItsDatabase(SealableFile* s, const FirstPage* page) {
  sqlite3_int64 size = 0;
  sqlite3_file* inner = s->inner();
  if (!s->identityKnown || s->fd < 0 || inner->pMethods->xFileSize(inner, &size) != SQLITE_OK) return false;
  std::int64_t end = size;
  if (page && s->guard)
    if (const std::optional<std::int64_t> database = s->guard->databaseBytes(*page))
      end = std::min(end, *database);
  const off_t hole = seekHoleOrData(s->fd, 0, SEEK_HOLE);
  if (hole < 0 || hole >= end) return false;
  constexpr auto kPage = static_cast<off_t>(FileKey::kPageSize);
  const off_t lockPage = static_cast<off_t>(enginesLockPage() - 1) * kPage, past = lockPage + kPage;
  if (hole != lockPage || past >= end) return true;
  // No data after it at all: the hole runs on to the file's end.
  const off_t data = seekHoleOrData(s->fd, lockPage, SEEK_DATA);
  if (data < 0) return errno == ENXIO;
  if (data != past) return true;
  const off_t next = seekHoleOrData(s->fd, past, SEEK_HOLE);
  return next >= 0 && next < end;
}

// As a write-back that wrote ends, once the first page and the size have passed: every page it wrote
// must still hold what it wrote, and the file have no hole among its database's pages. A file with
// the first page it wrote or judged, and its size, but a page it wrote undone, is a copy of a state
// since that first page was written (the state the journal's run began on, perhaps with pages of the
// run's earlier write-backs: every frame written again makes it whole); one with a hole was cut under
// it and grown again, by its own later writes or by something else, and lacks pages no frame
// rewrites. Either is put off as a write-back that met a cut: the journal stays, and the next look
// judges the file as it stands. So is one whose pages cannot be read back, which proves nothing.
void checkPagesWritten(SealableFile* s) {
  WriteBackWatch* w = s->watch;
  if (!s->writingBack || !w || !w->wroteAny || w->pagesChecked || s->sealed || w->putOff) return;
  w->pagesChecked = true;
  const FirstPage* page = w->wroteFirst ? &w->written : w->judgedPageKnown ? &w->judgedPage : nullptr;
  if (!stillHoldsWhatItWrote(s, *w) || holeInItsDatabase(s, page)) w->putOff = true;
}

int sealableTruncate(sqlite3_file* f, sqlite3_int64 size) {
  SealableFile* s = sealable(f);
  checkWriteBackEnd(s);
  WriteBackWatch* w = s->writingBack ? s->watch : nullptr;
  if (s->sealed || (w && w->putOff)) return SQLITE_IOERR_TRUNCATE;
  const int rc = innerMethods(f).xTruncate(innerOf(f), size);
  if (w && rc == SQLITE_OK) w->atLeast = w->cutTo = size;  // the write-back's own cut to size
  return rc;
}
int passSync(sqlite3_file* f, int flags) { return innerMethods(f).xSync(innerOf(f), flags); }
// A write-back that wrote every frame syncs the file once it has cut it to its size, and only then
// marks the frames written back and starts the journal again. The sync takes a while (a large
// file, a busy disk): a copy put in place meanwhile is looked for once more as it ends, and the
// pages it wrote are read back there (see checkPagesWritten); the frames stay in the journal, which
// is not started again, for a file that is not the one it wrote.
int sealableSync(sqlite3_file* f, int flags) {
  SealableFile* s = sealable(f);
  WriteBackWatch* w = s->writingBack ? s->watch : nullptr;
  if (w && w->wroteAny && s->guard && !s->sealed && foundCutWhileWritten(s)) return SQLITE_IOERR_FSYNC;
  const int rc = passSync(f, flags);
  if (rc != SQLITE_OK || !w || !w->wroteAny || s->sealed) return rc;
  judgeWriteBackEnd(s);
  checkPagesWritten(s);
  return s->sealed || w->putOff ? SQLITE_IOERR_FSYNC : rc;
}
int passFileSize(sqlite3_file* f, sqlite3_int64* size) { return innerMethods(f).xFileSize(innerOf(f), size); }
int passLock(sqlite3_file* f, int level) { return innerMethods(f).xLock(innerOf(f), level); }
// The engine's close deletes the journal and its index by name once it holds the file's exclusive
// lock (which, at work on a shared file, it asks for nowhere else): a file that is no longer the
// connection's, sealed or found no longer at its path now, never gets it, and its close writes
// back, cuts and deletes nothing. The delete is judged again as it is about to happen.
int sealableLock(sqlite3_file* f, int level) {
  SealableFile* s = sealable(f);
  if (level == SQLITE_LOCK_EXCLUSIVE && (s->refused || !atPath(s))) return SQLITE_BUSY;
  return passLock(f, level);
}
int passUnlock(sqlite3_file* f, int level) { return innerMethods(f).xUnlock(innerOf(f), level); }
int passCheckReservedLock(sqlite3_file* f, int* out) {
  return innerMethods(f).xCheckReservedLock(innerOf(f), out);
}
int passFileControl(sqlite3_file* f, int op, void* arg) {
  return innerMethods(f).xFileControl(innerOf(f), op, arg);
}
// The engine's close asks whether the journal is to be kept just before it deletes the journal and
// its index by name (once it holds the file's exclusive lock and has written the journal back): the
// delete itself is judged there, so a file moved over the path while the close wrote back keeps
// them for the programs on it.
int sealableFileControl(sqlite3_file* f, int op, void* arg) {
  SealableFile* s = sealable(f);
  if (op == SQLITE_FCNTL_PERSIST_WAL && arg && *static_cast<int*>(arg) < 0) {
    if (s->refused || !atPath(s)) {
      *static_cast<int*>(arg) = 1;
      return SQLITE_OK;
    }
    closeMayDelete = s;
  }
  return passFileControl(f, op, arg);
}
int passSectorSize(sqlite3_file* f) { return innerMethods(f).xSectorSize(innerOf(f)); }
int passDeviceCharacteristics(sqlite3_file* f) { return innerMethods(f).xDeviceCharacteristics(innerOf(f)); }
int passShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return innerMethods(f).xShmMap(innerOf(f), region, size, extend, out);
}
int passShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return innerMethods(f).xShmLock(innerOf(f), offset, n, flags);
}
void passShmBarrier(sqlite3_file* f) { innerMethods(f).xShmBarrier(innerOf(f)); }
int passShmUnmap(sqlite3_file* f, int deleteFlag) {
  return innerMethods(f).xShmUnmap(innerOf(f), deleteFlag);
}
int passFetch(sqlite3_file* f, sqlite3_int64 at, int amount, void** out) {
  if (innerMethods(f).iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return innerMethods(f).xFetch(innerOf(f), at, amount, out);
}
int passUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  if (innerMethods(f).iVersion < 3) return SQLITE_OK;
  return innerMethods(f).xUnfetch(innerOf(f), at, p);
}

int sealableShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  const int rc = passShmMap(f, region, size, extend, out);
  if (region != 0 || rc != SQLITE_OK || !*out) return rc;
  SealableFile* s = sealable(f);
  s->index = *out;
  if (!s->indexKnown) {
    const std::lock_guard<std::mutex> hold(mappedLock);
    if (const auto it = mappedFiles().find(const_cast<const void*>(*out)); it != mappedFiles().end()) {
      s->indexKnown = true;
      s->indexDevice = it->second.device;
      s->indexInode = it->second.inode;
    }
  }
  return rc;
}
int sealableShmLock(sqlite3_file* f, int offset, int n, int flags) {
  SealableFile* s = sealable(f);
  const bool writeBacks = offset == kWriteBackLock && n == 1;
  WriteBackWatch* wrote = s->writingBack && s->watch && s->watch->wroteAny ? s->watch : nullptr;
  // A write-back that wrote lets the readers in again once it has counted its frames written back
  // (the first reader's lock, which it held while it wrote): one that did not write every frame
  // (a reader's snapshot holds the latest back) has not been looked at since its last write, and is
  // looked at there (its first page, its size and the pages it wrote), before any program reads by
  // the count. A file not the one it wrote, there or at the look as it starts the journal again (the
  // last it makes), gets the count taken back.
  if (wrote && offset == kFirstReaderLock && n == 1 && (flags & SQLITE_SHM_UNLOCK) &&
      (flags & SQLITE_SHM_EXCLUSIVE)) {
    checkWriteBackEnd(s);
    checkPagesWritten(s);
    if (s->sealed || wrote->putOff) takeBackWrittenBack(s, TakeBack::Always, 0);
  }
  // A write-back that wrote every frame takes every reader's lock but the first, once it has marked
  // its frames written back, to start the journal again: the file is looked at a last time there
  // (after the look as the file's sync ended, which a copy whose cut waited for that sync follows
  // closely), and a file no longer the connection's leaves the frames in the journal.
  if (wrote && offset == kFirstReaderLock + 1 && n == kReaderLocks - 1 && (flags & SQLITE_SHM_LOCK) &&
      (flags & SQLITE_SHM_EXCLUSIVE)) {
    if (!s->sealed) judgeWriteBackEnd(s);
    if (s->sealed || wrote->putOff) {
      takeBackWrittenBack(s, TakeBack::Always, 0);
      return SQLITE_IOERR_SHMLOCK;
    }
  }
  if (writeBacks && (flags & SQLITE_SHM_UNLOCK) && s->writingBack) {
    // The write-back ends (a write-back cut short by a reader cuts nothing): what it wrote is
    // taken, with the run the journal stands at now, while no other write-back can have run since.
    // One put off proved nothing of the file as it ended: the page known before it stays known, and
    // the page it wrote, found on disk later, is judged as any write-back's is.
    checkWriteBackEnd(s);
    if (WriteBackWatch* w = s->watch; w && w->putOff) w->last.putOff = true;
    if (WriteBackWatch* w = s->watch; w && w->wroteFirst && !w->last.refused && !w->putOff) {
      w->last.written = true;
      w->last.page = w->written;
      JournalIndex index;
      w->last.runKnown = s->index && readIndexAt(s->index, index);
      if (w->last.runKnown) {
        w->last.run = index.salts;
        w->last.runEmpty = index.frames == 0;
      }
    }
    s->writingBack = false;
  }
  const int rc = passShmLock(f, offset, n, flags);
  if (offset == kWriterLock && n == 1 && (flags & SQLITE_SHM_EXCLUSIVE) && rc == SQLITE_OK)
    s->writerHeld = (flags & SQLITE_SHM_LOCK) != 0;
  if (writeBacks && rc == SQLITE_OK && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE)) {
    // Without room for the watch the write-back goes on unwatched: the look after it judges the
    // page on disk against the one known before.
    if (!s->watch) s->watch = new (std::nothrow) WriteBackWatch{};
    s->writingBack = true;
    if (WriteBackWatch* w = s->watch) {
      w->judged = w->judgedPageKnown = w->wroteAny = w->wroteFirst = w->endChecked = w->pagesChecked =
          w->putOff = false;
      w->atLeast = 0;
      w->cutTo = -1;
      w->journal = nullptr;
      w->pages.clear();
    }
  }
  return rc;
}
// The close that judged it may delete the journal deletes the journal's index first: judged again
// at that delete.
int sealableShmUnmap(sqlite3_file* f, int deleteFlag) {
  SealableFile* s = sealable(f);
  s->index = nullptr;
  const bool deletes = deleteFlag && !s->refused && atPath(s);
  // The journal's delete after it is judged by the file's path alone: its index is gone.
  if (deletes) s->indexKnown = false;
  return passShmUnmap(f, deletes ? deleteFlag : 0);
}

// --- the journal ---------------------------------------------------------------------------------

std::uint32_t bigEndianWord(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The journal's header (written as a new run starts) and a frame's header (before its page) are
// written apart.
constexpr int kNewRunHeader = static_cast<int>(kJournalHeaderSize),
              kFrameHeaderBytes = static_cast<int>(kFrameHeaderSize);

// The file is no longer at its path: the journal's name is now the journal of the file that is.
int journalFindsFileMoved(SealableFile* main, int rc) {
  sealRefused(main);
  main->foundMoved = true;
  return rc;
}

// The journal's index at its name is not the one the engine mapped: the programs on it count the
// journal's frames apart from this connection's engine, which writes nothing more into the journal.
int journalFindsIndexReplaced(SealableFile* main, int rc) {
  sealRefused(main);
  main->foundIndexReplaced = true;
  return rc;
}

int journalClose(sqlite3_file* f) {
  const int rc = innerMethods(f).xClose(innerOf(f));
  journalFile(f)->~JournalFile();
  return rc;
}
// A frame's header this connection wrote (after the run's header): the run it went into (its salts)
// and where the transaction under way began.
void noteOwnFrame(OwnJournal& own, const unsigned char* header, std::int64_t at) {
  JournalRun run{};
  std::memcpy(run.data(), header + 8, run.size());
  if (own.run != run) own.txFirst = -1;  // a new run begins with this transaction
  own.run = run;
  if (own.txFirst < 0 || at < own.txFirst) own.txFirst = at;
}

// The transaction whose commit frame lies at `commitAt` is in the journal for every program to see.
void noteOwnCommit(OwnJournal& own, std::int64_t commitAt) {
  if (!own.run) return;
  const OwnCommit commit{*own.run, own.txFirst < 0 ? commitAt : own.txFirst, commitAt};
  own.unreturned.push_back(commit);
  own.lastCommit = commit;
  own.txFirst = -1;
}

int journalWrite(sqlite3_file* f, const void* in, int amount, sqlite3_int64 at) {
  JournalFile* j = journalFile(f);
  SealableFile* main = j->main;
  if (main && main->sealed) return SQLITE_IOERR_WRITE;
  const auto* bytes = static_cast<const unsigned char*>(in);
  const bool newRun = at == 0 && amount == kNewRunHeader;
  const bool frameHeader = amount == kFrameHeaderBytes && at >= kNewRunHeader;
  const bool commits = amount == kFrameHeaderBytes && bigEndianWord(bytes + 4) != 0;
  if (main && (newRun || commits)) {
    const PathLook where = whereIs(main);
    if (where == PathLook::Moved) return journalFindsFileMoved(main, SQLITE_IOERR_WRITE);
    if (where == PathLook::IndexReplaced) return journalFindsIndexReplaced(main, SQLITE_IOERR_WRITE);
    if (where == PathLook::CannotTell) {
      main->couldNotTell = true;
      return SQLITE_IOERR_WRITE;
    }
  }
  const int rc = innerMethods(f).xWrite(innerOf(f), in, amount, at);
  if (rc == SQLITE_OK && commits && (j->commitAt < 0 || at < j->commitAt)) j->commitAt = at;
  if (rc == SQLITE_OK && frameHeader && main) noteOwnFrame(main->own, bytes, at);
  return rc;
}
// The sync after a commit's frames, before the engine shows the commit to any program: a file moved
// over the path meanwhile leaves the commit refused, and its frame is made unreadable first, so that
// no program takes it into the file now at the path, nor into this one once it is put back. A path
// that cannot be told refuses the commit the same way, sealing nothing. A journal's index made
// anew at its name since the frame went in was made from the journal as it stands, the commit among
// it, by the program that opened on it: the commit stands (the next look refuses the steps after it).
int journalSync(sqlite3_file* f, int flags) {
  JournalFile* j = journalFile(f);
  const int rc = passSync(f, flags);
  const std::int64_t commitAt = j->commitAt;
  j->commitAt = -1;
  if (commitAt < 0 || rc != SQLITE_OK || !j->main) return rc;
  const PathLook where = whereIs(j->main);
  if (where == PathLook::AtPath || where == PathLook::IndexReplaced) {
    noteOwnCommit(j->main->own, commitAt);
    return rc;
  }
  const std::array<unsigned char, kFrameHeaderBytes> unreadable{};
  innerMethods(f).xWrite(innerOf(f), unreadable.data(), kFrameHeaderBytes, commitAt);
  passSync(f, flags);
  if (where == PathLook::Moved) return journalFindsFileMoved(j->main, SQLITE_IOERR_FSYNC);
  j->main->couldNotTell = true;
  return SQLITE_IOERR_FSYNC;
}
int journalTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (const SealableFile* main = journalFile(f)->main; main && main->refused) return SQLITE_IOERR_TRUNCATE;
  return innerMethods(f).xTruncate(innerOf(f), size);
}

// --- the method tables ---------------------------------------------------------------------------

// Every method goes on to the engine's own file object, but those the wrapper watches. The
// engine's file objects of this version have shared memory (version 2) and memory maps (version
// 3); a wrapper answers to the version of the object it wraps.
struct Watched {
  int (*close)(sqlite3_file*);
  int (*read)(sqlite3_file*, void*, int, sqlite3_int64);
  int (*write)(sqlite3_file*, const void*, int, sqlite3_int64);
  int (*truncate)(sqlite3_file*, sqlite3_int64);
  int (*sync)(sqlite3_file*, int);
  int (*lock)(sqlite3_file*, int);
  int (*fileControl)(sqlite3_file*, int, void*);
  int (*shmMap)(sqlite3_file*, int, int, int, void volatile**);
  int (*shmLock)(sqlite3_file*, int, int, int);
  int (*shmUnmap)(sqlite3_file*, int);
};

std::array<sqlite3_io_methods, 3> methodTables(const Watched& w) {
  std::array<sqlite3_io_methods, 3> m{};
  for (int v = 1; v <= 3; ++v) {
    sqlite3_io_methods& x = m[static_cast<std::size_t>(v - 1)];
    x.iVersion = v;
    x.xClose = w.close;
    x.xRead = w.read;
    x.xWrite = w.write;
    x.xTruncate = w.truncate;
    x.xSync = w.sync;
    x.xFileSize = passFileSize;
    x.xLock = w.lock;
    x.xUnlock = passUnlock;
    x.xCheckReservedLock = passCheckReservedLock;
    x.xFileControl = w.fileControl;
    x.xSectorSize = passSectorSize;
    x.xDeviceCharacteristics = passDeviceCharacteristics;
    if (v >= 2) {
      x.xShmMap = w.shmMap;
      x.xShmLock = w.shmLock;
      x.xShmBarrier = passShmBarrier;
      x.xShmUnmap = w.shmUnmap;
    }
    if (v >= 3) {
      x.xFetch = passFetch;
      x.xUnfetch = passUnfetch;
    }
  }
  return m;
}

const sqlite3_io_methods* pickVersion(const std::array<sqlite3_io_methods, 3>& all, int version) {
  return &all[static_cast<std::size_t>(std::clamp(version, 1, 3) - 1)];
}

const sqlite3_io_methods* sealableMethods(int version) {
  static const std::array<sqlite3_io_methods, 3> all =
      methodTables({sealableClose, sealableRead, sealableWrite, sealableTruncate, sealableSync, sealableLock,
                    sealableFileControl, sealableShmMap, sealableShmLock, sealableShmUnmap});
  return pickVersion(all, version);
}

const sqlite3_io_methods* journalMethods(int version) {
  static const std::array<sqlite3_io_methods, 3> all =
      methodTables({journalClose, journalRead, journalWrite, journalTruncate, journalSync, passLock,
                    passFileControl, passShmMap, passShmLock, passShmUnmap});
  return pickVersion(all, version);
}

int openSealable(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  const bool main = flags & SQLITE_OPEN_MAIN_DB, journal = flags & SQLITE_OPEN_WAL;
  if (!main && !journal) return engineVfs->xOpen(engineVfs, name, file, flags, outFlags);
  if (main) {
    beingOpened = new (file) SealableFile{};
    if (name) beingOpened->journalName = std::string(name) + "-wal";
  } else {
    new (file) JournalFile{};
  }
  sqlite3_file* inner = innerOf(file);
  inner->pMethods = nullptr;
  const int rc = engineVfs->xOpen(engineVfs, name, inner, flags, outFlags);
  beingOpened = nullptr;
  // The engine closes a file whose object has methods even when its open failed; one without is
  // never closed, and goes here.
  const int version = inner->pMethods ? inner->pMethods->iVersion : 0;
  file->pMethods = !inner->pMethods ? nullptr : main ? sealableMethods(version) : journalMethods(version);
  if (!inner->pMethods) {
    if (main)
      sealable(file)->~SealableFile();
    else
      journalFile(file)->~JournalFile();
  }
  return rc;
}

// The connection's file the engine hands out for `op` when it is the layer's wrapper whose close is
// `close`; none otherwise.
sqlite3_file* wrapperOf(sqlite3* db, int op, int (*close)(sqlite3_file*)) {
  sqlite3_file* f = nullptr;
  if (!db || sqlite3_file_control(db, "main", op, &f) != SQLITE_OK || !f || !f->pMethods ||
      f->pMethods->xClose != close)
    return nullptr;
  return f;
}

// The wrapper of the connection's main database file; none when it is not one.
SealableFile* mainFileOf(sqlite3* db) {
  return sealable(wrapperOf(db, SQLITE_FCNTL_FILE_POINTER, sealableClose));
}

// The wrapper of the connection's write-ahead journal; none while the engine has not opened it.
JournalFile* journalFileOf(sqlite3* db) {
  return journalFile(wrapperOf(db, SQLITE_FCNTL_JOURNAL_POINTER, journalClose));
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
    vfs.xDelete = deleteOnlyWhatACloseJudged;
    vfs.szOsFile = static_cast<int>(kInnerAt) + engineVfs->szOsFile;
    vfs.xOpen = openSealable;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return static_cast<const char*>(nullptr);
    // The engine's system calls are its layer's own, shared by every layer over it.
    if (engineVfs->iVersion >= 3 && engineVfs->xGetSystemCall && engineVfs->xSetSystemCall) {
      engineFstat = engineVfs->xGetSystemCall(engineVfs, "fstat");
      if (engineFstat)
        engineVfs->xSetSystemCall(engineVfs, "fstat", reinterpret_cast<sqlite3_syscall_ptr>(fstatSeen));
      engineMmap = engineVfs->xGetSystemCall(engineVfs, "mmap");
      engineMunmap = engineVfs->xGetSystemCall(engineVfs, "munmap");
      if (engineMmap && engineMunmap) {
        engineVfs->xSetSystemCall(engineVfs, "mmap", reinterpret_cast<sqlite3_syscall_ptr>(mmapSeen));
        engineVfs->xSetSystemCall(engineVfs, "munmap", reinterpret_cast<sqlite3_syscall_ptr>(munmapSeen));
      }
    }
    return vfs.zName;
  }();
  return name;
}

FileRead readMainFile(SealableFile* f, unsigned char* out, int size, std::int64_t at,
                      std::int64_t* fileSize) {
  if (!f) return FileRead::Failed;
  sqlite3_file* inner = f->inner();
  // The engine's layer reads a file that ends too soon as zeros past its end, and says so apart
  // from every other failure.
  switch (inner->pMethods->xRead(inner, out, size, at)) {
    case SQLITE_OK:
      break;
    case SQLITE_IOERR_SHORT_READ:
      return FileRead::Short;
    default:
      ++failedReadsOnThisThread().file;
      return FileRead::Failed;
  }
  // The size after the bytes: a copy that cuts the file and writes its first pages again between
  // the two shows the size it cut to, never a size from before the cut beside the bytes after it.
  if (fileSize) {
    sqlite3_int64 bytes = 0;
    if (inner->pMethods->xFileSize(inner, &bytes) != SQLITE_OK) return FileRead::Failed;
    *fileSize = bytes;
  }
  return FileRead::Whole;
}

void sealMainFile(sqlite3* db, Seal how) {
  SealableFile* f = mainFileOf(db);
  if (!f) return;
  f->sealed = true;
  if (how == Seal::Refused) f->refused = true;
}

bool journalFoundFileMoved(sqlite3* db) {
  const SealableFile* f = mainFileOf(db);
  return f && f->foundMoved;
}

bool journalFoundIndexReplaced(sqlite3* db) {
  const SealableFile* f = mainFileOf(db);
  return f && f->foundIndexReplaced;
}

bool journalCouldNotTell(sqlite3* db) {
  SealableFile* f = mainFileOf(db);
  if (!f || !f->couldNotTell) return false;
  f->couldNotTell = false;
  return true;
}

void usePathStat(PathStat stat) { pathStatInUse = stat; }
void useHoleSeek(HoleSeek seek) { holeSeekInUse = seek; }

MakingAFile::MakingAFile() : before_(makingAFile) { makingAFile = true; }
MakingAFile::~MakingAFile() { makingAFile = before_; }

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

// A file by its content: its size and a digest of its bytes (a copy put in place, a mode, owner,
// time or link changed: only the first changes it).
using Digest = std::array<unsigned char, 32>;
struct FileContent {
  std::int64_t size = 0;
  Digest digest{};
};

namespace {

namespace fs = std::filesystem;

// How long a look at the file waits for another program's write-back to end: one of a save takes
// a few milliseconds; a longer one is looked at again later.
constexpr int kWriteBackWaitMs = 100;

// Whether count `a` comes after count `b`: the counts run on through their wrap.
bool countAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

FileRead readFirstPage(SealableFile* f, FirstPage& out) {
  return readMainFile(f, out.data(), static_cast<int>(out.size()), 0);
}

// --- the content of a file -----------------------------------------------------------------------

// A file by its content: its size and a digest of its bytes, read through `read` (bytes at an
// offset). Nothing when it cannot be read whole.
std::optional<Digest> digestOf(std::int64_t size,
                               const std::function<bool(unsigned char*, int, std::int64_t)>& read) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return std::nullopt;
  bool ok = EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  std::vector<unsigned char> block(1 << 16);
  for (std::int64_t at = 0; ok && at < size;) {
    const int n =
        static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), size - at));
    ok = read(block.data(), n, at) && EVP_DigestUpdate(ctx, block.data(), static_cast<std::size_t>(n)) == 1;
    at += n;
  }
  Digest out{};
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, out.data(), &length) == 1 && length == out.size();
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return out;
}

// The digest of a page as read (a first page, whole).
std::optional<Digest> digestOfPage(const unsigned char* page, std::size_t size) {
  if (size != FileKey::kPageSize) return std::nullopt;
  return digestOf(static_cast<std::int64_t>(size), [&](unsigned char* to, int n, std::int64_t at) {
    std::memcpy(to, page + at, static_cast<std::size_t>(n));
    return true;
  });
}

// The digest of the plain file at `file` as it stands, read through a handle of its own: only
// where no connection of this process has the file open (closing the handle would drop the
// engine's locks on it), as before an open.
std::optional<Digest> digestAtPath(const fs::path& file, std::int64_t size) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<Digest> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size)
    out = digestOf(size, [fd](unsigned char* to, int n, std::int64_t at) {
      for (int done = 0; done < n;) {
        const ssize_t got =
            ::pread(fd, to + done, static_cast<std::size_t>(n - done), static_cast<off_t>(at + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<int>(got);
      }
      return true;
    });
  ::close(fd);
  return out;
}

// A connection's database file by its content as it stands, read through the engine's own handle.
std::optional<FileContent> contentOfMainFile(SealableFile* f) {
  sqlite3_int64 size = 0;
  if (!f || f->inner()->pMethods->xFileSize(f->inner(), &size) != SQLITE_OK) return std::nullopt;
  const std::optional<Digest> digest = digestOf(size, [f](unsigned char* to, int n, std::int64_t at) {
    return readMainFile(f, to, n, at) == FileRead::Whole;
  });
  if (!digest) return std::nullopt;
  return FileContent{size, *digest};
}

// --- the refusal mark --------------------------------------------------------------------------
//
// A few lines of text: a line for the reader, then "journal <salts in hex>" (a run of the journal
// holding refused saves), "content <size> <digest in hex>" (a file that may hold part of refused
// saves), "owner <salts in hex> <size> <digest in hex>" (a run of the journal holding saves of the
// file of that content, moved away) and "earlier <salts in hex> [<digest in hex>]" (a run of the
// journal holding saves that returned, of the file a copy replaced in place; with the digest of the
// first page the run was seen to begin on, where a program saw it begin), each when the mark names
// it, with "whole <salts in hex>" after the journal line when the refused saves could not be cut
// from the run (it stays refused whole), and "gone <salts in hex>" after the owner line when that
// file had no name left as the move was found. An earlier build named a file by "file <device>
// <inode> <change time: seconds> <nanoseconds>", which is still read.

constexpr const char* kMarkEnd = "-refused";
constexpr const char* kMarkNote =
    "Left by a program of the road suite: the project file beside it was replaced or moved while the "
    "program had it open, and the saves it could not write into it were refused or wait for the file "
    "moved away. Opening the project says what to do.";

// A run of the journal that belongs to the file of `content` (moved away from the path). `gone`:
// that file had no name left as the move was found (overwritten by the move, deleted, or moved to
// another disk, which copies it there and deletes it here).
struct JournalOwner {
  JournalRun run{};
  FileContent content;
  bool gone = false;
};

// A run of the journal holding saves that returned, left beside a copy put over the file in place:
// it belongs to the file that was there before (the state the run continues), and goes into a file
// the run continues (see refuseMarkedJournal). `runStart`: the digest of the first page a program
// saw the run begin on (it held no frame yet), the only page of the run's first count it continues.
struct EarlierFile {
  JournalRun run{};
  std::optional<Digest> runStart;
};

struct RefusalMark {
  std::optional<JournalRun> journal;
  // The refused saves in the run `journal` could not be cut from it (another program saved after
  // them, a write-back began on them, the writer's lock was held): the run stays refused whole, even
  // where another program names it the journal of a file moved away or of the earlier file.
  bool journalWhole = false;
  std::optional<FileContent> content;
  std::optional<FileState> state;  // as an earlier build named a file: device, inode and change time
  std::optional<JournalOwner> owner;
  std::optional<EarlierFile> earlier;

  // Whether the mark names the file `now` (its state) whose digest `digest` gives, read only when
  // its size is the one named.
  bool namesFile(const std::optional<FileState>& now,
                 const std::function<std::optional<Digest>()>& digest) const {
    if (!now) return false;
    if (state && now->sameUnchanged(*state)) return true;
    if (!content || now->size != content->size) return false;
    const std::optional<Digest> d = digest();
    return d && *d == content->digest;
  }
  // Whether the journal `wal` is still of the run the mark names.
  bool namesJournal(const fs::path& wal) const { return journal && journalRunOf(wal) == journal; }
  // Whether the journal `wal` is still of the run the mark names as another file's.
  bool namesOwnedJournal(const fs::path& wal) const { return owner && journalRunOf(wal) == owner->run; }
  // Whether the journal `wal` is still of the run the mark names as the earlier file's.
  bool namesEarlierJournal(const fs::path& wal) const { return earlier && journalRunOf(wal) == earlier->run; }
};

template <std::size_t N>
std::string hexOf(const std::array<unsigned char, N>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

template <std::size_t N>
std::optional<std::array<unsigned char, N>> bytesOfHex(const std::string& hex) {
  std::array<unsigned char, N> bytes{};
  if (hex.size() != 2 * N) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    unsigned value = 0;
    if (!std::isxdigit(static_cast<unsigned char>(hex[2 * i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[2 * i + 1])) ||
        std::sscanf(hex.c_str() + 2 * i, "%2x", &value) != 1)
      return std::nullopt;
    bytes[i] = static_cast<unsigned char>(value);
  }
  return bytes;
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
  std::optional<JournalRun> gone, whole;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "journal") {
      std::string hex;
      words >> hex;
      out.journal = bytesOfHex<std::tuple_size_v<JournalRun>>(hex);
    } else if (what == "content") {
      FileContent c;
      std::string hex;
      if (words >> c.size >> hex && c.size >= 0)
        if (const std::optional<Digest> d = bytesOfHex<std::tuple_size_v<Digest>>(hex)) {
          c.digest = *d;
          out.content = c;
        }
    } else if (what == "owner") {
      JournalOwner o;
      std::string run, hex;
      if (words >> run >> o.content.size >> hex && o.content.size >= 0) {
        const std::optional<JournalRun> salts = bytesOfHex<std::tuple_size_v<JournalRun>>(run);
        const std::optional<Digest> d = bytesOfHex<std::tuple_size_v<Digest>>(hex);
        if (salts && d) {
          o.run = *salts;
          o.content.digest = *d;
          out.owner = o;
        }
      }
    } else if (what == "gone" || what == "whole") {
      std::string run;
      words >> run;
      (what == "gone" ? gone : whole) = bytesOfHex<std::tuple_size_v<JournalRun>>(run);
    } else if (what == "earlier") {
      std::string run, hex;
      words >> run;
      if (const std::optional<JournalRun> salts = bytesOfHex<std::tuple_size_v<JournalRun>>(run)) {
        EarlierFile e{*salts, std::nullopt};
        // A digest that does not read stands for none: the run is then judged by the count alone.
        if (words >> hex) e.runStart = bytesOfHex<std::tuple_size_v<Digest>>(hex);
        out.earlier = e;
      }
    } else if (what == "file") {
      FileState f;
      unsigned long long device = 0, inode = 0;
      if (words >> device >> inode >> f.changedSec >> f.changedNsec) {
        f.device = static_cast<dev_t>(device);
        f.inode = static_cast<ino_t>(inode);
        out.state = f;
      }
    }
  }
  if (out.owner) out.owner->gone = gone == out.owner->run;
  out.journalWhole = out.journal && whole == out.journal;
  return out;
}

// Writes the mark whole beside its place and renames it there. A mark that cannot be written is
// left unwritten: the refusal itself stands.
void writeMark(const fs::path& mark, const RefusalMark& m) {
  std::string text = std::string(kMarkNote) + "\n";
  if (m.journal) text += "journal " + hexOf(*m.journal) + "\n";
  if (m.journal && m.journalWhole) text += "whole " + hexOf(*m.journal) + "\n";
  if (m.content) text += "content " + std::to_string(m.content->size) + " " + hexOf(m.content->digest) + "\n";
  if (m.owner)
    text += "owner " + hexOf(m.owner->run) + " " + std::to_string(m.owner->content.size) + " " +
            hexOf(m.owner->content.digest) + "\n";
  if (m.owner && m.owner->gone) text += "gone " + hexOf(m.owner->run) + "\n";
  if (m.earlier)
    text += "earlier " + hexOf(m.earlier->run) +
            (m.earlier->runStart ? " " + hexOf(*m.earlier->runStart) : "") + "\n";
  if (m.state)
    text += "file " + std::to_string(static_cast<unsigned long long>(m.state->device)) + " " +
            std::to_string(static_cast<unsigned long long>(m.state->inode)) + " " +
            std::to_string(m.state->changedSec) + " " + std::to_string(m.state->changedNsec) + "\n";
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

// Writes `mark`, keeping what a mark already there still names. A run whose refused saves were cut
// from it (or whose refusal said the file moved away may hold them), and which also holds saves
// that returned, is named by a program that finds those: as the journal of the file moved away, or
// of the file a copy replaced; and that file is never named refused. A run whose refused saves could
// not be cut stays refused whole, whatever another program names it, in either order.
void writeMergedMark(const fs::path& markPath, const fs::path& file, RefusalMark mark) {
  const fs::path wal = journalOf(file);
  if (const std::optional<RefusalMark> before = readMark(markPath)) {
    if (!mark.content) mark.content = before->content;
    if (before->state && before->namesFile(fileStateOf(file), [] { return std::nullopt; }))
      mark.state = before->state;
    if (!mark.journal && before->namesJournal(wal)) {
      mark.journal = before->journal;
      mark.journalWhole = before->journalWhole;
    } else if (mark.journal && before->journal == mark.journal) {
      mark.journalWhole |= before->journalWhole;
    }
    if (!mark.owner && before->namesOwnedJournal(wal)) mark.owner = before->owner;
    if (!mark.earlier && before->namesEarlierJournal(wal)) mark.earlier = before->earlier;
    // A program that saw the run begin knows the one page of its first count it continues.
    if (mark.earlier && before->earlier && before->earlier->run == mark.earlier->run &&
        !mark.earlier->runStart)
      mark.earlier->runStart = before->earlier->runStart;
    // Once a program found that file with no name left, it has none for any program.
    if (mark.owner && before->owner && before->owner->run == mark.owner->run)
      mark.owner->gone |= before->owner->gone;
  }
  if (mark.journal && mark.journalWhole) {
    if (mark.owner && mark.owner->run == *mark.journal) mark.owner.reset();
    if (mark.earlier && mark.earlier->run == *mark.journal) mark.earlier.reset();
  } else if (mark.journal && ((mark.owner && mark.owner->run == *mark.journal) ||
                              (mark.earlier && mark.earlier->run == *mark.journal))) {
    mark.journal.reset();
  }
  if (mark.owner) {
    if (mark.earlier && mark.earlier->run == mark.owner->run) mark.earlier.reset();
    if (mark.content && mark.content->size == mark.owner->content.size &&
        mark.content->digest == mark.owner->content.digest)
      mark.content.reset();
  }
  if (!mark.journal) mark.journalWhole = false;
  if (mark.journal || mark.content || mark.state || mark.owner || mark.earlier) writeMark(markPath, mark);
}

}  // namespace

fs::path refusalMarkOf(const fs::path& file) {
  fs::path mark = file;
  mark += kMarkEnd;
  return mark;
}

void refuseMarkedFile(const fs::path& file, const std::string& name) {
  const std::optional<RefusalMark> mark = readMark(refusalMarkOf(file));
  const std::optional<FileState> now = mark ? fileStateOf(file) : std::nullopt;
  if (!mark || !mark->namesFile(now, [&] { return digestAtPath(file, now->size); })) return;
  // Through a symbolic link, the mark lies beside the file the link leads to.
  const std::string real = file.filename().string();
  throw Error(err::kDamaged, "'" + name +
                                 "' may hold part of saves that were refused when it was replaced while a "
                                 "program had it open ('" +
                                 real + kMarkEnd + "' beside " + (real == name ? "it" : "'" + real + "'") +
                                 " says so): the file was not opened, and nothing was changed. "
                                 "Put the copy in place again, then open the project.");
}

namespace {

// Whether the journal's run the mark names as the earlier file's (`earlier`) may go into the file
// the open's checks passed (`checked`), as a look asks it of the page on disk: a page a write-back of
// the run left, or one of the file's mark that the run's first frame of the first page follows on
// from by one count (the one page a program saw the run begin on, where one did). Whether the file
// reads whole with it the open asks once its connection is made.
bool earlierFilesJournalMayGoInto(const EarlierFile& earlier, const CheckedFile& checked) {
  if (!checked.journalHoldsSaves || checked.pageOfTheRun) return true;
  return checked.run.has_value() &&
         (!earlier.runStart || digestOfPage(checked.first.data(), checked.first.size()) == earlier.runStart);
}

}  // namespace

void refuseMarkedJournal(const fs::path& file, const std::string&, const CheckedFile& checked) {
  const std::optional<RefusalMark> mark = readMark(refusalMarkOf(file));
  if (!mark) return;
  const std::string real = file.filename().string();
  if (mark->namesJournal(journalOf(file)))
    throw Error(err::kDamaged, "The journal '" + real + "-wal' beside '" + real +
                                   "' holds saves that were refused when the file was replaced while a "
                                   "program had it open ('" +
                                   real + kMarkEnd +
                                   "' beside it says so): they do not belong to the file now in its "
                                   "place. The file was not opened, and nothing was changed. Without "
                                   "that journal beside it, the file opens as it is.");
  if (mark->namesEarlierJournal(journalOf(file)) && !earlierFilesJournalMayGoInto(*mark->earlier, checked))
    throw Error(err::kDamaged, earlierFilesJournalRefusal(file));
}

bool markNamesTheEarlierFilesJournal(const fs::path& file) {
  const std::optional<RefusalMark> mark = readMark(refusalMarkOf(file));
  return mark && mark->namesEarlierJournal(journalOf(file));
}

std::string earlierFilesJournalRefusal(const fs::path& file) {
  const std::string real = file.filename().string();
  return "The journal '" + real + "-wal' beside '" + real +
         "' holds saves of the file that was in its place when it was replaced while a program had it "
         "open ('" +
         real + kMarkEnd +
         "' beside it says so): they do not continue the file now in its place. The file was not "
         "opened, and nothing was changed. That file opens with them once its own bytes are put back "
         "in its place; where no copy of its bytes is left, moving '" +
         real + "-wal' and '" + real +
         "-shm' out of the folder lets the file now in its place open as it is, without those saves.";
}

std::string earlierFilesJournalSentence(const fs::path& file) {
  const std::string real = file.filename().string();
  return " The journal's saves are those of the file that was in its place when it was replaced while a "
         "program had it open ('" +
         real + kMarkEnd + "' beside it says so): that file opens with them once its own bytes are put back.";
}

void refuseJournalOfFileMovedAway(const fs::path& file, const std::string&) {
  // The file named, or that file as its own programs write the journal into it (a write-back of the
  // run wrote a page of it); looked at again once the file stands still, as a write-back changes
  // the file as it runs.
  bool gone = false;
  const auto othersJournal = [&] {
    const std::optional<RefusalMark> mark = readMark(refusalMarkOf(file));
    if (!mark || !mark->namesOwnedJournal(journalOf(file))) return false;
    gone = mark->owner->gone;
    const std::optional<FileState> now = fileStateOf(file);
    if (now && now->size == mark->owner->content.size &&
        digestAtPath(file, now->size) == mark->owner->content.digest)
      return false;
    return !journalWrittenInto(file, journalOf(file));
  };
  if (!othersJournal() || (waitTillStill(file) && !othersJournal())) return;
  const std::string real = file.filename().string();
  // A way in whatever became of the file moved away: put back, it opens with the saves; gone, or
  // changed since (and so refused in turn), the file in place opens without them.
  const std::string putBack =
      "The file that was moved away opens with them once it is put back in its place.";
  const std::string aside = "moving '" + real + "-wal' and '" + real +
                            "-shm' out of the folder lets the file now in its place open as it is, without "
                            "those saves.";
  const std::string way = gone ? "The file that was moved away had no name left when the move was found (it "
                                 "was overwritten or deleted, or moved to another disk): " +
                                     aside + " " + putBack
                               : putBack + " Where it is gone, or was changed since, " + aside;
  throw Error(err::kDamaged, "The journal '" + real + "-wal' beside '" + real +
                                 "' holds saves of the file that was in its place when it was moved away "
                                 "while a program had it open ('" +
                                 real + kMarkEnd +
                                 "' beside it says so): they do not belong to the file now in its place. "
                                 "The file was not opened, and nothing was changed. " +
                                 way);
}

void removeStaleMark(const fs::path& file) {
  const fs::path markPath = refusalMarkOf(file);
  std::optional<RefusalMark> mark = readMark(markPath);
  if (!mark) return;
  // A journal of a file moved away has served once that file opened with it (the open's check found
  // it the file named), and so has one of the file a copy replaced once a file it continues opened
  // with it (the open's checks found so): from then on its programs write the journal into it,
  // changing what it holds, and another open takes the journal as the file's own.
  const bool ownerServed = mark->owner.has_value() || mark->earlier.has_value();
  mark->owner.reset();
  mark->earlier.reset();
  // Nothing the mark names is there any more: another file is in place (its content was found
  // another as the open began), and the journal is gone or started again.
  if (mark->namesFile(fileStateOf(file), [] { return std::nullopt; }) ||
      mark->namesJournal(journalOf(file))) {
    if (ownerServed) writeMark(markPath, *mark);
    return;
  }
  std::error_code ec;
  fs::remove(markPath, ec);
}

void guardWriteBacks(sqlite3* db, FileGuard* guard) {
  SealableFile* f = mainFileOf(db);
  if (f) {
    f->guard = guard;
    f->db = db;
  }
  if (guard) guard->file_ = f;
  if (JournalFile* journal = journalFileOf(db)) journal->main = f;
}

FileGuard::~FileGuard() { stop(); }

void FileGuard::start(sqlite3* db, const fs::path& real, std::string key) {
  db_ = db;
  // The path the engine opened, absolute: a change of working folder changes nothing of it, and the
  // journal and the mark lie beside it.
  const char* engineFile = sqlite3_db_filename(db, "main");
  std::error_code ec;
  path_ = engineFile && *engineFile ? fs::path(engineFile) : fs::absolute(real, ec);
  wal_ = journalOf(path_);
  index_ = path_.string() + "-shm";
  mark_ = refusalMarkOf(path_);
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
  // The file's key is made with the salt of its first page: until one is known (a file just made has
  // none before its first write-back), none.
  if (!key_ && firstKnown_ && pageCipherAvailable())
    key_ = std::make_unique<FileKey>(keyText_, knownFirst_.data());
  return key_.get();
}

void FileGuard::knowFile() {
  struct stat st {};
  if (file_ && file_->identityKnown) {
    // The engine's own descriptor: the file it reads and writes, wherever the path now leads. Its
    // change time now: the engine's open wrote nothing.
    fileKnown_ = true;
    device_ = file_->device;
    inode_ = file_->inode;
    if (::fstat(file_->fd, &st) != 0 || st.st_dev != device_ || st.st_ino != inode_) return;
  } else {
    fileKnown_ = db_ && ::stat(path_.c_str(), &st) == 0;
    if (!fileKnown_) return;
    device_ = st.st_dev;
    inode_ = st.st_ino;
  }
  openedChangeSec_ = static_cast<std::int64_t>(st.st_ctim.tv_sec);
  openedChangeNsec_ = static_cast<std::int64_t>(st.st_ctim.tv_nsec);
}

bool FileGuard::writtenSinceOpen() const {
  const std::optional<FileState> now = fileStateOf(path_);
  return !now || now->changedSec != openedChangeSec_ || now->changedNsec != openedChangeNsec_;
}

PathLook FileGuard::where() const {
  if (!fileKnown_) return PathLook::AtPath;
  struct stat st {};
  if (statPath(path_.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathLook::Moved : PathLook::CannotTell;
  if (st.st_dev != device_ || st.st_ino != inode_) return PathLook::Moved;
  return whereIsTheIndex();
}

PathLook FileGuard::whereIsTheIndex() const {
  if (!file_ || !file_->indexKnown) return PathLook::AtPath;
  struct stat st {};
  if (statPath(index_.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathLook::IndexReplaced : PathLook::CannotTell;
  return st.st_dev == file_->indexDevice && st.st_ino == file_->indexInode ? PathLook::AtPath
                                                                           : PathLook::IndexReplaced;
}

void FileGuard::transactionBegins() {
  if (file_) file_->own.txFirst = -1;
}

void FileGuard::savesReturned() {
  if (file_) file_->own.unreturned.clear();
}

std::uint32_t FileGuard::takeBacks() const {
  if (!file_ || !file_->index) return 0;
  sqlite3_file* inner = file_->inner();
  if (inner->pMethods && inner->pMethods->iVersion >= 2) inner->pMethods->xShmBarrier(inner);
  std::array<unsigned char, sizeof(std::uint32_t)> word{};
  copyVolatile(word.data(), static_cast<const volatile unsigned char*>(file_->index) + kTakeBacksAt,
               word.size());
  return wordAt(word.data(), 0);
}

void FileGuard::noteCountAtBegin(std::uint32_t takeBacksBeforeTheSnapshot) {
  takeBacksAtBegin_ = takeBacksBeforeTheSnapshot;
}

bool FileGuard::countTakenBackSinceBegin() const {
  return takeBacksAtBegin_ && takeBacks() != *takeBacksAtBegin_;
}

void FileGuard::moveIndexHeaderOnUnderTheWritersLock() {
  if (file_ && file_->index && file_->writerHeld) moveIndexHeaderOn(file_);
}

bool FileGuard::isFile(dev_t device, ino_t inode) const {
  return fileKnown_ && device == device_ && inode == inode_;
}

FileRead FileGuard::knowFirstPage() {
  const WriteBacksHeld held(file_, kWriteBackWaitMs);
  if (held.state() == WriteBacksHeld::State::Busy && firstKnown_) return FileRead::Whole;
  FirstPage now{};
  if (const FileRead read = readFirstPage(file_, now); read != FileRead::Whole) return read;
  knownFirst_ = now;
  firstKnown_ = true;
  JournalIndex index;
  runKnown_ = held.state() == WriteBacksHeld::State::Held && readJournalIndex(file_, index);
  if (runKnown_) knownRun_ = index.salts;
  noteRunStart(false, runKnown_ && index.frames == 0);
  return FileRead::Whole;
}

FirstPageLook FileGuard::knowCheckedFirstPage(const FirstPage& checked, const std::optional<JournalRun>& run,
                                              std::int64_t atLeast, int waitMs, bool writes) {
  knownFirst_ = checked;
  firstKnown_ = true;
  runKnown_ = run.has_value();
  if (run) knownRun_ = *run;
  noteRunStart(false, false);
  if (!db_) return FirstPageLook::Known;
  looking_ = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  bool stoodStill = false;
  FirstPageLook look = FirstPageLook::CannotTell;
  for (;;) {
    {
      const WriteBacksHeld held(file_, kWriteBackWaitMs);
      FirstPage now{};
      std::int64_t size = 0;
      bool outOfSight = false;
      JournalIndex index;
      const bool indexed = held.state() == WriteBacksHeld::State::Held && readJournalIndex(file_, index);
      const FileRead read = readMainFile(file_, now.data(), static_cast<int>(now.size()), 0, &size);
      // The page the checks read is the file they judged, whatever write-back runs (one that writes
      // the first page writes one of the journal's own), as long as the file holds the database the
      // page describes; anything else is judged while none can run. A file cut short is being
      // written, or was cut off, whatever its first page: a backup of the file as it stands, copied
      // in place, has that very page.
      if (read == FileRead::Failed) {
        look = FirstPageLook::Unreadable;
      } else if (read == FileRead::Short || size < atLeast) {
        look = FirstPageLook::Rewritten;
      } else if (held.state() == WriteBacksHeld::State::Busy) {
        // A write-back running on writes the first page first, and the pages that grow the file
        // after it: those the file lacks are then frames of the journal it has not written back.
        JournalIndex running;
        look =
            now == knownFirst_ && !cutShort(now, size, readJournalIndex(file_, running) ? &running : nullptr)
                ? FirstPageLook::Known
                : FirstPageLook::CannotTell;
      } else {
        const JournalIndex* present = indexed ? &index : nullptr;
        look =
            now == knownFirst_ ? FirstPageLook::Known : judgeAtTheOpensEnd(now, present, writes, &outOfSight);
        if ((look == FirstPageLook::Known || look == FirstPageLook::WrittenBack) &&
            cutShort(now, size, present))
          look = FirstPageLook::Cut;
      }
      if (look == FirstPageLook::Unproven) break;
      if (look == FirstPageLook::Known || look == FirstPageLook::WrittenBack) {
        knownFirst_ = now;
        if (indexed || look == FirstPageLook::WrittenBack) runKnown_ = indexed;
        if (indexed) knownRun_ = index.salts;
        noteRunStart(outOfSight, indexed && index.frames == 0);
        break;
      }
    }
    // A file still being written is judged once it stands still.
    if (look == FirstPageLook::Rewritten || look == FirstPageLook::Cut) {
      if (stoodStill) break;
      stoodStill = true;
      waitTillStill();
      continue;
    }
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  looking_ = false;
  return look;
}

// A write-back copies the journal's own pages into the file, so a page the journal holds is one; but
// a page of the file's mark and a later count, beside a journal started again since, is as much a
// later copy of the file written in place. Another program's write-back of such a run came after
// its saves, and their commits moved the journal's index on: unless the index moved on since the
// engine last read the file, the engine keeps pages in memory that such a copy no longer holds, and
// the page is not taken.
FirstPageLook FileGuard::judgeAtTheOpensEnd(const FirstPage& now, const JournalIndex* index, bool writes,
                                            bool* outOfSightOut) {
  bool outOfSight = false;
  const FirstPageLook look =
      judge(now, index ? std::optional<JournalIndex>(*index) : std::nullopt, &outOfSight);
  if (outOfSightOut) *outOfSightOut = look == FirstPageLook::WrittenBack && outOfSight;
  // A look writes nothing: a copy mixed with what its engine keeps in memory could mislead only what
  // it shows, and what it reads is the file as it stands.
  if (look != FirstPageLook::WrittenBack || !outOfSight || !writes) return look;
  const bool movedOn = index && indexAsRead_ &&
                       (index->salts != indexAsRead_->salts || index->frames != indexAsRead_->frames ||
                        index->changes != indexAsRead_->changes);
  return movedOn ? look : FirstPageLook::Unproven;
}

void FileGuard::knowIndexAsRead() {
  JournalIndex index;
  indexAsRead_.reset();
  if (readJournalIndex(file_, index)) indexAsRead_ = index;
}

bool FileGuard::firstPageOnDiskIs(const FirstPage& page) {
  FirstPage now{};
  return readFirstPage(file_, now) == FileRead::Whole && now == page;
}

void FileGuard::knowRunWhileWriting() {
  JournalIndex index;
  runKnown_ = firstKnown_ && readJournalIndex(file_, index);
  if (runKnown_) knownRun_ = index.salts;
  noteRunStart(false, runKnown_ && index.frames == 0);
}

void FileGuard::wroteFirstPage(const FirstPageWrittenBack& wrote) {
  if (!wrote.written) return;
  knownFirst_ = wrote.page;
  firstKnown_ = true;
  runKnown_ = wrote.runKnown;
  if (runKnown_) knownRun_ = wrote.run;
  noteRunStart(false, wrote.runKnown && wrote.runEmpty);
}

void FileGuard::noteRunStart(bool judgedToStartIt, bool sawItEmpty) {
  if (!firstKnown_ || (runStartKnown_ && !judgedToStartIt && !sawItEmpty)) return;
  runStartPage_ = knownFirst_;
  runStartKnown_ = true;
  runStartSeen_.reset();
  if (sawItEmpty && runKnown_) runStartSeen_ = knownRun_;
}

// The page on disk, `now`, is not the known one: whether a write-back left it. `index` is the
// journal's, read while no write-back can run (none when the connection has no shared index).
FirstPageLook FileGuard::judge(const FirstPage& now, const std::optional<JournalIndex>& index,
                               bool* outOfSight) {
  if (outOfSight) *outOfSight = false;
  FileKey* fileKey = key();
  if (!fileKey) return FirstPageLook::WrittenBack;  // as the open, it cannot tell
  const auto stampOf = [&](const unsigned char* page) -> std::optional<FileKey::FileStamp> {
    return fileKey->pageOk(page, 1) ? fileKey->fileStamp(page) : std::nullopt;
  };
  const std::optional<FileKey::FileStamp> is = stampOf(now.data()), was = stampOf(knownFirst_.data());
  if (!is) return FirstPageLook::Rewritten;  // another file's, or one being written
  // A file without a mark gets one in its first transaction.
  const bool later = !was || ((was->mark == 0 || is->mark == was->mark) && countAfter(is->count, was->count));
  // Without the shared index (a look that has the file to itself, an index cleared for the engine to
  // rebuild), the run and its frames are read from the journal itself, every frame of the run taken
  // as written back (frames past its end are of an earlier run); no journal there is a run of none.
  const std::optional<JournalOnDisk> onDisk = index ? std::nullopt : journalOnDisk(wal_);
  if (onDisk && onDisk->readFailed) return FirstPageLook::Unreadable;  // nothing proved either way
  JournalIndex present;
  if (index)
    present = *index;
  else if (onDisk)
    present = {onDisk->run, FileKey::kPageSize, onDisk->frames, onDisk->frames, onDisk->frames};
  const FirstPagesInJournal journal = firstPagesInJournal(wal_, now.data(), present.salts, present.pageSize,
                                                          present.frames, present.writtenBack);
  // The journal started again as it was read.
  if (index) {
    JournalIndex after;
    if (!journal.whole || !readJournalIndex(file_, after) || after.salts != index->salts)
      return FirstPageLook::CannotTell;
  } else if (const std::optional<JournalOnDisk> after = journalOnDisk(wal_);
             after.has_value() != onDisk.has_value() || (after && after->run != onDisk->run)) {
    return FirstPageLook::CannotTell;
  }
  // A write-back copies the journal's first page as it stands, with its own random IV: no copy of
  // the file made elsewhere has it.
  if (journal.holdsPage) return later ? FirstPageLook::WrittenBack : FirstPageLook::Rewritten;
  // In the run of the journal the known page stood beside, the page on disk is that one or one of
  // the run's own.
  if (runKnown_ && (index || onDisk) && present.salts == knownRun_) return FirstPageLook::Rewritten;
  // The journal started again since: the page is the one a write-back of a run out of sight left,
  // which the first state of the journal's present run (if any) continues.
  if (!later || !runFollows(now, journal)) return FirstPageLook::Rewritten;
  if (outOfSight) *outOfSight = true;
  return FirstPageLook::WrittenBack;
}

bool FileGuard::holdsThePagesCounted(const JournalIndex& index, bool fresh) {
  if (fresh || !counted_ || counted_->salts != index.salts || counted_->finished != index.finished) {
    PageCountedWrittenBack page =
        pageCountedWrittenBack(wal_, index.salts, index.pageSize, index.finished, index.frames);
    // A journal started again as it was read is looked at again, at the next look.
    if (!page.whole) {
      counted_.reset();
      return true;
    }
    counted_ = Counted{index.salts, index.finished, page.number, std::move(page.page)};
  }
  if (counted_->number == 0) return true;
  std::vector<unsigned char> inFile(counted_->page.size());
  const FileRead read =
      readMainFile(file_, inFile.data(), static_cast<int>(inFile.size()),
                   std::int64_t{counted_->number - 1} * static_cast<std::int64_t>(inFile.size()));
  // A read that failed proves nothing; one past the file's end finds the page missing.
  return read == FileRead::Failed || (read == FileRead::Whole && inFile == counted_->page);
}

bool FileGuard::knownByteForByte(const FirstPage& page) const {
  return page == knownFirst_ || (runStartKnown_ && page == runStartPage_);
}

bool FileGuard::runBeganOn(const FirstPage& page, const JournalIndex& index) {
  if (!key() || !knownByteForByte(page)) return false;
  const FirstPagesInJournal journal =
      firstPagesInJournal(wal_, page.data(), index.salts, index.pageSize, index.frames, 0);
  return journal.whole && runFollows(page, journal);
}

bool FileGuard::runFollows(const FirstPage& page, const FirstPagesInJournal& journal) {
  return journal.first.empty() || followsOn(page, journal.first, false);
}

bool FileGuard::followsOn(const FirstPage& page, const std::vector<unsigned char>& first, bool ofItsMark) {
  FileKey* fileKey = key();
  if (!fileKey || first.size() != page.size() || !fileKey->pageOk(page.data(), 1) ||
      !fileKey->pageOk(first.data(), 1))
    return false;
  const std::optional<FileKey::FileStamp> is = fileKey->fileStamp(page.data()),
                                          next = fileKey->fileStamp(first.data());
  return is && next && (!ofItsMark || next->mark == is->mark) && next->count == is->count + 1;
}

bool FileGuard::ofTheFilesMark(const FirstPage& page) {
  FileKey* fileKey = key();
  if (!fileKey || !fileKey->pageOk(page.data(), 1) || !fileKey->pageOk(knownFirst_.data(), 1)) return false;
  const std::optional<FileKey::FileStamp> is = fileKey->fileStamp(page.data()),
                                          known = fileKey->fileStamp(knownFirst_.data());
  return is && known && (known->mark == 0 || is->mark == known->mark);
}

FileGuard::RunVerdict FileGuard::judgeRun(const FirstPage& page, const JournalIndex& present, bool held) {
  // A run of no frame yet begins on whatever is there.
  if (present.frames == 0) {
    knownRun_ = present.salts;
    runKnown_ = true;
    noteRunStart(false, true);
    return RunVerdict::Stands;
  }
  if (!key()) return RunVerdict::Stands;  // as the open, it cannot tell
  const FirstPagesInJournal journal = firstPagesInJournal(wal_, page.data(), present.salts, present.pageSize,
                                                          present.frames, present.writtenBack);
  if (!journal.whole) return RunVerdict::CannotTell;  // it started again as it was read
  const bool began = runFollows(page, journal);
  // Neither the state the run began on nor one a write-back of the run left: an older copy, or
  // another file's, whose pages the run's would be mixed with.
  if (!began && !journal.holdsPage) return held ? RunVerdict::Rewritten : RunVerdict::CannotTell;
  knownRun_ = present.salts;
  runKnown_ = true;
  noteRunStart(began && !journal.holdsPage, false);
  return RunVerdict::Stands;
}

FileGuard::RunVerdict FileGuard::judgeRunAndCount(const FirstPage& page, const JournalIndex* index, bool held,
                                                  int writersWaitMs) {
  JournalIndex present;
  if (index) {
    present = *index;
  } else if (const std::optional<JournalOnDisk> onDisk = journalOnDisk(wal_)) {
    if (onDisk->readFailed) return RunVerdict::CannotTell;
    present = {onDisk->run, FileKey::kPageSize, onDisk->frames, onDisk->frames, 0, 0};
  } else {
    return RunVerdict::Stands;  // no journal the engine would take: nothing goes over the file
  }
  if (!runKnown_ || present.salts != knownRun_) {
    if (const RunVerdict run = judgeRun(page, present, held); run != RunVerdict::Stands) return run;
  }
  if (!index || index->finished == 0 || holdsThePagesCounted(*index, held)) return RunVerdict::Stands;
  if (!held) return RunVerdict::CannotTell;
  if (!runBeganOn(page, *index)) return RunVerdict::Rewritten;
  if (!takeBackWrittenBack(file_, TakeBack::OnlyUnderTheWritersLock, writersWaitMs))
    return RunVerdict::CannotTell;
  return RunVerdict::TakenBack;
}

FirstPageLook FileGuard::look() {
  if (!firstKnown_ || !db_) return FirstPageLook::Known;
  FirstPage now{};
  if (readFirstPage(file_, now) == FileRead::Whole && now == knownFirst_) {
    // A connection without a shared index has the file to itself: no other program writes the
    // journal.
    if (!file_->index) return FirstPageLook::Known;
    JournalIndex index;
    if (readJournalIndex(file_, index) && runKnown_ && index.salts == knownRun_ &&
        (index.finished == 0 || holdsThePagesCounted(index, false)))
      return FirstPageLook::Known;
  }
  return lookWhileNoWriteBackRuns();
}

FirstPageLook FileGuard::lookWhileNoWriteBackRuns() {
  // Looked at while no write-back can run, so that neither the page, the journal's frames it is
  // compared with nor the count change meanwhile.
  looking_ = true;
  FirstPageLook look = FirstPageLook::Rewritten;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (attempt > 1) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const WriteBacksHeld held(file_, kWriteBackWaitMs);
    const bool busy = held.state() == WriteBacksHeld::State::Busy;
    // A file shorter than a page is being written (or was cut off), and shows no first page of
    // another file: looked at again a moment later; so is a read that failed. Neither proves
    // anything.
    FirstPage now{};
    if (const FileRead read = readFirstPage(file_, now); read != FileRead::Whole) {
      look = read == FileRead::Short ? FirstPageLook::ShorterThanAPage : FirstPageLook::Unreadable;
      continue;
    }
    JournalIndex index;
    const bool indexed = held.state() != WriteBacksHeld::State::NoIndex && readJournalIndex(file_, index);
    const bool changed = now != knownFirst_;
    if (changed) {
      // Another program's write-back runs on: it may be writing the page as it is read.
      if (busy) {
        look = FirstPageLook::CannotTell;
        break;
      }
      bool outOfSight = false;
      look = judge(now, indexed ? std::optional<JournalIndex>(index) : std::nullopt, &outOfSight);
      // Without the index, a write-back may be writing the page as it is read, and with it, the
      // journal may have started again as its frames were read: either is looked at again.
      if (look == FirstPageLook::Rewritten && indexed) break;
      if (look != FirstPageLook::WrittenBack) continue;
      knownFirst_ = now;
      runKnown_ = indexed;
      if (indexed) knownRun_ = index.salts;
      noteRunStart(outOfSight, indexed && index.frames == 0);
    }
    // Whatever page was found, and however it was judged, the journal's run must continue it, and
    // the file hold what a write-back's count stands for, before the engine reads by them.
    const RunVerdict verdict =
        file_->index ? judgeRunAndCount(now, indexed ? &index : nullptr, !busy, kWriteBackWaitMs)
                     : RunVerdict::Stands;
    if (verdict == RunVerdict::CannotTell) {
      look = FirstPageLook::InUse;
      continue;
    }
    look = verdict == RunVerdict::Rewritten ? FirstPageLook::Rewritten
           : changed                        ? FirstPageLook::WrittenBack
                                            : FirstPageLook::Known;
    break;
  }
  looking_ = false;
  return look;
}

BeforeFirstWrite FileGuard::beforeFirstWrite(FileRead read, const FirstPage& onDisk, std::int64_t size,
                                             const JournalIndex* index, std::int64_t firstWriteAt) {
  switch (where()) {
    case PathLook::AtPath:
      break;
    case PathLook::Moved:
      return BeforeFirstWrite::Moved;
    case PathLook::CannotTell:
    case PathLook::IndexReplaced:  // refused by the next step's look, the file being its own
      return BeforeFirstWrite::Wait;
  }
  // A read that failed proves nothing: nothing is written, and nothing sealed.
  if (read == FileRead::Failed) return BeforeFirstWrite::Wait;
  // A file just made has no first page on disk before its first write-back.
  if (firstKnown_) {
    // Nor does a file shorter than a page (cut, or cut first by a copy that has written nothing
    // yet): it shows no first page of another file.
    if (read != FileRead::Whole) return BeforeFirstWrite::Wait;
    if (onDisk != knownFirst_) {
      looking_ = true;
      bool outOfSight = false;
      const FirstPageLook look =
          judge(onDisk, index ? std::optional<JournalIndex>(*index) : std::nullopt, &outOfSight);
      looking_ = false;
      if (look == FirstPageLook::Rewritten) return BeforeFirstWrite::Rewritten;
      if (look == FirstPageLook::CannotTell || look == FirstPageLook::Unreadable)
        return BeforeFirstWrite::Wait;
      // Another program's write-back left it since: the write-back that does not write the first page
      // must find it as it ends, and the look after it needs no second judgement.
      knownFirst_ = onDisk;
      runKnown_ = index != nullptr;
      if (index) knownRun_ = index->salts;
      noteRunStart(outOfSight, index && index->frames == 0);
    }
    // A file that lacks pages of the database its first page describes, other than those a
    // write-back cut short left to the next one, was cut or is being written: the journal's pages
    // would go into whatever the copy writes over them, or leave holes that read as damage. And a
    // file a write-back cut short gets nothing from a write-back that skips the first page (a
    // reader's snapshot holds its latest frame back): that one would not complete the file, and the
    // first page on disk would then be one written back, no longer telling the file from a cut one.
    if (firstWriteAt != 0 ? missingPages(onDisk, size).has_value() : cutShort(onDisk, size, index))
      return BeforeFirstWrite::Wait;
    // The journal's run must continue the file, whatever page was found (see judgeRunAndCount); and
    // a write-back that starts past frames counted written back writes only the frames after them:
    // the file must still hold what the count stands for. A copy of the state the run began on gets
    // the count taken back, and nothing now: the next write-back writes every frame into it. One
    // that cannot be judged now (another program's save holds the writer's lock) is put off.
    if (file_->index) {
      switch (judgeRunAndCount(onDisk, index, true, 0)) {
        case RunVerdict::Stands:
          break;
        case RunVerdict::Rewritten:
          return BeforeFirstWrite::Rewritten;
        case RunVerdict::TakenBack:
        case RunVerdict::CannotTell:
          return BeforeFirstWrite::Wait;
      }
    }
  }
  return markNames(index) ? BeforeFirstWrite::Rewritten : BeforeFirstWrite::Write;
}

std::optional<std::int64_t> FileGuard::databaseBytes(const FirstPage& page) {
  FileKey* fileKey = key();
  if (!fileKey || !fileKey->pageOk(page.data(), 1)) return std::nullopt;
  const std::optional<FileKey::FileStamp> stamp = fileKey->fileStamp(page.data());
  if (!stamp || !stamp->pages) return std::nullopt;
  return std::int64_t{*stamp->pages} * static_cast<std::int64_t>(FileKey::kPageSize);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> FileGuard::missingPages(const FirstPage& page,
                                                                               std::int64_t size) {
  const std::optional<std::int64_t> bytes = databaseBytes(page);
  constexpr auto kPage = static_cast<std::int64_t>(FileKey::kPageSize);
  if (!bytes || size >= *bytes) return std::nullopt;
  // A page cut through is missing too.
  return std::pair{static_cast<std::uint32_t>(size / kPage) + 1, static_cast<std::uint32_t>(*bytes / kPage)};
}

bool FileGuard::cutShort(const FirstPage& page, std::int64_t size, const JournalIndex* index) {
  const std::optional<std::pair<std::uint32_t, std::uint32_t>> missing = missingPages(page, size);
  if (!missing) return false;
  const auto [from, to] = *missing;
  if (index)
    return !writeBackCutItShort(wal_, index->salts, index->pageSize, index->finished, index->frames,
                                page.data(), from, to);
  // Where a read of the journal failed, nothing is proved: nothing goes into the file.
  const std::optional<JournalOnDisk> journal = journalOnDisk(wal_);
  return !journal || journal->readFailed ||
         !writeBackCutItShort(wal_, journal->run, FileKey::kPageSize, 0, journal->frames, page.data(), from,
                              to);
}

bool FileGuard::marked() {
  JournalIndex index;
  return markNames(readJournalIndex(file_, index) ? &index : nullptr);
}

struct FileGuard::Digested {
  FileState state;
  std::optional<FileContent> content;
};

// The digest of the connection's file as it stands (the file at the path, which the caller found
// to be the connection's own), taken again only once the file has changed.
bool FileGuard::markNames(const JournalIndex* index) {
  // While there is no mark, as nearly always, one look at its name.
  const std::optional<RefusalMark> mark = readMark(mark_);
  if (!mark) return false;
  if (mark->journal && index && index->salts == *mark->journal) return true;
  const std::optional<FileState> now = fileStateOf(path_);
  return mark->namesFile(now, [&]() -> std::optional<Digest> {
    if (!digested_ || !(digested_->state == *now))
      digested_ = std::make_shared<Digested>(Digested{*now, contentOfMainFile(file_)});
    if (!digested_->content) return std::nullopt;
    return digested_->content->digest;
  });
}

namespace {

// How long the mark of a file moved away waits for a write-back of another program that began
// before the move to end, so that it names the file as that write-back left it.
constexpr int kMovedAwayStillMs = 3000;

// Whether the file the engine has open has no name left (its link count 0, by the engine's own
// descriptor): a move overwrote it, or it was deleted. False where that cannot be told.
bool noNameLeft(const SealableFile* f) {
  struct stat st {};
  return f && f->identityKnown && ::fstat(f->fd, &st) == 0 && st.st_dev == f->device &&
         st.st_ino == f->inode && st.st_nlink == 0;
}

// Makes the refused saves at the end of the journal's run `run` unreadable for every program's
// recovery of the journal: the shared index's header is cleared, so that the next program to read the
// journal reads its frames again from the journal itself, and then the header of the frame that
// commits the first of them, at `commitAt` in the journal, is overwritten with zeros and the journal
// synced (the run then ends, as read, with the commit before it). Done only while no program can write
// into the journal or write it back (the writer's and the write-backs' locks on the index), and only
// while the run still ends with them (its last committed frame `last`) and no write-back has begun on
// them (the first of them, `first`; `ownWriteBackBegunLast`: the write-back begun last is this
// connection's, which wrote nothing). The writer's lock this connection's engine holds (the refused
// step is a transaction of it) is not taken again, nor let go here: the engine answers busy to its own
// holder as to any other, and lets it go as its transaction ends.
//
// The header goes first. While these locks are held no engine reads, writes or writes back by the
// index, nor rebuilds it (a read begun meanwhile waits for them, one already under way keeps its
// snapshot), so the journal as a rebuild reads it and the index agree at every moment at which this
// program may die: killed before the frame's write, every program rebuilds the index from a journal
// that holds the refused saves whole (a killed program's committed saves); killed after it, from one
// that ends before them. Were the frame written first, a program killed before the header went would
// leave an index counting frames past a journal that, read again, ends at the frame: the other
// programs would go on saving after the refused saves, and a rebuild would lose those saves without a
// word. A write or sync of the frame that fails leaves the header cleared (every program reads the
// journal as it stands, with the frame as far as it was written) and answers not cut; the old header
// is never put back, as another program may have read the journal again meanwhile. Either way the
// connection's commits since its last step that returned no longer name frames of the run: the
// programs that rebuild the index may write theirs in their places, so they are never cut again.
// Whether they were cut.
bool cutRefusedSaves(SealableFile* f, JournalFile* j, const JournalRun& run, std::int64_t commitAt,
                     std::uint32_t first, std::uint32_t last, bool ownWriteBackBegunLast) {
  if (!f || !j || !f->index || innerMethods(&f->base).iVersion < 2) return false;
  sqlite3_file* inner = f->inner();
  sqlite3_file* journal = innerOf(&j->base);
  const auto lock = [&](int which) {
    return inner->pMethods->xShmLock(inner, which, 1, SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) == SQLITE_OK;
  };
  const auto unlock = [&](int which) {
    inner->pMethods->xShmLock(inner, which, 1, SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
  };
  const bool writerTaken = !f->writerHeld;
  if (writerTaken && !lock(kWriterLock)) return false;
  bool cut = false;
  if (lock(kWriteBackLock)) {
    JournalIndex index;
    std::array<unsigned char, kNewRunHeader> head{};
    std::array<unsigned char, kFrameHeaderBytes> frame{};
    const bool still =
        readIndexAt(f->index, index) && index.salts == run && index.frames == last &&
        (ownWriteBackBegunLast ? index.finished : index.writtenBack) < first &&
        journal->pMethods->xRead(journal, head.data(), kNewRunHeader, 0) == SQLITE_OK &&
        std::equal(run.begin(), run.end(), head.begin() + kJournalRunAt) &&
        journal->pMethods->xRead(journal, frame.data(), kFrameHeaderBytes, commitAt) == SQLITE_OK &&
        std::equal(run.begin(), run.end(), frame.begin() + 8) && bigEndianWord(frame.data() + 4) != 0;
    if (still) {
      auto* header = static_cast<volatile unsigned char*>(f->index);
      for (std::size_t i = 0; i < 2 * kIndexHeader; ++i) header[i] = 0;
      inner->pMethods->xShmBarrier(inner);
      f->own.unreturned.clear();
      const std::array<unsigned char, kFrameHeaderBytes> unreadable{};
      cut = journal->pMethods->xWrite(journal, unreadable.data(), kFrameHeaderBytes, commitAt) == SQLITE_OK &&
            journal->pMethods->xSync(journal, SQLITE_SYNC_FULL) == SQLITE_OK;
    }
    unlock(kWriteBackLock);
  }
  if (writerTaken) unlock(kWriterLock);
  return cut;
}

// Where a connection's refused saves (its commits since its last step that returned, `refused`) lie
// in the journal's present run, as its index `index` describes it; `begun`: the frames a write-back
// may have written into the file (those it finished, or those one began).
struct RefusedSaves {
  bool inRun = false;        // some lie in the run
  bool inOtherRuns = false;  // some lie in a run before it (written back, whatever became of the file)
  bool contiguous = true;    // those in the run follow one another, no other program's between
  bool begun = false;        // a write-back may have written some of those in the run
  bool waiting = false;      // some of those in the run are not written back
  std::uint32_t first = 0, last = 0;  // the frames of those in the run
  std::uint32_t waitingFrames = 0;    // how many of them are not written back
  std::int64_t firstCommit = 0;       // where the header of the frame that commits the first lies
};
// The number of the journal's frame whose header lies at `at`, for pages of `pageSize` bytes.
std::uint32_t frameOfHeaderAt(std::int64_t at, std::uint32_t pageSize) {
  return static_cast<std::uint32_t>(
      (at - kNewRunHeader) / (static_cast<std::int64_t>(kFrameHeaderBytes) + pageSize) + 1);
}

RefusedSaves refusedSavesIn(const std::vector<OwnCommit>& refused, const JournalIndex& index,
                            std::uint32_t begun) {
  RefusedSaves out;
  for (const OwnCommit& c : refused) {
    if (c.run != index.salts) {
      out.inOtherRuns = true;
      continue;
    }
    const std::uint32_t from = frameOfHeaderAt(c.first, index.pageSize),
                        to = std::min(frameOfHeaderAt(c.commit, index.pageSize), index.frames);
    if (!out.inRun) {
      out.inRun = true;
      out.first = from;
      out.firstCommit = c.commit;
    } else if (from != out.last + 1) {
      out.contiguous = false;
    }
    out.last = to;
    if (from <= begun) out.begun = true;
    if (to > index.finished) {
      out.waiting = true;
      out.waitingFrames += to - std::max(from - 1, index.finished);
    }
  }
  return out;
}

// Names the journal's present run in `mark` as found beside a copy put in place (see the rule in
// fileguard.h) by the connection of file `f` and journal `j`: `index` as read (none: it could not be),
// `runStart` the digest of the page the connection saw the run begin on (none where it did not see it begin).
void nameTheRunAsFound(RefusalMark& mark, SealableFile* f, JournalFile* j, const JournalIndex* index,
                       bool ownWriteBackWroteNothing, const std::optional<Digest>& runStart) {
  const std::vector<OwnCommit>& refused = f->own.unreturned;
  // Without the journal's index the run is told only by the connection's own commits: the run of its
  // refused saves stays refused whole, and no other is named.
  if (!index) {
    if (!refused.empty()) {
      mark.journal = refused.back().run;
      mark.journalWhole = true;
    }
    return;
  }
  const RefusedSaves saves =
      refusedSavesIn(refused, *index, ownWriteBackWroteNothing ? index->finished : index->writtenBack);
  if (saves.inRun) {
    // Where saves that returned wait before them, the refused saves are cut where they end the run
    // and no write-back began on them, so that the saves that returned are the earlier file's and
    // come back with its own bytes, never the refused ones. Otherwise the run stays refused whole
    // (accepted: saves that returned before a refused save that cannot be cut, or after one, go
    // with it).
    const bool returnedWait = index->frames - index->finished > saves.waitingFrames;
    if (!returnedWait || !saves.contiguous || saves.last != index->frames ||
        !cutRefusedSaves(f, j, index->salts, saves.firstCommit, saves.first, saves.last,
                         ownWriteBackWroteNothing)) {
      mark.journal = index->salts;
      mark.journalWhole = true;
      return;
    }
  } else if (index->frames <= index->finished) {
    return;  // nothing of the run waits
  }
  // The run holds saves that returned, and none refused: they are the file's that was in place as
  // the copy came, whose own bytes put back open with them.
  mark.earlier = EarlierFile{index->salts, runStart};
}

}  // namespace

bool FileGuard::leaveMark(const std::vector<PageWritten>& written, bool nameTheRun,
                          bool ownWriteBackWroteNothing) {
  if (!file_) return false;
  RefusalMark mark;
  JournalIndex index;
  const bool indexed = nameTheRun && readJournalIndex(file_, index) && index.pageSize != 0;
  if (nameTheRun) {
    // The one page of its first count the run continues, where the connection saw it begin there.
    const std::optional<Digest> runStart = runStartKnown_ && indexed && runStartSeen_ == index.salts
                                               ? digestOfPage(runStartPage_.data(), runStartPage_.size())
                                               : std::nullopt;
    nameTheRunAsFound(mark, file_, journalFileOf(db_), indexed ? &index : nullptr, ownWriteBackWroteNothing,
                      runStart);
  }
  // The copy put in place holds part of the refused saves only where a page the write-back wrote is
  // in it as it stands, once it is no longer being written: a copy that landed after the
  // write-back's last write holds none of them, and is no mixture.
  if (!written.empty()) {
    waitTillStill();
    const bool holdsAny = std::any_of(written.begin(), written.end(), [&](const PageWritten& page) {
      std::array<unsigned char, std::tuple_size_v<decltype(page.tail)>> onDisk{};
      return readMainFile(file_, onDisk.data(), static_cast<int>(onDisk.size()), page.at) ==
                 FileRead::Whole &&
             onDisk == page.tail;
    });
    if (holdsAny) mark.content = contentOfMainFile(file_);
  }
  const bool namesFile = mark.content.has_value();
  writeMergedMark(mark_, path_, std::move(mark));
  return namesFile;
}

bool FileGuard::leaveMarkForMove(const std::vector<PageWritten>* written) {
  const std::vector<PageWritten> none;
  const std::vector<PageWritten>& pages = written ? *written : none;
  if (!file_) return false;
  const OwnJournal& own = file_->own;
  const std::vector<OwnCommit>& refused = own.unreturned;
  JournalIndex index;
  // Without the shared index (a look, which saves nothing) nothing of the journal can be told.
  if (!readJournalIndex(file_, index) || index.pageSize == 0) return !refused.empty();
  const JournalRun& run = index.salts;

  // The frames a write-back may have written into the file: those it finished, and those one began.
  // When this connection's own write-back met the move, the one begun last is its own, which wrote
  // what it watched itself write.
  const std::uint32_t begun = written ? index.finished : index.writtenBack;
  // The refused saves: where they lie in the run, whether they are contiguous, and whether the file
  // moved away may hold any of them (a write-back began on them, or their run was written back whole
  // and started again).
  const RefusedSaves saves = refusedSavesIn(refused, index, begun);
  const bool inFile = (!refused.empty() && !pages.empty()) || saves.inOtherRuns || saves.begun;
  const bool waiting = saves.waiting;
  // The run is the file's own when this connection committed into it, or a write-back of it found it
  // at the path: then every committed frame in it is (no program on another file adds to a run
  // holding saves its file does not continue).
  const bool ownRun = (own.lastCommit && own.lastCommit->run == run &&
                       frameOfHeaderAt(own.lastCommit->commit, index.pageSize) <= index.frames) ||
                      (own.seen && own.seen->first == run && own.seen->second > 0);
  const std::uint32_t unwritten = ownRun && index.frames > index.finished ? index.frames - index.finished : 0;
  const bool returnedWait = unwritten > saves.waitingFrames;

  // The refused saves are cut where they end the run and nothing of them went into the file moved
  // away, whatever waits before them: another program that finds the move takes every save of the
  // run not written back for one that returned (it cannot tell a run that has not ended), and gives
  // the run to that file. Where they cannot be cut, that file may hold them.
  const bool cut = waiting && !inFile && saves.contiguous && saves.last == index.frames &&
                   cutRefusedSaves(file_, journalFileOf(db_), run, saves.firstCommit, saves.first, saves.last,
                                   written != nullptr);
  const bool mayHold = inFile || (waiting && !cut);
  RefusalMark mark;
  if (returnedWait || (waiting && inFile)) {
    // Saves that returned wait in the run, or a write-back began writing the refused ones into the
    // file moved away, which holds every save that returned before them (refused, or opened without
    // the run, it would lose them, or be a mixture): the run stays with that file, whole but for the
    // refused saves cut at its end.
    std::optional<FileContent> content;
    {
      const WriteBacksHeld held(file_, kMovedAwayStillMs);
      content = contentOfMainFile(file_);
    }
    if (content) mark.owner = JournalOwner{run, *content, noNameLeft(file_)};
  } else if (waiting) {
    // Nothing of them went into the file moved away, and nothing that returned waits beside them:
    // the run is refused whole, and that file opens without it as it is (unless a program that
    // finds the move later gives it the run: the saves not cut are those the refusal says it may
    // hold). Saves not cut keep it refused whole, whatever another program names it.
    mark.journal = run;
    mark.journalWhole = !cut;
  }
  writeMergedMark(mark_, path_, std::move(mark));
  return mayHold;
}

bool FileGuard::waitTillStill() const { return detail::waitTillStill(path_); }

std::optional<FileState> fileStateOf(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return FileState{st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_ctim.tv_sec),
                   static_cast<std::int64_t>(st.st_ctim.tv_nsec), static_cast<std::int64_t>(st.st_size)};
}

bool waitTillStill(const fs::path& file) {
  constexpr auto kMoment = std::chrono::milliseconds(50);
  constexpr int kMoments = 60;  // three seconds
  std::optional<FileState> before = fileStateOf(file);
  bool changed = false;
  for (int i = 0; before && i < kMoments; ++i) {
    std::this_thread::sleep_for(kMoment);
    const std::optional<FileState> now = fileStateOf(file);
    if (now == before) return changed;
    changed = true;
    before = now;
  }
  return changed;
}

bool FileGuard::journalContinuesTheFileInPlace(bool readsWholeToo) {
  if (!file_ || !db_ || !firstKnown_ || !file_->own.unreturned.empty()) return false;
  FileKey* fileKey = key();
  bool theStateKnown = false;
  {
    const WriteBacksHeld held(file_, kWriteBackWaitMs);
    JournalIndex index;
    FirstPage now{};
    if (!fileKey || held.state() != WriteBacksHeld::State::Held || !readJournalIndex(file_, index) ||
        readFirstPage(file_, now) != FileRead::Whole)
      return false;
    const FirstPagesInJournal run =
        firstPagesInJournal(wal_, now.data(), index.salts, index.pageSize, index.frames, index.writtenBack);
    if (!run.whole) return false;  // it started again as it was read
    // A copy of the file as the connection knew it on disk (with the page it knows, or with the page
    // it saw as the run began: a write-back of the run cut short or killed after its first write left
    // another on disk since, which the connection took for known as it read), of the state the run
    // began on.
    theStateKnown = knownByteForByte(now) && runFollows(now, run);
    if (theStateKnown) {
      // Every program reads each page of the run from the journal, but those a write-back of the run
      // counted written back (it finished, in part): those it reads from the file. Pages one cut
      // short or killed may have written are no part of what it reads (one that wrote the first page
      // left another on disk). So where a write-back of the run finished in part, the count is taken
      // back (while this connection holds off every write-back), and every program reads the run
      // whole from the journal over the copy: a copy of the run's start lacks the pages that
      // write-back wrote, and one taken after it holds them as the journal does.
      if (index.finished != 0) takeBackWrittenBack(file_, TakeBack::Always, kWriteBackWaitMs);
    } else {
      // Otherwise the file continues the run whatever page the connection knows (it may know a
      // later state, one the user's copy put back undid, or the journal may have started again out
      // of its sight), where the page on disk is one a write-back of the run left, or the state the
      // run began on: of the file's mark, and the run's first frame of the first page of that mark
      // and one count on. A connection that saw this run begin (it held no frame yet) on a page it
      // knows byte for byte, which the run follows on from, knows no other page the run began on
      // (another state saved to the same count elsewhere); one that only judged a run with frames
      // to follow on from a page does not tell that page from another state of its count. Nor does
      // a run that holds no first page tell what it continues (a program outside the suite saved
      // it): it follows on from none.
      if (!run.holdsPage) {
        const bool sawTheRunBegin = runStartSeen_ == index.salts && followsOn(runStartPage_, run.first, true);
        if (sawTheRunBegin || !followsOn(now, run.first, true) || !ofTheFilesMark(now)) return false;
      }
      // The file holds what a write-back's count stands for: here no count is taken back (the page
      // is not one the connection knows to be the run's start).
      if (index.finished != 0 && !holdsThePagesCounted(index, true)) return false;
    }
  }
  // And, but for a copy of the state known (unless asked), it reads whole with the journal's saves
  // over it, as the engine would read it (not a copy taken while a write-back ran, some of its pages
  // older than others).
  return (theStateKnown && !readsWholeToo) || readsWholeWithTheJournal(kWriteBackWaitMs) == ReadsWhole::Yes;
}

FileGuard::ReadsWhole FileGuard::readsWholeWithTheJournal(int waitMs) {
  if (!db_ || !file_) return ReadsWhole::CannotTell;
  sqlite3* side = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &side, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, layerVfs()) !=
      SQLITE_OK) {
    sqlite3_close_v2(side);
    return ReadsWhole::CannotTell;
  }
  // It writes, cuts and deletes nothing, its close included: the file is sealed as one that is not
  // its own before anything is read. And it reads only the connection's own file (the engine's
  // descriptor of it): another file moved over the path gets its own index, which nothing may touch.
  sealMainFile(side, Seal::Refused);
  const SealableFile* opened = mainFileOf(side);
  if (!opened || !opened->identityKnown || !isFile(opened->device, opened->inode)) {
    sqlite3_close_v2(side);
    return ReadsWhole::CannotTell;
  }
  sqlite3_busy_timeout(side, waitMs);
  usePageCipher();
  sqlite3_key(side, keyText_.data(), static_cast<int>(keyText_.size()));
  // The full check: a copy of another state of the file's count (a fork of the project saved on
  // elsewhere) may pass every page's own check with the journal's pages over it, and yet hold an
  // index that finds rows its table does not, or misses rows it holds.
  int rc = sqlite3_exec(side, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(side, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
  sqlite3_stmt* check = nullptr;
  const FailedReads failedBefore = failedReadsOnThisThread();
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(side, "PRAGMA integrity_check(1)", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  ReadsWhole whole = ReadsWhole::No;
  if (failedReadsOnThisThread().file != failedBefore.file) {
    // A page it could not read, which it reports as a finding: nothing proved of the file.
    whole = ReadsWhole::FileReadFailed;
  } else if (failedReadsOnThisThread().journal != failedBefore.journal) {
    whole = ReadsWhole::JournalReadFailed;
  } else if (rc == SQLITE_ROW) {
    const auto* said = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    whole = said && std::string_view(said) == "ok" ? ReadsWhole::Yes : ReadsWhole::No;
  } else if (const int primary = rc & 0xff; primary == SQLITE_BUSY || primary == SQLITE_LOCKED ||
                                            primary == SQLITE_PROTOCOL || primary == SQLITE_IOERR ||
                                            primary == SQLITE_NOMEM || primary == SQLITE_CANTOPEN) {
    // Nothing proved of the file: another program held it (its locks past the wait, or the engine's
    // own retries at the journal's index running out as it waits for a lock a rebuild of the index
    // needs), or the check could not run.
    whole = ReadsWhole::CannotTell;
  }
  sqlite3_finalize(check);
  sqlite3_close_v2(side);
  return whole;
}

bool FileGuard::pagesWhole() {
  FileKey* fileKey = key();
  if (!fileKey || !db_) return false;
  const WriteBacksHeld held(file_, kWriteBackWaitMs);
  if (held.state() == WriteBacksHeld::State::Busy) return false;
  constexpr std::size_t kPage = FileKey::kPageSize, kRun = 64;
  JournalIndex index;
  const bool indexed = held.state() == WriteBacksHeld::State::Held && readJournalIndex(file_, index);
  std::int64_t size = 0;
  FirstPage first{};
  if (readMainFile(file_, first.data(), static_cast<int>(kPage), 0, &size) != FileRead::Whole || size <= 0 ||
      size % static_cast<std::int64_t>(kPage) != 0)
    return false;
  // A file that lacks pages of the database its first page describes was cut, and stood still so:
  // damaged, whatever its pages, and no proof of a copy put in place.
  if (cutShort(first, size, indexed ? &index : nullptr)) return false;
  const std::uint64_t pages = static_cast<std::uint64_t>(size) / kPage;
  // The engine never writes its lock page: it holds whatever the file system gives a place never
  // written.
  const std::uint64_t lockPage = enginesLockPage();
  std::vector<unsigned char> run(kRun * kPage);
  for (std::uint64_t from = 0; from < pages; from += kRun) {
    const std::uint64_t count = std::min<std::uint64_t>(kRun, pages - from);
    if (readMainFile(file_, run.data(), static_cast<int>(count * kPage),
                     static_cast<std::int64_t>(from * kPage)) != FileRead::Whole)
      return false;
    for (std::uint64_t k = 0; k < count; ++k)
      if (from + k + 1 != lockPage &&
          !fileKey->pageOk(run.data() + k * kPage, static_cast<std::uint32_t>(from + k + 1)))
        return false;
  }
  if (!indexed) return true;
  return framesPass(wal_, *fileKey, index.salts, index.pageSize, index.finished, index.frames);
}

}  // namespace dao::detail
