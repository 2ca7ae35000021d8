#include "platform/dao/detail/pagecipher.h"

#include "platform/dao/detail/pbkdf2.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

extern "C" {
// The engine's provider interface (exported by the library, declared in no installed header).
int sqlcipher_register_provider(void* provider);
void* sqlcipher_get_provider(void);
void* sqlcipher_malloc(int size);
}

namespace dao::detail {

namespace {

constexpr std::string_view kEngineVersion = "3.4.1";

// The algorithms, fetched once. Fetched algorithm objects are read-only and safe to share
// between threads; everything else lives in each connection's contexts.
struct Algorithms {
  EVP_CIPHER* aes = nullptr;  // AES-256-CBC, the engine's default cipher
  EVP_MAC* hmac = nullptr;
  EVP_MD* sha1 = nullptr;
  int macSize = 0;
  bool ok = false;
};

std::string_view engineVersion() {
  static const std::string version = [] {
    std::string v;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &s, nullptr) == SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW) {
        if (const unsigned char* t = sqlite3_column_text(s, 0)) v = reinterpret_cast<const char*>(t);
      }
      sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return v;
  }();
  return version;
}

// The rounds in which the engine derives a file's key from its password.
int engineKdfRounds() {
  static const int rounds = [] {
    int n = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA cipher_default_kdf_iter", -1, &s, nullptr) == SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
      sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return n;
  }();
  return rounds;
}

const Algorithms& algorithms() {
  static const Algorithms a = [] {
    Algorithms r;
    if (engineVersion() != kEngineVersion) return r;
    r.aes = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    r.hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    r.sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    if (r.sha1) r.macSize = EVP_MD_get_size(r.sha1);
    r.ok = r.aes && r.hmac && r.sha1 && r.macSize > 0;
    return r;
  }();
  return a;
}

constexpr int kOk = SQLITE_OK;
constexpr int kError = SQLITE_ERROR;

// How many times this process is a forked child of the one that first made a context. A child
// inherits its parent's contexts with their random bytes; a connection used on both sides would
// otherwise hand the same bytes out twice (the same IV on two different pages).
std::atomic<unsigned> forkGeneration{0};

void onForkInChild() { forkGeneration.fetch_add(1, std::memory_order_relaxed); }

void countForks() {
  static const bool registered = [] {
    pthread_atfork(nullptr, nullptr, onForkInChild);
    return true;
  }();
  (void)registered;
}

// A key a context was last set up with, so that the next page with the same key only sets the
// IV (or restarts the MAC) instead of expanding the key again.
class KeptKey {
 public:
  bool same(const unsigned char* key, int size) const {
    return size_ == size && size > 0 && CRYPTO_memcmp(bytes_.data(), key, static_cast<size_t>(size)) == 0;
  }
  void keep(const unsigned char* key, int size) {
    forget();
    if (size > 0 && static_cast<size_t>(size) <= bytes_.size()) {
      std::memcpy(bytes_.data(), key, static_cast<size_t>(size));
      size_ = size;
    }
  }
  void forget() {
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
    size_ = 0;
  }

 private:
  std::array<unsigned char, EVP_MAX_KEY_LENGTH> bytes_{};
  int size_ = 0;
};

// One context of a connection (the engine keeps one for reading and one for writing).
struct PageContext {
  const EVP_CIPHER* cipher = nullptr;             // the shared AES-256-CBC, or `ownCipher`
  EVP_CIPHER* ownCipher = nullptr;                // another cipher named by the connection
  EVP_CIPHER_CTX* crypt[2] = {nullptr, nullptr};  // [0] decrypts, [1] encrypts
  KeptKey cryptKey[2];
  EVP_MAC_CTX* mac = nullptr;
  KeptKey macKey;
  // Random bytes drawn from the crypto library in one call and handed out a page's IV at a
  // time: a draw costs a lock and a system call whatever its size. They belong to this context
  // alone and are never copied, so no two pages get the same bytes; a forked child drops what
  // it inherited (`poolGeneration` behind `forkGeneration`) and draws its own.
  std::array<unsigned char, 4096> pool{};
  size_t poolUsed = 4096;
  unsigned poolGeneration = 0;

  void dropContexts() {
    for (int i = 0; i < 2; ++i) {
      EVP_CIPHER_CTX_free(crypt[i]);
      crypt[i] = nullptr;
      cryptKey[i].forget();
    }
    EVP_MAC_CTX_free(mac);
    mac = nullptr;
    macKey.forget();
  }
  void setCipher(const EVP_CIPHER* c, EVP_CIPHER* owned) {
    dropContexts();
    EVP_CIPHER_free(ownCipher);
    ownCipher = owned;
    cipher = c;
  }
  ~PageContext() {
    setCipher(nullptr, nullptr);
    OPENSSL_cleanse(pool.data(), pool.size());
  }
};

PageContext* context(void* ctx) { return static_cast<PageContext*>(ctx); }

int activate(void*) { return kOk; }
int deactivate(void*) { return kOk; }
const char* providerName(void*) { return kPageCipherName; }
const char* providerVersion(void*) { return OpenSSL_version(OPENSSL_VERSION); }
int fipsStatus(void*) { return 0; }

int addRandom(void*, void* buffer, int length) {
  RAND_add(buffer, length, 0);
  return kOk;
}

int randomBytes(void* ctx, void* buffer, int length) {
  if (length <= 0) return kOk;
  PageContext& c = *context(ctx);
  const size_t n = static_cast<size_t>(length);
  if (n > c.pool.size()) return RAND_bytes(static_cast<unsigned char*>(buffer), length) == 1 ? kOk : kError;
  if (const unsigned generation = forkGeneration.load(std::memory_order_relaxed);
      c.poolGeneration != generation) {
    OPENSSL_cleanse(c.pool.data(), c.pool.size());
    c.poolUsed = c.pool.size();
    c.poolGeneration = generation;
  }
  if (c.pool.size() - c.poolUsed < n) {
    if (RAND_bytes(c.pool.data(), static_cast<int>(c.pool.size())) != 1) return kError;
    c.poolUsed = 0;
  }
  std::memcpy(buffer, c.pool.data() + c.poolUsed, n);
  OPENSSL_cleanse(c.pool.data() + c.poolUsed, n);
  c.poolUsed += n;
  return kOk;
}

// HMAC-SHA1 of `in` followed by `in2` under the key into `out`.
int makeMac(void* ctx, const unsigned char* key, int keySize, const unsigned char* in, int inSize,
            const unsigned char* in2, int in2Size, unsigned char* out) {
  PageContext& c = *context(ctx);
  const Algorithms& a = algorithms();
  bool ok = true;
  if (!c.mac) {
    c.mac = EVP_MAC_CTX_new(a.hmac);
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    ok = c.mac && EVP_MAC_CTX_set_params(c.mac, params) == 1;
    if (!ok) {
      EVP_MAC_CTX_free(c.mac);
      c.mac = nullptr;
    }
  }
  if (ok) {
    const bool sameKey = c.macKey.same(key, keySize);
    ok = EVP_MAC_init(c.mac, sameKey ? nullptr : key, sameKey ? 0 : static_cast<size_t>(keySize), nullptr) ==
         1;
    if (ok && !sameKey) c.macKey.keep(key, keySize);
  }
  size_t written = 0;
  ok = ok && EVP_MAC_update(c.mac, in, static_cast<size_t>(inSize)) == 1 &&
       EVP_MAC_update(c.mac, in2, static_cast<size_t>(in2Size)) == 1 &&
       EVP_MAC_final(c.mac, out, &written, static_cast<size_t>(a.macSize)) == 1 &&
       written == static_cast<size_t>(a.macSize);
  if (ok) return kOk;
  c.macKey.forget();
  std::memset(out, 0, static_cast<size_t>(a.macSize));
  return kError;
}

// Pages read on this thread whose MAC did not match (see failedPageChecks).
thread_local std::uint64_t failedChecks = 0;

// The check of a page read: the engine compares the MAC just made (`made`) with the one stored
// after the page's bytes and IV (`bytes` + `size`) once this callback returns. A mismatch it
// reports only through an error state of the connection's pager, which fails a later statement,
// while this one goes on with the page as zeros; so the mismatch is counted here, where the layer
// sees it as the statement steps.
//
// A page all of zeros, MAC included, the engine takes for a short read past the file's end (which
// its auto-vacuum needs) and hands on as zeros with no error at all. These databases never read a
// page past their file's end (they neither vacuum nor shrink), so such a page is a damaged one (a
// block of the disk lost to zeros, a file cut short): a byte set in it makes the engine refuse it
// as it refuses any other page that fails. The engine overwrites the buffer with zeros right after.
// A MAC that could not be made counts as a mismatch.
void checkReadPage(unsigned char* bytes, int size, bool madeOk, const unsigned char* made, int macSize) {
  if (madeOk && CRYPTO_memcmp(made, bytes + size, static_cast<size_t>(macSize)) == 0) return;
  ++failedChecks;
  bytes[0] = 1;
}

// HMAC-SHA1 of `in` followed by `in2` under the key. The engine does not look at the result
// code, so a failure leaves a MAC of zeros: the page does not check and is refused.
//
// The engine asks for a page's MAC when it writes the page, into the place right after the
// page's bytes and IV, and when it reads one, into a buffer of its own, to compare with the MAC
// stored there.
int pageMac(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2,
            int in2Size, unsigned char* out) {
  const int made = makeMac(ctx, key, keySize, in, inSize, in2, in2Size, out);
  if (out != in + inSize) checkReadPage(in, inSize, made == kOk, out, algorithms().macSize);
  return made;
}

int deriveKey(void*, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize,
              int iterations, int keySize, unsigned char* key) {
  return pbkdf2HmacSha1(pass, passSize, salt, saltSize, iterations, keySize, key) ? kOk : kError;
}

// Sets a context of the given direction up for one page: the cipher and the key once, then
// only the IV for each page while the key stays the same.
bool startPage(PageContext& c, int encrypt, const unsigned char* key, const unsigned char* iv) {
  EVP_CIPHER_CTX*& x = c.crypt[encrypt];
  KeptKey& kept = c.cryptKey[encrypt];
  if (!x) {
    x = EVP_CIPHER_CTX_new();
    if (!x || EVP_CipherInit_ex2(x, c.cipher, nullptr, nullptr, encrypt, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(x, 0) != 1)
      return false;
    kept.forget();
  }
  // The whole key of the cipher is used whatever size the engine passes, as the engine's own
  // callbacks do.
  const int keySize = EVP_CIPHER_get_key_length(c.cipher);
  const bool sameKey = kept.same(key, keySize);
  if (EVP_CipherInit_ex2(x, nullptr, sameKey ? nullptr : key, iv, encrypt, nullptr) != 1) return false;
  if (!sameKey) kept.keep(key, keySize);
  return true;
}

// One page encrypted (mode 1) or decrypted (mode 0) in place of the engine's own, which makes a
// context for it and frees it again.
//
// The engine does not look at the result, and `out` is its one page buffer for reading and
// writing: a failure that left it as it was would hand the pager the page read before, or
// write the last page read, unencrypted, into the file. So a failure leaves zeros, which the
// engine takes for a damaged page.
int pageCipher(void* ctx, int mode, unsigned char* key, int, unsigned char* iv, unsigned char* in, int inSize,
               unsigned char* out) {
  PageContext& c = *context(ctx);
  const int encrypt = mode ? 1 : 0;
  int n = 0, last = 0;
  if (inSize >= 0 && startPage(c, encrypt, key, iv) &&
      EVP_CipherUpdate(c.crypt[encrypt], out, &n, in, inSize) == 1 &&
      EVP_CipherFinal_ex(c.crypt[encrypt], out + n, &last) == 1 && n + last == inSize)
    return kOk;
  if (inSize > 0) std::memset(out, 0, static_cast<size_t>(inSize));
  // Start the next page from a new context.
  EVP_CIPHER_CTX_free(c.crypt[encrypt]);
  c.crypt[encrypt] = nullptr;
  c.cryptKey[encrypt].forget();
  return kError;
}

int setCipher(void* ctx, const char* name) {
  PageContext& c = *context(ctx);
  const Algorithms& a = algorithms();
  if (EVP_CIPHER_is_a(a.aes, name)) {
    c.setCipher(a.aes, nullptr);
    return kOk;
  }
  EVP_CIPHER* other = EVP_CIPHER_fetch(nullptr, name, nullptr);
  if (!other) return kError;
  c.setCipher(other, other);
  return kOk;
}

const char* cipherName(void* ctx) { return EVP_CIPHER_get0_name(context(ctx)->cipher); }
int keySize(void* ctx) { return EVP_CIPHER_get_key_length(context(ctx)->cipher); }
int ivSize(void* ctx) { return EVP_CIPHER_get_iv_length(context(ctx)->cipher); }
int blockSize(void* ctx) { return EVP_CIPHER_get_block_size(context(ctx)->cipher); }
int macSize(void*) { return algorithms().macSize; }

// Copies the cipher choice; the target keeps its own contexts and random bytes.
int copyContext(void* target, void* source) {
  PageContext& t = *context(target);
  const PageContext& s = *context(source);
  if (t.cipher == s.cipher) return kOk;
  if (!s.ownCipher) {
    t.setCipher(s.cipher, nullptr);
    return kOk;
  }
  if (EVP_CIPHER_up_ref(s.ownCipher) != 1) return kError;
  t.setCipher(s.ownCipher, s.ownCipher);
  return kOk;
}

// 1 when both contexts use the same cipher.
int sameContext(void* c1, void* c2) {
  const EVP_CIPHER* a = context(c1)->cipher;
  const EVP_CIPHER* b = context(c2)->cipher;
  return a == b || (a && b && EVP_CIPHER_is_a(a, EVP_CIPHER_get0_name(b))) ? 1 : 0;
}

int newContext(void** ctx) {
  countForks();
  auto* c = new (std::nothrow) PageContext;
  if (!c) return SQLITE_NOMEM;
  c->cipher = algorithms().aes;
  *ctx = c;
  return kOk;
}

int freeContext(void** ctx) {
  delete context(*ctx);
  *ctx = nullptr;
  return kOk;
}

void fill(ProviderTable& p) {
  p.activate = activate;
  p.deactivate = deactivate;
  p.get_provider_name = providerName;
  p.add_random = addRandom;
  p.random = randomBytes;
  p.hmac = pageMac;
  p.kdf = deriveKey;
  p.cipher = pageCipher;
  p.set_cipher = setCipher;
  p.get_cipher = cipherName;
  p.get_key_sz = keySize;
  p.get_iv_sz = ivSize;
  p.get_block_sz = blockSize;
  p.get_hmac_sz = macSize;
  p.ctx_copy = copyContext;
  p.ctx_cmp = sameContext;
  p.ctx_init = newContext;
  p.ctx_free = freeContext;
  p.fips_status = fipsStatus;
  p.get_provider_version = providerVersion;
}

}  // namespace

bool pageCipherAvailable() { return algorithms().ok && engineKdfRounds() > 0; }

std::uint64_t failedPageChecks() { return failedChecks; }

const ProviderTable& pageCipherCallbacks() {
  static const ProviderTable table = [] {
    ProviderTable t{};
    fill(t);
    return t;
  }();
  return table;
}

namespace {

constexpr std::size_t kKeySize = 32;      // AES-256
constexpr std::size_t kPageReserve = 48;  // IV, MAC and fill at the end of every page
constexpr std::size_t kIvSize = 16;
constexpr int kMacRounds = 2;                 // the MAC key: the key, derived again in two rounds
constexpr unsigned char kMacSaltMask = 0x3a;  // with the salt's bytes each xor this

// A hex digit's value as the engine reads a raw key (anything else counts 0).
unsigned char hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned char>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned char>(c - 'A' + 10);
  return 0;
}

void fromHex(std::string_view hex, unsigned char* out) {
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out[i / 2] = static_cast<unsigned char>(hexValue(hex[i]) << 4 | hexValue(hex[i + 1]));
}

// Whether `password` is a raw key text of `digits` hex digits, as the engine tells one: by its
// length and its opening x'.
bool isRawKey(std::string_view password, std::size_t digits) {
  return password.size() == digits + 3 && (password[0] == 'x' || password[0] == 'X') && password[1] == '\'';
}

}  // namespace

struct FileKey::State {
  void* page = nullptr;  // a context as the engine's connections have
  std::array<unsigned char, kKeySize> key{};
  std::array<unsigned char, kKeySize> macKey{};
  std::array<unsigned char, FileKey::kSaltSize> salt{};
  ~State() {
    freeContext(&page);
    OPENSSL_cleanse(key.data(), key.size());
    OPENSSL_cleanse(macKey.data(), macKey.size());
  }
};

FileKey::FileKey(std::string_view password, const unsigned char* salt) : s_(std::make_unique<State>()) {
  State& s = *s_;
  newContext(&s.page);
  std::memcpy(s.salt.data(), salt, s.salt.size());
  if (isRawKey(password, 2 * kKeySize)) {
    fromHex(password.substr(2, 2 * kKeySize), s.key.data());
    raw_ = password;
  } else if (isRawKey(password, 2 * (kKeySize + kSaltSize))) {
    fromHex(password.substr(2, 2 * kKeySize), s.key.data());
    fromHex(password.substr(2 + 2 * kKeySize, 2 * kSaltSize), s.salt.data());
    raw_ = password;
  } else {
    pbkdf2HmacSha1(reinterpret_cast<const unsigned char*>(password.data()), static_cast<int>(password.size()),
                   s.salt.data(), static_cast<int>(s.salt.size()), engineKdfRounds(), kKeySize, s.key.data());
    static constexpr char kHex[] = "0123456789abcdef";
    raw_ = "x'";
    for (unsigned char b : s.key) {
      raw_ += kHex[b >> 4];
      raw_ += kHex[b & 15];
    }
    raw_ += '\'';
  }
  std::array<unsigned char, kSaltSize> macSalt;
  for (std::size_t i = 0; i < macSalt.size(); ++i) macSalt[i] = s.salt[i] ^ kMacSaltMask;
  pbkdf2HmacSha1(s.key.data(), kKeySize, macSalt.data(), kSaltSize, kMacRounds, kKeySize, s.macKey.data());
}

FileKey::~FileKey() { OPENSSL_cleanse(raw_.data(), raw_.size()); }

bool FileKey::pageOk(const unsigned char* page, std::uint32_t number) {
  State& s = *s_;
  // Page 1 begins with the salt, outside the encrypted bytes; the MAC covers the encrypted bytes
  // and the IV after them, then the page's number (4 bytes, little-endian).
  const std::size_t from = number == 1 ? kSaltSize : 0;
  const std::size_t covered = kPageSize - kPageReserve - from + kIvSize;
  const unsigned char numberBytes[4] = {
      static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
      static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
  std::array<unsigned char, EVP_MAX_MD_SIZE> made{};
  return s.page &&
         makeMac(s.page, s.macKey.data(), kKeySize, page + from, static_cast<int>(covered), numberBytes,
                 sizeof numberBytes, made.data()) == kOk &&
         CRYPTO_memcmp(made.data(), page + from + covered, static_cast<std::size_t>(algorithms().macSize)) ==
             0;
}

std::optional<FileKey::FileStamp> FileKey::fileStamp(const unsigned char* page) {
  // The engine's header stands in place of the salt: its change counter at byte 24, the size of
  // the database in pages at byte 28, its user version at byte 60, its application id at byte 68
  // and the change counter the size was valid for at byte 92, big-endian, in the first to fifth
  // blocks of the encrypted bytes (which begin at byte 16).
  constexpr std::size_t kChangesAt = 24, kPagesAt = 28, kCountAt = 60, kMarkAt = 68, kValidForAt = 92,
                        kBlock = 16;
  constexpr std::size_t kThrough =
      (kValidForAt - kSaltSize) / kBlock * kBlock + kBlock;  // plain bytes decrypted
  State& s = *s_;
  std::array<unsigned char, kThrough> plain{};
  unsigned char iv[kIvSize];
  std::memcpy(iv, page + kPageSize - kPageReserve, kIvSize);
  if (!s.page || pageCipher(s.page, 0, s.key.data(), static_cast<int>(kKeySize), iv,
                            const_cast<unsigned char*>(page + kSaltSize), static_cast<int>(kThrough),
                            plain.data()) != kOk)
    return std::nullopt;
  auto at = [&](std::size_t offset) {
    const unsigned char* m = plain.data() + (offset - kSaltSize);
    return std::uint32_t{m[0]} << 24 | std::uint32_t{m[1]} << 16 | std::uint32_t{m[2]} << 8 | m[3];
  };
  FileStamp stamp{at(kMarkAt), at(kCountAt), std::nullopt};
  // The engine itself trusts the size only where the header says it was written with the change
  // counter as it stands (an older engine left it stale).
  if (at(kValidForAt) == at(kChangesAt) && at(kPagesAt) != 0) stamp.pages = at(kPagesAt);
  return stamp;
}

void usePageCipher() {
  if (!pageCipherAvailable()) return;
  // The engine makes, replaces and frees its table under this mutex (as the first connection
  // is keyed and the last one closed); holding it, no connection can be keyed meanwhile. The
  // table is set only while the engine has none: a keyed connection copies the table into its
  // two contexts one after the other, and must not get one of each.
  sqlite3_mutex* m = sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MASTER);
  sqlite3_mutex_enter(m);
  if (!sqlcipher_get_provider()) {
    // The engine frees the table itself (when the last keyed connection closes), so it is taken
    // from the engine's allocator.
    if (auto* p = static_cast<ProviderTable*>(sqlcipher_malloc(static_cast<int>(sizeof(ProviderTable))))) {
      fill(*p);
      sqlcipher_register_provider(p);
    }
  }
  sqlite3_mutex_leave(m);
}

}  // namespace dao::detail
