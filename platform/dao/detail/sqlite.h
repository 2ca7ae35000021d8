// Internal: thin helpers over the SQLCipher C interface.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/fields.h"
#include "platform/dao/value.h"
#include "platform/sys/text.h"

namespace dao::detail {

// A prepared statement, finalized when dropped.
class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, std::string_view sql);
  Stmt(Stmt&& o) noexcept : db_(o.db_), s_(o.s_) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&& o) noexcept;
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt() { reset(); }

  explicit operator bool() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  void reset();  // finalize

  void bind(int i, const Value& v);  // 1-based
  void bindAll(const std::vector<Value>& params);
  bool step();    // true: a row is there; false: done; throws on failure
  void rewind();  // sqlite3_reset + clear bindings
  int columns() const { return sqlite3_column_count(s_); }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* s_ = nullptr;
};

// Throws the dao::Error for a failed call, from the connection's message.
[[noreturn]] void fail(sqlite3* db, int rc, std::string_view context = {});

// The name of the file system layer the layer's connections open their files through: the
// engine's own, but that a rollback journal beside a file is never seen, so never played back
// into the file (the check before the open refuses one by name; this closes the moment between
// that check and the engine's first read).
const char* layerVfs();

// Reads `size` bytes at `at` of the connection's database file as they stand on disk, and the
// file's size when `fileSize` is given, through the engine's own handle of the file (a handle of
// the same file opened and closed beside it would drop the engine's locks on it). False when the
// file is shorter or cannot be read, or the connection was not opened through layerVfs().
bool readMainFile(sqlite3* db, unsigned char* out, int size, std::int64_t at,
                  std::int64_t* fileSize = nullptr);
// The state of the connection's write-ahead journal as the engine's shared index of it describes
// it: every program with the file open maps the same index.
struct JournalIndex {
  // The journal's salts: both change whenever the journal starts again from its beginning (after
  // all of it was written back), and every frame of the run carries them.
  std::array<unsigned char, 8> salts{};
  std::uint32_t pageSize = 0;
  std::uint32_t frames = 0;  // committed frames of this run
  // Frames written back into the file: done, or begun by a write-back (one cut short or killed may
  // have written any of them).
  std::uint32_t writtenBack = 0;
};

// Holds off every write-back of the journal into the file, by any program, while it lives (the
// engine's checkpoint lock on the shared index): the file then changes only by something outside
// the engines. A write-back running as it is made is waited for up to `waitMs`.
class WriteBacksHeld {
 public:
  enum class State {
    Held,     // no write-back can run
    Busy,     // a write-back ran on past the wait
    NoIndex,  // the connection has no shared index (it has the file to itself, or has not read)
  };
  WriteBacksHeld(sqlite3* db, int waitMs);
  ~WriteBacksHeld();
  WriteBacksHeld(const WriteBacksHeld&) = delete;
  WriteBacksHeld& operator=(const WriteBacksHeld&) = delete;
  State state() const { return state_; }

 private:
  sqlite3_file* file_ = nullptr;
  State state_ = State::NoIndex;
};

// What the engine's write-backs of the journal into the connection's database file wrote of the
// file's first page, as the layer's file system layer (layerVfs) saw it written. A write-back
// copies the pages of the journal into the file as they stand, the first page first; as it ends,
// while it still holds off every other write-back, the page on disk must still be the one it wrote.
struct FirstPageWrittenBack {
  // A write-back wrote the first page, `page`, and found it on disk as it ended; `run` is the run
  // of the journal (its salts) as it ended, when `runKnown`.
  bool written = false;
  std::array<unsigned char, FileKey::kPageSize> page{};
  bool runKnown = false;
  std::array<unsigned char, 8> run{};
  // As a write-back ended, the first page on disk was no longer the one it wrote: the file was
  // rewritten under it. The file was sealed before the write-back cut it to its size or started
  // the journal again, so the journal stays beside it.
  bool rewritten = false;
};

// What the write-backs wrote of the first page since the last take (the last one that wrote it).
FirstPageWrittenBack takeFirstPageWrittenBack(sqlite3* db);

// Reads the connection's shared journal index: false when it has none, or it is being rebuilt.
// The salts change only under the write lock; the frames grow with every commit of any program.
bool readJournalIndex(sqlite3* db, JournalIndex& out);

// From now on every write into the connection's database file fails, the engine's own write-back
// as its last connection closes included; the journal and its index beside the file stay as they
// are. For a file rewritten under the connection, whose journal no longer belongs to it.
void sealMainFile(sqlite3* db);
// Throws kFileReplaced when the file of the layer's connection `db` was rewritten under it (see
// Connection::fileRewritten): a read the engine found damaged is then named so instead.
void refuseIfRewritten(sqlite3* db);

// What a refusal of a file that cannot be written says the user can do.
inline constexpr const char* kMakeWritable =
    "To save, the file and its folder must be writable (make them writable, or copy the folder to a "
    "writable disk).";
// What a refused write into a read-only file says, naming the file.
std::string readOnlyMessage(const std::string& fileName);

// Runs a statement without parameters or results.
void exec(sqlite3* db, std::string_view sql);

// "name" with inner quotes doubled.
std::string quoteId(std::string_view name);
// A name that the layer accepts for tables, fields and indexes.
void checkName(std::string_view name, const char* what);

// Column declaration (type, collation, range checks) of a field; the declared type names
// the field type so that it reads back unchanged.
std::string columnSql(const FieldDef& f);
// Field definition from a column's declared type.
FieldDef fieldFromDecl(std::string name, std::string_view declType);
// Field type for a query column of the given declared type; false when it has none.
bool typeFromDecl(std::string_view declType, FieldDef& out);

// Reads column `i` of the current row as a value of the field's type (a Single as its 32-bit
// value, Yes/No as a Boolean).
Value readColumn(sqlite3_stmt* s, int i, const FieldDef* f);

// Lower-case (ASCII) copy.
// Text comparison as the text columns compare: ASCII letters without regard to case.
int compareNoCase(std::string_view a, std::string_view b);
// Order of two key values as the engine orders them: Null, then numbers, then texts.
int compareKey(const Value& a, const Value& b);

}  // namespace dao::detail
