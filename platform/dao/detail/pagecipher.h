// Internal: the page cipher of the database files, done with the crypto library's algorithms
// fetched once and their contexts kept per connection.
//
// Every page the engine reads or writes is decrypted or encrypted and its MAC checked or made.
// The engine's own callbacks set up the cipher and the MAC afresh for every page (each a fetch
// of the algorithm by name, a context made and freed) and draw each page's random IV with a
// lock and a system call; on a 1 KB page that set-up costs several times the cipher and the MAC
// themselves. These callbacks do the same algorithms with the same parameters (AES-256-CBC
// without padding, HMAC-SHA1 over the encrypted page and its number, PBKDF2-HMAC-SHA1 with the
// iterations the engine asks, random IVs from the crypto library), so a file written with them
// is the file the engine's own would write, byte for byte apart from the random IVs, and each
// reads the other's.
#pragma once

#include <sqlite3.h>

namespace dao::detail {

// What a connection using these callbacks reports for "PRAGMA cipher_provider".
inline constexpr const char* kPageCipherName = "openssl-kept";

// Makes the connections keyed from now on use these callbacks: call it before keying a
// connection. It only takes effect when no keyed connection is open in the process (the engine
// copies the callbacks into each connection as it is keyed, and a connection keyed meanwhile
// keeps the engine's own, which write the same files); and only on the engine version whose
// callback table is declared here, otherwise the engine's own stay.
void usePageCipher();

// Whether this engine takes these callbacks (its version is the one they were written for and
// the crypto library has the algorithms).
bool pageCipherAvailable();

}  // namespace dao::detail
