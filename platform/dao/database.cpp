#include "platform/dao/database.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/dao/detail/filecheck.h"
#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/detail/recordset_impl.h"
#include "platform/dao/detail/rowsource.h"
#include "platform/sys/sys.h"

namespace dao {

namespace detail {

namespace {
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && compareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}
}  // namespace

void Connection::check() {
  if (!db) throw Error(err::kObjectClosed, "The database is closed.");
  refuseInARefusedTransaction();
}

void Connection::poll() {
  check();
  if (rewritten) refuseReplaced();
  if (!dataVersionStmt) dataVersionStmt = Stmt(db, "PRAGMA data_version");
  dataVersionStmt.rewind();
  std::int64_t v = dataVersion;
  if (dataVersionStmt.step()) v = sqlite3_column_int64(dataVersionStmt.get(), 0);
  dataVersionStmt.rewind();
  if (v != dataVersion) {
    if (dataVersion != -1) changedAll();
    dataVersion = v;
  }
}

Stmt& Connection::cached(std::string_view sql) {
  check();
  auto it = cache.find(std::string(sql));
  if (it != cache.end()) return it->second;
  Stmt s(db, sql);
  if (cache.size() >= kMaxCached) cache.clear();
  return cache.emplace(std::string(sql), std::move(s)).first->second;
}

void Connection::run(std::string_view sql) {
  check();
  runControl(sql);
}

void Connection::runControl(std::string_view sql) {
  auto it = control.find(std::string(sql));
  if (it == control.end()) it = control.emplace(std::string(sql), Stmt(db, sql)).first;
  Stmt& s = it->second;
  s.rewind();
  try {
    while (s.step()) {
    }
  } catch (...) {
    s.rewind();
    throw;
  }
  s.rewind();
}

namespace {

std::int64_t readOne(sqlite3* db, Stmt& s, const char* sql) {
  if (!s) s = Stmt(db, sql);
  s.rewind();
  std::int64_t v = 0;
  try {
    if (s.step()) v = sqlite3_column_int64(s.get(), 0);
  } catch (...) {
    s.rewind();
    throw;
  }
  s.rewind();
  return v;
}

}  // namespace

std::uint32_t Connection::fileMark() {
  check();
  return static_cast<std::uint32_t>(readOne(db, markStmt, "PRAGMA application_id"));
}

std::uint32_t Connection::fileCount() {
  check();
  return static_cast<std::uint32_t>(readOne(db, countStmt, "PRAGMA user_version"));
}

namespace {

// The open connections of the process, for writeBackPending and a damaged read.
std::mutex& openLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<Connection*>& openConnections() {
  static std::unordered_set<Connection*> all;
  return all;
}

}  // namespace

void registerConnection(Connection& c, bool on) {
  std::lock_guard<std::mutex> hold(openLock());
  if (on) {
    c.owner = std::this_thread::get_id();
    openConnections().insert(&c);
  } else {
    openConnections().erase(&c);
  }
}

void noteFailure(sqlite3* db, const Error& e) {
  std::lock_guard<std::mutex> hold(openLock());
  for (Connection* c : openConnections())
    if (c->db == db && c->owner == std::this_thread::get_id()) c->lastFailure = e;
}

void refuseIfReplaced(sqlite3* db) {
  Connection* found = nullptr;
  {
    std::lock_guard<std::mutex> hold(openLock());
    for (Connection* c : openConnections())
      if (c->db == db && c->owner == std::this_thread::get_id()) found = c;
  }
  if (found) found->judgeDamagedRead();
}

bool Connection::makeWhole(int waitMs) {
  if (!db) return true;
  // A write-back waits for every reader of the journal to let go of it while it holds the file's
  // write lock: waiting for another program's long read would hold up every program's save. So
  // it does not wait (but for a moment at the close), and is tried again later.
  sqlite3_busy_timeout(db, waitMs);
  const int rc = writeBack(SQLITE_CHECKPOINT_TRUNCATE);
  sqlite3_busy_timeout(db, kBusyMs);
  // Not tried again once the file was found rewritten: nothing more goes into it.
  wholeDue = rc != SQLITE_OK && !rewritten;
  return rc == SQLITE_OK && !rewritten;
}

int Connection::writeBack(int mode) {
  // A journal written into a file that is no longer this connection's would be mixed into another
  // file's pages: into a copy put in place, or into this connection's own file moved away, taking
  // the saves of the programs on the file now at the path out of their journal.
  LookDoubt doubt = LookDoubt::None;
  if (rewritten || movedAway() || fileRewritten(&doubt)) return SQLITE_BUSY;
  // Another program's write-back runs on: this one could not start either, and is tried again; so
  // is one whose look could not read the file, which proves nothing.
  if (doubt != LookDoubt::None) return SQLITE_BUSY;
  if (guard.marked()) {
    sealRewritten();
    return SQLITE_BUSY;
  }
  takeFirstPageWrittenBack(db);  // what an earlier write-back did is no longer this one's
  const int rc = sqlite3_wal_checkpoint_v2(db, "main", mode, nullptr, nullptr);
  // Even a write-back cut short by a reader may have written the first page. What it wrote is what
  // the file's first page is known as; the page on disk is judged against it, never taken unseen.
  const FirstPageWrittenBack wrote = takeFirstPageWrittenBack(db);
  wroteIntoItsFile |=
      wrote.written || !wrote.pages.empty() || (rc == SQLITE_OK && mode == SQLITE_CHECKPOINT_TRUNCATE);
  if (wrote.refused) {
    if (wrote.moved)
      sealMoved(&wrote.pages);
    else if (wrote.writtenInto)
      sealRewritten(&wrote.pages);
    else
      // Found rewritten before it wrote anything: the journal is named only where its run does not
      // continue the file in place (see fileRewritten), and this write-back began on none of it.
      sealRewritten(nullptr, guard.journalContinuesTheFileInPlace(), true);
    return rc;
  }
  guard.wroteFirstPage(wrote);
  // One put off as it ended proved nothing of the file (cut to its first pages, unreadable): the
  // next step's look judges what is there then.
  if (!wrote.putOff) fileRewritten();
  return rc;
}

bool Connection::journalHoldsPages() const {
  struct stat st {};
  return !walPath.empty() && ::stat(walPath.c_str(), &st) == 0 && st.st_size > 0;
}

bool Connection::movedAway() {
  if (moved) return true;
  if (!db) return false;
  switch (guard.where()) {
    case PathLook::AtPath:
      return false;
    case PathLook::Moved:
      sealMoved();
      return true;
    case PathLook::CannotTell:
      // No proof of a move: the step is refused, or its write-back put off, and nothing is sealed.
      return true;
    case PathLook::IndexReplaced:
      sealIndexReplaced();
      return true;
  }
  return true;
}

bool Connection::indexNotItsOwn() {
  if (indexReplaced) return true;
  if (!db) return false;
  switch (guard.whereIsTheIndex()) {
    case PathLook::AtPath:
    case PathLook::Moved:  // not an answer about the index
      return false;
    case PathLook::CannotTell:
      return true;
    case PathLook::IndexReplaced:
      sealIndexReplaced();
      return true;
  }
  return true;
}

void Connection::sealIndexReplaced() {
  indexReplaced = rewritten = true;
  wholeDue = false;
  sealMainFile(db, Seal::Refused);
}

void Connection::sealMoved(const std::vector<PageWritten>* written) {
  moved = rewritten = true;
  wholeDue = false;
  sealMainFile(db, Seal::Refused);
  // The saves of the step refused now are kept out of the file now at the path, and out of the file
  // moved away where they can be; saves that returned stay with the file moved away.
  movedAwayMayHold |= guard.leaveMarkForMove(written);
}

void Connection::refuseReplaced() {
  if (db && !sqlite3_get_autocommit(db)) {
    try {
      rollbackOutermost();
    } catch (...) {
    }
  }
  const Error refusal = replacedRefusal();
  // The engine's transaction is over, whatever depth of the caller's the refusal came at: the
  // caller's later steps in it are refused with the same words until it has rolled every level back.
  if (txDepth > 0) refusedTransaction = refusal;
  throw refusal;
}

Error Connection::replacedRefusal() const {
  const std::string name = path.filename().string();
  if (indexReplaced) {
    // Named as the engine names them, after the file the path leads to.
    const std::string real = file().filename().string();
    return Error(err::kFileReplaced,
                 "The journal's index '" + real + "-shm' beside '" + real +
                     "' was removed or replaced while the project was open; nothing was saved. Open the "
                     "project again: it goes on with every save that returned.");
  }
  if (writtenInto)
    return Error(err::kFileReplaced,
                 "'" + name +
                     "' was replaced while the project was open, as saves were being written into it: the "
                     "file put in its place may now hold part of those saves, and nothing was saved. Copy "
                     "the same file in place again, then open the project.");
  if (movedAwayMayHold)
    return Error(err::kFileReplaced,
                 "'" + name +
                     "' was replaced or moved while the project was open: the file now in its place holds "
                     "none of these saves, but the file moved away may hold them. Open the project again.");
  return Error(err::kFileReplaced,
               "'" + name +
                   "' was replaced or moved while the project was open; nothing was saved. "
                   "Open the project again.");
}

void Connection::refuseInARefusedTransaction() {
  noticeTheEnginesEnd();
  if (refusedTransaction && txDepth > 0) throw *refusedTransaction;
}

void Connection::noticeTheEnginesEnd() {
  if (txDepth == 0 || refusedTransaction || !db || !sqlite3_get_autocommit(db)) return;
  refusedTransaction = lastFailure.value_or(
      Error(err::kEngine, "The database engine ended the transaction; nothing of it was saved."));
}

void Connection::transactionLevelEnds() {
  if (txDepth > 0 && --txDepth == 0) {
    refusedTransaction.reset();
    lastFailure.reset();
  }
}

bool Connection::fileRewritten(LookDoubt* doubt) {
  if (doubt) *doubt = LookDoubt::None;
  if (rewritten) return true;
  if (!db) return false;
  const FirstPageLook look = guard.look();
  if (doubt && look == FirstPageLook::CannotTell) *doubt = LookDoubt::CannotTell;
  if (doubt && look == FirstPageLook::Unreadable) *doubt = LookDoubt::Unreadable;
  if (doubt && look == FirstPageLook::ShorterThanAPage) *doubt = LookDoubt::ShorterThanAPage;
  if (doubt && look == FirstPageLook::InUse) *doubt = LookDoubt::InUse;
  if (look != FirstPageLook::Rewritten) return false;
  // The user's own copy of the state the journal's run continues (a backup taken while saves
  // waited, put back) refuses no save of the run: the journal is left to the next open, whose
  // checks take it into the copy.
  sealRewritten(nullptr, guard.journalContinuesTheFileInPlace());
  return true;
}

void Connection::sealRewritten(const std::vector<PageWritten>* written, bool runContinuesIt,
                               bool ownWriteBackWroteNothing) {
  const bool before = rewritten;
  rewritten = true;
  wholeDue = false;
  sealMainFile(db, Seal::Refused);
  // The copy, once it holds pages a write-back wrote, is never taken; nor are the saves of the step
  // refused now, which the journal it leaves beside the copy holds (the saves that returned there
  // are the earlier file's). An open's own write-back made no save: the saves waiting in the
  // journal are another program's, which returned, and belong to the file moved aside or copied
  // over, as the next open's checks judge them.
  if (!moved && (!before || written))
    writtenInto |= guard.leaveMark(written ? *written : std::vector<PageWritten>{},
                                   handedOut && !runContinuesIt, ownWriteBackWroteNothing);
}

std::filesystem::path Connection::file() const {
  std::string real = walPath.string();
  real.erase(real.size() - std::string_view("-wal").size());
  return real;
}

void Connection::refuseUnreadable() { fail(nullptr, SQLITE_IOERR_READ); }

std::string cutShortRefusal(const std::string& name) {
  return damagedMessage(name, sqlite3_errstr(SQLITE_CORRUPT));
}

void Connection::refuseUnjudged(LookDoubt doubt) const {
  if (doubt == LookDoubt::Unreadable) refuseUnreadable();
  if (doubt == LookDoubt::ShorterThanAPage)
    throw Error(err::kDamaged, cutShortRefusal(path.filename().string()));
  if (doubt == LookDoubt::InUse) fail(db, SQLITE_BUSY);
}

void Connection::checkBeforeRead() {
  check();
  LookDoubt doubt = LookDoubt::None;
  if (rewritten || (txDepth == 0 && (movedAway() || fileRewritten(&doubt)))) refuseReplaced();
  refuseUnjudged(doubt);
}

void Connection::judgeDamagedRead() {
  if (!db || guard.looking()) return;
  if (rewritten || movedAway()) refuseReplaced();
  // A copy being written under the read fails it: a page read as `cp` writes it fails its check,
  // and one read past the end of the file `cp` has cut short is malformed. The file is looked at
  // once it stands still, and only then asked whether anything wrote it since the open: `cp` cuts
  // the file first, and the cut file may show its new size before its new change time. A file
  // nothing wrote since the open held its damage from the start.
  guard.waitTillStill();
  const bool written = guard.writtenSinceOpen();
  if (fileRewritten()) refuseReplaced();
  if (written && guard.pagesWhole()) {
    // A copy of the very state the journal's run continues (the file's own bytes put back, as a
    // backup taken while saves waited is) refuses no save of the run: the journal is left to the
    // next open, whose checks take it into the copy. Not one that still reads damaged, standing
    // still, with the journal's saves over it (a backup taken while a write-back ran, some of its
    // pages older than others).
    sealRewritten(nullptr, guard.journalContinuesTheFileInPlace(true));
    refuseReplaced();
  }
}

void Connection::close() {
  if (!db) return;
  if (!handedOut) {
    // Sealed before anything of the close runs: the engine's own close, as the last connection to
    // the file at the path, would write the journal into whatever file is there and delete the
    // journal and its index.
    sealMainFile(db, Seal::Refused);
    rewritten = moved = true;
  }
  registerConnection(*this, false);
  for (auto& w : users)
    if (auto u = w.lock()) u->release();
  users.clear();
  dataVersionStmt.reset();
  cache.clear();
  control.clear();
  markStmt.reset();
  countStmt.reset();
  // A file no longer at its path leaves the journal and its index, whose names the programs on the
  // file now at the path share, to them (the engine's close would delete them when empty).
  if (!rewritten) movedAway();
  // The last saves of a run, or those that could not be written back at their commit, go into
  // the file now, so that the file alone is the database: another program's read is waited for
  // a moment. Otherwise they stay in the journal, for the next program that opens, saves or ends
  // a walk.
  bool emptied = false;
  if (verified && !readOnly && !rewritten && (wholeDue || journalHoldsPages()))
    emptied = makeWhole(kCloseWaitMs);
  // The engine's own write-back as its last connection closes takes no lock of the journal's index,
  // so nothing would judge the file it writes into: a file the close's write-back was put off for
  // (cut, still being copied, unreadable) would get the journal's pages, and the journal would go.
  // So it writes nothing back; it still removes a journal with nothing left in it.
  if (!emptied) sealMainFile(db, Seal::Look);
  sqlite3_close_v2(db);
  db = nullptr;
  txDepth = 0;
  refusedTransaction.reset();
  guard.stop();
}

namespace {

void onRowChange(void* p, int, const char*, const char* table, sqlite3_int64) {
  auto* c = static_cast<Connection*>(p);
  ++c->tableGen[sys::toLower(table)];
  ++c->rowChanges;
}

std::string trimmed(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(" \t\r\n;");
  return std::string(s.substr(a, b - a + 1));
}

// The text from its first word on, past blanks and comments.
std::string_view afterComments(std::string_view s) {
  for (;;) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    s.remove_prefix(a);
    if (s.starts_with("--")) {
      const size_t end = s.find('\n');
      s = end == std::string_view::npos ? std::string_view() : s.substr(end + 1);
    } else if (s.starts_with("/*")) {
      const size_t end = s.find("*/", 2);
      s = end == std::string_view::npos ? std::string_view() : s.substr(end + 2);
    } else {
      return s;
    }
  }
}

std::string displayIndexName(std::string_view table, std::string_view engineName) {
  std::string prefix = std::string(table) + ".";
  if (startsWithNoCase(engineName, prefix)) return std::string(engineName.substr(prefix.size()));
  return std::string(engineName);
}

}  // namespace

void watchRowChanges(Connection& c, bool on) {
  sqlite3_update_hook(c.db, on ? onRowChange : nullptr, on ? &c : nullptr);
}

std::string engineIndexName(std::string_view table, std::string_view index) {
  return std::string(table) + "." + std::string(index);
}

TableDef readTableDef(sqlite3* db, std::string_view table) {
  TableDef def;
  {
    Stmt s(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    s.bind(1, Value(table));
    if (!s.step() || table.rfind("sqlite_", 0) == 0)
      throw Error(err::kObjectNotFound, "Could not find the table '" + std::string(table) + "'.");
    def.name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  }
  {
    Stmt s(db, "PRAGMA table_info(" + quoteId(def.name) + ")");
    while (s.step()) {
      auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
      auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 2));
      def.fields.push_back(fieldFromDecl(name ? name : "", type ? type : ""));
    }
  }
  std::unordered_map<std::string, bool> unique;
  {
    Stmt s(db, "PRAGMA index_list(" + quoteId(def.name) + ")");
    while (s.step()) {
      auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
      unique[name ? name : ""] = sqlite3_column_int(s.get(), 2) != 0;
    }
  }
  Stmt s(
      db,
      "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE ORDER BY rowid");
  s.bind(1, Value(def.name));
  while (s.step()) {
    std::string engineName = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    if (engineName.rfind("sqlite_", 0) == 0) continue;
    IndexDef ix;
    ix.name = displayIndexName(def.name, engineName);
    ix.unique = unique[engineName];
    Stmt info(db, "PRAGMA index_info(" + quoteId(engineName) + ")");
    while (info.step()) {
      auto* col = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2));
      ix.fields.push_back(col ? col : "");
    }
    def.indexes.push_back(std::move(ix));
  }
  return def;
}

}  // namespace detail

using detail::Connection;
using detail::Stmt;

namespace {

// The pages a transaction changes stay in memory, beyond the cache's size, up to 256 MB, and
// are written once at commit. Otherwise a large store (a million rows, or a table emptied and
// filled again) writes pages out half-way through, encrypted one by one, and reads them back
// to change them again: twice the time. Beyond that size pages are written out as before.
constexpr const char* kCacheSpill = "PRAGMA cache_spill = -262144";

// Within a run of saves, the journal is written back into the file as the engine's own
// automatic checkpoint does it, without waiting for anyone, once it has grown to this many pages.
constexpr int kRunJournalPages = 1000;

// After every commit of a connection that writes: the outermost transaction's, or a write's
// outside one. The save is then written back into the file (the file alone holds it, while the
// program keeps the file open and after it is killed), unless a run of saves defers it to its
// end. A failure to write it back is no failure of the save: it is tried again later.
int afterCommit(void* p, sqlite3*, const char*, int journalPages) {
  auto& c = *static_cast<Connection*>(p);
  // Each write-back looks at the file just before it writes: the commit's own look came before
  // the commit wrote its journal, which takes a while for a large save. A file found rewritten
  // then, or as the write-back ends, refuses the commit (Connection::commitOutermost).
  // Nothing may leave the engine's callback: a look that failed leaves the write-back for later.
  try {
    c.wholeDue = true;  // until a write-back has put the save into the file
    if (c.saveRuns == 0) {
      c.makeWhole();
    } else if (journalPages >= kRunJournalPages) {
      c.writeBack(SQLITE_CHECKPOINT_PASSIVE);
    }
  } catch (...) {
    c.wholeDue = true;
  }
  return SQLITE_OK;
}

// Whether the engine keeps the connection's file with a write-ahead journal already: a file made by
// an earlier build, or by the engine's own program, takes one up as a connection starts writing,
// which rewrites its first page.
bool keptWithWriteAheadJournal(sqlite3* db) {
  Stmt mode(db, "PRAGMA journal_mode");
  if (!mode.step()) return false;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0));
  return text && std::string_view(text) == "wal";
}

// The write-ahead journal and its settings for a connection that writes.
void startWriting(Connection& c) {
  detail::exec(c.db, "PRAGMA journal_mode = WAL");
  detail::exec(c.db, "PRAGMA synchronous = FULL");
  detail::exec(c.db, kCacheSpill);
  sqlite3_wal_hook(c.db, afterCommit, &c);
}

// Jet type words of "alter table ... add F type".
FieldDef jetField(const std::string& name, const std::string& typeText) {
  FieldDef f;
  f.name = name;
  std::string t = sys::toLower(typeText);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  int size = 0;
  auto paren = t.find('(');
  if (paren != std::string::npos) {
    if (t.back() != ')') throw Error(err::kSyntaxError, "Syntax error in the field type '" + typeText + "'.");
    size = std::atoi(t.c_str() + paren + 1);
    t = t.substr(0, paren);
  }
  if (t.empty() || t == "text" || t == "char" || t == "varchar" || t == "string") {
    f.type = FieldType::Text;
    f.size = size ? size : 255;
    if (f.size < 1 || f.size > 255) throw Error(err::kSyntaxError, "A text field holds 1 to 255 characters.");
    return f;
  }
  if (paren != std::string::npos)
    throw Error(err::kSyntaxError, "Syntax error in the field type '" + typeText + "'.");
  if (t == "single" || t == "real" || t == "float4")
    f.type = FieldType::Single;
  else if (t == "double" || t == "float" || t == "float8")
    f.type = FieldType::Double;
  else if (t == "long" || t == "int" || t == "integer4")
    f.type = FieldType::Long;
  else if (t == "integer" || t == "short" || t == "smallint" || t == "integer2")
    f.type = FieldType::Integer;
  else if (t == "byte" || t == "tinyint" || t == "integer1")
    f.type = FieldType::Byte;
  else if (t == "yes/no" || t == "yesno" || t == "bit" || t == "logical" || t == "boolean")
    f.type = FieldType::YesNo;
  else
    throw Error(err::kSyntaxError, "Unknown field type '" + typeText + "'.");
  return f;
}

std::string unquoteName(std::string s) {
  if (s.size() >= 2 && ((s.front() == '[' && s.back() == ']') || (s.front() == '"' && s.back() == '"') ||
                        (s.front() == '`' && s.back() == '`')))
    return s.substr(1, s.size() - 2);
  return s;
}

void validate(const TableDef& def) {
  detail::checkName(def.name, "table");
  if (def.fields.empty()) throw Error(err::kInvalidArgument, "The table '" + def.name + "' has no fields.");
  std::vector<std::string> seen;
  for (const auto& f : def.fields) {
    detail::checkName(f.name, "field");
    if (f.type == FieldType::Text && (f.size < 1 || f.size > 255))
      throw Error(err::kInvalidArgument, "The text field '" + f.name + "' must hold 1 to 255 characters.");
    std::string l = sys::toLower(f.name);
    if (std::find(seen.begin(), seen.end(), l) != seen.end())
      throw Error(err::kFieldExists,
                  "The field '" + f.name + "' is defined more than once in '" + def.name + "'.");
    seen.push_back(l);
  }
  std::vector<std::string> indexNames;
  for (const auto& ix : def.indexes) {
    detail::checkName(ix.name, "index");
    std::string l = sys::toLower(ix.name);
    if (std::find(indexNames.begin(), indexNames.end(), l) != indexNames.end())
      throw Error(err::kIndexExists,
                  "The index '" + ix.name + "' is defined more than once in '" + def.name + "'.");
    indexNames.push_back(l);
    if (ix.fields.empty())
      throw Error(err::kInvalidArgument, "The index '" + ix.name + "' has no key fields.");
    for (const auto& kf : ix.fields)
      if (std::find(seen.begin(), seen.end(), sys::toLower(kf)) == seen.end())
        throw Error(err::kItemNotFound, "The index '" + ix.name + "' names the field '" + kf + "', which '" +
                                            def.name + "' does not have.");
  }
}

std::string createIndexSql(std::string_view table, const IndexDef& ix) {
  std::string sql = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " +
                    detail::quoteId(detail::engineIndexName(table, ix.name)) + " ON " +
                    detail::quoteId(table) + " (";
  for (size_t i = 0; i < ix.fields.size(); ++i) sql += (i ? ", " : "") + detail::quoteId(ix.fields[i]);
  return sql + ")";
}

// Runs `body` inside a savepoint: all of it or nothing.
template <class F>
void atomically(sqlite3* db, F&& body) {
  detail::exec(db, "SAVEPOINT dao_ddl");
  try {
    body();
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK TO dao_ddl", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "RELEASE dao_ddl", nullptr, nullptr, nullptr);
    throw;
  }
  detail::exec(db, "RELEASE dao_ddl");
}

// `key` is a password or a raw key text; `file` is the path as the caller named it, `real` the
// file it names (its symbolic links followed), which the engine opens.
std::shared_ptr<Connection> connect(const std::filesystem::path& file, const std::filesystem::path& real,
                                    std::string_view key, int flags, bool exclusive) {
  static std::atomic<std::uint64_t> serials{0};
  auto c = std::make_shared<Connection>();
  c->path = file;
  c->walPath = real;
  c->walPath += "-wal";
  c->serial = ++serials;
  int rc = sqlite3_open_v2(real.c_str(), &c->db, flags, detail::layerVfs());
  if (rc != SQLITE_OK) {
    std::string msg = c->db ? sqlite3_errmsg(c->db) : sqlite3_errstr(rc);
    if (c->db) sqlite3_close_v2(c->db);
    c->db = nullptr;
    throw Error(err::kFileNotFound, "Could not open '" + file.string() + "' (" + msg + ").");
  }
  c->guard.start(c->db, real, std::string(key));
  sqlite3_extended_result_codes(c->db, 1);
  detail::usePageCipher();
  sqlite3_key(c->db, key.data(), static_cast<int>(key.size()));
  sqlite3_busy_timeout(c->db, detail::kBusyMs);
  // A damaged page (behind a valid MAC) whose cells lie outside it is an error when read, never
  // rows made of its header or of memory past its end (the engine reads past its page buffer
  // otherwise). The check costs a little on each page as it is read.
  sqlite3_exec(c->db, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
  detail::addRowSource(c->db);
  if (exclusive) {
    detail::exec(c->db, "PRAGMA locking_mode = EXCLUSIVE");
    // A look writes nothing, not even a journal beside the file: the engine writes one back by
    // itself as its last connection closes, and a connection that has the file to itself takes no
    // lock of the journal's index, so nothing would judge the file that write-back goes into. The
    // journal stays for the next program that opens the file to work (an empty one goes, as before).
    detail::sealMainFile(c->db, detail::Seal::Look);
  }
  return c;
}

std::string badPassword(const std::string& name) {
  return "Not a valid password for '" + name + "', or the file is not a database of this kind.";
}

// The engine names the journal and its index after the name it was given: programs at work on one
// file under two names (a hard link) would each keep a journal of their own, and take each other's
// write-backs for a copy put in place. So a file with more than one name is refused at the open; a
// program that has it open already goes on.
void refuseSecondNames(const std::filesystem::path& real, const std::string& name) {
  struct stat st {};
  if (::stat(real.c_str(), &st) != 0 || st.st_nlink <= 1) return;
  throw Error(
      err::kDamaged,
      "'" + name +
          "' has more than one name on the disk (a hard link to it): a program at work on it under "
          "another name would keep a journal of its own, and the saves made through the two names "
          "would be mixed. The file was not opened, and nothing was changed. Once every program has "
          "closed it, copy it to a file of its own and put that in its place, then open the project.");
}

// The journal where it is: beside the file the path leads to (through a symbolic link, another name
// than the one opened).
std::string refusedJournal(const detail::CheckedFile& checked, const std::filesystem::path& real) {
  const std::string name = real.filename().string();
  const std::string journal =
      "The journal '" + checked.journal.filename().string() + "' beside '" + name + "' ";
  const std::string unchanged = " The file was not opened, and nothing was changed.";
  const std::string without = " Without that journal beside it, the file opens as it is.";
  switch (checked.verdict) {
    case detail::FileVerdict::ForeignJournal:
      return journal + "is not this file's own: its pages are another file's." + unchanged + without;
    case detail::FileVerdict::DamagedJournal:
      return journal + "is damaged: some of its pages fail this file's check." + unchanged;
    case detail::FileVerdict::DamagedHeader:
      return journal +
             "is damaged: the header of a frame inside it was changed after it was written, so that its "
             "save and every later one would be dropped." +
             unchanged;
    case detail::FileVerdict::StaleJournal:
      return journal +
             "is an older one of this file's own: the file already holds later saves, which the journal's "
             "pages would be mixed into (a journal put back from a copy, or left from before)." +
             unchanged + without;
    case detail::FileVerdict::OtherCopyJournal:
      return journal +
             "holds saves of this file that do not continue it: another copy of the file was put in its "
             "place while the journal stayed beside it, and the journal's pages would be mixed into the "
             "copy's." +
             unchanged + without;
    case detail::FileVerdict::LaterJournal:
      return journal +
             "holds later saves of this file than the file continues to: the file was put back from an "
             "older copy while the journal stayed beside it, and the journal's pages would be mixed into "
             "the copy's." +
             unchanged + without;
    case detail::FileVerdict::RollbackJournal:
      return journal +
             "is a rollback journal, which the programs never write: played back, it could cut the file "
             "short or return it to an older state." +
             unchanged + without;
    default:
      return journal + "cannot be taken into the file." + unchanged;
  }
}

// The engine opens a file this user cannot write for reading without a word, and then makes the
// journal and the journal's index beside it with the file's own permissions: a later open, once
// the file is writable, fails on them. So a file, its folder or a journal beside it that cannot
// be written is refused before the engine sees it, and nothing is made beside it.
void refuseUnwritable(const std::filesystem::path& real, const std::string& name) {
  auto writable = [](const std::filesystem::path& p) { return ::access(p.c_str(), W_OK) == 0; };
  std::string what;
  if (!writable(real)) {
    what = "'" + name + "' is read-only";
  } else if (!writable(real.parent_path())) {
    what = "The folder of '" + name + "' is read-only";
  } else {
    for (const char* end : {"-wal", "-shm"}) {
      std::filesystem::path beside = real;
      beside += end;
      std::error_code ec;
      if (std::filesystem::exists(beside, ec) && !writable(beside)) {
        what = "'" + name + end + "' beside '" + name + "' is read-only";
        break;
      }
    }
  }
  if (!what.empty())
    throw Error(err::kReadOnly, what + ": the file was not opened, as nothing could be saved in it. " +
                                    detail::kMakeWritable);
}

// What stands under a name beside the file that is no plain file.
std::string kindOfEntry(mode_t mode) {
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode)) return "a file elsewhere";
  return "something other than a file";
}

// The engine opens whatever stands under the journal's names beside the file, and reads or maps
// it: a pipe holds the open up for ever, a folder or a device fails it with no file named. So a
// journal name that is no plain file (a pipe, a folder, a device, a symbolic link) is refused by
// name before the engine, or the check before it, opens anything.
void refuseOddJournals(const std::filesystem::path& real, const std::string& name) {
  for (const char* end : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path beside = real;
    beside += end;
    struct stat st {};
    if (::lstat(beside.c_str(), &st) != 0 || S_ISREG(st.st_mode)) continue;
    std::string what = kindOfEntry(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      what = ::stat(beside.c_str(), &target) != 0 ? "a symbolic link to nothing"
                                                  : "a symbolic link to " + kindOfEntry(target.st_mode);
    }
    throw Error(err::kDamaged, "'" + name + end + "' beside '" + name + "' is " + what +
                                   ", not a journal: the file was not opened, and nothing was changed. "
                                   "Without it beside the file, the file opens as it is.");
  }
}

// Whether a program holds a lock on `len` bytes of `file` from `start`; true when it cannot be
// told. Locks of this process do not count (nor can the file be opened here while a connection of
// this process has it open: closing the look drops the process's locks on the file).
bool lockedByAnotherProgram(const std::filesystem::path& file, off_t start, off_t len) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno != ENOENT;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = len;
  const bool held = ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// The journal and its index beside the file as they stood before an open, so that an open that
// fails after the engine made them (a full disk fails it right after) takes them away again.
struct BesideBeforeOpen {
  std::filesystem::path file, wal, shm;
  bool walThere = false, shmThere = false;

  explicit BesideBeforeOpen(const std::filesystem::path& real) : file(real), wal(real), shm(real) {
    wal += "-wal";
    shm += "-shm";
    struct stat st {};
    walThere = ::lstat(wal.c_str(), &st) == 0;
    shmThere = ::lstat(shm.c_str(), &st) == 0;
  }

  // Only while no other program has the file open: every program at work on the file maps the
  // index, and holds the engine's locks on the file and on the index (a shared lock on the file's
  // lock bytes, and on the index's bytes from 120) as long as it has the file open. Nor
  // while another connection of this process has it.
  void removeWhatTheOpenMade() const {
    if ((walThere && shmThere) || anotherConnectionOn(file)) return;
    constexpr off_t kFileLockBytes = 512, kIndexLocks = 120, kIndexLockBytes = 9;
    if (lockedByAnotherProgram(file, static_cast<off_t>(detail::enginesLockByte()), kFileLockBytes) ||
        lockedByAnotherProgram(shm, kIndexLocks, kIndexLockBytes))
      return;
    struct stat st {};
    if (!walThere && ::lstat(wal.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
      ::unlink(wal.c_str());
    if (!shmThere && ::lstat(shm.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(shm.c_str());
  }

  static bool anotherConnectionOn(const std::filesystem::path& real) {
    struct stat st {};
    if (::stat(real.c_str(), &st) != 0) return true;
    std::lock_guard<std::mutex> hold(detail::openLock());
    for (const Connection* c : detail::openConnections())
      if (c->guard.isFile(st.st_dev, st.st_ino)) return true;
    return false;
  }
};

// An open whose engine mapped a journal's index that is no longer the one at its name is refused by
// name, and whatever it read by that index proves nothing: an index another connection of this
// program mapped before the one at its name was made anew (the engine shares one between them)
// counts none of the frames the programs on that one save.
[[noreturn]] void refuseForTheIndex(Connection& c, const BesideBeforeOpen* beside) {
  c.indexReplaced = true;
  c.close();  // not handed out: sealed
  if (beside) beside->removeWhatTheOpenMade();
  c.refuseReplaced();
}
bool indexReplacedAsOpened(const Connection& c) {
  return c.db && c.guard.whereIsTheIndex() == detail::PathLook::IndexReplaced;
}

// What an open refused for a file moved over the path while it ran says.
std::string replacedAsOpened(const std::string& name) {
  return "'" + name +
         "' was replaced or moved while it was being opened: it was not opened, and nothing was changed. "
         "Open the project again.";
}

// What an open refused for another program at work on the file says.
std::string inUseByAnother(const std::string& name) {
  return "The database '" + name + "' is in use by another program.";
}

// What an open refused for a read of the file, or of the journal beside it, that failed at any of its
// steps says: the journal where it is, beside the file the path leads to, and the saves waiting in it
// only where it holds any frame.
std::string readFailedAsOpened(const std::filesystem::path& real, bool ofTheJournal) {
  const std::string name = real.filename().string(), journal = name + "-wal";
  const std::string what = ofTheJournal
                               ? "the journal '" + journal + "' beside the project file '" + name + "'"
                               : "the project file '" + name + "'";
  std::error_code ec;
  const std::uintmax_t journalBytes = std::filesystem::file_size(real.parent_path() / journal, ec);
  const bool waiting = !ec && journalBytes > detail::kJournalHeaderSize;
  const std::string kept = !waiting       ? ""
                           : ofTheJournal ? " The saves waiting in the journal are kept."
                                          : " The saves waiting beside it in '" + journal + "' are kept.";
  return "A read of " + what +
         " failed as the project was being opened (the disk, or the network it lies on, did not give "
         "its bytes back): the file was not opened, and nothing was changed." +
         kept + " Copy the project's folder to another disk, then open the project there.";
}

// A read of the file, or of its journal, that failed at any step of an open since `before` (the
// checks before the engine, the engine's first reads, the looks as the open ends, its full check)
// proves nothing of either: whatever that step made of what it read (a wrong password, a damaged
// file or journal, the engine's own words), the open is refused with the failed read's words. A
// refusal for a file moved or replaced meanwhile, or a full disk, keeps its own. Nothing was written:
// an open writes nothing before the checks that may refuse it.
void refuseIfAReadFailed(const Error& e, const std::filesystem::path& file,
                         const detail::FailedReads& before) {
  const detail::FailedReads& now = detail::failedReadsOnThisThread();
  if ((now.file == before.file && now.journal == before.journal) || e.number() == err::kFileReplaced ||
      e.number() == err::kDiskFull || e.number() == err::kReadOnly)
    return;
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec) return;
  throw Error(err::kEngine, readFailedAsOpened(real, now.file == before.file));
}

// The first page the open's checks read, when they read one whole.
std::optional<detail::FirstPage> checkedFirstPage(const detail::CheckedFile& checked) {
  detail::FirstPage first{};
  if (checked.first.size() != first.size()) return std::nullopt;
  std::copy(checked.first.begin(), checked.first.end(), first.begin());
  return first;
}

// The last of making a connection: its cursors told of row changes, the file it has open known
// (from the engine's own descriptor), and the connection counted among the open ones. The file the
// engine opened must be the one the open's checks began on (`before`, when the file was there to
// check) and still the one the path names, and the file the engine read the one the checks judged
// the journal on (`checked`: its first page, or one another program's write-back left since): a
// file moved over the path, or a copy written in place, meanwhile is never taken for the
// connection's, and the open is refused, writing, cutting and deleting nothing at the path (what
// the open made beside the file there goes as a failed open's does, `beside`). An open that cannot
// tell within the engine's wait for its locks is refused as one of a file in use. A later page that
// the open's end cannot tell from a copy written in place (FirstPageLook::Unproven) closes the
// connection the same way, and false is returned: the open begins again, so that the engine reads
// the file anew and the checks judge it (on its `lastTry`, it is refused as one of a file replaced).
// A file shorter than the database its first page describes, standing still, is refused as a damaged
// one is, and one whose read fails with what the read met: neither proves a replacement, and nothing
// is written into either.
bool startConnection(const std::shared_ptr<Connection>& c, const std::optional<detail::FileState>& before,
                     const BesideBeforeOpen* beside, const detail::CheckedFile* checked, bool lastTry) {
  sqlite3_update_hook(c->db, detail::onRowChange, c.get());
  c->verified = true;
  c->guard.knowFile();
  detail::FirstPageLook page = detail::FirstPageLook::Known;
  if (const std::optional<detail::FirstPage> first = checked ? checkedFirstPage(*checked) : std::nullopt) {
    c->guard.knowIndexAsRead();
    page = c->guard.knowCheckedFirstPage(*first, checked->run, before ? before->size : 0, detail::kBusyMs,
                                         !c->readOnly);
  } else if (c->guard.knowFirstPage() == detail::FileRead::Failed) {
    page = detail::FirstPageLook::Unreadable;
  }
  const bool unproven = page == detail::FirstPageLook::Unproven;
  const detail::PathLook where = c->guard.where();
  if (where == detail::PathLook::IndexReplaced) refuseForTheIndex(*c, beside);
  const bool replaced =
      !c->guard.fileKnown() || (before && !c->guard.isFile(before->device, before->inode)) ||
      where != detail::PathLook::AtPath || page == detail::FirstPageLook::Rewritten || (unproven && lastTry);
  if (replaced || unproven ||
      (page != detail::FirstPageLook::Known && page != detail::FirstPageLook::WrittenBack)) {
    c->close();  // not handed out: sealed
    if (beside) beside->removeWhatTheOpenMade();
    if (!replaced && unproven) return false;
    const std::string name = c->path.filename().string();
    if (replaced) throw Error(err::kFileReplaced, replacedAsOpened(name));
    if (page == detail::FirstPageLook::Cut) {
      // Saves a mark names as those of the file a copy replaced wait for that file's own bytes.
      throw Error(err::kDamaged, detail::cutShortRefusal(name) +
                                     (checked && detail::markNamesTheEarlierFilesJournal(c->file())
                                          ? detail::earlierFilesJournalSentence(c->file())
                                          : std::string()));
    }
    if (page == detail::FirstPageLook::Unreadable) Connection::refuseUnreadable();
    throw Error(err::kFileInUse, inUseByAnother(name));
  }
  // What the open (or the making of the file) committed returned with it.
  c->guard.savesReturned();
  detail::registerConnection(*c, true);
  return true;
}

}  // namespace

namespace {

// Whether the file at `real` is of the kind the layer writes: whole pages, and no plain database of
// the engine (whose first bytes say so in the clear).
bool ofThisKind(const std::filesystem::path& real) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(real, ec);
  char head[16] = {};
  {
    std::ifstream in(real, std::ios::binary);
    in.read(head, sizeof head);
  }
  return !ec && size != 0 && size % 512 == 0 && std::string_view(head, 15) != "SQLite format 3";
}

// What the open checks before the engine sees the file `real` (the file `file` leads to): the
// file's kind, the journals beside it, the refusal mark, its names, the password and the journals'
// pages. Throws the refusal; reads, never writes.
detail::CheckedFile checkBeforeEngine(const std::filesystem::path& file, const std::filesystem::path& real,
                                      std::string_view password) {
  if (!ofThisKind(real))
    throw Error(err::kUnrecognizedFormat,
                "Unrecognized database format: '" + file.string() + "' is not a database of this kind.");
  const std::string name = file.filename().string();
  refuseOddJournals(real, name);
  refuseUnwritable(real, name);
  // A file a refused write-back may have written into stays refused until another is put in place.
  detail::refuseMarkedFile(real, name);
  // A journal of a file moved away, with saves that returned, goes only into that file: any other
  // file at the path is refused by name before its own checks judge the journal.
  detail::refuseJournalOfFileMovedAway(real, name);
  refuseSecondNames(real, name);

  // The engine is handed only a file whose password is right and whose journals are its own and
  // continue it: once it has opened a file, it may write a journal beside it into it.
  const detail::CheckedFile checked = detail::checkBeforeOpen(real, password);
  if (checked.verdict == detail::FileVerdict::ReadFailed)
    throw Error(err::kEngine, readFailedAsOpened(real, !checked.journal.empty()));
  if (checked.verdict == detail::FileVerdict::WrongPassword)
    throw Error(err::kBadPassword, badPassword(name));
  if (checked.verdict != detail::FileVerdict::Opens) {
    // Judged against this file, a journal of the file a copy replaced says whose saves it holds.
    const bool againstThisFile = checked.verdict == detail::FileVerdict::ForeignJournal ||
                                 checked.verdict == detail::FileVerdict::StaleJournal ||
                                 checked.verdict == detail::FileVerdict::LaterJournal ||
                                 checked.verdict == detail::FileVerdict::OtherCopyJournal;
    throw Error(err::kDamaged, refusedJournal(checked, real) +
                                   (againstThisFile && detail::markNamesTheEarlierFilesJournal(real)
                                        ? detail::earlierFilesJournalSentence(real)
                                        : std::string()));
  }
  // A journal left by a connection refused for a copy is never taken, even one that continues the
  // file now in place (a backup taken just before the refused saves); nor one of the file a copy
  // replaced beside a file its run does not continue.
  detail::refuseMarkedJournal(real, name, checked);
  return checked;
}

// Saves waiting in the journal that the open's checks take by the file's count alone (the file's
// first page none of the run's own: a program killed with saves waiting, another program's saves held
// in the journal by a read) go into the file only where it reads whole with them over it, by the
// engine's full check: a copy of another state of the same count (a fork of the project saved on
// elsewhere, copied over it) would otherwise get them, and be left with an index that disagrees with
// its table, and the saves that returned on the file it replaced would be lost. Asked once, before
// the open's own write-back; a file that does not is refused by name, the connection closed as one
// whose file is not its own (nothing written, cut or deleted), and the copy stays as it was put. A
// check in which a read of the file or of the journal failed proves nothing either way, and is refused
// with words of its own, neither another program's nor a damaged file's: a page only the check reads
// that fails at every read (a bad sector) would otherwise keep the user out for ever, sent to look
// for a program that is not there. A check held past its wait by another program's locks is refused
// as one of a file in use.
void refuseAJournalTheFileDoesNotReadWholeWith(Connection& c, const detail::CheckedFile& checked,
                                               const std::filesystem::path& real,
                                               const BesideBeforeOpen& beside) {
  if (!checked.journalHoldsSaves || checked.pageOfTheRun) return;
  const detail::FileGuard::ReadsWhole whole = c.guard.readsWholeWithTheJournal(detail::kBusyMs);
  if (whole == detail::FileGuard::ReadsWhole::Yes) return;
  const detail::PathLook where = c.guard.where();
  if (where == detail::PathLook::IndexReplaced) refuseForTheIndex(c, &beside);
  const bool replaced = where != detail::PathLook::AtPath;
  c.close();  // not handed out: sealed
  beside.removeWhatTheOpenMade();
  const std::string name = c.path.filename().string();
  if (replaced) throw Error(err::kFileReplaced, replacedAsOpened(name));
  if (whole == detail::FileGuard::ReadsWhole::CannotTell) throw Error(err::kFileInUse, inUseByAnother(name));
  if (whole == detail::FileGuard::ReadsWhole::FileReadFailed ||
      whole == detail::FileGuard::ReadsWhole::JournalReadFailed)
    throw Error(err::kEngine,
                readFailedAsOpened(real, whole == detail::FileGuard::ReadsWhole::JournalReadFailed));
  // A journal a mark names as the file's a copy replaced belongs to that file's own bytes.
  if (detail::markNamesTheEarlierFilesJournal(real))
    throw Error(err::kDamaged, detail::earlierFilesJournalRefusal(real));
  detail::CheckedFile refused = checked;
  refused.verdict = detail::FileVerdict::OtherCopyJournal;
  refused.journal = real;
  refused.journal += "-wal";
  throw Error(err::kDamaged, refusedJournal(refused, real));
}

// Opens `file` as Database::open does, once. `checkedBeforeEngine` is set once the checks before the
// engine passed. Null when the open is to begin again (see startConnection; never on `lastTry`).
std::shared_ptr<Connection> openConnection(const std::filesystem::path& file, std::string_view password,
                                           OpenMode mode, const std::optional<detail::FileState>& before,
                                           bool& checkedBeforeEngine, bool lastTry) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec))
    throw Error(err::kFileNotFound, "Could not find the file '" + file.string() + "'.");
  // The check and the engine look at one file: a path that is a symbolic link is followed once,
  // and the file it names is checked, with the journals beside it, and handed to the engine.
  const fs::path real = fs::canonical(file, ec);
  if (ec) throw Error(err::kFileNotFound, "Could not find the file '" + file.string() + "'.");
  const std::string name = file.filename().string();
  const detail::CheckedFile checked = checkBeforeEngine(file, real, password);
  checkedBeforeEngine = true;

  bool exclusive = mode == OpenMode::ExclusiveReadOnly;
  bool takesUpJournal = false;
  const BesideBeforeOpen beside(real);
  auto c = connect(file, real, checked.key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, exclusive);
  try {
    // Reading is held up only by a program that has the file to itself (the chooser's look into
    // a project). A program opening the file to work waits for that as a write waits; the look
    // itself does not wait long for a program at work.
    sqlite3_busy_timeout(c->db, exclusive ? 250 : detail::kBusyMs);
    Stmt probe(c->db, "SELECT count(*) FROM sqlite_master");
    probe.step();
    sqlite3_busy_timeout(c->db, detail::kBusyMs);
  } catch (const Error& e) {
    if (indexReplacedAsOpened(*c)) refuseForTheIndex(*c, &beside);
    c->close();
    beside.removeWhatTheOpenMade();
    if (e.number() == err::kBadPassword) throw Error(err::kBadPassword, badPassword(name));
    if (e.number() == err::kFileInUse) throw Error(err::kFileInUse, inUseByAnother(name));
    if (e.number() == err::kDiskFull)
      throw Error(err::kDiskFull, "The disk holding '" + name +
                                      "' is full: the file was not opened, as it needs a little room beside "
                                      "it while it is open. Nothing was changed.");
    throw;
  }
  try {
    // Keep the pages of a large project in memory once read (and decrypted).
    detail::exec(c->db, "PRAGMA cache_size = -32768");
    if (exclusive) {
      detail::exec(c->db, "PRAGMA query_only = 1");
      c->readOnly = true;
    } else {
      takesUpJournal = !keptWithWriteAheadJournal(c->db);
      // Taking up the journal writes the file's first page: only into the file the checks judged.
      // (A file cut short as the engine first read it, as `cp` cuts it before it writes, reads as one
      // of no pages and no journal.)
      if (const std::optional<detail::FirstPage> first = checkedFirstPage(checked);
          takesUpJournal && first && !c->guard.firstPageOnDiskIs(*first))
        throw Error(err::kFileReplaced, replacedAsOpened(name));
      startWriting(*c);
    }
  } catch (...) {
    if (indexReplacedAsOpened(*c)) refuseForTheIndex(*c, &beside);
    c->close();
    beside.removeWhatTheOpenMade();
    throw;
  }
  // A file that took up the write-ahead journal just now had none beside it to take, and its first
  // page is this open's own.
  if (!startConnection(c, before, &beside, takesUpJournal ? nullptr : &checked, lastTry)) return nullptr;
  if (!exclusive && !takesUpJournal) refuseAJournalTheFileDoesNotReadWholeWith(*c, checked, real, beside);
  // The saves a program ended in a write left in the journal go into the file at once; a mark of
  // refused saves that names nothing here any more goes (a look leaves it, as it writes nothing).
  if (!exclusive) {
    // Another file put in place as they are written in refuses the open: nothing was changed when
    // the write-back met it before it wrote; otherwise the refusal says what may have become of
    // them (a copy may hold part of them; or they went into the file moved away, or into the one a
    // copy then overwrote).
    if (checked.journalHoldsSaves) {
      c->makeWhole();
      if (c->rewritten || c->movedAway()) {
        if (c->writtenInto || c->wroteIntoItsFile || c->movedAwayMayHold || c->indexReplaced)
          c->refuseReplaced();
        throw Error(err::kFileReplaced, replacedAsOpened(name));
      }
    }
    detail::removeStaleMark(real);
  }
  c->poll();
  c->handedOut = true;
  return c;
}

// An open that found the file not of its kind, not of its password, or a page of it damaged or
// unreadable as the engine read it, or that found it replaced, while something wrote it or moved
// another file over it (a copy being put in place as `cp` writes it, from its first bytes on): once
// the file has stopped changing, it was being replaced as it was opened, and is named so; unless
// the file itself, judged alone, really is another database (of this kind, not of this password).
// The journal beside it is no part of that judgement: a failed open leaves it as it was, whatever
// file is now beside it.
void refuseIfReplacedAsOpened(const Error& e, const std::filesystem::path& file, std::string_view password,
                              const std::optional<detail::FileState>& before, bool engineRead) {
  const std::string name = file.filename().string();
  const bool judged = e.number() == err::kBadPassword || e.number() == err::kUnrecognizedFormat ||
                      ((e.number() == err::kDamaged || e.number() == err::kEngine) && engineRead) ||
                      (e.number() == err::kFileReplaced && e.description() == replacedAsOpened(name));
  if (!judged) return;
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  // A file nothing wrote since the open began is refused as it stands, at once.
  if (ec || !before || detail::fileStateOf(real) == before) return;
  detail::waitTillStill(real);
  if (ofThisKind(real) &&
      detail::checkBeforeOpen(real, password).verdict == detail::FileVerdict::WrongPassword)
    throw Error(err::kBadPassword, badPassword(name));
  throw Error(err::kFileReplaced, replacedAsOpened(name));
}

}  // namespace

Database Database::open(const std::filesystem::path& file, std::string_view password, OpenMode mode) {
  // An open whose end cannot tell the file from a copy written in place begins again, as long as a
  // write waits for another program's.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(detail::kBusyMs);
  for (;;) {
    std::error_code ec;
    const std::optional<detail::FileState> before = detail::fileStateOf(std::filesystem::canonical(file, ec));
    const bool lastTry = std::chrono::steady_clock::now() >= until;
    bool engineRead = false;
    const detail::FailedReads readsBefore = detail::failedReadsOnThisThread();
    try {
      if (std::shared_ptr<Connection> c = openConnection(file, password, mode, before, engineRead, lastTry))
        return Database(std::move(c));
    } catch (const Error& e) {
      refuseIfAReadFailed(e, file, readsBefore);
      refuseIfReplacedAsOpened(e, file, password, before, engineRead);
      throw;
    }
  }
}

Database Database::create(const std::filesystem::path& file, std::string_view password) {
  if (std::filesystem::exists(file))
    throw Error(err::kInvalidArgument, "The file '" + file.string() + "' already exists.");
  const detail::MakingAFile making;
  auto c =
      connect(file, file, password, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, false);
  try {
    detail::exec(c->db, "PRAGMA cache_size = -32768");
    startWriting(*c);
    detail::exec(c->db, "PRAGMA user_version = 1");  // writes the file's first page
  } catch (...) {
    c->close();
    throw;
  }
  startConnection(c, std::nullopt, nullptr, nullptr, true);
  c->poll();
  c->handedOut = true;
  return Database(c);
}

std::error_code replaceDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  const fs::path part = sys::partFile(to);
  std::error_code ec, ignored;
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) {
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
      fs::path j = to;
      j += journal;
      if (fs::remove(j, ec); ec) break;
    }
    // A mark of refused saves beside `to` names a file that is going.
    if (!ec) fs::remove(detail::refusalMarkOf(to), ec);
  }
  if (!ec) fs::rename(part, to, ec);
  if (ec) fs::remove(part, ignored);
  return ec;
}

Connection& Database::conn() const {
  if (!c_ || !c_->db) throw Error(err::kObjectClosed, "The database is not open.");
  return *c_;
}

bool Database::isOpen() const { return c_ && c_->db; }
void Database::close() {
  if (c_) c_->close();
}
const std::filesystem::path& Database::path() const {
  static const std::filesystem::path none;
  return c_ ? c_->path : none;
}

long Database::execute(std::string_view sql, const std::vector<Value>& params) {
  Connection& c = conn();
  c.checkBeforeRead();
  std::string text = detail::trimmed(sql);
  using detail::startsWithNoCase;

  // The two Jet forms are told by their first word, so other statements skip the patterns.
  std::smatch m;
  if (startsWithNoCase(text, "alter")) {
    static const std::regex alterAdd(
        R"(^alter\s+table\s+(\[[^\]]+\]|"[^"]+"|\S+)\s+add\s+(?:column\s+)?(\[[^\]]+\]|"[^"]+"|[^\s(]+)\s*(.*)$)",
        std::regex::icase);
    if (std::regex_match(text, m, alterAdd)) {
      if (!params.empty()) throw Error(err::kInvalidArgument, "Alter Table takes no parameters.");
      addColumn(unquoteName(m[1]), jetField(unquoteName(m[2]), m[3]));
      return 0;
    }
  } else if (startsWithNoCase(text, "delete")) {
    static const std::regex deleteStar(R"(^delete\s+\*\s+from\s)", std::regex::icase);
    if (std::regex_search(text, m, deleteStar)) text = "DELETE FROM " + m.suffix().str();
  }
  // Compacting rewrites every page of the file, the first one with the count of transactions
  // where it was: no program of the suite does it, and the other programs at work on the file
  // would take the compacted file for one rewritten under them.
  if (startsWithNoCase(detail::afterComments(text), "vacuum"))
    throw Error(err::kInvalidArgument, "The database '" + c.path.filename().string() +
                                           "' is not compacted in place (VACUUM): nothing was changed.");

  bool definition =
      startsWithNoCase(text, "create") || startsWithNoCase(text, "alter") || startsWithNoCase(text, "drop");
  // A change of definitions is prepared afresh each time: it is rare, and it changes what the
  // kept statements were prepared against.
  Stmt own;
  if (definition) own = Stmt(c.db, text);
  Stmt& s = definition ? own : c.cached(text);
  s.rewind();
  s.bindAll(params);
  bool writes = !sqlite3_stmt_readonly(s.get());
  std::uint64_t seenBefore = c.rowChanges;
  // A statement that changes rows or tables runs in a transaction; the engine's own settings
  // and transaction statements, which may not, run as they are.
  const bool ownTransaction = writes && !startsWithNoCase(text, "pragma") &&
                              !startsWithNoCase(text, "begin") && !startsWithNoCase(text, "commit") &&
                              !startsWithNoCase(text, "end") && !startsWithNoCase(text, "rollback") &&
                              !startsWithNoCase(text, "savepoint") && !startsWithNoCase(text, "release") &&
                              !startsWithNoCase(text, "vacuum");
  std::optional<detail::OwnTransaction> tx;
  try {
    if (ownTransaction) tx.emplace(c);
    while (s.step()) {
    }
    s.rewind();
    if (tx) tx->commit();
  } catch (...) {
    s.rewind();
    c.changedAll();
    throw;
  }
  long changed = writes ? sqlite3_changes(c.db) : 0;
  // Row changes reach the cursors of their own table through the hook; a whole-table delete
  // (which the hook does not see) or a change of definitions reaches them all.
  if (definition || (writes && c.rowChanges - seenBefore < static_cast<std::uint64_t>(changed)))
    c.changedAll();
  return changed;
}

Recordset Database::openTable(std::string_view table) {
  conn().checkBeforeRead();
  return Recordset(detail::openTableCursor(c_, table));
}

Recordset Database::openQuery(std::string_view sql, const std::vector<Value>& params) {
  conn().checkBeforeRead();
  return Recordset(detail::openQueryRows(c_, sql, params));
}

Inserter Database::inserter(std::string_view table, const std::vector<std::string>& fields) {
  conn();
  return Inserter(c_, table, fields);
}

std::string detail::insertInto(Connection& c, std::string_view table,
                               const std::vector<std::string>& fields) {
  if (c.readOnly)
    throw Error(err::kReadOnly, "The database '" + c.path.filename().string() + "' is read-only.");
  TableDef def = detail::readTableDef(c.db, table);
  std::string cols;
  for (size_t i = 0; i < fields.size(); ++i) {
    auto f = std::find_if(def.fields.begin(), def.fields.end(),
                          [&](const FieldDef& d) { return detail::compareNoCase(d.name, fields[i]) == 0; });
    if (f == def.fields.end())
      throw Error(err::kItemNotFound, "No field '" + fields[i] + "' in table '" + def.name + "'.");
    cols += (i ? ", " : "") + detail::quoteId(f->name);
  }
  return detail::quoteId(def.name) + " (" + cols + ")";
}

struct Inserter::State {
  std::shared_ptr<Connection> c;
  Stmt insert;
  int columns = 0;
};

Inserter::Inserter(std::shared_ptr<Connection> c, std::string_view table,
                   const std::vector<std::string>& fields)
    : s_(std::make_unique<State>()) {
  std::string marks;
  for (size_t i = 0; i < fields.size(); ++i) marks += i ? ", ?" : "?";
  s_->insert =
      Stmt(c->db, "INSERT INTO " + detail::insertInto(*c, table, fields) + " VALUES (" + marks + ")");
  s_->columns = static_cast<int>(fields.size());
  // The cursors learn of the new rows once, at the end, instead of once a row.
  sqlite3_update_hook(c->db, nullptr, nullptr);
  s_->c = std::move(c);
}

Inserter::Inserter(Inserter&& o) noexcept : s_(std::move(o.s_)) {}

Inserter::~Inserter() {
  if (!s_ || !s_->c) return;
  s_->insert.reset();
  if (s_->c->db) {
    sqlite3_update_hook(s_->c->db, detail::onRowChange, s_->c.get());
    s_->c->changedAll();
  }
}

void Inserter::set(int i, double v) {
  if (i < 0 || i >= s_->columns)
    throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + ".");
  int rc = sqlite3_bind_double(s_->insert.get(), i + 1, v);
  if (rc != SQLITE_OK) detail::fail(s_->c->db, rc);
}

void Inserter::set(int i, std::string_view text) {
  if (i < 0 || i >= s_->columns)
    throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + ".");
  // A null pointer would bind Null; an empty text stays a text.
  const char* p = text.data() ? text.data() : "";
  int rc = sqlite3_bind_text(s_->insert.get(), i + 1, p, static_cast<int>(text.size()), SQLITE_STATIC);
  if (rc != SQLITE_OK) detail::fail(s_->c->db, rc);
}

void Inserter::add() {
  s_->c->check();
  detail::writeThrough(*s_->c, s_->insert);
}

std::vector<std::string> Database::tableNames() {
  Connection& c = conn();
  std::vector<std::string> names;
  Stmt s(c.db,
         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
         "ORDER BY rowid");
  while (s.step()) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
  return names;
}

bool Database::hasTable(std::string_view name) {
  for (const auto& t : tableNames())
    if (detail::compareNoCase(t, name) == 0) return true;
  return false;
}

TableDef Database::tableDef(std::string_view table) { return detail::readTableDef(conn().db, table); }

std::vector<std::string> Database::indexNames(std::string_view table) {
  std::vector<std::string> names;
  for (const auto& ix : tableDef(table).indexes) names.push_back(ix.name);
  return names;
}

void Database::createTable(const TableDef& def) {
  Connection& c = conn();
  if (c.readOnly) throw Error(err::kReadOnly, "The database is read-only.");
  validate(def);
  if (hasTable(def.name)) throw Error(err::kTableExists, "The table '" + def.name + "' already exists.");
  std::string sql = "CREATE TABLE " + detail::quoteId(def.name) + " (";
  for (size_t i = 0; i < def.fields.size(); ++i) sql += (i ? ", " : "") + detail::columnSql(def.fields[i]);
  sql += ")";
  c.changedAll();
  detail::OwnTransaction own(c);
  atomically(c.db, [&] {
    detail::exec(c.db, sql);
    for (const auto& ix : def.indexes) detail::exec(c.db, createIndexSql(def.name, ix));
  });
  own.commit();
}

void Database::addColumn(std::string_view table, const FieldDef& field) {
  Connection& c = conn();
  if (c.readOnly) throw Error(err::kReadOnly, "The database is read-only.");
  TableDef def = tableDef(table);
  detail::checkName(field.name, "field");
  if (field.type == FieldType::Text && (field.size < 1 || field.size > 255))
    throw Error(err::kInvalidArgument, "The text field '" + field.name + "' must hold 1 to 255 characters.");
  for (const auto& f : def.fields)
    if (detail::compareNoCase(f.name, field.name) == 0)
      throw Error(err::kFieldExists, "The table '" + def.name + "' already has a field '" + f.name + "'.");
  c.changedAll();
  detail::OwnTransaction own(c);
  detail::exec(c.db, "ALTER TABLE " + detail::quoteId(def.name) + " ADD COLUMN " + detail::columnSql(field));
  own.commit();
}

void Database::createIndex(std::string_view table, const IndexDef& index) {
  Connection& c = conn();
  if (c.readOnly) throw Error(err::kReadOnly, "The database is read-only.");
  TableDef def = tableDef(table);
  for (const auto& ix : def.indexes)
    if (detail::compareNoCase(ix.name, index.name) == 0)
      throw Error(err::kIndexExists, "The table '" + def.name + "' already has an index '" + ix.name + "'.");
  def.indexes = {index};
  validate(def);
  c.changedAll();
  detail::OwnTransaction own(c);
  detail::exec(c.db, createIndexSql(def.name, index));
  own.commit();
}

namespace {

std::int64_t newMark() {
  std::uint32_t m = 0;
  while ((m &= 0x7fffffff) == 0) sqlite3_randomness(sizeof m, &m);
  return m;
}

// Not through the kept statements: the text changes with every mark.
void writeMark(Connection& c, std::int64_t mark) {
  detail::exec(c.db, "PRAGMA application_id = " + std::to_string(mark));
}

}  // namespace

// Each outermost transaction moves the file's count of transactions (the engine's user version,
// in the file's first page) on by one: the committed first pages a journal holds then say which
// state of the file they continue, and the open takes a journal into the file only when it
// continues the state the file holds (detail::checkBeforeOpen): an older journal of the file's
// own, put back beside it, is refused instead of mixed into later saves. Writing the count
// rewrites the whole first page, and with it the file's mark (the engine's application id): the
// pages a journal holds carry the mark of their file, and another file with the same key (a copy
// of the same template, whose pages pass its check) refuses that journal as not its own. A file
// without a mark gets one of its own in its first transaction, unless the transaction is one a
// write outside a transaction runs in (OwnTransaction).
//
// The transaction looks at the file as it begins, holding it for writing: the commit's look then
// knows the run of the journal its pages go into, which no program can start again meanwhile.
//
// The engine fixes the snapshot a transaction reads by as it begins, the count of frames written back
// among it (frames up to it are read from the file), before the transaction's look. A count taken
// back after the snapshot, by the look (the file is a copy of the state the journal's run began on)
// or by another program (perhaps counted again since by a write-back), leaves the snapshot reading
// by a count the file does not hold: the number of take-backs, noted before the snapshot and found
// moved on after the look, begins the transaction again, reading every frame of the run from the
// journal. A take-back after the look is found at the commit.
void detail::Connection::beginOutermost(bool giveMark) {
  if (rewritten) refuseReplaced();
  lastFailure.reset();  // an error before it did not end it
  for (int attempt = 1;; ++attempt) {
    const std::uint32_t takeBacks = guard.takeBacks();
    run("BEGIN IMMEDIATE");
    if (readOnly) return;
    bool again = false;
    try {
      // The journal the engine has open by now is guarded too: its commit frame goes into it only
      // while the path names the file.
      guardWriteBacks(db, &guard);
      guard.transactionBegins();
      journalCouldNotTell(db);  // an answer of an earlier transaction's is not this one's
      // The index the engine fixed the snapshot by must be the one at its name: another program on
      // an index of its own would write the journal unseen (the commit's look asks again).
      if (indexNotItsOwn()) refuseReplaced();
      LookDoubt doubt = LookDoubt::None;
      if (fileRewritten(&doubt)) refuseReplaced();
      refuseUnjudged(doubt);
      again = guard.takeBacks() != takeBacks;
      if (!again) {
        // A look that could not tell (another program's write-back ran on) leaves the known page as
        // it was, perhaps of an earlier run of the journal: the commit's look then takes no run for
        // known.
        if (doubt == LookDoubt::None)
          guard.knowRunWhileWriting();
        else
          guard.forgetRun();
        guard.noteCountAtBegin(takeBacks);
        const std::uint32_t mark = fileMark();
        const std::uint32_t count = fileCount();
        if (mark == 0 && giveMark) writeMark(*this, newMark());
        // Stored as the engine keeps it, a signed 32-bit number; the count runs on through its
        // wrap. Not through the statement cache: the text changes with every transaction.
        detail::exec(db, "PRAGMA user_version = " + std::to_string(static_cast<std::int32_t>(count + 1)));
      }
    } catch (...) {
      rollbackOutermost();  // (a refusal may have ended it already)
      throw;
    }
    if (!again) return;
    // A count another program took back under this transaction's writer's lock left the index's
    // header as it was: moved on here, so that no engine keeps pages it read by that count.
    guard.moveIndexHeaderOnUnderTheWritersLock();
    run("ROLLBACK");
    // The engine takes the index's header as it stands once a transaction is rolled back, so it
    // would not see it moved on: the pages it read by the count (the first page among them, read
    // as the transaction began) are dropped here.
    sqlite3_db_release_memory(db);
    // A count is taken back once a run: one taken back again and again is another program's doing.
    if (attempt == 3) fail(db, SQLITE_BUSY);
  }
}

// A commit that fails leaves the transaction for the caller to roll back, as the engine does (the
// disk is full); one refused for a file moved or rewritten meanwhile ends it first (refuseReplaced).
// The engine takes the pages it keeps in memory for what the file holds while no other program of
// the suite has written (its journal's index says so); a file rewritten in place (a backup copied
// over it) would get the transaction's pages mixed into the copy's, so the commit is refused, and
// nothing more is written.
// A file found rewritten by the write-back after the commit (before it wrote, or as it ended)
// refuses the commit too: its saves lie only in a journal that no longer continues the file, which
// the next open refuses.
void detail::Connection::commitOutermost() {
  if (movedAway()) refuseReplaced();
  LookDoubt doubt = LookDoubt::None;
  if (fileRewritten(&doubt)) refuseReplaced();
  // The transaction read by the count of frames written back its snapshot fixed: one taken back
  // since (by this look or another program's: the file lacked what it stood for) leaves what it
  // read unproven, and it is refused as a read of a copy of the run's start is. Nothing of it is in
  // the journal; the saves there that returned stay for the next open.
  if (guard.countTakenBackSinceBegin()) {
    guard.moveIndexHeaderOnUnderTheWritersLock();
    sealRewritten(nullptr, guard.journalContinuesTheFileInPlace());
    refuseReplaced();
  }
  // Nothing of the transaction is in the journal yet: it is refused with what the look met.
  refuseUnjudged(doubt);
  try {
    run("COMMIT");
  } catch (const Error&) {
    // The commit's frame met a file moved over the path: none of it is in the journal anyone reads.
    // The transaction ends first, so that the journal is no longer held for writing as the move is
    // looked into.
    if (journalFoundFileMoved(db)) {
      rollbackOutermost();
      sealMoved();
      refuseReplaced();
    }
    // Or the journal's index at its name was not the one the engine counts the journal's frames by.
    if (journalFoundIndexReplaced(db)) {
      rollbackOutermost();
      sealIndexReplaced();
      refuseReplaced();
    }
    // Or it could not tell what the path names: none of it is in the journal either, and nothing
    // is sealed.
    if (journalCouldNotTell(db)) refuseReplaced();
    if (movedAway()) refuseReplaced();
    throw;
  }
  // A journal's index found replaced by the write-back after the commit was made from the journal as
  // it stood, the commit among it: the commit stands (the steps after it are refused).
  if (rewritten && !indexReplaced) refuseReplaced();
  // Outside a run of saves, the save has returned: it is never refused later.
  if (saveRuns == 0) guard.savesReturned();
}

// A rollback the engine reports as failed (its pages met a damaged or rewritten file) has still
// ended the transaction when the engine is back outside one: the rollback is then done.
void detail::Connection::rollbackOutermost() {
  changedAll();
  if (sqlite3_get_autocommit(db)) return;
  try {
    // (Not refused for a refusal that ended the caller's transaction: a rollback is what ends it.)
    runControl("ROLLBACK");
  } catch (const Error&) {
    if (!sqlite3_get_autocommit(db)) throw;
  }
}

detail::OwnTransaction::OwnTransaction(Connection& c) : c_(c) {
  // Inside the caller's transaction a write runs in it: none once a refusal ended it in the engine,
  // where it would run on its own, outside every look of the layer.
  c.refuseInARefusedTransaction();
  if (c.txDepth > 0 || c.readOnly || !sqlite3_get_autocommit(c.db)) return;
  c.beginOutermost(false);
  ++c.txDepth;
  own_ = true;
}

detail::OwnTransaction::~OwnTransaction() {
  if (!own_ || !c_.db) return;
  c_.transactionLevelEnds();
  try {
    c_.rollbackOutermost();
  } catch (...) {
  }
}

void detail::OwnTransaction::commit() {
  if (!own_) return;
  c_.commitOutermost();  // when it fails, the destructor rolls back
  own_ = false;
  c_.transactionLevelEnds();
}

void detail::writeThrough(Connection& c, Stmt& s) {
  OwnTransaction own(c);
  try {
    s.step();
  } catch (...) {
    s.rewind();
    throw;
  }
  s.rewind();
  own.commit();
}

void Database::beginTrans(std::chrono::milliseconds wait) {
  Connection& c = conn();
  if (c.txDepth > 0) return beginTrans();
  sqlite3_busy_timeout(c.db,
                       static_cast<int>(std::min<std::chrono::milliseconds::rep>(wait.count(), INT32_MAX)));
  try {
    c.beginOutermost(true);
  } catch (...) {
    sqlite3_busy_timeout(c.db, detail::kBusyMs);
    throw;
  }
  sqlite3_busy_timeout(c.db, detail::kBusyMs);
  ++c.txDepth;
}

void Database::beginTrans() {
  Connection& c = conn();
  if (c.txDepth == 0)
    c.beginOutermost(true);
  else
    c.run("SAVEPOINT dao_t" + std::to_string(c.txDepth));
  ++c.txDepth;
}

void Database::markAsNewFile() {
  Transaction t(*this);
  writeMark(conn(), newMark());
  t.commit();
}

// A commit in a transaction a refusal ended is refused with the refusal's words, at any depth, before
// anything looks at the file: the engine has nothing of it left to commit, and a commit never returns
// without saving.
void Database::commitTrans() {
  Connection& c = conn();
  if (c.txDepth == 0) throw Error(3034, "Commit without a transaction begun.");
  c.refuseInARefusedTransaction();
  if (c.txDepth == 1)
    c.commitOutermost();
  else
    c.run("RELEASE dao_t" + std::to_string(c.txDepth - 1));
  c.transactionLevelEnds();
}

// A rollback in a transaction a refusal ended only brings the depth down: the engine's transaction,
// and its savepoints, went with the refusal.
void Database::rollback() {
  Connection& c = conn();
  if (c.txDepth == 0) throw Error(3034, "Rollback without a transaction begun.");
  c.changedAll();
  if (c.txDepth == 1) {
    c.rollbackOutermost();
  } else if (!c.refusedTransaction && !sqlite3_get_autocommit(c.db)) {
    std::string sp = "dao_t" + std::to_string(c.txDepth - 1);
    c.runControl("ROLLBACK TO " + sp);
    c.runControl("RELEASE " + sp);
  }
  c.transactionLevelEnds();
}

int Database::transactionDepth() const { return c_ ? c_->txDepth : 0; }

SaveRun::SaveRun(Database& db) {
  if (!db.isOpen()) return;
  c_ = db.c_;
  ++c_->saveRuns;
}

void SaveRun::end() {
  const std::shared_ptr<Connection> c = std::move(c_);  // a run ends once
  if (!c || !c->db) return;  // closed meanwhile: the close wrote everything into the file
  if (--c->saveRuns == 0 && c->wholeDue) c->makeWhole();
  // Every save of the run is in the journal the index at its name was made from, where that index
  // was found replaced: they stand.
  if (c->rewritten && !c->indexReplaced) c->refuseReplaced();
  // The run's saves return with its end.
  if (c->saveRuns == 0) c->guard.savesReturned();
}

SaveRun::~SaveRun() {
  try {
    end();
  } catch (...) {
  }
}

void writeBackPending() {
  std::vector<Connection*> due;
  {
    std::lock_guard<std::mutex> hold(detail::openLock());
    for (Connection* c : detail::openConnections())
      if (c->owner == std::this_thread::get_id() && !c->readOnly && !c->rewritten && c->txDepth == 0 &&
          c->saveRuns == 0)
        due.push_back(c);
  }
  // Whoever saved what the journal holds (this program, or another one whose write-back a third
  // program's read held off and which has closed since), it goes into the file once no read
  // holds it. An empty journal costs a look at its size.
  for (Connection* c : due)
    if (c->wholeDue || c->journalHoldsPages()) c->makeWhole();
}

ChangeMark Database::changeMark() {
  Connection& c = conn();
  // Another connection's commit moves the epoch on when polled; this connection's row changes
  // move rowChanges (the hook) or the epoch (what the hook does not see: whole-table deletes,
  // rollbacks, inserters, definitions). Both only grow, so their sum moves whenever either does.
  c.poll();
  return {c.serial, c.epoch + c.rowChanges};
}

}  // namespace dao
