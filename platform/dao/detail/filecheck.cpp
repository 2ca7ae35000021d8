#include "platform/dao/detail/filecheck.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dao/detail/pagecipher.h"

namespace dao::detail {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPage = FileKey::kPageSize;

std::uint32_t bigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t littleEndian32(const unsigned char* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

bool powerOfTwoIn(std::uint32_t n, std::uint32_t low, std::uint32_t high) {
  return n >= low && n <= high && (n & (n - 1)) == 0;
}

PlainRead plainRead = nullptr;  // usePlainRead

bool isJournal(const fs::path& file) {
  const std::string name = file.filename().string();
  return name.ends_with("-wal") || name.ends_with("-journal");
}

// Reads whole pieces of a plain file at given places. Whatever else stands under the name (a pipe,
// a device, a folder) reads as no file: opened without waiting, it cannot hold the open up. A read
// that fails (an I/O error of the disk, not the file's end) is told apart, and counted among the
// failed reads of this thread.
class Reader {
 public:
  explicit Reader(const fs::path& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), journal_(isJournal(file)) {
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Reader() {
    if (fd_ >= 0) ::close(fd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  // False when the file ends before `size` bytes, or the read failed (failed() then says so).
  bool read(std::uint64_t at, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < size) {
      const off_t from = static_cast<off_t>(at + done);
      const ssize_t n = plainRead ? plainRead(fd_, out + done, size - done, from)
                                  : ::pread(fd_, out + done, size - done, from);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failed_ = true;
        ++(journal_ ? failedReadsOnThisThread().journal : failedReadsOnThisThread().file);
      }
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }
  // Whether a read failed: what was read proves nothing.
  bool failed() const { return failed_; }

 private:
  int fd_ = -1;
  bool journal_ = false, failed_ = false;
};

// What the pages a journal would bring into the file are.
struct JournalLook {
  int own = 0, foreign = 0;  // pages that pass this file's check, and pages that fail it
  // A frame inside the log was changed since it was written: the engine would stop at it and drop
  // the saves from there on unseen. `damagedPageFails`: its page fails this file's check (else only
  // its header was changed).
  bool damaged = false, damagedPageFails = false;
  bool readFailed = false;   // a read of the journal failed: nothing is proved of it either way
  bool holdsSaves = false;   // committed pages the file lacks (a write-ahead journal)
  std::optional<std::array<unsigned char, 8>> run;  // the journal's run, when the engine takes it
  // A committed first page of the journal is the file's own first page, byte for byte: the file
  // holds a write-back of the journal (`pendingFile` for the write not yet committed).
  bool fileWrittenBack = false, pendingFile = false;
  const unsigned char* fileFirst = nullptr;
  // The stamps of the first pages the journal would bring in, in the order written (see
  // Connection::beginOutermost): pages of files with the same key (copies of one template) pass
  // the check, but carry their own file's mark; and the counts say which state of the file the
  // journal continues. `pending` are those of a write not yet committed.
  std::vector<FileKey::FileStamp> stamps, pending;

  // Whether the journal's run is the one the file's page `file` stands beside: a committed first
  // page of the run is that very page (a write-back of the run left it), or the first of them
  // continues it. The page is read before the journal, and the key derived between the two reads:
  // a run whose committed pages say nothing of the page (none yet, or a file without a mark) may
  // have begun after write-backs the page was read before.
  bool standsBeside(const FileKey::FileStamp& file) const {
    return fileWrittenBack || (file.mark != 0 && !stamps.empty() && stamps.front().count == file.count + 1);
  }

  FileVerdict verdict(const FileKey::FileStamp& file) const {
    if (readFailed) return FileVerdict::ReadFailed;
    if (foreign > 0 && own == 0 && !damaged) return FileVerdict::ForeignJournal;
    if (foreign > 0 || (damaged && damagedPageFails)) return FileVerdict::DamagedJournal;
    if (damaged) return FileVerdict::DamagedHeader;
    // A file without a mark yet (written only by an earlier build, or whose first transaction
    // is the one in the journal) cannot tell, nor can a page written before its file was marked.
    for (const FileKey::FileStamp& s : stamps)
      if (file.mark != 0 && s.mark != 0 && s.mark != file.mark) return FileVerdict::ForeignJournal;
    if (file.mark == 0 || stamps.empty() || fileWrittenBack) return FileVerdict::Opens;
    if (stamps.front().count == file.count + 1) return FileVerdict::Opens;
    for (const FileKey::FileStamp& s : stamps)
      if (s.count == file.count) return FileVerdict::OtherCopyJournal;
    // The counts run on through their wrap.
    const bool allLater = std::all_of(stamps.begin(), stamps.end(), [&](const FileKey::FileStamp& s) {
      return static_cast<std::int32_t>(s.count - (file.count + 1)) > 0;
    });
    return allLater ? FileVerdict::LaterJournal : FileVerdict::StaleJournal;
  }
  void page(FileKey& key, std::uint32_t pageSize, const unsigned char* bytes, std::uint32_t number) {
    if (pageSize != kPage || !key.pageOk(bytes, number)) {
      ++foreign;
    } else {
      ++own;
      if (number == 1) {
        if (const std::optional<FileKey::FileStamp> s = key.fileStamp(bytes)) pending.push_back(*s);
        pendingFile |= fileFirst && std::memcmp(bytes, fileFirst, kPage) == 0;
      }
    }
  }
  void committed() {
    stamps.insert(stamps.end(), pending.begin(), pending.end());
    pending.clear();
    fileWrittenBack |= pendingFile;
    pendingFile = false;
  }
};

// --- the write-ahead journal -------------------------------------------------------------------
//
// A header of 32 bytes (magic, version, page size, checkpoint count, two salts, a checksum of the
// 24 bytes before it), then frames: a header of 24 bytes (page number, the file's size in pages
// after a commit or 0, the two salts, a checksum) and the page. The checksum runs on from frame to
// frame over each frame's first 8 bytes and its page. The engine reads frames from the first on
// while their salts are the header's and the checksum runs on; the rest it passes over.

constexpr std::size_t kWalHeader = kJournalHeaderSize, kFrameHeader = kFrameHeaderSize;
constexpr std::uint32_t kWalMagic = 0x377f0682;  // the last bit set: checksums of big-endian words

struct Checksum {
  std::uint32_t a = 0, b = 0;
  friend bool operator==(const Checksum&, const Checksum&) = default;
  void add(const unsigned char* p, std::size_t size, bool bigEndian) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      a += (bigEndian ? bigEndian32(p + i) : littleEndian32(p + i)) + b;
      b += (bigEndian ? bigEndian32(p + i + 4) : littleEndian32(p + i + 4)) + a;
    }
  }
  static Checksum stored(const unsigned char* p) { return {bigEndian32(p), bigEndian32(p + 4)}; }
};

// Whether the frame whose header is at `frame` is of the run of the journal whose salts are
// `salts` (the journal's header's, or the shared index's): frames of an earlier run lie past the
// end of what the present run wrote.
bool frameOfRun(const unsigned char* frame, const unsigned char* salts) {
  return std::memcmp(frame + 8, salts, 8) == 0 && bigEndian32(frame) != 0;
}

struct Frame {
  std::vector<unsigned char> bytes;
  std::uint32_t number() const { return bigEndian32(bytes.data()); }
  bool commits() const { return bigEndian32(bytes.data() + 4) != 0; }
  const unsigned char* page() const { return bytes.data() + kFrameHeader; }
  Checksum stored() const { return Checksum::stored(bytes.data() + 16); }
  bool ofThisRun(const unsigned char* salts) const { return frameOfRun(bytes.data(), salts); }
  // The checksum after this frame, run on from `before`.
  Checksum after(Checksum before, std::size_t pageSize, bool bigEndian) const {
    before.add(bytes.data(), 8, bigEndian);
    before.add(page(), pageSize, bigEndian);
    return before;
  }
};

// Whether the engine takes a journal of this header (a header it does not take makes it pass over
// the whole journal); the checksum of the header when it does.
std::optional<Checksum> headerTaken(const std::array<unsigned char, kWalHeader>& header) {
  const std::uint32_t magic = bigEndian32(header.data()), pageSize = bigEndian32(header.data() + 8);
  Checksum sum;
  sum.add(header.data(), 24, magic & 1);
  if ((magic & ~1u) != kWalMagic || !powerOfTwoIn(pageSize, 512, 65536) ||
      !(sum == Checksum::stored(header.data() + 24)))
    return std::nullopt;
  return sum;
}

// A write-ahead journal as the engine reads it as it rebuilds the journal's index from it: from the
// first frame on, while each is of the header's run and its checksum runs on from the frames before
// it. The frame it stops at, and every frame past it, is no part of the journal: the end of what was
// written, a frame cut short by a kill, the zeroed header of a cut of refused saves, or a frame left
// at its place by an earlier write (a run's refused saves cut, a writer killed part-way), however
// such frames chain among themselves.
struct WalWalk {
  std::array<unsigned char, kWalHeader> header{};
  bool taken = false;       // a header the engine takes (otherwise it passes over the whole journal)
  bool readFailed = false;  // a read of the journal failed (not one past its end): nothing is proved
  std::uint32_t pageSize = 0;
  bool bigEndian = false;
  std::uint64_t frames = 0;     // the frames the engine reads
  std::uint64_t committed = 0;  // of them, those up to the last that commits: the journal's frames
  Checksum sum;                 // run on over the frames it reads
  std::optional<Frame> stop;    // the frame it stops at, where one lies there whole
  const unsigned char* salts() const { return header.data() + kJournalRunAt; }
  std::size_t frameSize() const { return kFrameHeader + pageSize; }
  std::uint64_t frameAt(std::uint64_t i) const { return kWalHeader + i * frameSize(); }
};

// Walks the journal `in` reads as the engine reads it, handing each frame it reads to `onFrame`.
template <class OnFrame>
WalWalk walkWal(Reader& in, OnFrame&& onFrame) {
  WalWalk w;
  if (!in || !in.read(0, w.header.data(), w.header.size())) {
    w.readFailed = in.failed();
    return w;
  }
  const std::optional<Checksum> taken = headerTaken(w.header);
  if (!taken) return w;
  w.taken = true;
  w.sum = *taken;
  w.pageSize = bigEndian32(w.header.data() + 8);
  w.bigEndian = bigEndian32(w.header.data()) & 1;
  Frame f{std::vector<unsigned char>(w.frameSize())};
  for (;; ++w.frames) {
    if (!in.read(w.frameAt(w.frames), f.bytes.data(), f.bytes.size())) {
      w.readFailed = in.failed();
      return w;
    }
    const Checksum next = f.after(w.sum, w.pageSize, w.bigEndian);
    if (!f.ofThisRun(w.salts()) || !(next == f.stored())) {
      w.stop = std::move(f);
      return w;
    }
    onFrame(f);
    w.sum = next;
    if (f.commits()) w.committed = w.frames + 1;
  }
}

JournalLook lookAtWal(const fs::path& wal, FileKey& key, const unsigned char* fileFirst) {
  JournalLook look;
  look.fileFirst = fileFirst;
  Reader in(wal);
  const WalWalk w = walkWal(in, [&](const Frame& f) {
    look.page(key, static_cast<std::uint32_t>(f.bytes.size() - kFrameHeader), f.page(), f.number());
    if (f.commits()) {
      look.holdsSaves = true;
      look.committed();
    }
  });
  look.readFailed = w.readFailed;
  if (!w.taken) return look;
  look.run.emplace();
  std::memcpy(look.run->data(), w.salts(), look.run->size());
  if (!w.stop) return look;
  // Where the engine stops, a frame of this run after it whose checksum runs on from this one's may
  // say that this one was written whole and changed since, in place: the saves from here on would
  // be dropped unseen. Or that both are frames left there by an earlier write, whole, which chain
  // among themselves as they were written. A frame changed in place is told by its page's own
  // check, or by a header no frame is written with (not of the run: its salts or number changed),
  // or by the frame after it running on from its content as the frames before it leave the checksum
  // (only its checksum was changed: a frame left by an earlier write ran on from other frames).
  Frame later{std::vector<unsigned char>(w.frameSize())};
  if (!in.read(w.frameAt(w.frames + 1), later.bytes.data(), later.bytes.size())) {
    look.readFailed = in.failed();
    return look;
  }
  if (!later.ofThisRun(w.salts())) return look;
  const Frame& f = *w.stop;
  const auto runsOnFrom = [&](Checksum from) {
    return later.after(from, w.pageSize, w.bigEndian) == later.stored();
  };
  const bool pageFails = f.number() != 0 && (w.pageSize != kPage || !key.pageOk(f.page(), f.number()));
  if (runsOnFrom(f.after(w.sum, w.pageSize, w.bigEndian)) ||
      (runsOnFrom(f.stored()) && (!f.ofThisRun(w.salts()) || pageFails))) {
    look.damaged = true;
    look.damagedPageFails = pageFails;
  }
  return look;
}

// --- the rollback journal ----------------------------------------------------------------------
//
// The engine plays a rollback journal back into the file when it finds one beside it whose first
// byte is not 0 (and no program is writing through it): the journal's header alone sets the
// file's size. The programs never write one (their files keep a write-ahead journal), so such a
// journal is never taken.

bool rollbackJournalWouldPlay(const fs::path& journal) {
  Reader in(journal);
  unsigned char first = 0;
  return in && in.read(0, &first, 1) && first != 0;
}

CheckedFile checkOnce(const fs::path& file, FileKey& key, const std::vector<unsigned char>& first) {
  CheckedFile out{FileVerdict::Opens, key.rawKeyText(), false, false, {}, {}, {}};
  if (first.size() < kPage || !key.pageOk(first.data(), 1)) {
    out.verdict = FileVerdict::WrongPassword;
    return out;
  }
  fs::path journal = file;
  journal += "-journal";
  if (rollbackJournalWouldPlay(journal)) {
    out.verdict = FileVerdict::RollbackJournal;
    out.journal = journal;
    return out;
  }
  journal = file;
  journal += "-wal";
  const JournalLook look = lookAtWal(journal, key, first.data());
  const FileKey::FileStamp stamp = key.fileStamp(first.data()).value_or(FileKey::FileStamp{});
  if (const FileVerdict v = look.verdict(stamp); v != FileVerdict::Opens) {
    out.verdict = v;
    out.journal = journal;
    return out;
  }
  out.journalHoldsSaves = look.holdsSaves;
  out.pageOfTheRun = look.fileWrittenBack;
  out.first = first;
  if (look.standsBeside(stamp)) out.run = look.run;
  return out;
}

}  // namespace

FailedReads& failedReadsOnThisThread() {
  thread_local FailedReads failed;
  return failed;
}

void usePlainRead(PlainRead read) { plainRead = read; }

FirstPagesInJournal firstPagesInJournal(const fs::path& wal, const unsigned char* page,
                                        const std::array<unsigned char, 8>& salts, std::uint32_t pageSize,
                                        std::uint32_t frames, std::uint32_t writtenBack) {
  FirstPagesInJournal out;
  Reader in(wal);
  if (!in || pageSize < kPage) {
    out.whole = frames == 0;
    return out;
  }
  // The frames' headers are read in runs of frames, whole, as they lie one after another.
  const std::size_t frameSize = kFrameHeader + pageSize;
  constexpr std::uint32_t kRun = 64;
  std::vector<unsigned char> run;
  for (std::uint32_t from = 1; from <= frames; from += kRun) {
    const std::uint32_t count = std::min(kRun, frames - from + 1);
    run.resize(count * frameSize);
    if (!in.read(kWalHeader + std::uint64_t{from - 1} * frameSize, run.data(), run.size())) {
      out.whole = false;
      return out;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
      const unsigned char* frame = run.data() + std::size_t{k} * frameSize;
      if (!frameOfRun(frame, salts.data())) {
        out.whole = false;
        return out;
      }
      if (bigEndian32(frame) == 1) {
        const unsigned char* firstPage = frame + kFrameHeader;
        if (out.first.empty()) out.first.assign(firstPage, firstPage + kPage);
        if (from + k <= writtenBack && std::memcmp(firstPage, page, kPage) == 0) out.holdsPage = true;
      }
      // Nothing past here changes the answer: the run's first frame of the first page is found, and
      // so is the page, or the frames written back are read.
      if (!out.first.empty() && (out.holdsPage || from + k >= writtenBack)) return out;
    }
  }
  return out;
}

std::int64_t enginesLockByte() {
  // Asked with 0, the engine's test control tells where its lock bytes begin and leaves them there
  // (a test may have moved them, for every file of the process, before anything opened). A build of
  // the engine without test controls answers 0: its lock bytes are then where the file format puts
  // them, at 1 GiB, and nothing can move them.
  const int byte = sqlite3_test_control(SQLITE_TESTCTRL_PENDING_BYTE, 0);
  constexpr std::int64_t kWhereTheFormatPutsThem = std::int64_t{1} << 30;
  return byte > 0 ? byte : kWhereTheFormatPutsThem;
}

std::uint32_t enginesLockPage() {
  return static_cast<std::uint32_t>(enginesLockByte() / static_cast<std::int64_t>(kPage) + 1);
}

bool writeBackCutItShort(const fs::path& wal, const std::array<unsigned char, 8>& salts,
                         std::uint32_t pageSize, std::uint32_t after, std::uint32_t frames,
                         const unsigned char* first, std::uint32_t from, std::uint32_t to) {
  Reader in(wal);
  if (!in || pageSize < kPage || after >= frames || to < from) return false;
  std::vector<bool> held(std::size_t{to - from} + 1);
  std::size_t missing = held.size();
  // The lock page is in no frame: the file a write-back grows past it lacks it until its later pages
  // are written, and then holds it never written.
  if (const std::uint32_t lock = enginesLockPage(); lock >= from && lock <= to) {
    held[lock - from] = true;
    --missing;
  }
  bool firstWritten = false;
  const std::uint64_t frameSize = kFrameHeader + pageSize;
  std::array<unsigned char, kFrameHeader> header{};
  std::array<unsigned char, kPage> page{};
  for (std::uint32_t n = after + 1; n <= frames && (missing > 0 || !firstWritten); ++n) {
    const std::uint64_t at = kWalHeader + std::uint64_t{n - 1} * frameSize;
    if (!in.read(at, header.data(), header.size()) || !frameOfRun(header.data(), salts.data())) return false;
    const std::uint32_t number = bigEndian32(header.data());
    // The first page such a write-back wrote is the page of one of these frames, byte for byte (its
    // own random IV: no copy of the file made elsewhere holds it).
    if (number == 1 && !firstWritten) {
      if (!in.read(at + kFrameHeader, page.data(), page.size())) return false;
      firstWritten = std::memcmp(page.data(), first, kPage) == 0;
    }
    if (number < from || number > to || held[number - from]) continue;
    held[number - from] = true;
    --missing;
  }
  return firstWritten && missing == 0;
}

PageCountedWrittenBack pageCountedWrittenBack(const fs::path& wal, const std::array<unsigned char, 8>& salts,
                                              std::uint32_t pageSize, std::uint32_t finished,
                                              std::uint32_t frames) {
  PageCountedWrittenBack out;
  Reader in(wal);
  if (!in || pageSize != kPage || finished == 0 || finished > frames) return out;
  const std::uint64_t frameSize = kFrameHeader + pageSize;
  std::array<unsigned char, kFrameHeader> header{};
  const auto numberOf = [&](std::uint32_t n) -> std::uint32_t {
    if (!in.read(kWalHeader + std::uint64_t{n - 1} * frameSize, header.data(), header.size()) ||
        !frameOfRun(header.data(), salts.data()))
      return 0;
    return bigEndian32(header.data());
  };
  // The size of the database as the run's last commit left it (its frame's header holds it): a page
  // past it is read by no program, and a write-back that wrote every frame cut the file before it.
  if (numberOf(frames) == 0) {
    out.whole = false;
    return out;
  }
  const std::uint32_t pages = bigEndian32(header.data() + 4);
  // The pages written again after the count, then the last counted frame of another page.
  std::vector<std::uint32_t> later;
  for (std::uint32_t n = finished + 1; n <= frames; ++n) {
    const std::uint32_t number = numberOf(n);
    if (number == 0) {
      out.whole = false;
      return out;
    }
    later.push_back(number);
  }
  std::sort(later.begin(), later.end());
  for (std::uint32_t n = finished; n >= 1; --n) {
    const std::uint32_t number = numberOf(n);
    if (number == 0) {
      out.whole = false;
      return out;
    }
    if (number > pages || std::binary_search(later.begin(), later.end(), number)) continue;
    out.page.resize(kPage);
    if (!in.read(kWalHeader + std::uint64_t{n - 1} * frameSize + kFrameHeader, out.page.data(), kPage)) {
      out.whole = false;
      return out;
    }
    out.number = number;
    return out;
  }
  return out;
}

std::optional<JournalOnDisk> journalOnDisk(const fs::path& wal) {
  Reader in(wal);
  const WalWalk w = walkWal(in, [](const Frame&) {});
  if ((!w.taken || w.pageSize != kPage) && !w.readFailed) return std::nullopt;
  JournalOnDisk out;
  std::memcpy(out.run.data(), w.salts(), out.run.size());
  out.frames = static_cast<std::uint32_t>(w.committed);
  out.readFailed = w.readFailed;
  return out;
}

std::optional<std::array<unsigned char, 8>> journalRunOf(const fs::path& wal) {
  Reader in(wal);
  std::array<unsigned char, kWalHeader> header{};
  if (!in || !in.read(0, header.data(), header.size()) || !headerTaken(header)) return std::nullopt;
  std::array<unsigned char, 8> run{};
  std::memcpy(run.data(), header.data() + kJournalRunAt, run.size());
  return run;
}

bool journalWrittenInto(const fs::path& file, const fs::path& wal) {
  const std::optional<JournalOnDisk> journal = journalOnDisk(wal);
  Reader in(wal), main(file);
  if (!journal || !in || !main) return false;
  // The frames are read in runs of frames, whole, as they lie one after another, each page against
  // the file's page of its number: a write-back that skips the first page (a reader's snapshot
  // holds its latest frame back) writes others. A frame of another run ends the present one (the
  // journal started again since its header was read, or the frames past its end are of an earlier
  // run).
  constexpr std::size_t kFrameSize = kFrameHeader + kPage;
  constexpr std::uint64_t kRun = 64;
  const std::uint64_t frames = journal->frames;
  std::vector<unsigned char> run;
  std::array<unsigned char, kPage> page{};
  for (std::uint64_t from = 0; from < frames; from += kRun) {
    run.resize(std::min(kRun, frames - from) * kFrameSize);
    if (!in.read(kWalHeader + from * kFrameSize, run.data(), run.size())) return false;
    for (std::size_t at = 0; at < run.size(); at += kFrameSize) {
      const unsigned char* frame = run.data() + at;
      if (!frameOfRun(frame, journal->run.data())) return false;
      if (main.read(std::uint64_t{bigEndian32(frame) - 1} * kPage, page.data(), kPage) &&
          std::memcmp(page.data(), frame + kFrameHeader, kPage) == 0)
        return true;
    }
  }
  return false;
}

bool framesPass(const fs::path& wal, FileKey& key, const std::array<unsigned char, 8>& salts,
                std::uint32_t pageSize, std::uint32_t after, std::uint32_t frames) {
  if (after >= frames) return true;
  Reader in(wal);
  if (!in || pageSize != kPage) return false;
  const std::size_t frameSize = kFrameHeader + pageSize;
  std::vector<unsigned char> frame(frameSize);
  for (std::uint32_t n = after + 1; n <= frames; ++n) {
    if (!in.read(kWalHeader + std::uint64_t{n - 1} * frameSize, frame.data(), frame.size()) ||
        !frameOfRun(frame.data(), salts.data()) ||
        !key.pageOk(frame.data() + kFrameHeader, bigEndian32(frame.data())))
      return false;
  }
  return true;
}

bool filePagesPass(const fs::path& file, std::string_view key) {
  if (!pageCipherAvailable()) return true;
  Reader in(file);
  struct stat st {};
  std::vector<unsigned char> page(kPage);
  if (!in || ::stat(file.c_str(), &st) != 0 || st.st_size <= 0 || st.st_size % kPage != 0 ||
      !in.read(0, page.data(), page.size()))
    return false;
  FileKey fileKey(key, page.data());
  const std::uint64_t pages = static_cast<std::uint64_t>(st.st_size) / kPage;
  for (std::uint64_t n = 1; n <= pages; ++n)
    if (!in.read((n - 1) * kPage, page.data(), page.size()) ||
        !fileKey.pageOk(page.data(), static_cast<std::uint32_t>(n)))
      return false;
  return true;
}

CheckedFile checkBeforeOpen(const fs::path& file, std::string_view password) {
  if (!pageCipherAvailable()) return {FileVerdict::Opens, std::string(password), false, false, {}, {}, {}};
  std::vector<unsigned char> first(kPage);
  // Whether the read of the first page failed (not the file's end): the key's check then proves
  // nothing of the password.
  auto readFirst = [&] {
    Reader in(file);
    if (in && in.read(0, first.data(), first.size())) return false;
    first.clear();
    return in.failed();
  };
  const auto aMomentLater = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
  bool failed = readFirst();
  for (int again = 1; failed && again <= 2; ++again) {
    aMomentLater();
    first.resize(kPage);
    failed = readFirst();
  }
  if (failed) return {FileVerdict::ReadFailed, {}, false, false, {}, {}, {}};
  if (first.size() < FileKey::kSaltSize) return {FileVerdict::WrongPassword, {}, false, false, {}, {}, {}};
  FileKey key(password, first.data());
  CheckedFile checked = checkOnce(file, key, first);
  // Another program at work on the file (it has a write-ahead journal beside it while it has the
  // file open) writes its first page and its journal while they are read here, without a lock; a
  // page read half-written fails. What fails again a moment later is what the files hold. A read
  // that failed may answer a moment later too (a flaky network mount).
  fs::path wal = file;
  wal += "-wal";
  std::error_code ec;
  const bool inUse = fs::exists(wal, ec);
  const auto worthAnotherLook = [&] {
    return checked.verdict != FileVerdict::Opens && (inUse || checked.verdict == FileVerdict::ReadFailed);
  };
  for (int again = 1; again <= 2 && worthAnotherLook(); ++again) {
    aMomentLater();
    first.resize(kPage);
    checked = readFirst() ? CheckedFile{FileVerdict::ReadFailed, {}, false, false, {}, {}, {}}
                          : checkOnce(file, key, first);
  }
  return checked;
}

}  // namespace dao::detail
