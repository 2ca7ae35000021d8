// Many rows added in one statement: "INSERT OR FAIL INTO T (...) SELECT c0, c1 ... FROM dao_rows",
// where dao_rows is a table of the connection whose rows are those the running insertRows call
// asks its `fill` for, one at a time. The engine then prepares and starts the statement once,
// instead of once a row with its parameters bound, reset and cleared again.
//
// "OR FAIL": a refused row ends the statement and keeps the rows before it, as the same rows
// added one statement each would. A statement that undoes its own rows on failure (the plain
// INSERT of many rows) keeps a copy of every page it changes for that, inside a transaction:
// after the old rows of a table were deleted in it, a million points then took longer than
// one statement a row. The transaction around it undoes all of them instead.
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/dao/database.h"
#include "platform/dao/detail/connection.h"
#include "platform/dao/detail/rowsource.h"

namespace dao {

namespace {

constexpr const char* kSource = "dao_rows";
// Columns of the row source; a table with more fields named takes the rows one at a time.
constexpr int kSourceColumns = 255;

}  // namespace

// The rows of the insertRows call running on a thread.
struct RowFeed {
  size_t rows = 0;
  const std::function<void(size_t, RowValues&)>* fill = nullptr;
  RowValues values;
  std::exception_ptr failed;

  RowFeed(size_t rows, const std::function<void(size_t, RowValues&)>& fill, size_t fields)
      : rows(rows), fill(&fill), values(fields) {}

  // Asks for row `row`; false when `fill` failed (kept in `failed`).
  bool load(size_t row) {
    values.clear();
    try {
      (*fill)(row, values);
      return true;
    } catch (...) {
      failed = std::current_exception();
      return false;
    }
  }

  // Hands column `n` of the current row to the engine.
  void result(sqlite3_context* ctx, int n) const {
    if (n < 0 || static_cast<size_t>(n) >= values.slots_.size()) {
      sqlite3_result_null(ctx);
      return;
    }
    const RowValues::Slot& s = values.slots_[static_cast<size_t>(n)];
    switch (s.kind) {
      case RowValues::Slot::Number:
        sqlite3_result_double(ctx, s.number);
        break;
      case RowValues::Slot::Text:
        // A null pointer would give Null; an empty text stays a text.
        sqlite3_result_text(ctx, s.text.data() ? s.text.data() : "", static_cast<int>(s.text.size()),
                            SQLITE_STATIC);
        break;
      case RowValues::Slot::Null:
        sqlite3_result_null(ctx);
        break;
    }
  }
};

namespace {

thread_local RowFeed* tFeed = nullptr;

struct FeedCursor : sqlite3_vtab_cursor {
  RowFeed* feed = nullptr;
  size_t row = 0;
};

FeedCursor& cursor(sqlite3_vtab_cursor* c) { return *static_cast<FeedCursor*>(c); }

int sourceConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**) {
  static const std::string schema = [] {
    std::string s = "CREATE TABLE x(";
    for (int i = 0; i < kSourceColumns; ++i) s += (i ? ", c" : "c") + std::to_string(i);
    return s + ")";
  }();
  int rc = sqlite3_declare_vtab(db, schema.c_str());
  if (rc != SQLITE_OK) return rc;
  auto* v = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
  if (!v) return SQLITE_NOMEM;
  std::memset(v, 0, sizeof *v);
  *out = v;
  return SQLITE_OK;
}

int sourceDisconnect(sqlite3_vtab* v) {
  sqlite3_free(v);
  return SQLITE_OK;
}

int sourceBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  info->estimatedCost = 1e9;
  return SQLITE_OK;
}

int sourceOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
  auto* c = new (std::nothrow) FeedCursor();
  if (!c) return SQLITE_NOMEM;
  *out = c;
  return SQLITE_OK;
}

int sourceClose(sqlite3_vtab_cursor* c) {
  delete &cursor(c);
  return SQLITE_OK;
}

int sourceFilter(sqlite3_vtab_cursor* cur, int, const char*, int, sqlite3_value**) {
  FeedCursor& c = cursor(cur);
  c.feed = tFeed;  // none outside insertRows: no rows
  c.row = 0;
  return c.feed && c.feed->rows > 0 && !c.feed->load(0) ? SQLITE_ERROR : SQLITE_OK;
}

int sourceNext(sqlite3_vtab_cursor* cur) {
  FeedCursor& c = cursor(cur);
  ++c.row;
  return c.feed && c.row < c.feed->rows && !c.feed->load(c.row) ? SQLITE_ERROR : SQLITE_OK;
}

int sourceEof(sqlite3_vtab_cursor* cur) {
  const FeedCursor& c = cursor(cur);
  return !c.feed || c.row >= c.feed->rows;
}

int sourceColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int n) {
  cursor(cur).feed->result(ctx, n);
  return SQLITE_OK;
}

int sourceRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid) {
  *rowid = static_cast<sqlite3_int64>(cursor(cur).row);
  return SQLITE_OK;
}

const sqlite3_module& sourceModule() {
  static const sqlite3_module m = [] {
    sqlite3_module x;
    std::memset(&x, 0, sizeof x);
    // No xCreate: the table exists on every connection under the module's name, and cannot be
    // made under another.
    x.xConnect = sourceConnect;
    x.xBestIndex = sourceBestIndex;
    x.xDisconnect = sourceDisconnect;
    x.xDestroy = sourceDisconnect;
    x.xOpen = sourceOpen;
    x.xClose = sourceClose;
    x.xFilter = sourceFilter;
    x.xNext = sourceNext;
    x.xEof = sourceEof;
    x.xColumn = sourceColumn;
    x.xRowid = sourceRowid;
    return x;
  }();
  return m;
}

// The feed of this thread for the life of one insertRows call, and the cursors told of the new
// rows once, at the end (as an Inserter does), instead of once a row.
class Feeding {
 public:
  Feeding(detail::Connection& c, RowFeed& feed) : c_(c), outer_(std::exchange(tFeed, &feed)) {
    detail::watchRowChanges(c_, false);
  }
  ~Feeding() {
    tFeed = outer_;
    if (c_.db) {
      detail::watchRowChanges(c_, true);
      c_.changedAll();
    }
  }
  Feeding(const Feeding&) = delete;
  Feeding& operator=(const Feeding&) = delete;

 private:
  detail::Connection& c_;
  RowFeed* outer_;
};

}  // namespace

void detail::addRowSource(sqlite3* db) {
  int rc = sqlite3_create_module_v2(db, kSource, &sourceModule(), nullptr, nullptr);
  if (rc != SQLITE_OK) detail::fail(db, rc, "row source");
}

void RowValues::set(int i, double v) {
  if (i < 0 || static_cast<size_t>(i) >= slots_.size())
    throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + ".");
  slots_[static_cast<size_t>(i)] = {Slot::Number, v, {}};
}

void RowValues::set(int i, std::string_view text) {
  if (i < 0 || static_cast<size_t>(i) >= slots_.size())
    throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + ".");
  slots_[static_cast<size_t>(i)] = {Slot::Text, 0, text};
}

void Database::insertRows(std::string_view table, const std::vector<std::string>& fields, size_t rows,
                          const std::function<void(size_t, RowValues&)>& fill) {
  detail::Connection& c = conn();
  std::string into = detail::insertInto(c, table, fields);
  if (rows == 0) return;
  RowFeed feed(rows, fill, fields.size());
  // Outside a transaction, one of its own: all the rows or none.
  detail::OwnTransaction own(c);
  if (fields.size() > static_cast<size_t>(kSourceColumns)) {
    Inserter ins = inserter(table, fields);
    for (size_t r = 0; r < rows; ++r) {
      if (!feed.load(r)) std::rethrow_exception(feed.failed);
      for (size_t i = 0; i < fields.size(); ++i) {
        const RowValues::Slot& s = feed.values.slots_[i];
        if (s.kind == RowValues::Slot::Number) ins.set(static_cast<int>(i), s.number);
        if (s.kind == RowValues::Slot::Text) ins.set(static_cast<int>(i), s.text);
      }
      ins.add();
    }
  } else {
    std::string sql = "INSERT OR FAIL INTO " + into + " SELECT ";
    for (size_t i = 0; i < fields.size(); ++i) sql += (i ? ", c" : "c") + std::to_string(i);
    sql += std::string(" FROM ") + kSource;
    detail::Stmt insert(c.db, sql);
    Feeding feeding(c, feed);
    try {
      insert.step();
    } catch (...) {
      if (feed.failed) std::rethrow_exception(feed.failed);
      throw;
    }
  }
  own.commit();
}

}  // namespace dao
