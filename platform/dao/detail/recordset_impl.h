// Internal: the two kinds of recordset behind dao::Recordset.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/detail/connection.h"
#include "platform/dao/recordset.h"

namespace dao::detail {

class RecordsetImpl : public Releasable {
 public:
  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  virtual bool isTable() const = 0;
  virtual const std::string& name() const = 0;

  virtual void moveFirst() = 0;
  virtual void moveLast() = 0;
  virtual void moveNext() = 0;
  virtual void movePrevious() = 0;
  virtual bool bof() const = 0;
  virtual bool eof() const = 0;
  virtual long recordCount() = 0;
  virtual double percentPosition() = 0;

  virtual const std::vector<FieldDef>& fields() const = 0;
  virtual int fieldIndex(std::string_view name) const = 0;
  virtual Value get(int index) = 0;
  virtual void set(int index, const Value& v) = 0;
  virtual std::vector<Value> column(int index) = 0;

  virtual void setIndex(std::string_view name) = 0;
  virtual const std::string& index() const = 0;
  virtual void seek(const std::vector<Value>& keys) = 0;
  virtual bool noMatch() const = 0;

  virtual void addNew() = 0;
  virtual void edit() = 0;
  virtual void update() = 0;
  virtual void cancelUpdate() = 0;
  virtual void deleteCurrent() = 0;
  virtual EditMode editMode() const = 0;
};

// The columns of a query as its statement gives them, read after its first step (a statement
// kept from before a change of a table is prepared again by that step). A column without a
// declared type reads as the engine stored it.
struct QueryColumns {
  std::vector<FieldDef> fields;
  std::vector<bool> typed;
  explicit QueryColumns(sqlite3_stmt* s);
  // A value as the engine stored it (`type` SQLITE_INTEGER: `i`, SQLITE_FLOAT: `d`, SQLITE_TEXT:
  // `text`), read as column `col`'s field type when it has one.
  Value value(int col, int type, std::int64_t i, double d, std::string_view text) const;
};

std::shared_ptr<RecordsetImpl> openTableCursor(const std::shared_ptr<Connection>& c, std::string_view table);
std::shared_ptr<RecordsetImpl> openQueryRows(const std::shared_ptr<Connection>& c, std::string_view sql,
                                             const std::vector<Value>& params);

// Fields and indexes of a table as stored; throws kObjectNotFound when there is no such table.
TableDef readTableDef(sqlite3* db, std::string_view table);
// Name of the engine's index for index `index` of table `table` (index names are per table).
std::string engineIndexName(std::string_view table, std::string_view index);

}  // namespace dao::detail
