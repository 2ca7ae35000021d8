// Database inputs: a database file as the programs keep it (encrypted with the programs' own
// password), or a plain database ("SQLite format 3" first), encrypted here before the program
// opens it. A changed byte of an encrypted page only fails the page's check; the plain form lets
// mutations reach the tables, fields and values the readers take. A plain database laid out as
// the encrypted form's pages (1 KB pages with 48 bytes reserved at their end, as the seeds are
// made) is encrypted page for page, damaged pages as they are, in microseconds; any other is
// copied table for table by the engine (milliseconds; a table it cannot read fails the copy). A
// plain seed is laid out so with the sqlite3 program:
//   sqlite3 seed.db "PRAGMA page_size=1024" ".filectrl reserve_bytes 48" "VACUUM"
//
// The program opens every one of them with a raw key that the program folder's dbkeys.ini names,
// so that no open derives a key from a password (a derivation takes tens of milliseconds, most of
// a second under the address sanitizer; the rest of a run far less): the plain form is encrypted under a
// raw key of its own; the encrypted seeds' keys, those the engine derives from the programs'
// password and each file's salt (its first 16 bytes), are derived once at the start. An input
// whose salt is none of the seeds' has had its salt changed: the key derived from it would fail
// the first page's check (made with the seed's key), and the raw key it gets instead fails it
// the same way. The programs and their files stay as they are.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "shared/dbkeys/dbkeys.h"

namespace fuzz {

// Makes the fuzz folder the program folder, for readers that find their files or settings there.
void useFuzzFolderAsProgramFolder();

// Called once as a database target starts. Derives the raw keys of the encrypted databases among
// `seeds` (the files in folders; a file named on its own must be a whole database that its key
// opens, else the process ends with a message), made with the programs' own password of `kind`.
// Has the engine take each page's memory as it needs it rather than a hundred pages at once for
// every connection (fresh memory under the address sanitizer, several connections a run).
void startDatabases(dbkeys::Key kind, std::initializer_list<std::filesystem::path> seeds);

// Writes the database of `input` to `file`, which the reader opens with the password of `kind`,
// and the dbkeys.ini of the program folder to match. False when a plain input is too damaged to
// be copied into an encrypted file: nothing to read.
bool writeDatabase(const std::filesystem::path& file, std::string_view input, dbkeys::Key kind);

// A database the reader opens besides the input (a template it copies into place), encrypted
// with the programs' own password of `kind`: dbkeys.ini names its raw key from now on. Ends the
// process with a message when its key derived here does not open it.
void keyAlongside(const std::filesystem::path& file, dbkeys::Key kind);

}  // namespace fuzz
