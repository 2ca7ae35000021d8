// Internal: PBKDF2-HMAC-SHA1, the key derivation of the database files.
//
// A file's key is derived from its password and salt in 64,000 rounds each time a connection is
// keyed. The crypto library's own derivation sets up a hash context and copies it (an allocation
// each) several times a round, so most of its time goes to the allocator, not to SHA-1; under the
// address sanitizer each open took over a second. This one keeps the HMAC's inner and outer hash
// states and copies them by value: the same bytes (tested against the library's derivation and
// the standard's vectors) in well under half the time, without an allocation.
#pragma once

#include <cstddef>

namespace dao::detail {

// Derives `keySize` bytes into `key`; false (and `key` zeroed) when the arguments cannot be
// derived from (fewer than one round, a negative size).
bool pbkdf2HmacSha1(const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
                    int iterations, int keySize, unsigned char* key);

}  // namespace dao::detail
