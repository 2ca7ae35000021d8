// Database inputs: a database file as the programs keep it (encrypted with the programs' own
// password), or a plain database ("SQLite format 3" first), encrypted here before the program
// opens it. A changed byte of an encrypted page only fails the page's check; the plain form lets
// mutations reach the tables, fields and values the readers take. The plain form is encrypted
// with a raw key that the program folder's dbkeys.ini then names, so that no key is derived from
// a password for it (a derivation takes tens of milliseconds, the rest of a run far less).
#pragma once

#include <filesystem>
#include <string_view>

namespace fuzz {

// Makes the fuzz folder the program folder, for readers that find their files or settings there.
void useFuzzFolderAsProgramFolder();

// Writes the database of `input` to `file` and the dbkeys.ini of the program folder to match.
// False when a plain input is too damaged to be copied into an encrypted file: nothing to read.
bool writeDatabase(const std::filesystem::path& file, std::string_view input);

}  // namespace fuzz
