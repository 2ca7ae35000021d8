// Table cursors and query result sets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/error.h"
#include "platform/dao/fields.h"
#include "platform/dao/value.h"

struct sqlite3_stmt;

namespace dao {

namespace detail {
class RecordsetImpl;
struct QueryColumns;
}  // namespace detail

enum class EditMode { None, Edit, AddNew };

// A recordset: either a table cursor (Database::openTable) or the rows of a query
// (Database::openQuery). Copies of a Recordset are the same cursor, as object references are.
//
// Position: a fresh recordset stands on its first row; BOF and EOF are both true when it has
// none. Moving past the last row gives EOF, past the first BOF; moving on from there, reading a
// field there, or moving first/last in an empty recordset throws Error(kNoCurrentRecord).
//
// Table cursors only: current index, seek, add-new/edit/update/delete. Without a current index
// the rows come in the order they were added; with one, in the order of its key columns. A table
// cursor follows changes that any cursor or statement of the same database makes, and those that
// other programs commit (checked when a walk starts: move first/last, seek, setIndex, count).
// Query result sets are read-only snapshots of the rows the query gave when it was opened.
class Recordset {
 public:
  Recordset() = default;
  explicit Recordset(std::shared_ptr<detail::RecordsetImpl> impl) : impl_(std::move(impl)) {}

  bool isOpen() const;
  void close();
  bool isTable() const;
  const std::string& name() const;  // table name, or the query's text

  // Navigation.
  void moveFirst();
  void moveLast();
  void moveNext();
  void movePrevious();
  bool bof() const;
  bool eof() const;
  long recordCount();
  // Position of the current row in the whole recordset, 0 to 100: (row number) * 100 / count,
  // rows numbered from 1; 0 at BOF and in an empty recordset, 100 at EOF.
  double percentPosition();

  // Fields of the current row (or of the row being added or edited), by name without regard to
  // letter case. An unknown name throws Error(kItemNotFound).
  const std::vector<FieldDef>& fields() const;
  int fieldIndex(std::string_view name) const;  // -1 when there is none
  Value get(std::string_view field);
  Value get(int index);
  // Assigns a field of the row being added or edited (outside add-new/edit:
  // Error(kUpdateWithoutEdit)); the value is converted to the field's type at once and refused
  // (nothing changes) when it does not fit: see coerce().
  void set(std::string_view field, const Value& v);
  void set(int index, const Value& v);
  // One field of every row, in the recordset's order (a table's current index), read in one
  // pass: for lists of a whole table, where walking the cursor would read every field of every
  // row. The current row does not move.
  std::vector<Value> column(std::string_view field);

  // Current index, by name as the table definition spells it ("" for none).
  void setIndex(std::string_view indexName);
  const std::string& index() const;
  // Seek on equal values of the first one, two ... or all key columns of the current index.
  // A match becomes the current row (the first in index order); otherwise noMatch() is true and
  // there is no current row (EOF).
  void seek(const std::vector<Value>& keys);
  bool noMatch() const;

  // Editing. addNew() starts a new row (all fields Null); edit() starts changing the current
  // row; update() stores it; cancelUpdate() drops it; moving drops it too. After storing a new
  // row the row that was current before addNew() stays current; an edited row stays current
  // (in its new place when its keys changed). deleteCurrent() removes the current row: reading
  // it afterwards throws Error(kRecordDeleted); moveNext() goes on with the row after it.
  void addNew();
  void edit();
  void update();
  void cancelUpdate();
  void deleteCurrent();
  EditMode editMode() const;

 private:
  detail::RecordsetImpl& impl() const;
  std::shared_ptr<detail::RecordsetImpl> impl_;
};

// The row a query stands on while Database::forEachRow hands it over: the row is read where the
// engine holds it, nothing is copied, and it is gone when the call returns.
class QueryRow {
 public:
  const std::vector<FieldDef>& fields() const;
  // Field `index` as Recordset::get gives it for the same query's rows (out of range:
  // Error(kItemNotFound)).
  Value get(int index) const;
  // The text field `index` holds, as get would give it but without a copy (valid until the
  // next row); false when the field holds no text (Null or a number).
  bool text(int index, std::string_view& out) const;
  // The number field `index` holds, as get(index).toFloat() gives it (a Single field its 32-bit
  // value, a number too large for one Error(kOverflow)), without making a text or a copy: false,
  // with `out` untouched, when get gives no number there (Null, a text, a Yes/No field).
  bool number(int index, float& out) const;

 private:
  friend class Database;
  QueryRow(const detail::QueryColumns& columns, sqlite3_stmt* s) : columns_(columns), s_(s) {}
  const detail::QueryColumns& columns_;
  sqlite3_stmt* s_;
};

}  // namespace dao
