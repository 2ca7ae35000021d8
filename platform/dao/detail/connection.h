// Internal: one open database and what its cursors share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/detail/sqlite.h"

namespace dao::detail {

// Something that holds statements on the connection and must let go of them on close.
class Releasable {
 public:
  virtual ~Releasable() = default;
  virtual void release() = 0;
};

struct Connection {
  sqlite3* db = nullptr;
  std::filesystem::path path;
  bool readOnly = false;
  bool verified = false;  // opened with the right password

  // Change tracking for cursors: `epoch` moves on whenever rows may have changed anywhere
  // (statements, rollbacks, other programs); `tableGen` per table on every row change made here;
  // `schemaEpoch` when tables or fields may have changed.
  std::uint64_t epoch = 1;
  std::uint64_t schemaEpoch = 1;
  std::unordered_map<std::string, std::uint64_t> tableGen;  // lower-case table name
  std::uint64_t rowChanges = 0;                             // row changes the hook has seen
  std::uint64_t serial = 0;  // tells this connection from every other one of the process
  std::int64_t dataVersion = -1;
  Stmt dataVersionStmt;
  int txDepth = 0;
  int saveRuns = 0;       // SaveRun scopes open on the connection
  bool wholeDue = false;  // the file lacks saves of this connection that lie in the journal
  std::vector<std::weak_ptr<Releasable>> users;
  size_t usersPruneAt = 64;
  // Registers a cursor or query for close; entries of those already gone are dropped now and
  // then, so a long run of queries does not keep their memory.
  void addUser(std::weak_ptr<Releasable> u) {
    if (users.size() >= usersPruneAt) {
      std::erase_if(users, [](const std::weak_ptr<Releasable>& w) { return w.expired(); });
      usersPruneAt = std::max<size_t>(64, users.size() * 2);
    }
    users.push_back(std::move(u));
  }

  // Statements run again and again (transaction control, execute, queries) are prepared once
  // and kept, keyed by their text; a caller steps one and rewinds it before it returns. The
  // cache is emptied when it grows past kMaxCached texts, so statements made up on the fly
  // cannot fill memory.
  static constexpr size_t kMaxCached = 64;
  std::unordered_map<std::string, Stmt> cache;
  Stmt& cached(std::string_view sql);
  // Runs a statement without parameters or results through the cache.
  void run(std::string_view sql);

  ~Connection() { close(); }
  void check() const;
  void poll();  // notices commits of other connections
  std::uint64_t gen(const std::string& lowerTable) const {
    auto it = tableGen.find(lowerTable);
    return it == tableGen.end() ? 0 : it->second;
  }
  void changedAll() {
    ++epoch;
    ++schemaEpoch;
  }
  // Writes the saves that lie in the journal into the file and empties the journal, waiting as
  // a write waits for other programs' reads and writes to let it. False when it could not (a
  // statement of this connection is still reading, or another program held the file too long):
  // the next commit, or the close, tries again.
  bool makeWhole();
  void close();
};

}  // namespace dao::detail
