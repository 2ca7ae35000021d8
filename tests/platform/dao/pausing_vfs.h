// A file system layer over the engine's own that stops a write-back of the journal into the
// database file in the middle (or a commit writing the journal, or the first look at the file
// after a write-back), for a test of what happens at that moment. Registered in the child process
// that writes back, under its own name; or, for a test of the layer's own write-backs, as the
// default before the layer first opens a file, so that the layer's file system layer stands on it.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>

#include "other_program.h"

namespace pausingvfs {

// Where an armed pause stops.
enum class At {
  // The write into the database file after `pagesBefore` pages past a write-back's first write
  // (the first page, or another when the write-back does not write it).
  WriteBack,
  // The write into the journal after `pagesBefore` writes into it (a commit writing its pages).
  JournalWrite,
  // The first read of the database file's first page after a write-back that wrote it ended (the
  // write-backs' lock on the journal's index let go).
  LookAfterWriteBack,
  // A write-back of this process finds a reader's lock in its way (it then waits for it, when it
  // waits at all): after it took the write-backs' lock, before it writes anything.
  WriteBackWaitsForReader,
  // The sync of the journal a write-back of this process makes after it took the write-backs'
  // lock, just before it writes the first page.
  WriteBackSyncsTheJournal,
  // The first read of the database file past its first page gives zeros, as a read does while a
  // copy is being written over the file (once `then`, which writes the copy, has run).
  ReadOfACopyBeingWritten,
  // A write-back of this process is about to take the write-backs' lock (after its look at the
  // file, before it writes anything).
  WriteBackTakesItsLock,
  // A write-back of this process that wrote into the database file reads the file's first page
  // back: after its last write, as it ends.
  WriteBackReadsItsEnd,
  // The sync of the journal after a commit wrote the frame that commits it, before the engine
  // shows the commit to any program.
  CommitFrameSynced,
  // The engine's first read of the database file's first page, whole (as a connection first reads
  // the file): `then` runs before it.
  FirstPageRead,
  // The engine closes the database file: `then` runs before it.
  MainFileCloses,
  // The engine has taken the database file's exclusive lock (a close about to write the journal
  // back and delete it): `then` runs once it holds it.
  ExclusiveLockTaken,
  // The engine opens the database file (after the database layer's checks before the open): `then`
  // runs before it.
  MainFileOpens,
  // A commit is in the journal and the engine lets the writer's lock go: `then` runs before the
  // layer's write-back after the commit.
  CommitDone,
  // The engine's first read of the write-ahead journal (as it reads the saves waiting there over the
  // file's pages, or rebuilds the journal's index from them): `then` runs before it.
  JournalRead,
  // The engine's first read of the database file, whatever it reads: `then` runs before it.
  MainFileRead,
  // A write-back of this process that wrote into the database file syncs it (once it has written
  // every frame and cut the file to its size, before it starts the journal again): `then` runs once
  // the sync is done.
  WriteBackSyncsTheFile,
  // A write-back of this process that wrote into the database file lets go of the first reader's
  // lock, once it has marked its frames written back (before it starts the journal again): `then`
  // runs once the lock is let go.
  WriteBackMarksItsFramesWritten,
  // A close asks whether the journal is to be kept, once it has written it back (just before it
  // deletes the journal's index and the journal): `then` runs once it is answered.
  CloseAsksToKeepTheJournal,
  // The read of the database file's first page after `pagesBefore` reads of it fails with the
  // engine's I/O error, as a read of a flaky disk or of a network mount may; nothing waits, and
  // the reads after it answer.
  FirstPageReadFails,
  // The first read of the database file's first page by this process while it holds the
  // write-backs' lock and has written nothing under it (the judgement of the file at an open's end,
  // or before a write-back's first write): `then` runs before it.
  FirstPageReadUnderTheWriteBacksLock,
  // A write-back of this process has written `pagesBefore` pages into the database file, the first
  // among them: `then` runs once the last of them is written, before the next write.
  WriteBackWrotePages,
  // The first read of the database file's first page by this process while it holds the writer's
  // lock on the journal's index (a transaction begun, as its look reads the file): `then` runs
  // before it.
  FirstPageReadUnderTheWritersLock,
  // A transaction of this process has taken the writer's lock on the journal's index (its BEGIN
  // IMMEDIATE, whose snapshot the engine has fixed just before, has not returned yet): `then` runs
  // once it holds it.
  WritersLockTaken,
  // A transaction of this process asks for the writer's lock on the journal's index, its snapshot
  // fixed just before (its BEGIN IMMEDIATE): `then` runs before it asks.
  WritersLockAsked,
  // A write-back of this process is about to write past the database file's end (a write that grows
  // the file), once the database layer has looked at the file's size for it: `then` runs before the
  // write.
  WriteBackGrowsTheFile,
  // A write-back of this process that has written `pagesBefore` pages into the database file, the
  // first among them, is about to read the next page's frame from the journal: `then` runs before the
  // read.
  WriteBackReadsAFrame,
  // The engine opens a database file while another one of this process is open (a second connection,
  // as the full check of an open's file makes): `then` runs before it.
  MainFileOpensBesideAnother,
  // The read of the database file past its first page after `pagesBefore` such reads fails with the
  // engine's I/O error, as a read of a flaky disk may; nothing waits, and the reads after it answer.
  PageReadFails,
  // The read of the write-ahead journal after `pagesBefore` reads of it fails with the engine's I/O
  // error; nothing waits, and the reads after it answer.
  JournalReadFails,
  // As PageReadFails and JournalReadFails, but every such read fails while the pause stays armed (a
  // bad sector, or a disk that has stopped answering): it is never disarmed by them.
  EveryPageReadFails,
  EveryJournalReadFails,
  // A frame's header read from the journal on its own (the cut of a run's refused saves reads the
  // frame that commits the first of them so, just before its writes): `then` runs once it is read.
  JournalFrameHeaderRead,
  // The sync of the journal after a frame's header was written into it as zeros (the cut of a run's
  // refused saves): `then` runs once the sync is done.
  ZeroedHeaderSynced,
  // That sync fails with the engine's I/O error, syncing nothing, as the sync of a failing disk may.
  ZeroedHeaderSyncFails,
};

// Once armed, the write or read named by `at` gives `reached` and waits for `goOn`, or runs `then`
// in their place; then it disarms.
struct Pause {
  bool armed = false;
  int pagesBefore = 0;
  bool firstPageWritten = false;
  bool firstWriteDone = false;  // the write-back under way made its first write
  bool commitFrameWritten = false;
  int pagesWritten = 0;
  int firstPageReads = 0;
  int reads = 0;  // reads counted towards a read that fails
  const otherprogram::Signal* reached = nullptr;
  const otherprogram::Signal* goOn = nullptr;
  At at = At::WriteBack;
  std::function<void()> then;
  bool writeBackEnded = false;
  bool writeBackHeld = false;   // a write-back of this process holds the write-backs' lock
  bool writeBackWrote = false;  // and it wrote into the database file
  bool writerHeld = false;      // a transaction of this process holds the writer's lock
  bool zeroedHeaderWritten = false;  // a frame's header was written into the journal as zeros
};

inline Pause& pause() {
  static Pause p;
  return p;
}

// How many database files of this process are open.
inline int& mainFilesOpen() {
  static int n = 0;
  return n;
}

inline sqlite3_vfs*& engineVfs() {
  static sqlite3_vfs* v = nullptr;
  return v;
}

struct File {
  sqlite3_file base;
  bool mainFile;
  bool journal;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kRealAt); }
  static constexpr std::size_t kRealAt = 32;
};
static_assert(sizeof(File) <= File::kRealAt);

inline File* fileOf(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
inline sqlite3_file* real(sqlite3_file* f) { return fileOf(f)->real(); }

inline void stopHere(Pause& p) {
  p.armed = false;
  if (p.then) {
    const std::function<void()> then = std::move(p.then);
    p.then = nullptr;
    then();
    return;
  }
  p.reached->give();
  p.goOn->wait();
}

inline int write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 at) {
  Pause& p = pause();
  if (fileOf(f)->mainFile && p.writeBackHeld) p.writeBackWrote = true;
  if (p.armed && fileOf(f)->mainFile && p.at != At::JournalWrite) {
    const bool firstWrite = p.writeBackHeld && !p.firstWriteDone;
    if (p.writeBackHeld) p.firstWriteDone = true;
    if (at == 0) p.firstPageWritten = true;
    if (p.at == At::WriteBack && !firstWrite && p.firstWriteDone && ++p.pagesWritten > p.pagesBefore)
      stopHere(p);
  } else if (p.armed && fileOf(f)->journal && p.at == At::JournalWrite && ++p.pagesWritten > p.pagesBefore) {
    stopHere(p);
  }
  if (p.armed && p.at == At::WriteBackGrowsTheFile && fileOf(f)->mainFile && p.writeBackHeld) {
    sqlite3_int64 size = 0;
    if (real(f)->pMethods->xFileSize(real(f), &size) == SQLITE_OK && at >= size) stopHere(p);
  }
  // A frame's header is written apart from its page; the one that commits holds the file's size.
  const auto* bytes = static_cast<const unsigned char*>(in);
  if (p.armed && fileOf(f)->journal && amount == 24 && (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0)
    p.commitFrameWritten = true;
  if (p.armed && fileOf(f)->journal && amount == 24 &&
      std::all_of(bytes, bytes + 24, [](unsigned char b) { return b == 0; }))
    p.zeroedHeaderWritten = true;
  const int rc = real(f)->pMethods->xWrite(real(f), in, amount, at);
  if (p.armed && p.at == At::WriteBackWrotePages && fileOf(f)->mainFile && p.writeBackHeld &&
      rc == SQLITE_OK && ++p.pagesWritten == p.pagesBefore)
    stopHere(p);
  if (p.armed && p.at == At::WriteBackReadsAFrame && fileOf(f)->mainFile && p.writeBackHeld &&
      rc == SQLITE_OK)
    ++p.pagesWritten;
  return rc;
}

inline int read(sqlite3_file* f, void* out, int amount, sqlite3_int64 at) {
  Pause& p = pause();
  if (p.armed && p.at == At::FirstPageReadFails && fileOf(f)->mainFile && at == 0 &&
      ++p.firstPageReads > p.pagesBefore) {
    p.armed = false;
    return SQLITE_IOERR_READ;
  }
  if (p.armed &&
      ((p.at == At::PageReadFails && fileOf(f)->mainFile && at > 0) ||
       (p.at == At::JournalReadFails && fileOf(f)->journal)) &&
      ++p.reads > p.pagesBefore) {
    p.armed = false;
    return SQLITE_IOERR_READ;
  }
  if (p.armed && ((p.at == At::EveryPageReadFails && fileOf(f)->mainFile && at > 0) ||
                  (p.at == At::EveryJournalReadFails && fileOf(f)->journal))) {
    ++p.reads;
    return SQLITE_IOERR_READ;
  }
  if (p.armed && p.at == At::JournalFrameHeaderRead && fileOf(f)->journal && amount == 24) {
    const int rc = real(f)->pMethods->xRead(real(f), out, amount, at);
    stopHere(p);
    return rc;
  }
  // A frame's page is read apart from its header.
  if (p.armed && p.at == At::WriteBackReadsAFrame && p.writeBackHeld && p.writeBackWrote &&
      fileOf(f)->journal && amount == 1024 && p.pagesWritten >= p.pagesBefore)
    stopHere(p);
  if (p.armed && p.at == At::LookAfterWriteBack && p.writeBackEnded && fileOf(f)->mainFile && at == 0)
    stopHere(p);
  if (p.armed && p.at == At::FirstPageRead && fileOf(f)->mainFile && at == 0 && amount >= 1024) stopHere(p);
  if (p.armed && p.at == At::FirstPageReadUnderTheWriteBacksLock && p.writeBackHeld && !p.writeBackWrote &&
      fileOf(f)->mainFile && at == 0)
    stopHere(p);
  if (p.armed && p.at == At::FirstPageReadUnderTheWritersLock && p.writerHeld && fileOf(f)->mainFile &&
      at == 0)
    stopHere(p);
  if (p.armed && p.at == At::JournalRead && fileOf(f)->journal) stopHere(p);
  if (p.armed && p.at == At::MainFileRead && fileOf(f)->mainFile) stopHere(p);
  if (p.armed && p.at == At::WriteBackReadsItsEnd && p.writeBackHeld && p.writeBackWrote &&
      fileOf(f)->mainFile && at == 0)
    stopHere(p);
  if (p.armed && p.at == At::ReadOfACopyBeingWritten && fileOf(f)->mainFile && at > 0) {
    stopHere(p);
    std::memset(out, 0, static_cast<std::size_t>(amount));
    return SQLITE_OK;
  }
  return real(f)->pMethods->xRead(real(f), out, amount, at);
}

inline int shmLock(sqlite3_file* f, int offset, int n, int flags) {
  Pause& p = pause();
  // The engine's lock of the write-backs is the index's second one; its readers' locks are the
  // fourth to the eighth.
  const bool writeBacks = offset == 1 && n == 1;
  if (p.armed && p.firstPageWritten && writeBacks && (flags & SQLITE_SHM_UNLOCK)) p.writeBackEnded = true;
  if (writeBacks && (flags & SQLITE_SHM_UNLOCK)) p.writeBackHeld = false;
  if (p.armed && p.at == At::CommitDone && offset == 0 && n == 1 && (flags & SQLITE_SHM_UNLOCK) &&
      p.commitFrameWritten) {
    const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    stopHere(p);
    return rc;
  }
  if (p.armed && p.at == At::WriteBackMarksItsFramesWritten && p.writeBackHeld && p.writeBackWrote &&
      offset == 3 && n == 1 && (flags & SQLITE_SHM_UNLOCK)) {
    const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    stopHere(p);
    return rc;
  }
  const bool taking = writeBacks && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE);
  if (p.armed && p.at == At::WriteBackTakesItsLock && taking) stopHere(p);
  if (p.armed && p.at == At::WritersLockAsked && offset == 0 && n == 1 && (flags & SQLITE_SHM_LOCK) &&
      (flags & SQLITE_SHM_EXCLUSIVE) && !p.writeBackHeld)
    stopHere(p);
  const int rc = real(f)->pMethods->xShmLock(real(f), offset, n, flags);
  // The writer's lock is the index's first.
  if (offset == 0 && n == 1 && (flags & SQLITE_SHM_EXCLUSIVE) && rc == SQLITE_OK) {
    p.writerHeld = (flags & SQLITE_SHM_LOCK) != 0;
    if (p.armed && p.at == At::WritersLockTaken && p.writerHeld && !p.writeBackHeld) stopHere(p);
  }
  if (taking && rc == SQLITE_OK) {
    p.writeBackHeld = true;
    p.writeBackWrote = p.firstWriteDone = false;
  }
  const bool reader =
      offset >= 3 && offset < 8 && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE);
  if (p.armed && p.at == At::WriteBackWaitsForReader && p.writeBackHeld && reader && rc == SQLITE_BUSY)
    stopHere(p);
  return rc;
}

inline int sync(sqlite3_file* f, int flags) {
  Pause& p = pause();
  if (p.armed && p.at == At::WriteBackSyncsTheFile && p.writeBackHeld && p.writeBackWrote &&
      fileOf(f)->mainFile) {
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    stopHere(p);
    return rc;
  }
  if (p.armed && p.at == At::WriteBackSyncsTheJournal && p.writeBackHeld && fileOf(f)->journal) stopHere(p);
  if (p.armed && p.at == At::ZeroedHeaderSynced && p.zeroedHeaderWritten && fileOf(f)->journal) {
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    stopHere(p);
    return rc;
  }
  if (p.armed && p.at == At::ZeroedHeaderSyncFails && p.zeroedHeaderWritten && fileOf(f)->journal) {
    p.armed = false;
    return SQLITE_IOERR_FSYNC;
  }
  if (p.armed && p.at == At::CommitFrameSynced && p.commitFrameWritten && fileOf(f)->journal) {
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    stopHere(p);
    return rc;
  }
  return real(f)->pMethods->xSync(real(f), flags);
}

inline const sqlite3_io_methods* methodsLike(const sqlite3_io_methods* inner) {
  static sqlite3_io_methods m{};
  m = *inner;
  // Each method goes on to the engine's own file object, some of them by way of a stop.
  m.xClose = [](sqlite3_file* f) {
    Pause& p = pause();
    if (p.armed && p.at == At::MainFileCloses && fileOf(f)->mainFile) stopHere(p);
    if (fileOf(f)->mainFile) --mainFilesOpen();
    return real(f)->pMethods->xClose(real(f));
  };
  m.xRead = read;
  m.xWrite = write;
  m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
  m.xSync = sync;
  m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
  m.xLock = [](sqlite3_file* f, int l) {
    const int rc = real(f)->pMethods->xLock(real(f), l);
    Pause& p = pause();
    if (p.armed && p.at == At::ExclusiveLockTaken && fileOf(f)->mainFile && l == SQLITE_LOCK_EXCLUSIVE &&
        rc == SQLITE_OK)
      stopHere(p);
    return rc;
  };
  m.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
  m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
  };
  m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
    const int rc = real(f)->pMethods->xFileControl(real(f), op, arg);
    Pause& p = pause();
    if (p.armed && p.at == At::CloseAsksToKeepTheJournal && fileOf(f)->mainFile &&
        op == SQLITE_FCNTL_PERSIST_WAL)
      stopHere(p);
    return rc;
  };
  m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
  m.xDeviceCharacteristics = [](sqlite3_file* f) {
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
  };
  m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
  };
  m.xShmLock = shmLock;
  m.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
  m.xShmUnmap = [](sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); };
  m.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
  };
  m.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
  return &m;
}

inline int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  Pause& p = pause();
  if (p.armed && p.at == At::MainFileOpens && (flags & SQLITE_OPEN_MAIN_DB)) stopHere(p);
  if (p.armed && p.at == At::MainFileOpensBesideAnother && (flags & SQLITE_OPEN_MAIN_DB) &&
      mainFilesOpen() > 0)
    stopHere(p);
  File* file = new (f) File{};
  file->mainFile = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  file->journal = (flags & SQLITE_OPEN_WAL) != 0;
  sqlite3_file* inner = file->real();
  inner->pMethods = nullptr;
  const int rc = engineVfs()->xOpen(engineVfs(), name, inner, flags, outFlags);
  file->base.pMethods = inner->pMethods ? methodsLike(inner->pMethods) : nullptr;
  if (file->mainFile && file->base.pMethods) ++mainFilesOpen();
  return rc;
}

// Registers the layer under `name`, as the default when `asDefault`; once in a process (a second
// call leaves it as the first made it).
inline void registerAs(const char* name, bool asDefault = false) {
  static sqlite3_vfs vfs{};
  if (engineVfs()) return;
  engineVfs() = sqlite3_vfs_find("unix");
  vfs = *engineVfs();
  vfs.zName = name;
  vfs.szOsFile = static_cast<int>(File::kRealAt) + engineVfs()->szOsFile;
  vfs.xOpen = open;
  sqlite3_vfs_register(&vfs, asDefault ? 1 : 0);
}

// The engine's own `pwrite64`, through its system-call seam (under every file system layer, in this
// process and the programs it starts from then on): the write of a frame's header into the journal as
// zeros (the cut of a run's refused saves) runs `then` before the call or after it, or stops part way
// (the first bytes written) and fails with an I/O error of the disk, as a write of a failing disk may.
enum class ZeroedHeaderWrite { BeforeTheCall, AfterTheCall, StopsPartWayAndFails };

struct ZeroedHeaderStop {
  bool armed = false;
  bool failNext = false;  // the engine's write of the rest, after a write that stopped part way
  ZeroedHeaderWrite how = ZeroedHeaderWrite::BeforeTheCall;
  std::function<void()> then;
  sqlite3_syscall_ptr engines = nullptr;
};
inline ZeroedHeaderStop& zeroedHeaderStop() {
  static ZeroedHeaderStop s;
  return s;
}

inline ssize_t pwrite64Seen(int fd, const void* in, size_t amount, off_t at) {
  ZeroedHeaderStop& s = zeroedHeaderStop();
  const auto engines = reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(s.engines);
  if (s.failNext) {
    s.failNext = false;
    errno = EIO;
    return -1;
  }
  const auto* bytes = static_cast<const unsigned char*>(in);
  if (!s.armed || amount != 24 || !std::all_of(bytes, bytes + amount, [](unsigned char b) { return b == 0; }))
    return engines(fd, in, amount, at);
  s.armed = false;
  const std::function<void()> then = std::move(s.then);
  s.then = nullptr;
  switch (s.how) {
    case ZeroedHeaderWrite::BeforeTheCall:
      if (then) then();
      return engines(fd, in, amount, at);
    case ZeroedHeaderWrite::AfterTheCall: {
      const ssize_t written = engines(fd, in, amount, at);
      if (then) then();
      return written;
    }
    case ZeroedHeaderWrite::StopsPartWayAndFails:
      s.failNext = true;
      return engines(fd, in, 8, at);
  }
  return engines(fd, in, amount, at);
}

// Arms the stop at the next write of a frame's header as zeros into the journal.
inline void atZeroedHeaderWrite(ZeroedHeaderWrite how, std::function<void()> then = nullptr) {
  ZeroedHeaderStop& s = zeroedHeaderStop();
  if (!s.engines) {
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    s.engines = unix->xGetSystemCall(unix, "pwrite64");
    unix->xSetSystemCall(unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(pwrite64Seen));
  }
  s.how = how;
  s.then = std::move(then);
  s.failNext = false;
  s.armed = true;
}

inline bool zeroedHeaderWriteReached() { return !zeroedHeaderStop().armed; }

}  // namespace pausingvfs
