#include "platform/dao/recordset.h"

#include "platform/dao/database.h"

#include <algorithm>
#include <unordered_map>

#include "platform/dao/detail/recordset_impl.h"

namespace dao {

namespace detail {

namespace {

[[noreturn]] void noCurrent() { throw Error(err::kNoCurrentRecord, "No current record."); }
[[noreturn]] void deletedRecord() {
  throw Error(err::kRecordDeleted, "The current record has been deleted.");
}
[[noreturn]] void closed() { throw Error(err::kObjectClosed, "The recordset or its database is closed."); }
[[noreturn]] void unsupported(const char* what) {
  throw Error(err::kNotSupported, std::string(what) + " is not supported for the rows of a query.");
}

// Field names looked up without regard to ASCII letter case and without copying the name.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(sys::lowerAscii(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return sys::equalsNoCase(a, b); }
};
using NameMap = std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual>;

NameMap nameMap(const std::vector<FieldDef>& fields) {
  NameMap m;
  for (size_t i = 0; i < fields.size(); ++i) m.emplace(fields[i].name, static_cast<int>(i));
  return m;
}

double percentOf(long pos, long n, bool deleted) {
  if (n <= 0 || pos < 0) return 0;
  if (pos >= n) return 100;
  return (deleted ? pos : pos + 1) * 100.0 / n;
}

// ---------------------------------------------------------------------------------------------
// Table cursor. The cursor's order is that of the current index's key columns and then the
// rowid (without an index: the rowid, which is the order of addition). It keeps a window of
// consecutive rows around the current one, read through the engine's index, and finds its way
// on from the current row's keys when the window runs out or the table changed: adding and
// deleting rows costs nothing beyond the statement, however large the table.

struct Row {
  std::int64_t rowid = 0;
  std::vector<Value> values;
};

class TableCursor final : public RecordsetImpl {
 public:
  TableCursor(std::shared_ptr<Connection> c, std::string_view table) : c_(std::move(c)) {
    c_->check();
    loadSchema(table);
    seenToken();
    firstWindow();
  }

  void release() override {
    if (pendingFirst_ && open_ && c_->db) {
      try {
        firstWindow();
      } catch (...) {
      }
    }
    stmts_.clear();
    insert_.reset();
    updates_.clear();
    delete_.reset();
    byRowid_.reset();
    count_stmt_.reset();
    open_ = false;
  }
  bool isOpen() const override { return open_ && c_->db; }
  void close() override { release(); }
  bool isTable() const override { return true; }
  const std::string& name() const override { return table_; }

  void moveFirst() override {
    sync(true, false);
    dropEdit();
    firstWindow();
    if (at_ != At::Row) noCurrent();
  }
  void moveLast() override {
    sync(true, false);
    dropEdit();
    lastWindow();
    if (at_ != At::Row) noCurrent();
  }
  void moveNext() override {
    sync(false);
    dropEdit();
    if (at_ == At::Eof) noCurrent();
    if (at_ == At::Bof) {
      firstWindow();
      return;
    }
    bool wasDeleted = deleted_;
    long next = deleted_ ? wi_ : wi_ + 1;
    if (winValid_ && next < static_cast<long>(win_.size())) {
      setRow(next, wasDeleted ? absPos_ : (absPos_ >= 0 ? absPos_ + 1 : -1));
      return;
    }
    if (winValid_ && winAtEnd_) {
      toEof();
      return;
    }
    size_t limit = nextLimit();
    std::vector<Row> rows = fetch(true, &here(), limit);
    if (rows.empty()) {
      toEof();
      return;
    }
    long abs = wasDeleted ? absPos_ : (absPos_ >= 0 ? absPos_ + 1 : -1);
    win_ = std::move(rows);
    winValid_ = true;
    winAtStart_ = false;
    winAtEnd_ = win_.size() < limit;
    setRow(0, abs);
  }
  void movePrevious() override {
    sync(false);
    dropEdit();
    if (at_ == At::Bof) noCurrent();
    if (at_ == At::Eof) {
      lastWindow();
      if (at_ != At::Row) toBof();
      return;
    }
    long prev = wi_ - 1;
    if (winValid_ && prev >= 0) {
      setRow(prev, absPos_ >= 0 ? absPos_ - 1 : -1);
      return;
    }
    if (winValid_ && winAtStart_) {
      toBof();
      return;
    }
    size_t limit = nextLimit();
    std::vector<Row> rows = fetch(false, &here(), limit);
    if (rows.empty()) {
      toBof();
      return;
    }
    long abs = absPos_ >= 0 ? absPos_ - 1 : -1;
    std::reverse(rows.begin(), rows.end());
    bool atStart = rows.size() < limit;
    win_ = std::move(rows);
    winValid_ = true;
    winAtStart_ = atStart;
    winAtEnd_ = false;
    setRow(static_cast<long>(win_.size()) - 1, abs);
  }
  bool bof() const override {
    settle();
    return at_ == At::Bof || (at_ == At::Eof && !deleted_ && count() == 0);
  }
  bool eof() const override {
    settle();
    return at_ == At::Eof || (at_ == At::Bof && count() == 0);
  }
  long recordCount() override {
    sync(true);
    return count();
  }
  double percentPosition() override {
    sync(false);
    long n = count();
    if (n == 0 || at_ == At::Bof) return 0;
    if (at_ == At::Eof) return 100;
    if (absPos_ < 0) absPos_ = rankOf(here());
    return (deleted_ ? absPos_ : absPos_ + 1) * 100.0 / n;
  }

  const std::vector<FieldDef>& fields() const override { return fields_; }
  int fieldIndex(std::string_view n) const override {
    auto it = byName_.find(n);
    return it == byName_.end() ? -1 : it->second;
  }
  Value get(int i) override {
    sync(false);
    checkField(i);
    if (mode_ != EditMode::None) return buffer_[i];
    return current().values[i];
  }
  std::vector<Value> column(int i) override {
    sync(true, false);
    checkField(i);
    const std::string key = "column " + std::to_string(i) + orderBy(false);
    auto it = stmts_.find(key);
    if (it == stmts_.end())
      it = stmts_
               .emplace(key, Stmt(c_->db, "SELECT " + quoteId(fields_[i].name) + " FROM " + quoteId(table_) +
                                              orderBy(false)))
               .first;
    Stmt& s = it->second;
    s.rewind();
    std::vector<Value> values;
    try {
      while (s.step()) values.push_back(readColumn(s.get(), 0, &fields_[i]));
    } catch (...) {
      s.rewind();
      throw;
    }
    s.rewind();
    return values;
  }
  void set(int i, const Value& v) override {
    sync(false);
    checkField(i);
    if (mode_ == EditMode::None)
      throw Error(err::kUpdateWithoutEdit,
                  "Field '" + fields_[i].name + "' can only be set after AddNew or Edit.");
    buffer_[i] = coerce(v, fields_[i]);
    changed_[i] = true;
  }

  void setIndex(std::string_view n) override {
    sync(true, false);
    dropEdit();
    if (compareNoCase(n, index_) != 0) {
      if (n.empty()) {
        index_.clear();
        keyCols_.clear();
      } else {
        const IndexDef* found = findIndex(n);
        if (!found)
          throw Error(err::kItemNotFound,
                      "The table '" + table_ + "' has no index '" + std::string(n) + "'.");
        useIndex(*found);
      }
      stmts_.clear();
    }
    // The cursor now stands on the first row; it is read when first needed, as a seek mostly
    // follows at once.
    pendingFirst_ = true;
  }
  const std::string& index() const override { return index_; }

  void seek(const std::vector<Value>& keys) override {
    sync(true, false);
    dropEdit();
    if (index_.empty())
      throw Error(err::kNoCurrentIndex, "Seek needs a current index on table '" + table_ + "'.");
    size_t k = keyCols_.size();
    if (keys.empty() || keys.size() > k)
      throw Error(err::kInvalidArgument, "The index '" + index_ + "' has " + std::to_string(k) +
                                             " key fields; " + std::to_string(keys.size()) +
                                             " values were given.");
    std::vector<Value> probe;
    for (size_t j = 0; j < keys.size(); ++j) probe.push_back(coerce(keys[j], fields_[keyCols_[j]], false));
    pendingFirst_ = false;
    std::vector<Value> binds;
    for (const auto& v : probe)
      if (!v.isNull()) binds.push_back(v);
    auto where = [&] {
      std::string w;
      for (size_t j = 0; j < probe.size(); ++j)
        w += (j ? " AND " : "") + col(j) + (probe[j].isNull() ? " IS NULL" : " = ?");
      return w;
    };
    std::vector<Row> rows =
        query("S" + std::to_string(probe.size()) + pattern(probe), where, false, binds, firstLimit());
    if (rows.empty()) {
      noMatch_ = true;
      toEof();
      return;
    }
    noMatch_ = false;
    win_ = std::move(rows);
    winValid_ = true;
    winAtStart_ = false;
    winAtEnd_ = false;
    // The window holds only the matching rows; a walk past them mostly looks at one row more.
    grow_ = 1;
    setRow(0, -1);
  }
  bool noMatch() const override { return noMatch_; }

  void addNew() override {
    sync(false);
    checkWritable();
    dropEdit();
    buffer_.assign(fields_.size(), Value());
    changed_.assign(fields_.size(), false);
    mode_ = EditMode::AddNew;
  }
  void edit() override {
    sync(false);
    checkWritable();
    dropEdit();
    const Row& r = current();
    buffer_ = r.values;
    editRowid_ = r.rowid;
    changed_.assign(fields_.size(), false);
    mode_ = EditMode::Edit;
  }
  void update() override {
    sync(false);
    if (mode_ == EditMode::None) throw Error(err::kUpdateWithoutEdit, "Update without AddNew or Edit.");
    if (mode_ == EditMode::AddNew)
      storeNew();
    else
      storeEdit();
  }
  void cancelUpdate() override {
    if (mode_ == EditMode::None) throw Error(err::kUpdateWithoutEdit, "CancelUpdate without AddNew or Edit.");
    dropEdit();
  }
  void deleteCurrent() override {
    sync(false);
    checkWritable();
    dropEdit();
    Row gone = current();
    if (!delete_) delete_ = Stmt(c_->db, "DELETE FROM " + quoteId(table_) + " WHERE rowid = ?");
    delete_.rewind();
    delete_.bind(1, Value(gone.rowid));
    writeThrough(*c_, delete_);
    bool inStep = tokenUnchangedBut(1);
    if (winValid_ && wi_ >= 0 && wi_ < static_cast<long>(win_.size()) && win_[wi_].rowid == gone.rowid) {
      win_.erase(win_.begin() + wi_);  // wi_ now points at the row after it
    } else {
      winValid_ = false;
    }
    anchor_ = std::move(gone);
    deleted_ = true;
    if (inStep) {
      if (count_ > 0) --count_;
      seenToken();
    }
  }
  EditMode editMode() const override { return mode_; }

 private:
  enum class At { Bof, Row, Eof };
  // A walk reads up to kWindow rows at a time. A seek or a move to either end is mostly
  // followed by reading one row or a few, so it reads a small window first (about kFirstCells
  // values) and each further window of the walk is larger, up to kWindow rows.
  static constexpr size_t kWindow = 100;
  static constexpr size_t kFirstCells = 256;
  size_t firstLimit() {
    size_t n = fields_.empty() ? kWindow : kFirstCells / fields_.size();
    grow_ = std::clamp<size_t>(n, 1, kWindow);
    return grow_;
  }
  size_t nextLimit() {
    grow_ = std::min(grow_ * 4, kWindow);
    return grow_;
  }

  // -- schema ---------------------------------------------------------------------------------

  void loadSchema(std::string_view table) {
    TableDef def = readTableDef(c_->db, table);
    table_ = def.name;
    lname_ = sys::toLower(table_);
    gen_ = &c_->tableGen[lname_];  // stays in place: entries of the map are never removed
    fields_ = std::move(def.fields);
    indexes_ = std::move(def.indexes);
    byName_ = nameMap(fields_);
    stmts_.clear();
    insert_.reset();
    updates_.clear();
    delete_.reset();
    byRowid_.reset();
    if (!index_.empty()) {
      const IndexDef* found = findIndex(index_);
      if (found)
        useIndex(*found);
      else {
        index_.clear();
        keyCols_.clear();
      }
    }
  }
  const IndexDef* findIndex(std::string_view n) const {
    for (const auto& ix : indexes_)
      if (compareNoCase(ix.name, n) == 0) return &ix;
    return nullptr;
  }
  void useIndex(const IndexDef& ix) {
    index_ = ix.name;
    keyCols_.clear();
    for (const auto& f : ix.fields) keyCols_.push_back(fieldIndex(f));
  }

  // -- change tracking ------------------------------------------------------------------------

  void seenToken() {
    seenEpoch_ = c_->epoch;
    seenSchema_ = c_->schemaEpoch;
    seenGen_ = *gen_;
  }
  // True when nothing changed since the last look but `ownChanges` row changes of this table
  // (the cursor's own statement); then the cursor's own bookkeeping is exact.
  bool tokenUnchangedBut(std::uint64_t ownChanges) const {
    return c_->epoch == seenEpoch_ && c_->schemaEpoch == seenSchema_ && *gen_ <= seenGen_ + ownChanges;
  }

  // Keeps the cursor in step with changes made elsewhere: the window is dropped and the
  // current row read again by its rowid (a row deleted meanwhile reads as deleted).
  // Unless `settleFirst` is false (the caller places the cursor itself), a move to the first
  // row that setIndex left pending is made here.
  void sync(bool pollOthers, bool settleFirst = true) {
    if (!open_ || !c_->db) closed();
    if (pollOthers) c_->poll();
    if (c_->epoch != seenEpoch_ || c_->schemaEpoch != seenSchema_ || *gen_ != seenGen_) resync();
    if (settleFirst && pendingFirst_) firstWindow();
  }
  void settle() const {
    if (pendingFirst_ && open_ && c_->db) const_cast<TableCursor*>(this)->firstWindow();
  }
  void resync() {
    bool schemaChanged = c_->schemaEpoch != seenSchema_;
    if (at_ == At::Row) anchor_ = here();
    winValid_ = false;
    win_.clear();
    count_ = -1;
    absPos_ = -1;
    if (schemaChanged) {
      dropEdit();
      loadSchema(table_);
    }
    seenToken();
    if (at_ == At::Row && !deleted_ && !pendingFirst_) {
      if (!byRowid_) byRowid_ = Stmt(c_->db, "SELECT rowid, * FROM " + quoteId(table_) + " WHERE rowid = ?");
      byRowid_.rewind();
      byRowid_.bind(1, Value(anchor_.rowid));
      if (byRowid_.step()) {
        anchor_ = readRow(byRowid_);
      } else {
        deleted_ = true;
        if (mode_ == EditMode::Edit) dropEdit();
      }
      byRowid_.rewind();
      if (schemaChanged && anchor_.values.size() != fields_.size()) anchor_.values.resize(fields_.size());
    }
  }

  // -- position -------------------------------------------------------------------------------

  // The row the cursor stands on (or the deleted one it stood on).
  const Row& here() const {
    if (winValid_ && !deleted_ && at_ == At::Row) return win_[wi_];
    return anchor_;
  }
  Row& current() {
    if (deleted_) deletedRecord();
    if (at_ != At::Row) noCurrent();
    return winValid_ ? win_[wi_] : anchor_;
  }
  void setRow(long i, long abs) {
    wi_ = i;
    at_ = At::Row;
    deleted_ = false;
    absPos_ = abs;
  }
  void toEof() {
    if (winValid_) wi_ = static_cast<long>(win_.size());
    at_ = At::Eof;
    deleted_ = false;
    absPos_ = -1;
  }
  void toBof() {
    wi_ = -1;
    at_ = At::Bof;
    deleted_ = false;
    absPos_ = -1;
  }
  void firstWindow() {
    pendingFirst_ = false;
    size_t limit = firstLimit();
    win_ = fetch(true, nullptr, limit);
    winValid_ = true;
    winAtStart_ = true;
    winAtEnd_ = win_.size() < limit;
    if (winAtEnd_) count_ = static_cast<long>(win_.size());
    if (win_.empty()) {
      at_ = At::Eof;
      wi_ = 0;
      deleted_ = false;
      count_ = 0;
      return;
    }
    setRow(0, 0);
  }
  void lastWindow() {
    pendingFirst_ = false;
    size_t limit = firstLimit();
    std::vector<Row> rows = fetch(false, nullptr, limit);
    std::reverse(rows.begin(), rows.end());
    win_ = std::move(rows);
    winValid_ = true;
    winAtEnd_ = true;
    winAtStart_ = win_.size() < limit;
    if (win_.empty()) {
      at_ = At::Eof;
      wi_ = 0;
      deleted_ = false;
      count_ = 0;
      return;
    }
    long n = count();
    setRow(static_cast<long>(win_.size()) - 1, n - 1);
  }
  long count() const {
    if (!c_->db) return 0;
    if (count_ < 0) {
      if (!count_stmt_) count_stmt_ = Stmt(c_->db, "SELECT count(*) FROM " + quoteId(table_));
      count_stmt_.rewind();
      count_stmt_.step();
      count_ = static_cast<long>(sqlite3_column_int64(count_stmt_.get(), 0));
      count_stmt_.rewind();
    }
    return count_;
  }

  // -- reading in cursor order ----------------------------------------------------------------

  size_t k() const { return keyCols_.size(); }
  std::string col(size_t j) const { return quoteId(fields_[keyCols_[j]].name); }
  std::string orderBy(bool desc) const {
    std::string o = " ORDER BY ";
    for (size_t j = 0; j < k(); ++j) o += col(j) + (desc ? " DESC, " : ", ");
    return o + (desc ? "rowid DESC" : "rowid");
  }
  static std::string pattern(const std::vector<Value>& v) {
    std::string p;
    for (const auto& x : v) p += x.isNull() ? 'n' : 'v';
    return p;
  }
  Row readRow(Stmt& s) const {
    Row r;
    r.rowid = sqlite3_column_int64(s.get(), 0);
    r.values.resize(fields_.size());
    int n = std::min<int>(s.columns() - 1, static_cast<int>(fields_.size()));
    for (int i = 0; i < n; ++i) r.values[i] = readColumn(s.get(), i + 1, &fields_[i]);
    return r;
  }
  // Rows of the statement of shape `key` (prepared once; `where()` gives its condition then).
  template <class Where>
  std::vector<Row> query(const std::string& key, const Where& where, bool desc,
                         const std::vector<Value>& binds, size_t limit) {
    auto it = stmts_.find(key);
    if (it == stmts_.end()) {
      std::string w = where();
      std::string sql = "SELECT rowid, * FROM " + quoteId(table_) + (w.empty() ? "" : " WHERE " + w) +
                        orderBy(desc) + " LIMIT ?";
      it = stmts_.emplace(key, Stmt(c_->db, sql)).first;
    }
    Stmt& s = it->second;
    s.rewind();
    int n = 0;
    for (const auto& b : binds) s.bind(++n, b);
    s.bind(++n, Value(static_cast<std::int64_t>(limit)));
    std::vector<Row> rows;
    try {
      while (s.step()) rows.push_back(readRow(s));
    } catch (...) {
      s.rewind();
      throw;
    }
    s.rewind();
    return rows;
  }

  // The WHERE clauses, in cursor order, of the rows after (forward) or before `a`: for each
  // depth j from the rowid up to the first key, equal leading keys and a greater (smaller) j-th.
  // Nulls come first in the order.
  struct Branch {
    std::string key, where;
    std::vector<Value> binds;
  };
  // The condition texts are made only where `allWhere` asks for them or the statement of that
  // shape is not prepared yet (they are empty otherwise).
  std::vector<Branch> branches(bool forward, const Row& a, bool allWhere) const {
    std::vector<Branch> out;
    for (long j = static_cast<long>(k()); j >= 0; --j) {
      std::vector<Value> binds;
      std::string pat;
      for (long i = 0; i < j; ++i) {
        const Value& v = a.values[keyCols_[i]];
        if (!v.isNull()) binds.push_back(v);
        pat += v.isNull() ? 'n' : 'v';
      }
      std::string tag = std::string(forward ? "F" : "B") + std::to_string(j) + pat;
      auto prefix = [&] {
        std::string p;
        for (long i = 0; i < j; ++i)
          p += col(i) + (a.values[keyCols_[i]].isNull() ? " IS NULL AND " : " = ? AND ");
        return p;
      };
      auto add = [&](std::string key, const char* cond, bool withKey, std::vector<Value> b) {
        std::string where;
        if (allWhere || !stmts_.contains(key))
          where = prefix() + (withKey ? col(j) + cond : std::string(cond));
        out.push_back({std::move(key), std::move(where), std::move(b)});
      };
      if (j == static_cast<long>(k())) {
        binds.push_back(Value(a.rowid));
        add(tag, forward ? "rowid > ?" : "rowid < ?", false, std::move(binds));
        continue;
      }
      const Value& v = a.values[keyCols_[j]];
      if (forward) {
        if (v.isNull())
          add(tag + "n", " IS NOT NULL", true, binds);
        else {
          auto b = binds;
          b.push_back(v);
          add(tag + "v", " > ?", true, std::move(b));
        }
      } else if (!v.isNull()) {
        auto b = binds;
        b.push_back(v);
        add(tag + "v", " < ?", true, std::move(b));
        add(tag + "z", " IS NULL", true, binds);
      }
    }
    return out;
  }
  // Up to `limit` rows after (forward) or before `a` in cursor order, nearest first; from the
  // start (end) of the table when `a` is null.
  std::vector<Row> fetch(bool forward, const Row* a, size_t limit) {
    if (!a)
      return query(
          forward ? "first" : "last", [] { return std::string(); }, !forward, {}, limit);
    std::vector<Row> rows;
    for (const auto& b : branches(forward, *a, false)) {
      std::vector<Row> more = query(
          b.key, [&] { return b.where; }, !forward, b.binds, limit - rows.size());
      for (auto& r : more) rows.push_back(std::move(r));
      if (rows.size() >= limit) break;
    }
    return rows;
  }
  // Number of rows before `a` in cursor order.
  long rankOf(const Row& a) {
    long n = 0;
    for (const auto& b : branches(false, a, true)) {
      Stmt s(c_->db, "SELECT count(*) FROM " + quoteId(table_) + " WHERE " + b.where);
      int i = 0;
      for (const auto& v : b.binds) s.bind(++i, v);
      s.step();
      n += static_cast<long>(sqlite3_column_int64(s.get(), 0));
    }
    return n;
  }
  int compareRows(const Row& x, const Row& y) const {
    for (int col : keyCols_) {
      int c = compareKey(x.values[col], y.values[col]);
      if (c) return c;
    }
    return x.rowid < y.rowid ? -1 : (x.rowid > y.rowid ? 1 : 0);
  }

  // Puts a row just stored into the window when it falls inside it; keeps the place.
  void placeInWindow(Row r) {
    if (!winValid_) return;
    bool positioned = at_ == At::Row;  // standing on a row, or on a deleted one
    if (positioned && !deleted_ && compareRows(r, here()) == 0) return;
    long p = 0, n = static_cast<long>(win_.size());
    if (n == 0) {
      winValid_ = false;
      return;
    }
    if (compareRows(r, win_.front()) < 0) {
      if (!winAtStart_) return;
      p = 0;
    } else if (compareRows(r, win_.back()) > 0) {
      if (!winAtEnd_) return;
      p = n;
    } else {
      long lo = 0, hi = n;
      while (lo < hi) {
        long mid = (lo + hi) / 2;
        if (compareRows(win_[mid], r) < 0)
          lo = mid + 1;
        else
          hi = mid;
      }
      p = lo;
    }
    bool before = at_ == At::Eof || (positioned && compareRows(r, here()) < 0);
    win_.insert(win_.begin() + p, std::move(r));
    if (before && wi_ >= 0) ++wi_;
  }

  // -- storing --------------------------------------------------------------------------------

  void checkField(int i) const {
    if (i < 0 || i >= static_cast<int>(fields_.size()))
      throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + " in table '" + table_ + "'.");
  }
  void checkWritable() const {
    if (c_->readOnly)
      throw Error(err::kReadOnly, "The database '" + c_->path.filename().string() + "' is read-only.");
  }
  void dropEdit() {
    mode_ = EditMode::None;
    buffer_.clear();
    changed_.clear();
  }

  void storeNew() {
    checkWritable();
    if (!insert_) {
      std::string cols, marks;
      for (size_t i = 0; i < fields_.size(); ++i) {
        cols += (i ? ", " : "") + quoteId(fields_[i].name);
        marks += i ? ", ?" : "?";
      }
      insert_ = Stmt(c_->db, "INSERT INTO " + quoteId(table_) + " (" + cols + ") VALUES (" + marks + ")");
    }
    insert_.rewind();
    for (size_t i = 0; i < buffer_.size(); ++i) insert_.bind(static_cast<int>(i) + 1, buffer_[i]);
    writeThrough(*c_, insert_);
    Row r{sqlite3_last_insert_rowid(c_->db), std::move(buffer_)};
    dropEdit();
    if (!tokenUnchangedBut(1)) return;  // something else changed too: sync() starts afresh
    if (count_ >= 0) ++count_;
    if ((at_ == At::Row) && absPos_ >= 0 && compareRows(r, here()) < 0) ++absPos_;
    placeInWindow(std::move(r));
    seenToken();
  }

  void storeEdit() {
    checkWritable();
    std::string sig;
    for (bool b : changed_) sig += b ? '1' : '0';
    if (sig.find('1') == std::string::npos) {
      dropEdit();
      return;
    }
    auto it = updates_.find(sig);
    if (it == updates_.end()) {
      std::string sql = "UPDATE " + quoteId(table_) + " SET ";
      bool first = true;
      for (size_t i = 0; i < fields_.size(); ++i) {
        if (!changed_[i]) continue;
        sql += (first ? "" : ", ") + quoteId(fields_[i].name) + " = ?";
        first = false;
      }
      sql += " WHERE rowid = ?";
      it = updates_.emplace(sig, Stmt(c_->db, sql)).first;
    }
    Stmt& s = it->second;
    s.rewind();
    int n = 0;
    for (size_t i = 0; i < fields_.size(); ++i)
      if (changed_[i]) s.bind(++n, buffer_[i]);
    s.bind(++n, Value(editRowid_));
    writeThrough(*c_, s);
    if (sqlite3_changes(c_->db) == 0) {
      dropEdit();
      deletedRecord();
    }
    bool keyChanged = false;
    for (int col : keyCols_) keyChanged = keyChanged || changed_[col];
    Row r{editRowid_, buffer_};
    dropEdit();
    bool inStep = tokenUnchangedBut(1);
    if (!keyChanged) {
      current().values = std::move(r.values);
    } else {
      // The row moves to its place in the order and stays current.
      if (winValid_ && at_ == At::Row && !deleted_ && win_[wi_].rowid == r.rowid)
        win_.erase(win_.begin() + wi_);
      winValid_ = false;
      win_.clear();
      anchor_ = std::move(r);
      at_ = At::Row;
      deleted_ = false;
      absPos_ = -1;
    }
    if (inStep) seenToken();
  }

  std::shared_ptr<Connection> c_;
  bool open_ = true;
  std::string table_, lname_;
  std::vector<FieldDef> fields_;
  std::vector<IndexDef> indexes_;
  NameMap byName_;
  const std::uint64_t* gen_ = nullptr;  // the connection's count of row changes of this table
  std::uint64_t seenEpoch_ = 0, seenSchema_ = 0, seenGen_ = 0;

  std::string index_;
  std::vector<int> keyCols_;

  At at_ = At::Eof;
  bool deleted_ = false;  // the current row was deleted; anchor_ holds it
  bool noMatch_ = false;
  long absPos_ = -1;         // rows before the current one; -1 when not known
  mutable long count_ = -1;  // rows in the table; -1 when not known

  std::vector<Row> win_;  // consecutive rows in cursor order
  long wi_ = 0;           // current row in win_ (after a delete: the row after it)
  bool winValid_ = false, winAtStart_ = false, winAtEnd_ = false;
  size_t grow_ = kWindow;      // rows of the last window read
  bool pendingFirst_ = false;  // setIndex's move to the first row is still to be made
  Row anchor_;                 // the current (or deleted) row when the window is not valid

  EditMode mode_ = EditMode::None;
  std::vector<Value> buffer_;
  std::vector<bool> changed_;
  std::int64_t editRowid_ = 0;

  std::unordered_map<std::string, Stmt> stmts_;
  Stmt insert_, delete_, byRowid_;
  mutable Stmt count_stmt_;
  std::unordered_map<std::string, Stmt> updates_;
};

[[noreturn]] void noQueryField(int i) {
  throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + " in the query.");
}
inline void checkQueryField(int i, const std::vector<FieldDef>& fields) {
  if (i < 0 || i >= static_cast<int>(fields.size())) [[unlikely]]
    noQueryField(i);
}

// ---------------------------------------------------------------------------------------------
// Query rows: read whole when opened.

class QueryRows final : public RecordsetImpl {
 public:
  QueryRows(const std::shared_ptr<Connection>& c, std::string_view sql, const std::vector<Value>& params)
      : sql_(sql) {
    c->check();
    Stmt& s = c->cached(sql);
    s.rewind();
    try {
      read(s, params);
    } catch (...) {
      s.rewind();
      throw;
    }
    s.rewind();
  }

  void release() override {}
  bool isOpen() const override { return open_; }
  void close() override { open_ = false; }
  bool isTable() const override { return false; }
  const std::string& name() const override { return sql_; }

  void moveFirst() override {
    check();
    if (!rows_) noCurrent();
    pos_ = 0;
  }
  void moveLast() override {
    check();
    if (!rows_) noCurrent();
    pos_ = rows_ - 1;
  }
  void moveNext() override {
    check();
    if (eof()) noCurrent();
    ++pos_;
  }
  void movePrevious() override {
    check();
    if (bof()) noCurrent();
    --pos_;
  }
  bool bof() const override { return !rows_ || pos_ < 0; }
  bool eof() const override { return !rows_ || pos_ >= rows_; }
  long recordCount() override {
    check();
    return rows_;
  }
  double percentPosition() override {
    check();
    return percentOf(pos_, rows_, false);
  }

  const std::vector<FieldDef>& fields() const override { return fields_; }
  int fieldIndex(std::string_view n) const override {
    auto it = byName_.find(sys::toLower(n));
    return it == byName_.end() ? -1 : it->second;
  }
  Value get(int i) override {
    check();
    checkQueryField(i, fields_);
    if (bof() || eof()) noCurrent();
    const Cell& c = cell(static_cast<size_t>(pos_) * fields_.size() + i);
    const bool text = c.type == SQLITE_TEXT;
    return columns_->value(
        i, c.type, c.type == SQLITE_INTEGER ? c.i : 0, c.type == SQLITE_FLOAT ? c.d : 0,
        text ? std::string_view(texts_.data() + c.text.off, c.text.len) : std::string_view());
  }
  std::vector<Value> column(int i) override {
    check();
    std::vector<Value> values;
    values.reserve(static_cast<size_t>(rows_));
    const long at = pos_;
    for (pos_ = 0; pos_ < rows_; ++pos_) values.push_back(get(i));
    pos_ = at;
    return values;
  }
  void set(int, const Value&) override { unsupported("Changing a field"); }
  void setIndex(std::string_view) override { unsupported("An index"); }
  const std::string& index() const override { return noIndex_; }
  void seek(const std::vector<Value>&) override { unsupported("Seek"); }
  bool noMatch() const override { return false; }
  void addNew() override { unsupported("AddNew"); }
  void edit() override { unsupported("Edit"); }
  void update() override { unsupported("Update"); }
  void cancelUpdate() override { unsupported("CancelUpdate"); }
  void deleteCurrent() override { unsupported("Delete"); }
  EditMode editMode() const override { return EditMode::None; }

 private:
  // One value as the engine gave it; texts live in texts_.
  struct Cell {
    std::uint8_t type;
    union {
      std::int64_t i;
      double d;
      struct {
        std::uint32_t off, len;
      } text;
    };
  };

  // The columns and every row of the statement, bound with `params`.
  void read(Stmt& s, const std::vector<Value>& params) {
    s.bindAll(params);
    // The first step comes before the columns are read: a statement kept from before a change
    // of the table is prepared again by it, with the columns the table has now.
    bool more = s.step();
    int n = s.columns();
    columns_ = std::make_unique<QueryColumns>(s.get());
    fields_ = columns_->fields;
    for (int i = n - 1; i >= 0; --i) byName_[sys::toLower(fields_[i].name)] = i;
    sqlite3_stmt* st = s.get();
    for (; more; more = s.step()) {
      for (int i = 0; i < n; ++i) {
        Cell& cell = next();
        cell.type = static_cast<std::uint8_t>(sqlite3_column_type(st, i));
        switch (cell.type) {
          case SQLITE_INTEGER:
            cell.i = sqlite3_column_int64(st, i);
            break;
          case SQLITE_FLOAT:
            cell.d = sqlite3_column_double(st, i);
            break;
          case SQLITE_NULL:
            cell.i = 0;
            break;
          default: {
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            cell.type = SQLITE_TEXT;
            cell.text.off = static_cast<std::uint32_t>(texts_.size());
            cell.text.len = static_cast<std::uint32_t>(sqlite3_column_bytes(st, i));
            texts_.append(p ? p : "", cell.text.len);
          }
        }
      }
    }
    rows_ = n ? static_cast<long>(cellCount_ / n) : 0;
  }

  void check() const {
    if (!open_) closed();
  }
  // Cells are kept in blocks small enough for the heap to reuse from one query to the next:
  // one large array would be mapped afresh (and faulted in page by page) for every query.
  static constexpr size_t kBlock = 4096;
  Cell& next() {
    if (cellCount_ % kBlock == 0) blocks_.push_back(std::make_unique_for_overwrite<Cell[]>(kBlock));
    return blocks_.back()[cellCount_++ % kBlock];
  }
  const Cell& cell(size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

  std::string sql_;
  bool open_ = true;
  std::unique_ptr<QueryColumns> columns_;
  std::vector<FieldDef> fields_;
  std::unordered_map<std::string, int> byName_;
  std::vector<std::unique_ptr<Cell[]>> blocks_;
  size_t cellCount_ = 0;
  std::string texts_;
  long rows_ = 0;
  long pos_ = 0;
  std::string noIndex_;
};

}  // namespace

QueryColumns::QueryColumns(sqlite3_stmt* s) {
  const int n = sqlite3_column_count(s);
  for (int i = 0; i < n; ++i) {
    FieldDef f;
    const char* nm = sqlite3_column_name(s, i);
    f.name = nm ? nm : "";
    const char* decl = sqlite3_column_decltype(s, i);
    typed.push_back(decl && typeFromDecl(decl, f));
    if (!typed.back()) f.type = FieldType::Double;
    fields.push_back(f);
  }
}

Value QueryColumns::value(int col, int type, std::int64_t i, double d, std::string_view text) const {
  const FieldDef* f = typed[col] ? &fields[col] : nullptr;
  switch (type) {
    case SQLITE_NULL:
      return {};
    case SQLITE_TEXT:
      return Value(text);
    case SQLITE_INTEGER:
      if (f && f->type == FieldType::YesNo) return Value(i != 0);
      if (f && f->type == FieldType::Single) return Value(static_cast<float>(i));
      if (f && f->type == FieldType::Double) return Value(static_cast<double>(i));
      return Value(i);
    default:
      if (f && f->type == FieldType::YesNo) return Value(d != 0);
      if (f && f->type == FieldType::Single) return Value(static_cast<float>(d));
      return Value(d);
  }
}

std::shared_ptr<RecordsetImpl> openTableCursor(const std::shared_ptr<Connection>& c, std::string_view table) {
  auto cursor = std::make_shared<TableCursor>(c, table);
  c->addUser(cursor);
  return cursor;
}

std::shared_ptr<RecordsetImpl> openQueryRows(const std::shared_ptr<Connection>& c, std::string_view sql,
                                             const std::vector<Value>& params) {
  auto rows = std::make_shared<QueryRows>(c, sql, params);
  c->addUser(rows);
  return rows;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------

detail::RecordsetImpl& Recordset::impl() const {
  if (!impl_) throw Error(err::kObjectClosed, "The recordset is not open.");
  return *impl_;
}

bool Recordset::isOpen() const { return impl_ && impl_->isOpen(); }
void Recordset::close() {
  if (impl_) impl_->close();
}
bool Recordset::isTable() const { return impl().isTable(); }
const std::string& Recordset::name() const { return impl().name(); }
void Recordset::moveFirst() { impl().moveFirst(); }
void Recordset::moveLast() { impl().moveLast(); }
void Recordset::moveNext() { impl().moveNext(); }
void Recordset::movePrevious() { impl().movePrevious(); }
bool Recordset::bof() const { return impl().bof(); }
bool Recordset::eof() const { return impl().eof(); }
long Recordset::recordCount() { return impl().recordCount(); }
double Recordset::percentPosition() { return impl().percentPosition(); }
const std::vector<FieldDef>& Recordset::fields() const { return impl().fields(); }
int Recordset::fieldIndex(std::string_view name) const { return impl().fieldIndex(name); }

namespace {
int required(const detail::RecordsetImpl& r, std::string_view field) {
  int i = r.fieldIndex(field);
  if (i < 0)
    throw Error(err::kItemNotFound,
                "Item not found: no field '" + std::string(field) + "' in '" + r.name() + "'.");
  return i;
}
}  // namespace

Value Recordset::get(std::string_view field) { return impl().get(required(impl(), field)); }
Value Recordset::get(int index) { return impl().get(index); }
std::vector<Value> Recordset::column(std::string_view field) {
  return impl().column(required(impl(), field));
}
void Recordset::set(std::string_view field, const Value& v) { impl().set(required(impl(), field), v); }
void Recordset::set(int index, const Value& v) { impl().set(index, v); }
void Recordset::setIndex(std::string_view indexName) { impl().setIndex(indexName); }
const std::string& Recordset::index() const { return impl().index(); }
void Recordset::seek(const std::vector<Value>& keys) { impl().seek(keys); }
bool Recordset::noMatch() const { return impl().noMatch(); }
void Recordset::addNew() { impl().addNew(); }
void Recordset::edit() { impl().edit(); }
void Recordset::update() { impl().update(); }
void Recordset::cancelUpdate() { impl().cancelUpdate(); }
void Recordset::deleteCurrent() { impl().deleteCurrent(); }
EditMode Recordset::editMode() const { return impl().editMode(); }

// ---------------------------------------------------------------------------------------------

const std::vector<FieldDef>& QueryRow::fields() const { return columns_.fields; }

// A row's fields are read through the engine's value of the field: one call into the engine
// (which takes the connection's lock) a field, however many reads of it follow. The row is read
// on the thread that steps it.
Value QueryRow::get(int i) const {
  detail::checkQueryField(i, columns_.fields);
  sqlite3_value* v = sqlite3_column_value(s_, i);
  // Read as the whole query's rows are read when they are kept: a blob is read as its text.
  switch (const int type = sqlite3_value_type(v)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return columns_.value(i, type, sqlite3_value_int64(v), 0, {});
    case SQLITE_FLOAT:
      return columns_.value(i, type, 0, sqlite3_value_double(v), {});
    default: {
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const auto len = static_cast<size_t>(sqlite3_value_bytes(v));
      return columns_.value(i, SQLITE_TEXT, 0, 0, p ? std::string_view(p, len) : std::string_view());
    }
  }
}

bool QueryRow::number(int i, float& out) const {
  detail::checkQueryField(i, columns_.fields);
  sqlite3_value* v = sqlite3_column_value(s_, i);
  const int type = sqlite3_value_type(v);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return false;
  // What QueryColumns::value makes of the number, then Value::toFloat: a Yes/No field gives no
  // number, a Single field its 32-bit value, any other field the number as a double.
  const FieldType t = columns_.typed[i] ? columns_.fields[i].type : FieldType::Double;
  if (t == FieldType::YesNo) return false;
  if (type == SQLITE_INTEGER) {
    const std::int64_t n = sqlite3_value_int64(v);
    out = t == FieldType::Single ? static_cast<float>(n) : Value(static_cast<double>(n)).toFloat();
  } else {
    const double d = sqlite3_value_double(v);
    out = t == FieldType::Single ? static_cast<float>(d) : Value(d).toFloat();
  }
  return true;
}

bool QueryRow::text(int i, std::string_view& out) const {
  detail::checkQueryField(i, columns_.fields);
  sqlite3_value* v = sqlite3_column_value(s_, i);
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      return false;
    default: {
      auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const auto len = static_cast<size_t>(sqlite3_value_bytes(v));
      out = p ? std::string_view(p, len) : std::string_view();
      return true;
    }
  }
}

long Database::forEachRow(std::string_view sql, const std::vector<Value>& params,
                          const std::function<bool(const QueryRow&)>& visit) {
  detail::Connection& c = conn();
  c.checkBeforeRead();
  // The connection's prepared statement is taken out of its cache for the walk, so that a query
  // run by `visit` (even the same one) or a cache emptied meanwhile cannot reset it under us.
  const std::string key(sql);
  detail::Stmt s;
  if (auto it = c.cache.find(key); it != c.cache.end()) {
    s = std::move(it->second);
    c.cache.erase(it);
  } else {
    s = detail::Stmt(c.db, sql);
  }
  auto putBack = [&] {
    s.rewind();
    if (!c.db) return;
    if (c.cache.size() >= detail::Connection::kMaxCached) c.cache.clear();
    c.cache.insert_or_assign(key, std::move(s));
  };
  long n = 0;
  try {
    s.rewind();
    s.bindAll(params);
    if (s.step()) {
      const detail::QueryColumns columns(s.get());
      const QueryRow row(columns, s.get());
      do {
        ++n;
        if (!visit(row)) break;
      } while (s.step());
    }
  } catch (...) {
    putBack();
    throw;
  }
  putBack();
  // A save made by `visit` could not be written back into the file while the walk still read;
  // nor could another program's saves, made while this walk held the journal.
  if (c.saveRuns == 0 && c.txDepth == 0 && !c.readOnly && (c.wholeDue || c.journalHoldsPages()))
    c.makeWhole();
  return n;
}

}  // namespace dao
