/*
 * Converts whole database images between encrypted and plain form in memory with OpenSSL. Both
 * directions round the input up to whole pages, build one PageCrypt from the key and the salt, and
 * reuse its contexts for page after page. Encrypting also writes a MAC behind each page's IV,
 * while decrypting takes the salt from the file's own start. An OpenSSL call that fails ends the
 * conversion with an exception.
 */
#include "page_images.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace dao_test {

namespace {

constexpr std::size_t kIvSize = 16;
constexpr std::size_t kMacSize = 20;
// The explicit length keeps the closing zero byte in the view. Its size also tells how much of
// page 1 stays outside the cipher, so 15 would shift that page.
constexpr std::string_view kHeader("SQLite format 3\0", 16);

// The cipher and MAC contexts of one image, freed when done.
class PageCrypt {
 public:
  PageCrypt(const RawKey& key, const Salt& salt) : key_(key) {
    Salt macSalt;
    for (std::size_t i = 0; i < salt.size(); ++i) macSalt[i] = salt[i] ^ 0x3a;
    hmac_ = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    mac_ = hmac_ ? EVP_MAC_CTX_new(hmac_) : nullptr;
    cipher_ = EVP_CIPHER_CTX_new();
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // The key's 32 raw bytes are the password here; only the MAC key is derived, the cipher takes
    // the key as it is.
    if (!mac_ || !cipher_ || EVP_MAC_CTX_set_params(mac_, params) != 1 ||
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(key.data()), static_cast<int>(key.size()),
                          macSalt.data(), static_cast<int>(macSalt.size()), 2, EVP_sha1(),
                          static_cast<int>(macKey_.size()), macKey_.data()) != 1)
      throw std::runtime_error("the crypto library cannot set the page cipher up");
  }
  ~PageCrypt() {
    EVP_CIPHER_CTX_free(cipher_);
    EVP_MAC_CTX_free(mac_);
    EVP_MAC_free(hmac_);
  }
  // A copy would free the same contexts a second time.
  PageCrypt(const PageCrypt&) = delete;
  PageCrypt& operator=(const PageCrypt&) = delete;

  // `size` bytes at `in` en- or decrypted into `out` under `iv`.
  void crypt(bool encrypt, const unsigned char* iv, const unsigned char* in, std::size_t size,
             unsigned char* out) {
    int n = 0, last = 0;
    // Setting the IV anew makes each page independent of the one before. With padding left on,
    // encrypting would add a 16-byte block over the IV that follows; size must therefore be a
    // multiple of 16, as 960 and 976 are.
    if (EVP_CipherInit_ex(cipher_, EVP_aes_256_cbc(), nullptr, key_.data(), iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(cipher_, 0) != 1 ||
        EVP_CipherUpdate(cipher_, out, &n, in, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(cipher_, out + n, &last) != 1)
      throw std::runtime_error("a page cannot be en- or decrypted");
  }

  // The MAC of page `number` whose encrypted bytes and IV are the `size` bytes at `in`.
  void mac(const unsigned char* in, std::size_t size, std::uint32_t number, unsigned char* out) {
    const unsigned char numberBytes[4] = {
        static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
        static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    std::size_t written = 0;
    if (EVP_MAC_init(mac_, macKey_.data(), macKey_.size(), nullptr) != 1 ||
        EVP_MAC_update(mac_, in, size) != 1 || EVP_MAC_update(mac_, numberBytes, sizeof numberBytes) != 1 ||
        EVP_MAC_final(mac_, out, &written, kMacSize) != 1 || written != kMacSize)
      throw std::runtime_error("a page's MAC cannot be made");
  }

 private:
  RawKey key_;
  std::array<unsigned char, 32> macKey_{};
  EVP_MAC* hmac_ = nullptr;
  EVP_MAC_CTX* mac_ = nullptr;
  EVP_CIPHER_CTX* cipher_ = nullptr;
};

unsigned char* bytes(std::string& s, std::size_t at) {
  return reinterpret_cast<unsigned char*>(s.data() + at);
}

}  // namespace

RawKey rawKey(std::string_view text) {
  RawKey key{};
  // The length, 67 characters, is tested first, so the later tests never meet an empty text.
  if (text.size() != 3 + 2 * key.size() || text.substr(0, 2) != "x'" || text.back() != '\'')
    throw std::invalid_argument("not a raw key text");
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<unsigned char>(std::stoi(std::string(text.substr(2 + 2 * i, 2)), nullptr, 16));
  return key;
}

Salt saltOf(std::string_view file) {
  Salt salt{};
  if (file.size() < salt.size()) throw std::invalid_argument("too short for a salt");
  std::memcpy(salt.data(), file.data(), salt.size());
  return salt;
}

std::string decryptPages(std::string_view file, const RawKey& key) {
  std::string plain(file);
  // Rounds up: 1500 bytes give 2523 / 1024 = 2 pages, so 2048.
  plain.resize((plain.size() + kPageSize - 1) / kPageSize * kPageSize, '\0');
  PageCrypt c(key, saltOf(file));
  for (std::size_t at = 0; at < plain.size(); at += kPageSize) {
    const std::size_t from = at == 0 ? kHeader.size() : 0;
    const std::size_t size = kPageSize - kPageReserve - from;
    // The cipher reads from this copy while it writes into the result, whose last 48 bytes stay
    // untouched, so encryptPages finds the IV there again.
    std::string page = plain.substr(at, kPageSize);
    c.crypt(false, bytes(page, from + size), bytes(page, from), size, bytes(plain, at + from));
  }
  std::memcpy(plain.data(), kHeader.data(), kHeader.size());
  return plain;
}

std::string encryptPages(std::string_view plain, const RawKey& key, const Salt& salt) {
  std::string file(plain);
  file.resize((file.size() + kPageSize - 1) / kPageSize * kPageSize, '\0');
  PageCrypt c(key, salt);
  for (std::size_t at = 0; at < file.size(); at += kPageSize) {
    const std::size_t from = at == 0 ? kHeader.size() : 0;
    const std::size_t size = kPageSize - kPageReserve - from;
    std::string page = file.substr(at, kPageSize);
    c.crypt(true, bytes(page, from + size), bytes(page, from), size, bytes(file, at + from));
    // Must follow the encryption, since the MAC covers the encrypted bytes. Page numbers start at
    // 1; on page 1 the MAC lands at 16 + 960 + 16 = 992.
    c.mac(bytes(file, at + from), size + kIvSize, static_cast<std::uint32_t>(at / kPageSize + 1),
          bytes(file, at + from + size + kIvSize));
  }
  // Neither cipher nor MAC covers these 16 bytes, so writing them last leaves page 1's MAC valid.
  std::memcpy(file.data(), salt.data(), salt.size());
  return file;
}

}  // namespace dao_test
