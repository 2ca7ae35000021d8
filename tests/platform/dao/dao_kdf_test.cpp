// The files' key derivation gives the bytes of the standard's vectors and of the crypto
// library's own derivation, for passwords and salts of every length class, and refuses what
// cannot be derived.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "platform/dao/detail/pbkdf2.h"

namespace {

// Writes two lowercase digits for each byte, high half first (0x0c gives "0c"), so that a key
// compares as text with the written-out vectors and a mismatch prints readably.
std::string hex(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (unsigned char b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// Expects the derivation to succeed, but a failure there doesn't stop the test: the buffer is
// returned as it stands, and the caller's comparison still runs on it.
std::vector<unsigned char> derive(const std::string& pass, const std::string& salt, int iterations,
                                  int size) {
  // Filled with a pattern other than zero, so that a byte the derivation leaves unwritten shows up
  // as "aa" in the comparison.
  std::vector<unsigned char> key(static_cast<size_t>(size), 0xAA);
  EXPECT_TRUE(dao::detail::pbkdf2HmacSha1(reinterpret_cast<const unsigned char*>(pass.data()),
                                          static_cast<int>(pass.size()),
                                          reinterpret_cast<const unsigned char*>(salt.data()),
                                          static_cast<int>(salt.size()), iterations, size, key.data()));
  return key;
}

TEST(KeyDerivation, GivesTheStandardsVectors) {
  struct Case {
    std::string pass, salt;
    int iterations, size;
    const char* expected;
  };
  // SHA-1 gives 20 bytes at a time, so the 25-byte key takes one whole block and 5 bytes of a
  // second. The last row gives its lengths (9 and 5) because a string built from the bare literal
  // would end at the zero byte inside it.
  const Case cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex(derive(c.pass, c.salt, c.iterations, c.size)), c.expected) << c.pass;
}

// As the files use it (64,000 rounds, a 16-byte salt, a 32-byte key) and around the edges of
// the hash's block: passwords hashed first when longer than a block, keys of several blocks.
TEST(KeyDerivation, AgreesWithTheCryptoLibrarysOwn) {
  const std::string salt16 = "\x01\x93\xfe\x00\x42\x11\x7f\x80\x9a\x05\x66\xc3\x21\x00\xee\x10";
  struct Case {
    std::string pass, salt;
    int iterations, size;
  };
  // A password of 64 bytes fills the hash's block exactly, and one of 65 is the first to be hashed
  // down. Key sizes step over the 20-byte output likewise: 1 is part of a block, 20 a whole one,
  // 21 one byte into the second, and 64 three blocks and 4 bytes.
  const Case cases[] = {
      {"road", salt16, 64000, 32},
      {"", salt16, 3, 32},
      {"road", "", 3, 32},
      {std::string(63, 'p'), salt16, 5, 32},
      {std::string(64, 'p'), salt16, 5, 32},
      {std::string(65, 'p'), salt16, 5, 32},
      {std::string(300, '\xff'), salt16, 5, 32},
      {"road", salt16, 7, 1},
      {"road", salt16, 7, 20},
      {"road", salt16, 7, 21},
      {"road", salt16, 7, 64},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> expected(static_cast<size_t>(c.size));
    // Stops the test if the library itself fails, as there would then be nothing to compare with.
    ASSERT_EQ(
        PKCS5_PBKDF2_HMAC(c.pass.data(), static_cast<int>(c.pass.size()),
                          reinterpret_cast<const unsigned char*>(c.salt.data()),
                          static_cast<int>(c.salt.size()), c.iterations, EVP_sha1(), c.size, expected.data()),
        1);
    EXPECT_EQ(hex(derive(c.pass, c.salt, c.iterations, c.size)), hex(expected))
        << c.pass.size() << " byte password, " << c.salt.size() << " byte salt, " << c.size << " byte key";
  }
}

TEST(KeyDerivation, RefusesWhatCannotBeDerivedAndLeavesNoKey) {
  const unsigned char pass[] = "road";
  const unsigned char salt[] = "0123456789abcdef";
  struct Case {
    int passSize, saltSize, iterations;
  };
  // Each case breaks one argument and keeps the others valid, so a refusal can only come from that
  // one: no iterations, negative iterations, a negative password size, a negative salt size.
  for (const Case c : {Case{4, 16, 0}, Case{4, 16, -5}, Case{-1, 16, 10}, Case{4, -1, 10}}) {
    // Starts as non-zero bytes, so that the zeros expected below can only have been written by the
    // refused call.
    std::vector<unsigned char> key(32, 0xAA);
    EXPECT_FALSE(
        dao::detail::pbkdf2HmacSha1(pass, c.passSize, salt, c.saltSize, c.iterations, 32, key.data()));
    EXPECT_EQ(key, std::vector<unsigned char>(32, 0))
        << c.passSize << " " << c.saltSize << " " << c.iterations;
  }
}

}  // namespace
