#include "tests/fuzz/support/database_input.h"

#include <sqlite3.h>

#include <string>

#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "tests/fuzz/support/fuzz.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// A raw key: used as it is, without deriving one from a password.
constexpr const char* kRawKey = "x'5bd1c4d00e7f3a9e6f1d2c48b0a7e3f91c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f'";

void removeWithJournals(const fs::path& file) {
  std::error_code ec;
  for (const char* tail : {"", "-wal", "-shm", "-journal"}) fs::remove(file.string() + tail, ec);
}

bool exec(sqlite3* db, const char* sql, const std::string& a = {}, const std::string& b = {}) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
  if (!a.empty()) sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
  if (!b.empty()) sqlite3_bind_text(st, 2, b.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

// Copies the plain database into an encrypted one under the raw key.
bool encrypt(const fs::path& plain, const fs::path& file) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(plain.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            exec(db, "ATTACH DATABASE ? AS enc KEY ?", file.string(), kRawKey) &&
            exec(db, "SELECT sqlcipher_export('enc')");
  if (ok) ok = exec(db, "DETACH DATABASE enc");
  sqlite3_close_v2(db);
  return ok;
}

}  // namespace

void useFuzzFolderAsProgramFolder() { sys::setProgramFolder(folder()); }

bool writeDatabase(const fs::path& file, std::string_view input) {
  removeWithJournals(file);
  const fs::path keys = sys::programFolder() / dbkeys::kFileName;
  static constexpr std::string_view kPlain("SQLite format 3\0", 16);
  if (input.substr(0, kPlain.size()) != kPlain) {
    std::error_code ec;
    fs::remove(keys, ec);
    writeInput(file, input);
    return true;
  }
  const fs::path plain = folder() / "plain.db";
  removeWithJournals(plain);
  writeInput(plain, input);
  const bool ok = encrypt(plain, file);
  removeWithJournals(plain);
  if (!ok) return false;
  std::string lines;
  for (const char* name : {"Project", "LoginStore", "FieldBook", "Converter"})
    lines += std::string(name) + "=" + kRawKey + "\n";
  writeInput(keys, lines);
  return true;
}

}  // namespace fuzz
