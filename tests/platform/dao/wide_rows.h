// What the tests of write-backs share: a project with a table of wide rows, and saves of many of
// them, as large as a whole batch run's or a big field book's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "journal_files.h"
#include "platform/dao/database.h"
#include "rewrite_helpers.h"
#include "temp_folder.h"

namespace widerows {

namespace fs = std::filesystem;

// Rows of about 700 bytes: 8,000 of them are a save as large as a whole batch run's or a big
// field book's.
inline dao::TableDef wideRows() {
  using dao::FieldType;
  return {
      "Wide", {{"A", FieldType::Text, 255}, {"B", FieldType::Text, 255}, {"C", FieldType::Text, 255}}, {}};
}

inline std::string wideText(int row, char part) {
  std::string t = std::to_string(row) + part;
  t.resize(233, static_cast<char>('a' + row % 26));
  return t;
}

// A project of 30 readings and an empty table of wide rows, saved once (it has its mark).
inline void makeProject(const fs::path& file) {
  dao::Database made = journalfiles::makeFile(file, 30);
  made.createTable(wideRows());
  rewrite::saveOnce(made, "00-000", 101);
}

inline std::int64_t countOf(dao::Database& db, const char* table) {
  return db.openQuery(std::string("SELECT count(*) FROM ") + table).get(0).toInt();
}

// Adds `rows` wide rows, numbered from `first`, in one save.
inline void addWideRows(dao::Database& db, int first, int rows) {
  dao::Transaction t(db);
  std::string texts[3];  // stay as set until the next row is asked for
  db.insertRows("Wide", {"A", "B", "C"}, static_cast<size_t>(rows), [&](size_t i, dao::RowValues& v) {
    const int r = first + static_cast<int>(i);
    for (int f = 0; f < 3; ++f) {
      texts[f] = wideText(r, static_cast<char>('a' + f));
      v.set(f, texts[f]);
    }
  });
  t.commit();
}

// A project of many pages with a tail (see heldsteps::makeProjectWithATail): kTailRows wide rows
// numbered from kTailFrom at the file's end, after the first kTailAfter rows of the table.
constexpr int kTailFrom = 1000, kTailRows = 400, kTailAfter = 300;
// The tail written anew holds other rows, numbered from here.
constexpr int kTailAgainFrom = 2000;

// Writes anew every page of the wide rows at the file's end, in one save: they are deleted, and as
// many other rows added in their place, so that every page from theirs on goes into the journal.
inline void writeTheTailAnew(dao::Database& db) {
  dao::Transaction t(db);
  db.execute("DELETE FROM Wide WHERE rowid > ?", {dao::Value(kTailAfter)});
  addWideRows(db, kTailAgainFrom, kTailRows);
  t.commit();
}

// How many rows of the tail are those writeTheTailAnew added (each row's first text begins with its
// number).
inline std::int64_t tailRowsWrittenAnew(dao::Database& db) {
  return db
      .openQuery("SELECT count(*) FROM Wide WHERE rowid > ? AND substr(A, 1, 4) = CAST(rowid + ? AS TEXT)",
                 {dao::Value(kTailAfter), dao::Value(kTailAgainFrom - kTailAfter - 1)})
      .get(0)
      .toInt();
}

// A project (makeProject) in a folder of its own, and a copy of it saved once elsewhere, as the
// bytes `cp` would put in its place and as its readings.
struct ProjectAndCopy {
  TempFolder dir;
  fs::path file = dir / "Road.mdb";
  std::string copy;
  std::vector<std::string> copyRows;
  ProjectAndCopy() {
    makeProject(file);
    const fs::path elsewhere = rewrite::savedOnceElsewhere(file, dir / "elsewhere");
    copy = journalfiles::contentOf(elsewhere);
    copyRows = journalfiles::readingsOf(elsewhere);
  }
};

// What the file alone holds once every program has closed it (read from a copy of it alone): its
// number of wide rows and its readings.
inline std::pair<std::int64_t, std::vector<std::string>> storedAlone(const fs::path& file) {
  dao::Database alone = dao::Database::open(journalfiles::copyAlone(file, file.parent_path() / "alone"), kPw);
  return {countOf(alone, "Wide"), journalfiles::readingsOf(alone)};
}

}  // namespace widerows
