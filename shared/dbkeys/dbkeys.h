// Passwords of the databases, kept as settings in the program folder.
#pragma once

#include <filesystem>
#include <string>

namespace dbkeys {

enum class Key {
  Project,     // project databases (Road.mdb) and the template Rod.mdb
  LoginStore,  // the login store suprt.dll
  FieldBook,   // field-book files (.grl) and the template grl.mdb
  Converter,   // the converter's working database main.mdb
};

// The settings file in the program folder: one "Name=value" a line, the names being
// "Project", "LoginStore", "FieldBook" and "Converter". A name that is missing (or a missing
// file) gives the programs' own value, so existing databases keep opening.
inline constexpr const char* kFileName = "dbkeys.ini";

// The password of `key`, from `kFileName` in the program folder. Never log or show it.
std::string password(Key key);
// The same from a given settings file.
std::string password(Key key, const std::filesystem::path& settingsFile);

}  // namespace dbkeys
