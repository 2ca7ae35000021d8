// Internal: thin helpers over the SQLCipher C interface.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/detail/pagecipher.h"
#include "platform/dao/error.h"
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

// What a read that finds the file `fileName` damaged says, `why` being what the engine or the
// layer found (kDamaged).
std::string damagedMessage(std::string_view fileName, std::string_view why);

// Throws kFileReplaced when the file of the layer's connection `db` was replaced under it (see
// Connection::judgeDamagedRead): a read the engine found damaged is then named so instead.
void refuseIfReplaced(sqlite3* db);

// Keeps `e`, the error a call on the layer's connection `db` raised, as that connection's last one:
// the words a caller's transaction the engine ended with it is refused with (see
// Connection::noticeTheEnginesEnd).
void noteFailure(sqlite3* db, const Error& e);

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
