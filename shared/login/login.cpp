/*
 * Checks a typed password against the hash in the login store, and replaces that hash. Both
 * operations go through openStore, which opens the database and its table and reports the first
 * obstacle as a Status; they go on to the record just when that status is Accepted. Checking
 * copies the hash out, closes the database and lets libsodium verify it. Setting hashes the new
 * password first and then writes it to the first record.
 */
#include "shared/login/login.h"

#include <sodium.h>

#include <stdexcept>

#include "platform/dao/database.h"
#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"

namespace login {

namespace {

constexpr const char* kStoreName = "suprt.dll";

void initSodium() {
  // The static runs sodium_init once and remembers its result, so after a failed start every later
  // call throws too. A result of 1 means already initialised and passes.
  static const int ok = sodium_init();
  if (ok < 0) throw std::runtime_error("the password library could not start");
}

// Members are destroyed in reverse order, so the recordset goes before the database it came from.
// Accepted here says just that the store and table could be opened, nothing about a password.
struct Opened {
  dao::Database db;
  dao::Recordset rs;
  Status status = Status::Accepted;
};

Opened openStore(const std::filesystem::path& store, dao::OpenMode mode) {
  Opened o;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(store, ec)) {
    o.status = Status::StoreMissing;
    return o;
  }
  try {
    o.db = dao::Database::open(store, dbkeys::password(dbkeys::Key::LoginStore), mode);
  } catch (const dao::Error&) {
    o.status = Status::StoreUnreadable;
    return o;
  }
  bool found = false;
  for (const auto& t : o.db.tableNames()) found = found || t == "Pwd";
  if (!found) {
    o.status = Status::TableMissing;
    return o;
  }
  try {
    o.rs = o.db.openTable("Pwd");
    // A table without the field is reported in the same way as a missing table.
    if (o.rs.fieldIndex("pwd") < 0) o.status = Status::TableMissing;
  } catch (const dao::Error&) {
    o.status = Status::StoreUnreadable;
  }
  return o;
}

}  // namespace

std::string describe(Status s) {
  switch (s) {
    case Status::Accepted:
      return "The password is accepted.";
    case Status::WrongPassword:
      return "Invalid Password, try again!";
    case Status::EmptyPassword:
      return "Please enter a password.";
    case Status::StoreMissing:
      return "The password store suprt.dll is missing from the program folder.";
    case Status::StoreUnreadable:
      return "The password store suprt.dll cannot be read.";
    case Status::TableMissing:
      return "The password store suprt.dll has no password table.";
    case Status::StoreEmpty:
      return "No password has been set in the password store suprt.dll.";
    case Status::NotAHash:
      return "The password store suprt.dll holds no valid password.";
    case Status::WriteFailed:
      return "The new password could not be stored in suprt.dll.";
  }
  // Reached just for a value outside the enumeration, since the switch names each status.
  return {};
}

std::filesystem::path storePath() {
  auto folder = sys::programFolder();
  auto found = sys::findFile(folder, kStoreName);
  return found ? *found : folder / kStoreName;
}

std::string hashPassword(std::string_view password) {
  initSodium();
  // The text libsodium writes here is zero-terminated and carries its own salt and limits. Hashing
  // one password twice therefore gives different texts, and a check has to verify rather than
  // compare hashes.
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("out of memory while hashing the password");
  return out;
}

Status check(std::string_view password) { return check(password, storePath()); }

Status check(std::string_view password, const std::filesystem::path& store) {
  // A broken store is reported first, whatever was typed: its message says why no password can
  // open the program.
  Opened o = openStore(store, dao::OpenMode::Shared);
  if (o.status != Status::Accepted) return o.status;
  std::string hash;
  try {
    if (o.rs.eof()) return Status::StoreEmpty;
    o.rs.moveFirst();
    hash = o.rs.get("pwd").toText();
  } catch (const dao::Error&) {
    return Status::StoreUnreadable;
  }
  // The hash is already copied, so the store need not stay open during the deliberately slow
  // verification.
  o.db.close();
  if (hash.empty()) return Status::StoreEmpty;
  initSodium();
  // A hash text with its terminating zero fits in crypto_pwhash_STRBYTES, so a longer field, or
  // one without the Argon2 prefix, cannot be a hash made by hashPassword. Testing this first keeps
  // a bad field from being reported as a wrong password.
  if (hash.size() >= crypto_pwhash_STRBYTES || hash.rfind("$argon2", 0) != 0) return Status::NotAHash;
  if (password.empty()) return Status::EmptyPassword;
  if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0) return Status::Accepted;
  return Status::WrongPassword;
}

Status setPassword(std::string_view password) { return setPassword(password, storePath()); }

Status setPassword(std::string_view password, const std::filesystem::path& store) {
  if (password.empty()) return Status::EmptyPassword;
  Opened o = openStore(store, dao::OpenMode::Shared);
  if (o.status != Status::Accepted) return o.status;
  try {
    // Hashing comes before addNew or edit, so if it fails the record has not been touched. The
    // catch below reports that failure as WriteFailed, like a failed write.
    std::string hash = hashPassword(password);
    if (o.rs.eof()) {
      o.rs.addNew();
    } else {
      o.rs.moveFirst();
      o.rs.edit();
    }
    o.rs.set("pwd", hash);
    o.rs.update();
    o.db.close();
  } catch (const std::exception&) {
    return Status::WriteFailed;
  }
  return Status::Accepted;
}

}  // namespace login
