// The database layer: encrypted database files with tables, typed fields and indexes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dao/error.h"
#include "platform/dao/fields.h"
#include "platform/dao/recordset.h"
#include "platform/dao/value.h"

namespace dao {

namespace detail {
struct Connection;
}

enum class OpenMode {
  Shared,             // read-write; other programs may have it open too
  ExclusiveReadOnly,  // nobody else may open it meanwhile; nothing is written, not even a journal
                      // beside the file, which stays for the next program at work
};

// One open database. Copies are the same connection; use it from one thread at a time.
//
// Every database is encrypted with its password; opening with another password, or a file
// that is not such a database, throws with a clear description (kBadPassword,
// kUnrecognizedFormat, kFileNotFound). A journal beside the file is taken into it only when its
// pages are the file's own and continue the state the file holds; another file's, a damaged one,
// an older one of the file's own, one of a later state than the file (the file put back from an
// older copy), one of a state of the file's count that is not the file's (another copy of the file
// put in its place), and any rollback journal are refused by name (kDamaged), as is a journal name that
// is no plain file (a pipe, a folder, a device, a symbolic link), at once, before anything opens
// it; so are a file that a refused write-back may have written into and a journal left by a
// connection refused for a copy put in its place, while the mark that refusal left beside the file
// names them (see below). A path that is a symbolic link opens the file it names, with the
// journals beside that file.
// A file that this user cannot write, in a folder or beside a journal that cannot be written, is
// refused by name (kReadOnly), and a disk without room is named as full (kDiskFull). An open that
// fails changes nothing on disk, and leaves nothing beside the file that it made (unless another
// program has the file open meanwhile). Writes wait up to a few seconds for another program's
// write to finish; nothing waits for another program's read.
//
// The file alone holds every completed save: each commit of the outermost transaction, and each
// statement or update outside a transaction (which runs in a transaction of its own), is stored
// durably and written into the file before the call returns (within a SaveRun, at the run's end),
// so that the file can be copied on its own at any moment, and a program killed after a save
// leaves it in the file. Only while another program reads the file does a save wait in the
// journal beside it, never holding that program or a third one up: it goes into the file at this
// program's next save, the end of a walk (forEachRow) of any program, writeBackPending (which
// writes back whatever the journal holds, whichever program saved it), or the close.
//
// A file that is no longer the one opened is never written again, and every read begun outside a
// transaction and every save is refused by name (kFileReplaced; nothing of the save is kept): one no
// longer at its path (another file moved over it, or it was moved or deleted: its device and inode),
// and one rewritten in place (a backup copied over it with `cp`). The engine takes the pages it keeps
// in memory for what the file holds as long as no program of the suite has written (the journal's
// index says so), so a save into a rewritten file would mix its pages into the copy's, and a read
// would mix them too; and the journal of a file moved away keeps its name, so it is the journal of
// the file now at the path. How the layer tells a rewrite from a write-back (of any program of the
// suite, or of another tool writing the suite's journal back), and what it looks at when, is the rule
// in detail/fileguard.h: in short, every look judges the file's first page, which every transaction
// rewrites and a write-back copies from the journal as it stands, and never adopts a page unseen; a
// write-back judges the file as it is about to write its first page, and the page it wrote must still
// be there as it ends; and a read the engine finds damaged is looked at again once the file stands
// still. A rewritten file is left as the copy put it: the saves still in the journal from before the
// copy stay there, and the next open refuses that journal by name (also one that continues the copy:
// a refusal leaves a mark beside the file that names it). A write-back that may have written into a
// copy put in place as it ran says so: the next open refuses that file by name, with its journal or
// without, until the copy is put in place again. A run of saves whose end finds the file replaced
// is refused at its end (SaveRun::end).
//
// Accepted, not checked: one changed bit in the very last frame of a journal (a write cut short by
// a power loss looks the same, and the engine drops that frame too); the file alone during the
// milliseconds of a write-back (whole with its journal beside it; a copy of the file alone taken in
// those milliseconds is torn, as with any database); one file under two names (hard links), whose
// journals lie beside the name each program opened it by; a program outside the suite that writes
// the file (its saves leave the count where it was, so once written back they may have the suite's
// next save refused as into a rewritten file: it never mixes pages), or its journal or the
// journal's index in place (the engines trust the index as they find it); a copy or a move landing in
// the microseconds between the read or `stat` that judges the file and the write it guards; a copy
// written over the file from its second page on with the first page kept (a block-level sync),
// which no look at the first page can tell; and a copy of the file alone taken while saves waited in
// the journal (a run of saves, another program's read), put back in place before that journal was
// written back whole, whose first page is then one the journal's write-back left. Refused:
// compacting the file in place (VACUUM), which would rewrite every page with the count where it was.
//
// Accepted, not built: a journal of another copy of the same project (the folder copied, both
// copies saved, one killed, and its journal moved by hand beside the other), or another copy of the
// file put in its place while saves wait in the journal, where the copy has exactly the count of
// the state the journal's saves began on: no page the journal holds tells that state from the
// copy, since the file's first page then lies in no frame of it. And a file and its own older
// journal both from the build before the count of transactions: the old rule holds until the file
// is saved once by this build.
//
// Statements: SQL with `?` parameters bound from `params` (outside text never goes into the
// statement itself). Besides the engine's own SQL, the forms "Delete * From T ..." and
// "Alter Table T Add [Column] F type" with the type names Single, Double, Long, Integer/Short,
// Byte, Text(n), Yes/No / YesNo / Bit are accepted. Text columns compare without regard to
// letter case.
class Inserter;
class RowValues;

// A mark of what a database holds, taken on one connection (Database::changeMark). Two marks are
// equal only when taken on the same connection with no change of rows in between; a default mark
// equals none taken.
struct ChangeMark {
  std::uint64_t connection = 0;
  std::uint64_t changes = 0;
  friend bool operator==(const ChangeMark&, const ChangeMark&) = default;
};

class Database {
 public:
  Database() = default;

  static Database open(const std::filesystem::path& file, std::string_view password,
                       OpenMode mode = OpenMode::Shared);
  // Makes a new, empty database file (an existing file is an error).
  static Database create(const std::filesystem::path& file, std::string_view password);

  bool isOpen() const;
  // Closes the database (and the recordsets opened on it), leaving no journal beside the file.
  void close();
  const std::filesystem::path& path() const;

  // Runs one statement; returns the number of rows it changed.
  long execute(std::string_view sql, const std::vector<Value>& params = {});
  Recordset openTable(std::string_view table);
  Recordset openQuery(std::string_view sql, const std::vector<Value>& params = {});
  // Runs a query and hands its rows to `visit` one at a time as the engine steps through them,
  // with the values openQuery's rows would give: the way to read many rows once, as nothing is
  // copied or kept. `visit` returns false to stop early; it may run other queries, but must not
  // close the database. Returns the number of rows visited.
  long forEachRow(std::string_view sql, const std::vector<Value>& params,
                  const std::function<bool(const QueryRow&)>& visit);
  // A lean way to add many rows to one table: see Inserter.
  Inserter inserter(std::string_view table, const std::vector<std::string>& fields);
  // Adds `rows` rows to one table in one statement, asking `fill` for the values of row 0, 1, ...
  // in turn (see RowValues): the rows an Inserter would add with the same values, in the same
  // order, a few times faster, as the statement runs once instead of once a row. A row refused
  // (a text longer than its field, a trigger) or a failure of `fill` ends it and raises the
  // error. Outside a transaction none of the rows is then added; inside one the rows before the
  // failure stay, as an Inserter's do, for the caller to roll back.
  void insertRows(std::string_view table, const std::vector<std::string>& fields, size_t rows,
                  const std::function<void(size_t row, RowValues& values)>& fill);

  // Table definitions.
  std::vector<std::string> tableNames();      // in the order they were made
  bool hasTable(std::string_view name);       // without regard to letter case
  TableDef tableDef(std::string_view table);  // fields in order, indexes by name
  std::vector<std::string> indexNames(std::string_view table);
  // Creates the table with its fields and indexes, whole or not at all.
  void createTable(const TableDef& def);
  void addColumn(std::string_view table, const FieldDef& field);
  void createIndex(std::string_view table, const IndexDef& index);

  // Transactions; they nest. Rolling back restores every row the transaction changed.
  void beginTrans();
  // Begins a transaction that waits up to `wait` (instead of the few seconds every write waits)
  // for another program's write to end, for a save the user would rather wait for than lose.
  // Nested in another transaction it waits for nothing: the outer one holds the database.
  void beginTrans(std::chrono::milliseconds wait);
  void commitTrans();
  void rollback();
  int transactionDepth() const;

  // Gives the file a mark of its own, for a database just made by copying another (a template, a
  // working copy): a journal the other file left is then never taken for this one's. Every file
  // is marked in its first transaction; copies share the mark until this is called.
  void markAsNewFile();

  // The mark of what the file holds now. It moves on with every change of rows made through this
  // connection (one later undone too) and with every commit of another connection to the file (
  // another program, or this one through a connection of its own); it stays while nothing is
  // written, and across this connection's own commit. So a mark taken before a read, equal to one
  // taken later, says that what was read is still what is stored. Inside a transaction that
  // holds the file for writing, nobody else can move it until the commit.
  ChangeMark changeMark();

 private:
  friend class Inserter;
  friend class SaveRun;
  explicit Database(std::shared_ptr<detail::Connection> c) : c_(std::move(c)) {}
  detail::Connection& conn() const;
  std::shared_ptr<detail::Connection> c_;
};

// Copies the closed database file `from` over `to`, whole: the copy is written beside `to` and
// renamed into place, and the journal files `to` leaves (-wal, -shm, -journal) go first, or the
// engine would replay the old file's last writes into the new one. Neither file may be open.
// Returns the error of a failed copy (`to` is then as it was, or without its journal).
std::error_code replaceDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Adds rows to one table through one prepared statement, with the values bound as they are
// given (run it inside a Transaction; rows already at hand go faster through insertRows). Values are not
// converted to the fields' types: numbers go to number fields and texts to text fields, and the
// engine still refuses a text longer than its field. Cursors on the table see the new rows once
// the inserter is gone; while it lives, use the database for nothing else.
class Inserter {
 public:
  Inserter(Inserter&& o) noexcept;
  Inserter& operator=(Inserter&&) = delete;
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;
  ~Inserter();

  // The value of field `i` (0-based, in the order the fields were named) of the next row. A
  // text must stay unchanged until add() has run. Fields not set are Null.
  void set(int i, double v);
  void set(int i, std::string_view text);
  // Stores the row and starts the next one.
  void add();

 private:
  friend class Database;
  Inserter(std::shared_ptr<detail::Connection> c, std::string_view table,
           const std::vector<std::string>& fields);
  struct State;
  std::unique_ptr<State> s_;
};

// The values of one row for Database::insertRows: field `i` is 0-based, in the order the fields
// were named; fields not set are Null. As with an Inserter, values are not converted to the
// fields' types, and a text must stay unchanged until the next row is asked for.
class RowValues {
 public:
  void set(int i, double v);
  void set(int i, std::string_view text);

 private:
  friend class Database;
  friend struct RowFeed;
  struct Slot {
    enum Kind : unsigned char { Null, Number, Text } kind = Null;
    double number = 0;
    std::string_view text;
  };
  explicit RowValues(size_t fields) : slots_(fields) {}
  void clear() {
    for (Slot& s : slots_) s.kind = Slot::Null;
  }
  std::vector<Slot> slots_;
};

// A long run of saves (a batch over many sections, an import, a transfer): while it lasts, the
// saves made through `db` are written into the file once, at its end, instead of after each one,
// which would take most of the run's time. Meanwhile the run's completed saves lie in the journal
// beside the file (a program killed in the run leaves them there, and the next open takes them
// into the file); the file alone holds them once the run ends. Runs nest: the outermost one's end
// writes them back, as a save does (without waiting for another program's read). On a database
// that is not open it does nothing.
//
// The end is a step of the run like its saves: end() writes the run back and throws kFileReplaced
// when the file was found replaced, moved or rewritten under the run (at its end write-back or
// before), so that nothing of the run is in the file. A run dropped without end() (left by an
// exception) writes back all the same, and reports nothing.
class SaveRun {
 public:
  explicit SaveRun(Database& db);
  ~SaveRun();
  void end();
  SaveRun(const SaveRun&) = delete;
  SaveRun& operator=(const SaveRun&) = delete;

 private:
  std::shared_ptr<detail::Connection> c_;
};

// Writes into their files what the journals of this thread's open databases hold: the saves that
// could not be written back at their commit because another program was reading the file then,
// this program's or another one's (which may have closed since). For a program to call now and
// then while it waits for the user (the programs call it once a second): while a journal is empty
// it costs one look at the journal's size a database. Waits for nobody, and leaves alone a
// database in a transaction or a run of saves of this program; another program's run of saves has
// what it committed so far written back (as that program's own write-backs would: it waits for
// nothing more than a moment's lock). What still cannot be written back is tried again at the next
// call.
void writeBackPending();

// Begins a transaction; rolls it back when dropped without commit().
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db) { db_.beginTrans(); }
  Transaction(Database& db, std::chrono::milliseconds wait) : db_(db) { db_.beginTrans(wait); }
  ~Transaction() {
    if (!done_) {
      try {
        db_.rollback();
      } catch (...) {
      }
    }
  }
  void commit() {
    db_.commitTrans();
    done_ = true;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace dao
