/*
 * Wraps the engine's C calls so that each prepared statement has one owner and each failed result
 * becomes a dao::Error with a number and words for the user. Prepare and step compare the counts
 * of failed page checks and failed reads from before and after the call, because a result code
 * alone does not show a page that was read as zeros. Engine failures are noted on the connection
 * before they are thrown on. The rest turns field types into column declarations and back, reads
 * stored values by field type, and orders keys.
 */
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

#include "platform/dao/detail/filecheck.h"
#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/error.h"

namespace dao::detail {

namespace {

// The file name of the connection's database, for a message.
std::string fileName(sqlite3* db) {
  // The engine gives an in-memory or temporary database an empty name, so both null and empty fall
  // back to words that can begin a sentence.
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  return file && *file ? std::filesystem::path(file).filename().string() : "The database";
}

constexpr std::string_view kPageFails = "a page of it fails its check";

// The engine keeps pages in memory that a file rewritten in place (a backup copied over it) no
// longer holds, and finds the mix of both damaged: that is named as what it is.
[[noreturn]] void damaged(sqlite3* db, std::string_view context, std::string_view why) {
  // The error of a replaced file, thrown by refuseIfReplaced(), passes through the same handler as
  // the damage error, so whichever is raised gets noted.
  try {
    refuseIfReplaced(db);
    throw Error(err::kDamaged, (context.empty() ? std::string() : std::string(context) + ": ") +
                                   damagedMessage(fileName(db), why));
  } catch (const Error& e) {
    if (db) noteFailure(db, e);
    throw;
  }
}

// Whether a page read by the call into the engine that ended with `rc` failed its check
// (`failedBefore` is failedPageChecks() from before the call). The engine goes on with such a
// page as zeros, so the rows of that call must not reach the caller. A wrong password fails the
// check of the first page, and stays the wrong password's error.
bool pagesFailed(std::uint64_t failedBefore, int rc) {
  // The mask cuts an extended result code down to its primary one. A result of SQLITE_ROW or
  // SQLITE_OK does not matter here: a changed count alone makes the call's outcome unusable.
  return failedPageChecks() != failedBefore && (rc & 0xff) != SQLITE_NOTADB;
}

// What the pages of a call into the engine failing their check says: a file damaged, unless a read
// of the file or of its journal failed in that call (`readsBefore` as they stood before it), whose
// page the engine checks as it holds it in memory: that read proves nothing, and is named as what
// it met.
[[noreturn]] void pagesFailedIn(sqlite3* db, const FailedReads& readsBefore) {
  const FailedReads& reads = failedReadsOnThisThread();
  if (reads.file == readsBefore.file && reads.journal == readsBefore.journal) damaged(db, {}, kPageFails);
  // The words come from the code, not from the connection, because the call may have ended in
  // success and left no message there.
  const Error e(err::kEngine, sqlite3_errstr(SQLITE_IOERR_READ));
  if (db) noteFailure(db, e);
  throw e;
}

}  // namespace

std::string damagedMessage(std::string_view fileName, std::string_view why) {
  return std::string(fileName) + " cannot be read: the project file is damaged (" + std::string(why) + ").";
}

std::string readOnlyMessage(const std::string& name) {
  return "'" + name + "' is read-only: nothing can be saved in it. " + kMakeWritable;
}

// The length is passed along, so `sql` needs no terminating zero. A constructor that throws does
// not run the destructor, so each path that throws while holding a statement must call reset()
// first or the statement leaks.
Stmt::Stmt(sqlite3* db, std::string_view sql) : db_(db) {
  const char* tail = nullptr;
  const std::uint64_t failedBefore = failedPageChecks();
  // Kept as a copy: the counts move on during the call, and pagesFailedIn() needs them as they
  // were.
  const FailedReads readsBefore = failedReadsOnThisThread();
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s_, &tail);
  if (pagesFailed(failedBefore, rc)) [[unlikely]] {
    reset();
    pagesFailedIn(db, readsBefore);
  }
  if (rc != SQLITE_OK) {
    s_ = nullptr;
    fail(db, rc);
  }
  // The engine reports success without a statement for text that holds only blanks or comments.
  if (!s_) throw Error(err::kSyntaxError, "The statement is empty.");
  // One statement only: a second one after a ';' is refused, never run.
  for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
    // "SELECT 1; ;" passes, but "SELECT 1; -- x" is refused, because a comment after the semicolon
    // counts as further text.
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      reset();
      throw Error(err::kSyntaxError, "Only one statement can be run at a time.");
    }
  }
}

// Finalizes the statement held so far, then takes over the other's. Without the test for
// self-assignment it would finalize the very statement it is to keep.
Stmt& Stmt::operator=(Stmt&& o) noexcept {
  if (this != &o) {
    reset();
    db_ = o.db_;
    s_ = o.s_;
    o.s_ = nullptr;
  }
  return *this;
}

// Clearing the pointer lets the destructor or a second call find nothing left to finalize.
void Stmt::reset() {
  if (s_) sqlite3_finalize(s_);
  s_ = nullptr;
}

// Binding must come before the first step or after rewind(): the engine refuses it on a statement
// that is under way.
void Stmt::bind(int i, const Value& v) {
  int rc = SQLITE_OK;
  switch (v.kind()) {
    case Value::Kind::Null:
      rc = sqlite3_bind_null(s_, i);
      break;
    case Value::Kind::Bool:
      // True goes in as 1. The check columnSql() writes also admits -1, and readColumn() takes any
      // number but 0 as true.
      rc = sqlite3_bind_int(s_, i, v.asBool() ? 1 : 0);
      break;
    case Value::Kind::Int:
      rc = sqlite3_bind_int64(s_, i, v.asInt());
      break;
    case Value::Kind::Float:
      // Widening a float to double is exact, so readColumn() narrows it back to the same 32-bit
      // value.
      rc = sqlite3_bind_double(s_, i, v.asFloat());
      break;
    case Value::Kind::Double:
      rc = sqlite3_bind_double(s_, i, v.asDouble());
      break;
    case Value::Kind::Text:
      // SQLITE_TRANSIENT makes the engine copy the text at once, so `v` may be gone by the time
      // the statement is stepped.
      rc = sqlite3_bind_text(s_, i, v.asText().data(), static_cast<int>(v.asText().size()), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) fail(db_, rc);
}

void Stmt::bindAll(const std::vector<Value>& params) {
  // The engine returns the highest parameter number, not how many are written: a statement whose
  // only parameter is ?3 asks for three values.
  int n = sqlite3_bind_parameter_count(s_);
  if (n != static_cast<int>(params.size()))
    throw Error(err::kInvalidArgument, "The statement takes " + std::to_string(n) + " parameters, " +
                                           std::to_string(params.size()) + " were given.");
  for (int i = 0; i < n; ++i) bind(i + 1, params[i]);
}

bool Stmt::step() {
  const std::uint64_t failedBefore = failedPageChecks();
  const FailedReads readsBefore = failedReadsOnThisThread();
  const int rc = sqlite3_step(s_);
  if (pagesFailed(failedBefore, rc)) [[unlikely]] {
    // The reset ends the statement's read, so that it does not stay open behind the error.
    sqlite3_reset(s_);
    pagesFailedIn(db_, readsBefore);
  }
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // After this reset the connection still holds the failed step's error, which fail() reads next.
  sqlite3_reset(s_);
  fail(db_, rc);
}

void Stmt::rewind() {
  sqlite3_reset(s_);
  // A reset alone keeps the old bindings. Once cleared, a parameter that is not bound again reads
  // as Null instead of the previous run's value.
  sqlite3_clear_bindings(s_);
}

namespace {

// The part of `msg` behind the first `prefix`, or empty when it does not occur: "UNIQUE constraint
// failed: T.A" with "failed: " gives "T.A".
std::string after(std::string_view msg, std::string_view prefix) {
  auto p = msg.find(prefix);
  if (p == std::string_view::npos) return {};
  return std::string(msg.substr(p + prefix.size()));
}

// Sorts a failure in three stages: a full disk first, since it can hide behind a general write
// error, then the primary result code, then the message text, which alone tells a missing table
// from a syntax error. The message is copied at the start because the engine's buffer lasts only
// until a later call on the connection.
[[noreturn]] void failUnnoted(sqlite3* db, int rc, std::string_view context) {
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
        // The message ends in the constraint's name as columnSql() built it: "len_City" means the
        // field City is too small. Both prefixes are four characters long, which substr(4) relies
        // on, so they must change in both places together.
        std::string name = after(msg, "failed: ");
        if (name.rfind("len_", 0) == 0)
          throw Error(err::kFieldTooSmall,
                      ctx + "The field '" + name.substr(4) + "' is too small for the text given.");
        if (name.rfind("rng_", 0) == 0)
          throw Error(err::kOverflow,
                      ctx + "Overflow: the value does not fit field '" + name.substr(4) + "'.");
      }
      // Other constraints, such as NOT NULL or a check under another name, keep the engine's own
      // words.
      throw Error(err::kConversion, ctx + msg);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    // The engine's own retries at the journal's index ran out: another program holds a lock its
    // rebuild needs (a read begun before refused saves were cut from the journal, which clears the
    // index's header).
    case SQLITE_PROTOCOL:
      throw Error(err::kFileInUse,
                  ctx + fileName(db) +
                      " is in use by another program; nothing was changed. Try again when that "
                      "program is done.");
    case SQLITE_CORRUPT:
      // The context goes along unjoined because damaged() puts it in front itself.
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
  // From here on the codes say too little, so the start of the engine's English message decides;
  // rfind with position 0 tests for a prefix.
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

}  // namespace

// The one place where errors from failUnnoted() are noted; the bare throw passes the same error
// on. Without a connection there is nothing to note it on.
void fail(sqlite3* db, int rc, std::string_view context) {
  try {
    failUnnoted(db, rc, context);
  } catch (const Error& e) {
    if (db) noteFailure(db, e);
    throw;
  }
}

void exec(sqlite3* db, std::string_view sql) {
  Stmt s(db, sql);
  // Rows are stepped past and dropped, so a statement that returns some still runs to its end.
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
  // The limit counts bytes, not characters: 33 two-byte letters make 66 and are refused.
  bool ok = !name.empty() && name.size() <= 64 && name.front() != ' ';
  // The byte must be unsigned: where char is signed, the bytes of a non-ASCII letter would be
  // negative and pass for control characters.
  for (unsigned char c : name)
    if (c < 32 || c == '"' || c == '.' || c == '[' || c == ']' || c == '`' || c == '!') ok = false;
  if (!ok)
    throw Error(err::kInvalidArgument, std::string("Invalid ") + what + " name '" + std::string(name) + "'.");
}

// A Text field City of size 50 gives "City" VARCHAR(50) COLLATE NOCASE CONSTRAINT "len_City"
// CHECK(length("City") <= 50). The type words must stay those typeFromDecl() knows, and the
// constraint names those failUnnoted() takes apart. Null passes these checks, since a check fails
// only when its result is false.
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

// Exact names come first, because "tinyint" and "smallint" also contain "int" and would otherwise
// read as Long. Foreign declarations fall to the looser tests: "bigint" becomes Long,
// "nvarchar(20)" Text of 255, "decimal(10,2)" Double.
bool typeFromDecl(std::string_view declType, FieldDef& out) {
  std::string d = sys::toLower(declType);
  if (d.empty()) return false;
  auto paren = d.find('(');
  std::string base = d.substr(0, paren);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int size = 0;
  // atoi stops at the first character that is no digit, so "varchar(50)" gives 50; a missing or
  // zero size becomes 255 below.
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
  // A column declared without a type is taken as Text of 255.
  if (!typeFromDecl(declType, f)) {
    f.type = FieldType::Text;
    f.size = 255;
  }
  return f;
}

// The stored type is asked for before any value is read, because a converting read can change what
// the engine answers. A value that does not suit the field's type is returned as stored: 2.5 in a
// Long column comes back as a Double.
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
      // The text must be fetched before its byte count, as fetching may convert the value and
      // change its length. Passing the count keeps zero bytes inside the text.
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      return Value(std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, i))));
    }
  }
}

// Folds to lower case as the engine's NOCASE does, which matters for the characters between the
// two alphabets: '_' (95) sorts before 'b' (98), but would sort after 'B' (66). Other bytes
// compare by unsigned value, and a text sorts before its own extensions.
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
// Bool counts as a number here, like Int, Float and Double.
int rank(const Value& v) {
  if (v.isNull()) return 0;
  if (v.isText()) return 2;
  return 1;
}
}  // namespace

int compareKey(const Value& a, const Value& b) {
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  // Two Nulls are equal in this order, although a unique index of the engine accepts several of
  // them.
  if (ra == 0) return 0;
  if (ra == 2) return compareNoCase(a.asText(), b.asText());
  // Whole numbers are compared as such because a double is exact only up to 2^53: 9007199254740992
  // and 9007199254740993 would come out equal.
  if (a.kind() == Value::Kind::Int && b.kind() == Value::Kind::Int)
    return a.asInt() < b.asInt() ? -1 : (a.asInt() > b.asInt() ? 1 : 0);
  double x = a.toDouble(), y = b.toDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace dao::detail
