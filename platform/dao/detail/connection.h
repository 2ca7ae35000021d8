// Internal: one open database and what its cursors share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/dao/detail/fileguard.h"
#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/detail/sqlite.h"
#include "platform/dao/error.h"

namespace dao::detail {

// How long a write waits for another program's write to finish.
inline constexpr int kBusyMs = 5000;
// How long the close waits for another program's read to let it write the last saves back.
inline constexpr int kCloseWaitMs = 500;

// Something that holds statements on the connection and must let go of them on close.
class Releasable {
 public:
  virtual ~Releasable() = default;
  virtual void release() = 0;
};

struct Connection {
  sqlite3* db = nullptr;
  std::filesystem::path path;     // as the caller named it
  std::filesystem::path walPath;  // the journal beside the file the engine has open
  // The file the engine has open, by the path it opened (symbolic links followed).
  std::filesystem::path file() const;
  bool readOnly = false;
  bool verified = false;  // opened with the right password
  // The open (or the making of the file) has handed the connection to its caller. Until then it has
  // made no save of its own, and the file the engine has may not be the one the open judged: a
  // failure at any point closes it as a connection whose file is not its own is closed, writing,
  // cutting and deleting nothing at the path, and naming no save refused.
  bool handedOut = false;

  // Change tracking for cursors: `epoch` moves on whenever rows may have changed anywhere
  // (statements, rollbacks, other programs); `tableGen` per table on every row change made here;
  // `schemaEpoch` when tables or fields may have changed.
  std::uint64_t epoch = 1;
  std::uint64_t schemaEpoch = 1;
  std::unordered_map<std::string, std::uint64_t> tableGen;  // lower-case table name
  std::uint64_t rowChanges = 0;                             // row changes the hook has seen
  std::uint64_t serial = 0;  // tells this connection from every other one of the process
  std::int64_t dataVersion = -1;
  Stmt dataVersionStmt;
  int txDepth = 0;
  // A refusal that ended the engine's transaction inside the caller's, at any depth (refuseReplaced),
  // or the error with which the engine ended it itself (noticeTheEnginesEnd): until the caller has
  // rolled every level back, each of its later steps is refused with it.
  std::optional<Error> refusedTransaction;
  // The error the connection's last failed call into the engine raised (noteFailure).
  std::optional<Error> lastFailure;
  int saveRuns = 0;       // SaveRun scopes open on the connection
  bool wholeDue = false;  // the file lacks saves of this connection that lie in the journal
  // What the connection knows of its file, and how it judges what it finds there.
  FileGuard guard;
  // Statements of the transaction control and of the file's mark and count, kept apart from the
  // cache: they run while a caller holds a statement of the cache, which must stay alive.
  std::unordered_map<std::string, Stmt> control;
  Stmt markStmt, countStmt;
  // The file at the path is no longer the connection's: rewritten under it (a backup copied over it
  // in place), or another file moved over its name (`moved`). Nothing more is written into it, its
  // journal included, and every read or save is refused. `writtenInto`: a write-back of the
  // connection may have written part of the journal into the file put in place.
  bool rewritten = false;
  bool moved = false;
  bool writtenInto = false;
  // The journal's index at its name is no longer the one the connection's engine mapped (removed,
  // or made anew by a program that opened since), which would count the journal's frames apart from
  // the programs on it: sealed as `rewritten`, with no mark (the journal holds every save that
  // returned, and the index at its name, or the next open's, is made from it).
  bool indexReplaced = false;
  // A write-back of the connection wrote into the file it had open: to its end, or in part before
  // it found the file moved away or a copy put in place.
  bool wroteIntoItsFile = false;
  // The file moved away may hold saves of a step refused for the move (a write-back wrote them into
  // it, or they could not be cut out of its journal): the refusal says so.
  bool movedAwayMayHold = false;
  std::thread::id owner;  // the thread it was opened on, the one writeBackPending serves
  std::vector<std::weak_ptr<Releasable>> users;
  size_t usersPruneAt = 64;
  // Registers a cursor or query for close; entries of those already gone are dropped now and
  // then, so a long run of queries does not keep their memory.
  void addUser(std::weak_ptr<Releasable> u) {
    if (users.size() >= usersPruneAt) {
      std::erase_if(users, [](const std::weak_ptr<Releasable>& w) { return w.expired(); });
      usersPruneAt = std::max<size_t>(64, users.size() * 2);
    }
    users.push_back(std::move(u));
  }

  // Statements run again and again (transaction control, execute, queries) are prepared once
  // and kept, keyed by their text; a caller steps one and rewinds it before it returns. The
  // cache is emptied when it grows past kMaxCached texts, so statements made up on the fly
  // cannot fill memory.
  static constexpr size_t kMaxCached = 64;
  std::unordered_map<std::string, Stmt> cache;
  Stmt& cached(std::string_view sql);
  // Runs a statement of the transaction control (a few texts, kept apart from the cache).
  void run(std::string_view sql);
  // The same, even in a transaction a refusal ended (a rollback).
  void runControl(std::string_view sql);
  // The file's mark and its count of transactions, as the engine reads them.
  std::uint32_t fileMark();
  std::uint32_t fileCount();

  ~Connection() { close(); }
  // Throws when the connection is closed, or (refuseInARefusedTransaction) when a refusal, or the
  // engine itself, ended the caller's transaction.
  void check();
  // Throws the refusal that ended the caller's transaction in the engine (refusedTransaction) while
  // its depth is above 0: a write would otherwise run on its own, in the engine's autocommit outside
  // every look of the layer, a read outside any transaction, and a commit find nothing to commit.
  // The engine's own end of it is noticed first (noticeTheEnginesEnd).
  void refuseInARefusedTransaction();
  // The engine ended the caller's transaction itself, at any depth (its autocommit is back on: an
  // I/O error, a full disk, any other cause; a busy or locked answer leaves it open): that is a
  // refusal of the caller's transaction, with the words of the error that ended it (lastFailure),
  // latched at the first step that sees it, before a savepoint could begin a new transaction of the
  // engine and hide it.
  void noticeTheEnginesEnd();
  // One level of the caller's transaction (or of OwnTransaction) ends, committed or rolled back; at
  // depth 0 a refusal that ended it is forgotten.
  void transactionLevelEnds();
  void poll();  // notices commits of other connections
  std::uint64_t gen(const std::string& lowerTable) const {
    auto it = tableGen.find(lowerTable);
    return it == tableGen.end() ? 0 : it->second;
  }
  void changedAll() {
    ++epoch;
    ++schemaEpoch;
  }
  // Writes the saves that lie in the journal into the file and empties the journal, without
  // waiting for anyone (but `waitMs` for a reader). False when it could not (a statement of this
  // connection is still reading, or another program is reading or writing the file): the next
  // commit, the end of a walk, the program's idle retry (writeBackPending) or the close tries
  // again; and when the file was found rewritten under the connection, before or after.
  bool makeWhole(int waitMs = 0);
  // Writes the journal back into the file as the engine's checkpoint of `mode` does. Looked at just
  // before (the path, a refusal mark, the first page), and judged as it is about to write the first
  // page (FileGuard::beforeFirstWrite) and as it ends; after it the first page on disk must be the
  // one it wrote (the known page, when it wrote none), or a later one another program's write-back
  // left since. Does nothing when the look before found the file not the connection's or could not
  // tell. The engine's result of the write-back; SQLITE_BUSY when it did not run.
  int writeBack(int mode);
  // Whether the journal beside the file holds anything (this connection's saves, or another
  // program's left there while a third one read).
  bool journalHoldsPages() const;
  void close();

  // The outermost transaction, which every write of the layer runs in (see OwnTransaction).
  // Beginning it moves the file's count of transactions on and, when `giveMark` and the file has
  // no mark yet, gives the file one; committing it refuses a file no longer at its path.
  void beginOutermost(bool giveMark);
  void commitOutermost();
  void rollbackOutermost();
  // Whether the path no longer names the file the engine has open (it was moved, replaced or
  // deleted meanwhile): the connection is then sealed, leaving the journal to the file at the path.
  // Also true, sealing nothing, when a `stat` of the path failed otherwise: the step is refused, or
  // its write-back put off. And true where the journal's index at its name is not the one the
  // engine mapped (sealIndexReplaced).
  bool movedAway();
  // The same for the journal's index alone (the look as a transaction begins).
  bool indexNotItsOwn();
  // Seals the connection for the journal's index found removed or replaced: nothing more goes into
  // the file, the journal or the index by it, and its close writes back and deletes nothing.
  void sealIndexReplaced();
  // Seals the connection for a file no longer at its path: nothing more goes into it, and the
  // journal is left to the file now at the path. The saves of the step refused now are cut out of
  // the journal, or named in the refusal mark, and saves that returned are kept for the file moved
  // away (see FileGuard::leaveMarkForMove); `written`: the pages its write-back wrote into the file
  // moved away.
  void sealMoved(const std::vector<PageWritten>* written = nullptr);
  // Seals the connection for a file rewritten in place, leaving the refusal mark beside it (see
  // FileGuard::leaveMark; `written`: the pages a write-back wrote as the copy was put in place; the
  // journal's run named unless `runContinuesIt` (FileGuard::journalContinuesTheFileInPlace), or the
  // connection is not handed out yet; `ownWriteBackWroteNothing`: its write-back found the copy
  // before its first write): nothing more goes into the file.
  void sealRewritten(const std::vector<PageWritten>* written = nullptr, bool runContinuesIt = false,
                     bool ownWriteBackWroteNothing = false);
  // What a look at the file could not tell, besides a rewrite.
  enum class LookDoubt {
    None,
    CannotTell,        // another program's write-back ran on for long
    Unreadable,        // a read of the file failed (an I/O error): no proof of anything
    ShorterThanAPage,  // the file is shorter than one page: it shows no other file, no proof of anything
    // The journal's run or a write-back's count could not be judged (FirstPageLook::InUse): the
    // step would read by them unproven.
    InUse,
  };
  // Whether something else rewrote the file since this connection last knew its first page (see
  // FileGuard::look). Once true, the file is sealed and it stays true. `doubt` says when it could
  // not tell: not a rewrite, but the known page stays for the next look.
  bool fileRewritten(LookDoubt* doubt = nullptr);
  // Throws what an I/O error of a read of the file says: for a step a look could not read the file
  // for, when nothing of the step would be left to come back (a read, a transaction begun or about
  // to commit). Nothing is sealed or marked for it.
  [[noreturn]] static void refuseUnreadable();
  // Throws what a look that could not judge the file met, for a step of which nothing would be left
  // to come back: a read that failed (refuseUnreadable), a file shorter than one page (the words
  // of a damaged file, as the open's of a file cut short), or a run or count that could not be
  // judged (the words of a file in use: another program's write-back or save held it). Nothing is
  // sealed or marked for any of them. Returns for any other doubt.
  void refuseUnjudged(LookDoubt doubt) const;
  // A read the engine found damaged (a page failed its check, or was malformed): throws
  // kFileReplaced when the file was replaced under the read (see the rule in fileguard.h), so that
  // the read is named as what it met; returns when the file is damaged.
  void judgeDamagedRead();
  // Throws kFileReplaced, naming the file (and saying what a write-back may have left in it), or the
  // journal's index found removed or replaced. A transaction the refusal comes in is ended first,
  // wherever in it the refusal came: its engine lets the writer's lock go, and takes the journal's
  // index as every other connection does (the refused saves cut from the journal clear its header);
  // the caller's rollback then finds it ended, and until it has rolled every level back its other
  // steps are refused with the same words (refusedTransaction).
  [[noreturn]] void refuseReplaced();
  // What refuseReplaced throws.
  Error replacedRefusal() const;
  // Throws kFileReplaced when the file was rewritten under the connection: for the start of a read
  // outside a transaction, which would otherwise mix pages the engine keeps in memory with the
  // rewritten ones.
  void checkBeforeRead();
};

// What a step refused for a file cut short, or shorter than one page, says: what the engine's read of
// such a file says where no journal beside it holds the database's size. `name` as the caller named
// the file.
std::string cutShortRefusal(const std::string& name);

// Adds a connection to the open ones (which writeBackPending and a damaged read look at), or
// takes it away.
void registerConnection(Connection& c, bool on);

// A write made outside a transaction runs in a transaction of its own, begun and committed as an
// outermost one is, so that every commit moves the file's count of transactions on (a journal
// beside the file is taken into it only when it continues the file: detail::checkBeforeOpen). It
// gives the file no mark: a template written so stays without one, and each copy of it gets its
// own in its first transaction. Inside a transaction it does nothing.
class OwnTransaction {
 public:
  explicit OwnTransaction(Connection& c);
  ~OwnTransaction();  // rolls back what was not committed
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  void commit();

 private:
  Connection& c_;
  bool own_ = false;
};

// Steps a statement that writes (its values bound), in a transaction of its own outside one, and
// rewinds it. The engine's count of changed rows and its last row added stay the statement's.
void writeThrough(Connection& c, Stmt& s);

}  // namespace dao::detail
