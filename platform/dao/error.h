// Errors of the database layer.
#pragma once

#include <stdexcept>
#include <string>

namespace dao {

// Error numbers. The programs' error traps test a few of them by number (no current record,
// duplicate key, missing object, wrong password, unknown format), so they keep the numbers
// the desktop database engine used for the same conditions.
namespace err {
inline constexpr int kOverflow = 6;               // a number does not fit the field's type
inline constexpr int kTypeMismatch = 13;          // a value read as a type it cannot be turned into
inline constexpr int kInvalidArgument = 5;        // a call with arguments that make no sense
inline constexpr int kObjectNotFound = 3011;      // no table of that name
inline constexpr int kTableExists = 3010;         // a table of that name is already there
inline constexpr int kNoCurrentIndex = 3019;      // seek without a current index
inline constexpr int kUpdateWithoutEdit = 3020;   // update or field assignment outside add-new/edit
inline constexpr int kNoCurrentRecord = 3021;     // BOF, EOF, empty table, failed seek
inline constexpr int kDuplicateKey = 3022;        // a unique index would hold a key twice
inline constexpr int kFileNotFound = 3024;        // the database file does not exist
inline constexpr int kBadPassword = 3031;         // wrong password (or not an encrypted database)
inline constexpr int kFileInUse = 3045;           // the file is locked by another user
inline constexpr int kFieldTooSmall = 3163;       // a text longer than the field's size
inline constexpr int kRecordDeleted = 3167;       // the current record has been deleted
inline constexpr int kFieldExists = 3191;         // a field name given twice
inline constexpr int kNotSupported = 3251;        // operation not supported by this kind of recordset
inline constexpr int kItemNotFound = 3265;        // no field or index of that name
inline constexpr int kIndexExists = 3284;         // an index of that name is already there
inline constexpr int kSyntaxError = 3292;         // a statement the engine cannot read
inline constexpr int kUnrecognizedFormat = 3343;  // not a database file at all
inline constexpr int kDamaged = 3049;             // a page of the file fails its check or is malformed
inline constexpr int kObjectClosed = 3420;        // database or recordset already closed
inline constexpr int kConversion = 3421;          // a value that cannot be stored in the field
inline constexpr int kReadOnly = 3027;            // writing through a read-only database (or file)
inline constexpr int kDiskFull = 3026;            // no room on the disk holding the file
inline constexpr int kFileReplaced = 3044;        // the file at the path is no longer the one open
inline constexpr int kEngine = 3146;              // any other failure reported by the engine
}  // namespace err

class Error : public std::runtime_error {
 public:
  Error(int number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}

  int number() const { return number_; }
  const std::string& description() const { return description_; }
  bool isNoCurrentRecord() const { return number_ == err::kNoCurrentRecord; }

 private:
  int number_;
  std::string description_;
};

// True when `e` is the no-current-record error (reading or moving past either end, an empty
// table, a failed seek).
inline bool isNoCurrentRecord(const std::exception& e) {
  auto* d = dynamic_cast<const Error*>(&e);
  return d && d->isNoCurrentRecord();
}

}  // namespace dao
