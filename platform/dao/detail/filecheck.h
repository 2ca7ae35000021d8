// Internal: what the layer makes sure of before the engine may open a database file.
//
// The engine writes a journal it finds beside a file into the file as it opens it (a rollback
// journal at the first read, a write-ahead journal at the latest as the last connection closes),
// whatever the journal's pages are, and even for a connection whose password turns out wrong:
// another file's journal, or a damaged one, would be written over the file's own pages. So the
// password and every page a journal would bring into the file are checked first, outside the
// engine, with the file's own cipher; a file that fails is never handed to the engine, and
// nothing beside it is touched.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dao::detail {

// The write-ahead journal's layout: its header, then frames of a header and a page each. The header
// of the frame that commits a transaction holds the file's size in pages after it (at its 4th to 8th
// bytes), every other frame's zero.
inline constexpr std::size_t kJournalHeaderSize = 32, kFrameHeaderSize = 24;
// Where the journal's header holds its run (its two salts, 8 bytes), which every frame repeats.
inline constexpr std::size_t kJournalRunAt = 16;

// The engine's lock bytes in every database file: the byte at which they begin (the engine's own,
// as it tells it), and the page of the layer's page size that holds them, counted from 1. The engine
// never writes that page, nor puts it in a journal: a file that grows past it has there whatever
// the file system gives a place never written (a hole, where its blocks are no larger than a page).
std::int64_t enginesLockByte();
std::uint32_t enginesLockPage();

// Reads of the layer's database files, and of their journals, on this thread that failed (an I/O
// error of the disk or of the network it lies on, not a read past a file's end): by the engine, and
// by the layer's own checks and looks. What a step read while one failed proves nothing either way.
struct FailedReads {
  std::uint64_t file = 0, journal = 0;
};
FailedReads& failedReadsOnThisThread();

// The `pread` by which the layer's own checks and looks read a file or a journal outside the engine:
// the system's, unless a test puts its own in its place (null: the system's again), to make one fail
// as a bad sector or a flaky network mount may.
using PlainRead = ssize_t (*)(int fd, void* out, std::size_t size, off_t at);
void usePlainRead(PlainRead read);

enum class FileVerdict {
  Opens,             // the password is the file's, and every journal beside it is the file's own
  WrongPassword,     // the file's first page fails the check under this password
  ForeignJournal,    // no page of a journal beside the file passes the file's check
  DamagedJournal,    // some pages of a journal beside the file fail the check (one changed in place
                     // among them, or the frame it lies in, would make the engine drop later saves)
  DamagedHeader,     // every page passes, but the header of a frame inside the journal's log was
                     // changed in place: the engine would drop its save and every later one
  StaleJournal,      // the file's own journal, but of an earlier state: the file holds later saves
  LaterJournal,      // the file's own journal, but every state in it comes after the one it would
                     // continue: the file was put back from an older copy while the journal stayed
  OtherCopyJournal,  // the file's own journal holds a state of the file's count that is not the
                     // file's first page: another copy of the file was put in its place
  RollbackJournal,   // a rollback journal the engine would play back (the programs never write one)
  ReadFailed,        // a read of the file, or of the journal beside it (`journal`), failed (an I/O
                     // error, not its end): nothing is proved of either
};

struct CheckedFile {
  FileVerdict verdict = FileVerdict::Opens;
  // The key to open the file with: the key derived here once, as a raw key text, so that the
  // engine does not derive it a second time (the derivation is most of an open's time).
  std::string key;
  // A write-ahead journal beside the file holds saves the file lacks (a program ended in a write,
  // or another program's long run of saves).
  bool journalHoldsSaves = false;
  // The file's first page is, byte for byte, one of the journal's committed first pages: a write-back
  // of the journal's run left it. Otherwise a journal holding saves is taken by the file's count (or,
  // for a file without a mark or a run without a first page, for want of one).
  bool pageOfTheRun = false;
  std::filesystem::path journal;  // the journal that failed
  // The file's first page and the run of the write-ahead journal beside it (its salts), as the
  // checks read them and judged the journal against them: the open ends by judging the file the
  // engine read against them. No run when there is no journal the engine would take, or when its
  // saves do not show that page to be the one the run stands beside (it holds none yet, or the file
  // has no mark): the page is read first, and the journal may have started again after write-backs
  // meanwhile.
  std::vector<unsigned char> first;
  std::optional<std::array<unsigned char, 8>> run;
};

// Checks `file` before it is opened with `password`: whether the password is the file's, and
// whether the pages a journal beside it would bring into the file are this file's and continue
// the state the file holds. Reads, never writes.
//
// A write-ahead journal continues the file when the file's first page is, byte for byte, one of
// the journal's committed first pages (a write-back copies the journal's pages into the file as
// they stand, each first page with its own random IV: a write-back whole, cut short, or done in
// part during a run of saves), or when the file's count of transactions (see
// Connection::beginOutermost) is one below that of the journal's first committed first page (the
// journal of the transactions after the file's last). A file of a count the journal holds, whose
// first page is not the journal's, is another copy of the file. A file without a mark (written
// only by an earlier build) cannot tell, and takes its own journal as before. A rollback journal
// that the engine would play back is refused whatever its pages: it could cut the file short or
// grow it to any size, and made of the file's own older pages it returns the file to that state.
// The journal is read as the engine reads it as it rebuilds its index from it:
// frames past the one where it stops are leftovers of earlier writes, never a damaged journal. A
// read of the file or of the journal that fails (an I/O error, not its end), tried again a moment
// later, proves nothing: ReadFailed, never a password not valid nor a journal damaged.
//
// Where the page cipher is not available (another engine version), checks nothing and hands the
// password on.
CheckedFile checkBeforeOpen(const std::filesystem::path& file, std::string_view password);

// What the committed frames of one run of a write-ahead journal hold of the file's first page.
struct FirstPagesInJournal {
  bool holdsPage = false;            // one of the first `writtenBack` frames is the page given, byte for byte
  std::vector<unsigned char> first;  // the run's first frame of the first page; empty when none
  bool whole = true;                 // every frame read was of the run (else it started again)
};

// Reads the frames 1 to `frames` of the run of journal `wal` whose salts are `salts` (see
// JournalIndex), frames of `pageSize` bytes: whether one within the first `writtenBack` holds
// `page` (the file's first page as it stands) byte for byte, and the run's first frame of the
// first page. Reads the frames only as far as it takes to answer.
FirstPagesInJournal firstPagesInJournal(const std::filesystem::path& wal, const unsigned char* page,
                                        const std::array<unsigned char, 8>& salts, std::uint32_t pageSize,
                                        std::uint32_t frames, std::uint32_t writtenBack);

// Whether a file whose first page is `first` (the file's page size), and which lacks the pages from
// `from` to `to` (numbers of file pages) of the database that page describes, is as a write-back cut
// short after its first write leaves it, among the committed frames `after` + 1 to `frames` of the
// run of journal `wal` whose salts are `salts`, frames of `pageSize` bytes: such a write-back writes
// the first page first, from one of those frames, and leaves every page it did not write yet in
// them (but the engine's lock page, which no frame holds). A copy of the file's own bytes under way,
// or one that stopped half-way, has the first page the file had before, which no frame of the run
// holds. Reads the frames' headers, and the pages of the first page's frames.
bool writeBackCutItShort(const std::filesystem::path& wal, const std::array<unsigned char, 8>& salts,
                         std::uint32_t pageSize, std::uint32_t after, std::uint32_t frames,
                         const unsigned char* first, std::uint32_t from, std::uint32_t to);

// A page of the file a write-back counted written back: one of the frames 1 to `finished` of the run
// of journal `wal` whose salts are `salts` (frames of `pageSize` bytes) holds it, and no later
// committed frame of the run (up to `frames`) writes it again, and it lies within the database as
// the run's last commit left it, so that every program reads it from the file. `number` 0: there is none;
// `whole` false: a frame read was not of the run (it started again as it was read).
struct PageCountedWrittenBack {
  bool whole = true;
  std::uint32_t number = 0;
  std::vector<unsigned char> page;  // as the frame holds it
};
PageCountedWrittenBack pageCountedWrittenBack(const std::filesystem::path& wal,
                                              const std::array<unsigned char, 8>& salts,
                                              std::uint32_t pageSize, std::uint32_t finished,
                                              std::uint32_t frames);

// The present run of the write-ahead journal `wal` as the journal itself says, without the engine's
// shared index: its salts, and how many committed frames of file pages lie in it as the engine reads
// it as it rebuilds the index (up to the last frame that commits before the one where it stops: the
// frames past that one are leftovers of earlier writes, whatever the journal's size). None when
// there is no journal there the engine would take, or its pages are not of the file's size.
// `readFailed`: a read of it failed (an I/O error, not its end), and nothing is proved of it.
struct JournalOnDisk {
  std::array<unsigned char, 8> run{};
  std::uint32_t frames = 0;
  bool readFailed = false;
};
std::optional<JournalOnDisk> journalOnDisk(const std::filesystem::path& wal);

// The run of the write-ahead journal `wal` (its salts) as its header says; none when there is no
// journal there the engine would take.
std::optional<std::array<unsigned char, 8>> journalRunOf(const std::filesystem::path& wal);

// Whether a page of `file` is, byte for byte, a frame of the present run of the journal `wal`: a
// write-back of that run wrote into the file (each such page carries its own random IV, so no other
// file holds it). Reads, never writes.
bool journalWrittenInto(const std::filesystem::path& file, const std::filesystem::path& wal);

// Whether every page of `file` passes its check under `key` (as checkBeforeOpen gives it): a file
// whose pages all pass is whole, as far as the cipher can tell. Reads, never writes.
bool filePagesPass(const std::filesystem::path& file, std::string_view key);

class FileKey;
// Whether the committed frames `after` + 1 to `frames` of the run of journal `wal` whose salts are
// `salts` are all of that run and pass the file's check under `key`, each as the page it holds.
bool framesPass(const std::filesystem::path& wal, FileKey& key, const std::array<unsigned char, 8>& salts,
                std::uint32_t pageSize, std::uint32_t after, std::uint32_t frames);

}  // namespace dao::detail
