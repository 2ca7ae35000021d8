/*
 * Loads the LSect, CSect and NLay rows of a project into memory, then times how fast the same
 * values go back in through prepared SQLite inserts. Reading, copying the template, preparing
 * statements and grouping rows all finish before the clocks start, so the measured span holds only
 * binds, steps, commits and one checkpoint. The gathered sections merely point into the loaded
 * tables, which must therefore stay alive and unchanged until the writing ends. The text dump uses
 * the same connection and statement wrappers.
 */
#include "bench/batch/storage_floor.h"

#include <sqlite3.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace benchsupport {

namespace {

namespace fs = std::filesystem;

// The message comes from the connection's latest error, so call this before any other call on that
// connection replaces it.
[[noreturn]] void fail(sqlite3* db, const std::string& what) {
  throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

struct Db {
  sqlite3* db = nullptr;
  Db(const fs::path& file, const std::string& password) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      fail(db, "open " + file.string());
    // The key must be set before the first statement reads an encrypted page. A wrong key shows up
    // only when a later statement reads the file.
    sqlite3_key(db, password.data(), static_cast<int>(password.size()));
    sqlite3_busy_timeout(db, 5000);
    // The settings the program's database layer opens a project with.
    exec("PRAGMA cache_size = -32768");
    // With WAL and FULL together, each commit syncs the journal, so every section written pays for
    // its own sync.
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = FULL");
  }
  // Moves the journal's content into the file and cuts the journal to zero length before closing.
  // Results are ignored because a destructor must not throw.
  ~Db() {
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
  }
};

struct Stmt {
  sqlite3_stmt* s = nullptr;
  Stmt(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(db, sql);
  }
  ~Stmt() { sqlite3_finalize(s); }
};

struct ValueFree {
  void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using Row = std::vector<std::unique_ptr<sqlite3_value, ValueFree>>;

// The rows of one table, grouped by the text of its Chn column, in the order of the rowid.
struct Table {
  std::string name;
  std::vector<std::string> columns;
  std::map<std::string, std::vector<Row>> byChn;
};

// Column names come from the table itself, so the insert built later matches whatever columns the
// project has. Chn is found without regard to case, and a table lacking it is refused.
Table readTable(sqlite3* db, const std::string& name) {
  Table t{name, {}, {}};
  Stmt s(db, "SELECT * FROM \"" + name + "\" ORDER BY rowid");
  const int n = sqlite3_column_count(s.s);
  int chn = -1;
  for (int i = 0; i < n; ++i) {
    t.columns.emplace_back(sqlite3_column_name(s.s, i));
    if (sqlite3_stricmp(t.columns.back().c_str(), "Chn") == 0) chn = i;
  }
  if (chn < 0) throw std::runtime_error(name + " has no Chn column");
  int rc;
  while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
    Row r;
    // A column value is valid only until the next step, so each is duplicated. The copies also
    // outlive the source connection.
    for (int i = 0; i < n; ++i) r.emplace_back(sqlite3_value_dup(sqlite3_column_value(s.s, i)));
    // Read as text only after the duplication, since the conversion may change the stored value's
    // type. A null Chn goes into the group with the empty key.
    const unsigned char* key = sqlite3_column_text(s.s, chn);
    t.byChn[key ? reinterpret_cast<const char*>(key) : ""].push_back(std::move(r));
  }
  // The loop also ends on an error, and without this check a partly read table would pass for a
  // complete one.
  if (rc != SQLITE_DONE) fail(db, "read " + name);
  return t;
}

// For table LSect with columns Chn and Grl this gives INSERT INTO "LSect" ("Chn", "Grl") VALUES
// (?, ?). The marks follow the order of the columns, which is also the order of the values in a
// Row.
std::string insertSql(const Table& t) {
  std::string cols, marks;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    cols += (i ? ", \"" : "\"") + t.columns[i] + "\"";
    marks += i ? ", ?" : "?";
  }
  return "INSERT INTO \"" + t.name + "\" (" + cols + ") VALUES (" + marks + ")";
}

using Section = std::vector<const std::vector<Row>*>;  // the rows of each table, or none

// The timed part on its own, so that a profile can be limited to it.
[[gnu::noinline]] void writeSections(sqlite3* db, const std::vector<Section>& sections,
                                     const std::vector<std::unique_ptr<Stmt>>& inserts, sqlite3_stmt* begin,
                                     sqlite3_stmt* commit, FloorRun& run) {
  // The reset makes the statement ready for its next use. It keeps the old bindings, which is
  // harmless because each row binds every parameter again.
  auto step = [&](sqlite3_stmt* s, int want) {
    if (sqlite3_step(s) != want) fail(db, sqlite3_sql(s));
    sqlite3_reset(s);
  };
  for (const auto& section : sections) {
    step(begin, SQLITE_DONE);
    for (size_t k = 0; k < section.size(); ++k) {
      if (!section[k]) continue;
      sqlite3_stmt* ins = inserts[k]->s;
      for (const Row& r : *section[k]) {
        // SQLite numbers parameters from 1, hence the shift from the zero-based column index.
        for (size_t i = 0; i < r.size(); ++i)
          if (sqlite3_bind_value(ins, static_cast<int>(i) + 1, r[i].get()) != SQLITE_OK) fail(db, "bind");
        step(ins, SQLITE_DONE);
        ++run.rows;
      }
    }
    step(commit, SQLITE_DONE);
    ++run.sections;
  }
}

}  // namespace

// Counts the time of all the process's threads, so over a span it can exceed the wall time. 2 s
// and 500,000,000 ns give 2.5.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

FloorRun writeStorageFloor(const fs::path& project, const fs::path& templ, const fs::path& scratch,
                           const std::string& password) {
  std::vector<Table> tables;
  {
    Db src(project, password);
    for (const char* name : {"LSect", "CSect", "NLay"}) tables.push_back(readTable(src.db, name));
  }
  fs::remove(scratch);
  fs::copy_file(templ, scratch);

  FloorRun run;
  Db out(scratch, password);
  // Declared after the connection so that the statements are finalized before it closes.
  std::vector<std::unique_ptr<Stmt>> inserts;
  for (const Table& t : tables) inserts.push_back(std::make_unique<Stmt>(out.db, insertSql(t)));
  Stmt begin(out.db, "BEGIN IMMEDIATE"), commit(out.db, "COMMIT");

  // The rows of each section, table by table, gathered before the clock starts.
  std::vector<Section> sections;
  // LSect decides which sections exist and its map gives their order, by the text of the chainage.
  // A table with no rows for a chainage gets a null entry, which the writer skips.
  for (const auto& section : tables[0].byChn) {
    auto& rows = sections.emplace_back();
    for (const Table& t : tables) {
      auto it = t.byChn.find(section.first);
      rows.push_back(it == t.byChn.end() ? nullptr : &it->second);
    }
  }

  const double cpuStart = processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  writeSections(out.db, sections, inserts, begin.s, commit.s, run);
  // The file is made whole once, at the end, as the batch's run of saves makes it.
  if (sqlite3_wal_checkpoint_v2(out.db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK)
    fail(out.db, "checkpoint");
  // Taken after the checkpoint, so the time includes moving the journal into the file.
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = processCpuSeconds() - cpuStart;
  return run;
}

void dumpProject(const fs::path& project, const std::string& password, const fs::path& out) {
  Db src(project, password);
  std::ofstream o(out, std::ios::binary);
  std::vector<std::string> tables;
  {
    // Sorting by name keeps the order of creation out of the comparison. The list is complete and
    // its statement finalized before any table is read.
    Stmt s(src.db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (sqlite3_step(s.s) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.s, 0)));
  }
  char buf[64];
  for (const std::string& t : tables) {
    o << "## " << t << "\n";
    Stmt s(src.db, "SELECT rowid, * FROM \"" + t + "\" ORDER BY rowid");
    const int n = sqlite3_column_count(s.s);
    while (sqlite3_step(s.s) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) {
        if (i) o << '|';
        switch (sqlite3_column_type(s.s, i)) {
          case SQLITE_NULL:
            o << "NULL";
            break;
          case SQLITE_INTEGER:
            o << sqlite3_column_int64(s.s, i);
            break;
          case SQLITE_FLOAT:
            // Seventeen significant digits tell any two different doubles apart: 0.1 is written as
            // 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(s.s, i));
            o << buf;
            break;
          default:
            o << '"' << reinterpret_cast<const char*>(sqlite3_column_text(s.s, i)) << '"';
        }
      }
      o << "\n";
    }
  }
}

}  // namespace benchsupport
