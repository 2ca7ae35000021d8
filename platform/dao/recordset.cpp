#include "platform/dao/recordset.h"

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

std::unordered_map<std::string, int> nameMap(const std::vector<FieldDef>& fields) {
  std::unordered_map<std::string, int> m;
  for (size_t i = 0; i < fields.size(); ++i) m.emplace(lower(fields[i].name), static_cast<int>(i));
  return m;
}

double percentOf(long pos, long n, bool deleted) {
  if (n <= 0 || pos < 0) return 0;
  if (pos >= n) return 100;
  return (deleted ? pos : pos + 1) * 100.0 / n;
}

// ---------------------------------------------------------------------------------------------
// Table cursor: the rowids of the table in the order of the current index (or of addition),
// with the key values of each row, kept in step with the table; rows are read when visited.

class TableCursor final : public RecordsetImpl, public std::enable_shared_from_this<TableCursor> {
 public:
  TableCursor(std::shared_ptr<Connection> c, std::string_view table) : c_(std::move(c)) {
    c_->check();
    loadSchema(table);
    loadRows();
    pos_ = 0;
  }

  void release() override {
    fetch_.reset();
    insert_.reset();
    updates_.clear();
    delete_.reset();
    open_ = false;
  }
  bool isOpen() const override { return open_ && c_->db; }
  void close() override { release(); }
  bool isTable() const override { return true; }
  const std::string& name() const override { return table_; }

  void moveFirst() override {
    sync(true);
    dropEdit();
    if (rowids_.empty()) noCurrent();
    pos_ = 0;
    deleted_ = false;
  }
  void moveLast() override {
    sync(true);
    dropEdit();
    if (rowids_.empty()) noCurrent();
    pos_ = size() - 1;
    deleted_ = false;
  }
  void moveNext() override {
    sync(false);
    dropEdit();
    if (deleted_) {
      deleted_ = false;
      return;
    }
    if (eof()) noCurrent();
    ++pos_;
  }
  void movePrevious() override {
    sync(false);
    dropEdit();
    if (deleted_) {
      deleted_ = false;
      --pos_;
      return;
    }
    if (bof()) noCurrent();
    --pos_;
  }
  bool bof() const override { return rowids_.empty() || pos_ < 0; }
  bool eof() const override { return rowids_.empty() || pos_ >= size(); }
  long recordCount() override {
    sync(true);
    return size();
  }
  double percentPosition() override {
    sync(false);
    return percentOf(pos_, size(), deleted_);
  }

  const std::vector<FieldDef>& fields() const override { return fields_; }
  int fieldIndex(std::string_view n) const override {
    auto it = byName_.find(lower(n));
    return it == byName_.end() ? -1 : it->second;
  }
  Value get(int i) override {
    sync(false);
    checkField(i);
    if (mode_ != EditMode::None) return buffer_[i];
    return currentRow()[i];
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
    sync(true);
    dropEdit();
    if (n.empty()) {
      index_.clear();
      keyCols_.clear();
    } else {
      const IndexDef* found = nullptr;
      for (const auto& ix : indexes_)
        if (compareNoCase(ix.name, n) == 0) found = &ix;
      if (!found)
        throw Error(err::kItemNotFound, "The table '" + table_ + "' has no index '" + std::string(n) + "'.");
      index_ = found->name;
      keyCols_.clear();
      for (const auto& f : found->fields) keyCols_.push_back(fieldIndex(f));
    }
    loadRows();
    pos_ = 0;
    deleted_ = false;
  }
  const std::string& index() const override { return index_; }

  void seek(const std::vector<Value>& keys) override {
    sync(true);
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
    auto cmpPrefix = [&](long i) {
      for (size_t j = 0; j < probe.size(); ++j) {
        int c = compareKey(keys_[i * k + j], probe[j]);
        if (c) return c;
      }
      return 0;
    };
    long lo = 0, hi = size();
    while (lo < hi) {
      long mid = (lo + hi) / 2;
      if (cmpPrefix(mid) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    deleted_ = false;
    if (lo < size() && cmpPrefix(lo) == 0) {
      pos_ = lo;
      noMatch_ = false;
    } else {
      pos_ = size();
      noMatch_ = true;
    }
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
    buffer_ = currentRow();
    changed_.assign(fields_.size(), false);
    editRowid_ = rowids_[pos_];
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
    if (deleted_) deletedRecord();
    if (bof() || eof()) noCurrent();
    if (!delete_) delete_ = Stmt(c_->db, "DELETE FROM " + quoteId(table_) + " WHERE rowid = ?");
    delete_.rewind();
    delete_.bind(1, Value(rowids_[pos_]));
    delete_.step();
    delete_.rewind();
    eraseAt(pos_);
    deleted_ = true;
    cacheValid_ = false;
    seenGen_ = c_->gen(lname_);
  }
  EditMode editMode() const override { return mode_; }

 private:
  long size() const { return static_cast<long>(rowids_.size()); }
  size_t k() const { return keyCols_.size(); }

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

  void loadSchema(std::string_view table) {
    TableDef def = readTableDef(c_->db, table);
    table_ = def.name;
    lname_ = lower(table_);
    fields_ = std::move(def.fields);
    indexes_ = std::move(def.indexes);
    byName_ = nameMap(fields_);
    schemaSeen_ = c_->schemaEpoch;
    fetch_.reset();
    insert_.reset();
    updates_.clear();
    delete_.reset();
    if (!index_.empty()) {
      const IndexDef* found = nullptr;
      for (const auto& ix : indexes_)
        if (compareNoCase(ix.name, index_) == 0) found = &ix;
      keyCols_.clear();
      if (found) {
        for (const auto& f : found->fields) keyCols_.push_back(fieldIndex(f));
      } else {
        index_.clear();
      }
    }
  }

  // Reads the rowids (and keys) in cursor order.
  void loadRows() {
    rowids_.clear();
    keys_.clear();
    std::string sql = "SELECT rowid";
    std::string order;
    for (int col : keyCols_) {
      sql += ", " + quoteId(fields_[col].name);
      order += quoteId(fields_[col].name) + ", ";
    }
    sql += " FROM " + quoteId(table_) + " ORDER BY " + order + "rowid";
    Stmt s(c_->db, sql);
    while (s.step()) {
      rowids_.push_back(sqlite3_column_int64(s.get(), 0));
      for (size_t j = 0; j < keyCols_.size(); ++j)
        keys_.push_back(readColumn(s.get(), int(j) + 1, &fields_[keyCols_[j]]));
    }
    seenEpoch_ = c_->epoch;
    seenGen_ = c_->gen(lname_);
    cacheValid_ = false;
  }

  // Keeps the cursor in step with changes made elsewhere, keeping its place.
  void sync(bool pollOthers) {
    if (!open_ || !c_->db) closed();
    if (pollOthers) c_->poll();
    bool schemaChanged = c_->schemaEpoch != schemaSeen_;
    if (!schemaChanged && c_->epoch == seenEpoch_ && c_->gen(lname_) == seenGen_) return;
    // Where are we: a row (by rowid and keys), BOF or EOF.
    enum class At { Bof, Eof, Row } at = At::Row;
    std::int64_t rowid = 0;
    std::vector<Value> keys;
    if (pos_ < 0)
      at = At::Bof;
    else if (pos_ >= size())
      at = At::Eof;
    else {
      rowid = rowids_[pos_];
      keys.assign(keys_.begin() + pos_ * k(), keys_.begin() + (pos_ + 1) * k());
    }
    if (schemaChanged) {
      dropEdit();
      loadSchema(table_);
      if (keys.size() != k()) keys.clear();
    }
    loadRows();
    if (at == At::Bof)
      pos_ = -1;
    else if (at == At::Eof)
      pos_ = size();
    else {
      long p = keys.size() == k() ? lowerBound(keys, rowid) : 0;
      if (p < size() && rowids_[p] == rowid) {
        pos_ = p;
      } else {
        auto it = std::find(rowids_.begin(), rowids_.end(), rowid);
        if (it != rowids_.end()) {
          pos_ = it - rowids_.begin();
        } else if (!deleted_) {
          // Someone else deleted the current row: it reads as deleted, moveNext goes on after it.
          pos_ = p;
          deleted_ = true;
          dropEdit();
        } else {
          pos_ = p;
        }
      }
    }
  }

  // First position whose (keys, rowid) is not less than the given ones.
  long lowerBound(const std::vector<Value>& keys, std::int64_t rowid) const {
    long lo = 0, hi = size();
    while (lo < hi) {
      long mid = (lo + hi) / 2;
      int c = 0;
      for (size_t j = 0; j < k() && !c; ++j) c = compareKey(keys_[mid * k() + j], keys[j]);
      if (!c) c = rowids_[mid] < rowid ? -1 : (rowids_[mid] > rowid ? 1 : 0);
      if (c < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  void insertAt(long p, std::int64_t rowid, const std::vector<Value>& keys) {
    rowids_.insert(rowids_.begin() + p, rowid);
    keys_.insert(keys_.begin() + p * k(), keys.begin(), keys.end());
  }
  void eraseAt(long p) {
    rowids_.erase(rowids_.begin() + p);
    keys_.erase(keys_.begin() + p * k(), keys_.begin() + (p + 1) * k());
  }
  std::vector<Value> keysOf(const std::vector<Value>& row) const {
    std::vector<Value> keys;
    for (int col : keyCols_) keys.push_back(row[col]);
    return keys;
  }

  const std::vector<Value>& currentRow() {
    if (deleted_) deletedRecord();
    if (bof() || eof()) noCurrent();
    std::int64_t rowid = rowids_[pos_];
    if (cacheValid_ && cacheRowid_ == rowid) return cache_;
    if (!fetch_) fetch_ = Stmt(c_->db, "SELECT * FROM " + quoteId(table_) + " WHERE rowid = ?");
    fetch_.rewind();
    fetch_.bind(1, Value(rowid));
    if (!fetch_.step()) {
      fetch_.rewind();
      deletedRecord();
    }
    cache_.resize(fields_.size());
    int n = std::min<int>(fetch_.columns(), static_cast<int>(fields_.size()));
    for (int i = 0; i < n; ++i) cache_[i] = readColumn(fetch_.get(), i, &fields_[i]);
    fetch_.rewind();
    cacheRowid_ = rowid;
    cacheValid_ = true;
    return cache_;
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
    try {
      insert_.step();
    } catch (...) {
      insert_.rewind();
      throw;
    }
    insert_.rewind();
    std::int64_t rowid = sqlite3_last_insert_rowid(c_->db);
    std::vector<Value> keys = keysOf(buffer_);
    long p = lowerBound(keys, rowid);
    insertAt(p, rowid, keys);
    if (pos_ >= 0 && p <= pos_) ++pos_;
    seenGen_ = c_->gen(lname_);
    dropEdit();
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
    try {
      s.step();
    } catch (...) {
      s.rewind();
      throw;
    }
    s.rewind();
    if (sqlite3_changes(c_->db) == 0) {
      dropEdit();
      deletedRecord();
    }
    bool keyChanged = false;
    for (int col : keyCols_) keyChanged = keyChanged || changed_[col];
    if (keyChanged) {
      long p = pos_;
      if (p < 0 || p >= size() || rowids_[p] != editRowid_)
        p = std::find(rowids_.begin(), rowids_.end(), editRowid_) - rowids_.begin();
      if (p < size()) eraseAt(p);
      std::vector<Value> keys = keysOf(buffer_);
      long q = lowerBound(keys, editRowid_);
      insertAt(q, editRowid_, keys);
      pos_ = q;
      deleted_ = false;
    }
    cacheValid_ = false;
    seenGen_ = c_->gen(lname_);
    dropEdit();
  }

  std::shared_ptr<Connection> c_;
  bool open_ = true;
  std::string table_, lname_;
  std::vector<FieldDef> fields_;
  std::vector<IndexDef> indexes_;
  std::unordered_map<std::string, int> byName_;
  std::uint64_t schemaSeen_ = 0, seenEpoch_ = 0, seenGen_ = 0;

  std::string index_;
  std::vector<int> keyCols_;
  std::vector<std::int64_t> rowids_;
  std::vector<Value> keys_;  // keyCols_.size() values per row

  long pos_ = 0;
  bool deleted_ = false;
  bool noMatch_ = false;

  EditMode mode_ = EditMode::None;
  std::vector<Value> buffer_;
  std::vector<bool> changed_;
  std::int64_t editRowid_ = 0;

  std::vector<Value> cache_;
  std::int64_t cacheRowid_ = 0;
  bool cacheValid_ = false;

  Stmt fetch_, insert_, delete_;
  std::unordered_map<std::string, Stmt> updates_;
};

// ---------------------------------------------------------------------------------------------
// Query rows: read whole when opened.

class QueryRows final : public RecordsetImpl {
 public:
  QueryRows(const std::shared_ptr<Connection>& c, std::string_view sql, const std::vector<Value>& params)
      : sql_(sql) {
    c->check();
    Stmt s(c->db, sql);
    s.bindAll(params);
    int n = s.columns();
    for (int i = 0; i < n; ++i) {
      FieldDef f;
      const char* nm = sqlite3_column_name(s.get(), i);
      f.name = nm ? nm : "";
      const char* decl = sqlite3_column_decltype(s.get(), i);
      typed_.push_back(decl && typeFromDecl(decl, f));
      if (!typed_.back()) f.type = FieldType::Double;
      fields_.push_back(f);
    }
    for (int i = n - 1; i >= 0; --i) byName_[lower(fields_[i].name)] = i;
    while (s.step()) {
      for (int i = 0; i < n; ++i)
        values_.push_back(readColumn(s.get(), i, typed_[i] ? &fields_[i] : nullptr));
    }
    rows_ = n ? static_cast<long>(values_.size() / n) : 0;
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
    auto it = byName_.find(lower(n));
    return it == byName_.end() ? -1 : it->second;
  }
  Value get(int i) override {
    check();
    if (i < 0 || i >= static_cast<int>(fields_.size()))
      throw Error(err::kItemNotFound, "No field number " + std::to_string(i) + " in the query.");
    if (bof() || eof()) noCurrent();
    return values_[pos_ * fields_.size() + i];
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
  void check() const {
    if (!open_) closed();
  }
  std::string sql_;
  bool open_ = true;
  std::vector<FieldDef> fields_;
  std::vector<bool> typed_;
  std::unordered_map<std::string, int> byName_;
  std::vector<Value> values_;
  long rows_ = 0;
  long pos_ = 0;
  std::string noIndex_;
};

}  // namespace

std::shared_ptr<RecordsetImpl> openTableCursor(const std::shared_ptr<Connection>& c, std::string_view table) {
  auto cursor = std::make_shared<TableCursor>(c, table);
  c->users.push_back(cursor);
  return cursor;
}

std::shared_ptr<RecordsetImpl> openQueryRows(const std::shared_ptr<Connection>& c, std::string_view sql,
                                             const std::vector<Value>& params) {
  auto rows = std::make_shared<QueryRows>(c, sql, params);
  c->users.push_back(rows);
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

}  // namespace dao
