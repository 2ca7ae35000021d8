// The login store: the password that opens the road design and field-book programs, kept as a
// salted hash in the first record of table Pwd (field pwd) of suprt.dll in the program folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace login {

enum class Status {
  Accepted,
  WrongPassword,    // the store is sound and the password is not the one it holds
  EmptyPassword,    // an empty password is never accepted nor stored
  StoreMissing,     // no suprt.dll in the program folder
  StoreUnreadable,  // the store does not open (damaged, locked, other password)
  TableMissing,     // the store has no table Pwd
  StoreEmpty,       // no record, or an empty field pwd: no password has been set
  NotAHash,         // the field holds something that is not a password hash
  WriteFailed,      // the new password could not be stored
};

// A sentence for the user, naming the reason (never the password or the hash).
std::string describe(Status s);

// The store of the program folder (found without regard to letter case), or the path it
// would have.
std::filesystem::path storePath();

// Checks `password` exactly as given against the store. Anything but Accepted refuses.
Status check(std::string_view password);
Status check(std::string_view password, const std::filesystem::path& store);

// Stores the hash of `password` exactly as given in the first record (adding it when the
// table is empty). Accepted when stored.
Status setPassword(std::string_view password);
Status setPassword(std::string_view password, const std::filesystem::path& store);

// A salted hash of `password` (libsodium's password hash, interactive limits).
std::string hashPassword(std::string_view password);

}  // namespace login
