#pragma once
// The pages of a database file in plain text and back, as the engine's cipher lays them out
// under a raw key: for tests that damage a page behind the cipher, and for the fuzz targets that
// turn a plain database into an encrypted one in microseconds.
//
// A file is made of 1 KB pages. Page 1 begins with the salt (16 bytes). Each page but its last 48
// bytes (page 1 from byte 16) is encrypted with AES-256-CBC under the page's IV, which stands in
// the first 16 of those 48 bytes; then come the page's MAC (HMAC-SHA1 of the encrypted bytes, the
// IV and the page number as 4 bytes little-endian, keyed with 2 rounds of PBKDF2-HMAC-SHA1 of the
// key with the salt's bytes each xor 0x3a) and 12 bytes of fill. A plain image is the same pages
// decrypted, page 1 beginning with the engine's "SQLite format 3" header instead of the salt, and
// the last 48 bytes of each page as they stand in the file.
#include <array>
#include <string>
#include <string_view>

namespace dao_test {

inline constexpr std::size_t kPageSize = 1024;
inline constexpr std::size_t kPageReserve = 48;  // IV (16), MAC (20), fill (12)

using RawKey = std::array<unsigned char, 32>;
using Salt = std::array<unsigned char, 16>;

// The key of a raw key text x'<64 hex digits>' (as sqlite3_key takes it).
RawKey rawKey(std::string_view text);

// The plain image of an encrypted file. Its MACs are not checked.
std::string decryptPages(std::string_view file, const RawKey& key);

// The encrypted file of a plain image (a last page cut short is filled up with zeros); each
// page's IV and fill are the image's bytes there, its MAC is made anew.
std::string encryptPages(std::string_view plain, const RawKey& key, const Salt& salt);

// The salt of an encrypted file.
Salt saltOf(std::string_view file);

}  // namespace dao_test
