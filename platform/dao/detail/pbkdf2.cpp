#include "platform/dao/detail/pbkdf2.h"

// The SHA-1 state is copied by value between rounds, which only the low-level interface allows
// (the EVP interface duplicates a context through an allocation); it is deprecated, not removed,
// in OpenSSL 3. Where a library is built without it, the library's own derivation is used.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslconf.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace dao::detail {

#ifndef OPENSSL_NO_DEPRECATED_3_0
namespace {

// Erases its states whatever way the derivation ends.
struct Hmac {
  SHA_CTX inner{};  // after the key xor ipad block
  SHA_CTX outer{};  // after the key xor opad block
  SHA_CTX work{};
  unsigned char u[SHA_DIGEST_LENGTH]{};
  unsigned char t[SHA_DIGEST_LENGTH]{};

  Hmac(const unsigned char* pass, size_t passSize) {
    unsigned char key[SHA_CBLOCK] = {};
    if (passSize > SHA_CBLOCK) {
      SHA1_Init(&work);
      SHA1_Update(&work, pass, passSize);
      SHA1_Final(key, &work);
    } else if (passSize > 0) {
      std::memcpy(key, pass, passSize);
    }
    unsigned char pad[SHA_CBLOCK];
    for (size_t i = 0; i < SHA_CBLOCK; ++i) pad[i] = static_cast<unsigned char>(key[i] ^ 0x36);
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, SHA_CBLOCK);
    for (size_t i = 0; i < SHA_CBLOCK; ++i) pad[i] = static_cast<unsigned char>(key[i] ^ 0x5c);
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, SHA_CBLOCK);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
  }
  ~Hmac() {
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    OPENSSL_cleanse(&work, sizeof work);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
  }
  Hmac(const Hmac&) = delete;
  Hmac& operator=(const Hmac&) = delete;

  // u = HMAC(data1 || data2), from the kept states.
  void mac(const unsigned char* data1, size_t size1, const unsigned char* data2, size_t size2) {
    work = inner;
    SHA1_Update(&work, data1, size1);
    if (size2 > 0) SHA1_Update(&work, data2, size2);
    SHA1_Final(u, &work);
    work = outer;
    SHA1_Update(&work, u, sizeof u);
    SHA1_Final(u, &work);
  }
};

}  // namespace
#endif

bool pbkdf2HmacSha1(const unsigned char* pass, int passSize, const unsigned char* salt, int saltSize,
                    int iterations, int keySize, unsigned char* key) {
  if (keySize < 0) return false;
  if (iterations < 1 || passSize < 0 || saltSize < 0 || (passSize > 0 && !pass) || (saltSize > 0 && !salt)) {
    if (keySize > 0) std::memset(key, 0, static_cast<size_t>(keySize));
    return false;
  }
#ifdef OPENSSL_NO_DEPRECATED_3_0
  if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pass), passSize, salt, saltSize, iterations, EVP_sha1(),
                        keySize, key) == 1)
    return true;
  if (keySize > 0) std::memset(key, 0, static_cast<size_t>(keySize));
  return false;
#else
  Hmac h(pass, static_cast<size_t>(passSize));
  unsigned char* out = key;
  size_t left = static_cast<size_t>(keySize);
  for (unsigned long block = 1; left > 0; ++block) {
    const unsigned char number[4] = {
        static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
        static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
    h.mac(salt, static_cast<size_t>(saltSize), number, sizeof number);
    std::memcpy(h.t, h.u, sizeof h.t);
    for (int i = 1; i < iterations; ++i) {
      h.mac(h.u, sizeof h.u, nullptr, 0);
      for (size_t j = 0; j < sizeof h.t; ++j) h.t[j] ^= h.u[j];
    }
    const size_t n = std::min(left, sizeof h.t);
    std::memcpy(out, h.t, n);
    out += n;
    left -= n;
  }
  return true;
#endif
}

}  // namespace dao::detail
