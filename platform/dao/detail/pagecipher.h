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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dao::detail {

// The engine's table of crypto callbacks, member for member as the installed engine (SQLCipher
// 3.4.1) lays it out. The engine ships no header with it, so it is declared here; its layout
// changed between engine versions (4.x added algorithm arguments and dropped members), which is
// why the table is installed only when the engine reports that version.
struct ProviderTable {
  int (*activate)(void* ctx);
  int (*deactivate)(void* ctx);
  const char* (*get_provider_name)(void* ctx);
  int (*add_random)(void* ctx, void* buffer, int length);
  int (*random)(void* ctx, void* buffer, int length);
  int (*hmac)(void* ctx, unsigned char* hmac_key, int key_sz, unsigned char* in, int in_sz,
              unsigned char* in2, int in2_sz, unsigned char* out);
  int (*kdf)(void* ctx, const unsigned char* pass, int pass_sz, unsigned char* salt, int salt_sz,
             int workfactor, int key_sz, unsigned char* key);
  int (*cipher)(void* ctx, int mode, unsigned char* key, int key_sz, unsigned char* iv, unsigned char* in,
                int in_sz, unsigned char* out);
  int (*set_cipher)(void* ctx, const char* cipher_name);
  const char* (*get_cipher)(void* ctx);
  int (*get_key_sz)(void* ctx);
  int (*get_iv_sz)(void* ctx);
  int (*get_block_sz)(void* ctx);
  int (*get_hmac_sz)(void* ctx);
  int (*ctx_copy)(void* target_ctx, void* source_ctx);
  int (*ctx_cmp)(void* c1, void* c2);
  int (*ctx_init)(void** ctx);
  int (*ctx_free)(void** ctx);
  int (*fips_status)(void* ctx);
  const char* (*get_provider_version)(void* ctx);
};
// The engine copies and frees the table by this size.
static_assert(sizeof(ProviderTable) == 20 * sizeof(void*));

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

// How many pages read on this thread failed their check (their MAC does not match). The engine
// hands such a page on as zeros and only fails a later statement; the layer compares this count
// before and after each call into the engine instead. Counted while these callbacks are in use.
std::uint64_t failedPageChecks();

// The callbacks themselves, for a test that calls one as the engine would.
const ProviderTable& pageCipherCallbacks();

// The key of one file and the check of its pages as the engine makes it, for pages read outside
// the engine: the file's first page and the pages of a journal beside it, looked at before the
// engine may open the file. Only where pageCipherAvailable().
class FileKey {
 public:
  static constexpr std::size_t kPageSize = 1024;  // the engine's page size for these files
  static constexpr std::size_t kSaltSize = 16;    // the first bytes of a file

  // The key of the file whose first bytes are `salt`: derived from `password` as the engine
  // derives it, or taken as it stands when the password is a raw key text (x' and the key's hex
  // digits, optionally followed by a salt's, which then stands for the file's).
  FileKey(std::string_view password, const unsigned char* salt);
  ~FileKey();
  FileKey(const FileKey&) = delete;
  FileKey& operator=(const FileKey&) = delete;

  // Whether `page` (kPageSize bytes as they stand in the file or in a journal) is page `number`
  // of this file: its MAC, made under this key over its bytes and its number, matches.
  bool pageOk(const unsigned char* page, std::uint32_t number);
  // What the layer keeps in a file's first page: the file's mark (the 4 bytes the engine keeps
  // as its application id) and its count of transactions (the engine's user version), each
  // moved on by every transaction of the layer.
  struct FileStamp {
    std::uint32_t mark = 0;
    std::uint32_t count = 0;
    // The size of the database in pages that the engine's header describes, where the header says
    // it is valid: a file shorter than that was cut, or is being written.
    std::optional<std::uint32_t> pages;
  };
  // The stamp of the file whose first page (kPageSize bytes as they stand in the file or in a
  // journal) is `page`. Nothing when the page cannot be decrypted.
  std::optional<FileStamp> fileStamp(const unsigned char* page);
  // The key as a raw key text, which the engine takes without deriving it again.
  const std::string& rawKeyText() const { return raw_; }

 private:
  struct State;
  std::unique_ptr<State> s_;
  std::string raw_;
};

}  // namespace dao::detail
