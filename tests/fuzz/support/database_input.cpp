#include "tests/fuzz/support/database_input.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/sys/sys.h"
#include "tests/fuzz/support/fuzz.h"
#include "tests/platform/dao/page_images.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// The plain form's key: a raw key (64 hex digits), used as it is, without deriving one from a
// password.
constexpr const char* kRawKey = "x'5bd1c4d00e7f3a9e6f1d2c48b0a7e3f91c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f'";
constexpr std::size_t kKeySize = 32;   // AES-256
constexpr std::size_t kSaltSize = 16;  // the first bytes of an encrypted file

// The encrypted form's pages: 1 KB, of which the last 48 bytes hold the page's IV, its MAC and
// fill.
constexpr std::size_t kPage = dao_test::kPageSize;
constexpr std::size_t kReserved = dao_test::kPageReserve;
constexpr std::string_view kPlainHeader("SQLite format 3\0", 16);

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "fuzz: %s\n", why.c_str());
  std::abort();
}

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

// Whether `key` opens `file`, every page of it read and its MAC checked (`check` true), or the
// pages of its schema (false).
bool opensWith(const fs::path& file, const std::string& key, bool check = false) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_key(db, key.data(), static_cast<int>(key.size())) == SQLITE_OK;
  if (ok && check) {
    sqlite3_stmt* st = nullptr;
    ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_ROW &&
         std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
  } else if (ok) {
    ok = exec(db, "SELECT count(*) FROM sqlite_master");
  }
  sqlite3_close_v2(db);
  return ok;
}

// A plain input laid out as the encrypted form's pages becomes the file the engine would write of
// them, here in a few microseconds a page (the engine's own copy of a database takes
// milliseconds, and copies only what it can read), damaged pages as they are. The IV and fill of
// each page, random when the engine writes, are the input's own bytes there: the engine reads
// them as the end of the page (a damaged page can point into them), so an input reads the same
// every time it is run.
std::string encryptedFile(std::string_view plain) {
  static const dao_test::RawKey key = dao_test::rawKey(kRawKey);
  static const dao_test::Salt salt = [] {
    dao_test::Salt s{};
    std::memcpy(s.data(), "road fuzz input!", s.size());
    return s;
  }();
  return dao_test::encryptPages(plain, key, salt);
}

// Whether a plain input is laid out as the encrypted form's pages (as the seeds are made): its
// header gives 1 KB pages with 48 bytes reserved at their end.
bool laidOutForPages(std::string_view plain) {
  constexpr std::size_t kPageSizeAt = 16, kReservedAt = 20;
  return plain.size() > kReservedAt && static_cast<unsigned char>(plain[kPageSizeAt]) == kPage >> 8 &&
         static_cast<unsigned char>(plain[kPageSizeAt + 1]) == (kPage & 255) &&
         static_cast<unsigned char>(plain[kReservedAt]) == kReserved;
}

// A plain input laid out otherwise is copied into an encrypted file by the engine, table for
// table (slower; a table it cannot read fails the copy). The attached file is made with the
// connection's flags: without leave to create, the attach fails.
bool exportTables(std::string_view input, const fs::path& file) {
  const fs::path plain = folder() / "plain.db";
  removeWithJournals(plain);
  writeInput(plain, input);
  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open_v2(plain.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
      exec(db, "ATTACH DATABASE ? AS enc KEY ?", file.string(), kRawKey) &&
      exec(db, "SELECT sqlcipher_export('enc')");
  if (ok) ok = exec(db, "DETACH DATABASE enc");
  sqlite3_close_v2(db);
  removeWithJournals(plain);
  return ok;
}

// The rounds the engine derives a key with from a password.
int engineRounds() {
  static const int rounds = [] {
    int n = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA cipher_default_kdf_iter", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    if (n <= 0) fail("the engine does not tell the rounds of its key derivation");
    return n;
  }();
  return rounds;
}

// The key the engine derives from `password` and `salt` (PBKDF2-HMAC-SHA1), as a raw key text.
std::string derive(const std::string& password, std::string_view salt) {
  unsigned char key[kKeySize];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        engineRounds(), EVP_sha1(), kKeySize, key) != 1)
    fail("cannot derive a key");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "x'";
  for (unsigned char b : key) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text + "'";
}

// The salt of an encrypted file (empty for a plain one or one too short to hold a salt).
std::string saltOf(std::string_view head) {
  if (head.size() < kSaltSize || head.substr(0, kPlainHeader.size()) == kPlainHeader) return {};
  return std::string(head.substr(0, kSaltSize));
}

std::string headOf(const fs::path& file) {
  std::string head(kPage, '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// The raw keys of the seeds, by kind and salt.
std::map<std::pair<dbkeys::Key, std::string>, std::string>& seedKeys() {
  static std::map<std::pair<dbkeys::Key, std::string>, std::string> keys;
  return keys;
}

const char* nameOf(dbkeys::Key kind) {
  switch (kind) {
    case dbkeys::Key::Project:
      return "Project";
    case dbkeys::Key::LoginStore:
      return "LoginStore";
    case dbkeys::Key::FieldBook:
      return "FieldBook";
    case dbkeys::Key::Converter:
      return "Converter";
  }
  return "";
}

// The programs' own password of `kind` (what a missing dbkeys.ini gives).
std::string ownPassword(dbkeys::Key kind) { return dbkeys::password(kind, folder() / "no-such-dbkeys.ini"); }

// The raw keys of the files the reader opens besides the input.
std::map<dbkeys::Key, std::string>& alongside() {
  static std::map<dbkeys::Key, std::string> keys;
  return keys;
}

// The raw key of `file`, encrypted with the programs' own password of `kind`, derived once.
const std::string& keyOf(const fs::path& file, dbkeys::Key kind) {
  static const std::string none;
  const std::string salt = saltOf(headOf(file));
  if (salt.empty()) return none;
  auto [at, added] = seedKeys().try_emplace({kind, salt});
  if (added) at->second = derive(ownPassword(kind), salt);
  return at->second;
}

// A file named on its own is a whole database (a template the build makes): the key derived
// here must open it, or the engine derives keys otherwise and every encrypted input would fail
// to open, unnoticed.
void mustOpen(const fs::path& file, dbkeys::Key kind) {
  const std::string& key = keyOf(file, kind);
  if (key.empty() || !opensWith(file, key)) fail("the key derived here does not open " + file.string());
}

// Whether a plain seed laid out as the encrypted form's pages, encrypted here, reads whole with
// the engine (every page's MAC checked); nothing when it is not such a seed.
std::optional<bool> readsWhenEncrypted(const fs::path& seed) {
  std::ifstream in(seed, std::ios::binary);
  const std::string plain{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (plain.substr(0, kPlainHeader.size()) != kPlainHeader || !laidOutForPages(plain)) return std::nullopt;
  const fs::path file = folder() / "page-check.db";
  removeWithJournals(file);
  writeInput(file, encryptedFile(plain));
  const bool ok = opensWith(file, kRawKey, true);
  removeWithJournals(file);
  return ok;
}

}  // namespace

void useFuzzFolderAsProgramFolder() { sys::setProgramFolder(folder()); }

void startDatabases(dbkeys::Key kind, std::initializer_list<fs::path> seeds) {
  static const bool engineSet = [] {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    return sqlite3_initialize() == SQLITE_OK;
  }();
  if (!engineSet) fail("cannot set the engine up");
  // Some plain seed must read whole once encrypted here (damaged ones kept as regression cases
  // do not), or the page encryption here is not the engine's and every plain input would fail to
  // open, unnoticed.
  int laidOut = 0, readWhole = 0;
  for (const fs::path& seed : seeds) {
    std::error_code ec;
    if (fs::is_directory(seed, ec)) {
      for (const auto& entry : fs::directory_iterator(seed, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        keyOf(entry.path(), kind);
        if (const std::optional<bool> reads = readsWhenEncrypted(entry.path())) {
          ++laidOut;
          readWhole += *reads ? 1 : 0;
        }
      }
    } else {
      mustOpen(seed, kind);
    }
  }
  if (laidOut > 0 && readWhole == 0) fail("no plain seed encrypted here reads with the engine");
}

void keyAlongside(const fs::path& file, dbkeys::Key kind) {
  mustOpen(file, kind);
  alongside()[kind] = keyOf(file, kind);
}

bool writeDatabase(const fs::path& file, std::string_view input, dbkeys::Key kind) {
  removeWithJournals(file);
  std::map<dbkeys::Key, std::string> keys = alongside();
  if (input.substr(0, kPlainHeader.size()) != kPlainHeader) {
    writeInput(file, input);
    const auto seed = seedKeys().find({kind, saltOf(input)});
    keys[kind] = seed != seedKeys().end() ? seed->second : kRawKey;
  } else if (laidOutForPages(input)) {
    writeInput(file, encryptedFile(input));
    keys[kind] = kRawKey;
  } else {
    if (!exportTables(input, file)) return false;
    keys[kind] = kRawKey;
  }
  std::string lines;
  for (const auto& [k, key] : keys) lines += std::string(nameOf(k)) + "=" + key + "\n";
  // Written again only when it changes (most runs in a row take the same keys).
  static std::string written;
  const fs::path settings = sys::programFolder() / dbkeys::kFileName;
  std::error_code ec;
  if (lines != written || !fs::exists(settings, ec)) {
    writeInput(settings, lines);
    written = lines;
  }
  return true;
}

}  // namespace fuzz
