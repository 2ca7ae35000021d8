// What the tests of journals and of files beside a database share: a small database of readings,
// its rows as text, and the files of a folder byte for byte.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dao_fixture.h"
#include "platform/dao/database.h"

namespace journalfiles {

namespace fs = std::filesystem;
using dao::Database;
using dao::FieldType;
using dao::QueryRow;
using dao::RowValues;
using dao::TableDef;

inline TableDef readings() {
  return {"CSect", {{"Chn", FieldType::Text, 25}, {"Grl", FieldType::Single}}, {{"Chn", {"Chn"}, false}}};
}

// A database of `rows` readings (chainages 00-000, 00-020, ...), every one stored.
inline Database makeFile(const fs::path& file, int rows, float grl = 100) {
  Database db = Database::create(file, kPw);
  db.createTable(readings());
  std::string chn;  // stays as set until the next row is asked for
  db.insertRows("CSect", {"Chn", "Grl"}, static_cast<size_t>(rows), [&](size_t i, RowValues& v) {
    const int m = static_cast<int>(i) * 20;
    chn = (m < 10000 ? "0" : "") + std::to_string(m / 1000) + "-" + std::to_string(1000 + m % 1000).substr(1);
    v.set(0, chn);
    v.set(1, grl);
  });
  return db;
}

// Every reading of a database, as "chainage|level", in chainage order.
inline std::vector<std::string> readingsOf(Database& db) {
  std::vector<std::string> out;
  db.forEachRow("SELECT Chn, Grl FROM CSect ORDER BY Chn", {}, [&](const QueryRow& r) {
    out.push_back(r.get(0).toText() + "|" + r.get(1).toText());
    return true;
  });
  return out;
}

inline std::vector<std::string> readingsOf(const fs::path& file) {
  Database db = Database::open(file, kPw);
  return readingsOf(db);
}

// The file alone, copied byte for byte into a folder of its own, as a user copies it.
inline fs::path copyAlone(const fs::path& file, const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
  return folder / file.filename();
}

inline std::string contentOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a folder with its bytes.
using Files = std::map<std::string, std::string>;
inline Files filesOf(const fs::path& folder) {
  Files out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().filename().string()] = contentOf(e.path());
  return out;
}

// The names of the files made, changed or removed since `before`.
inline std::vector<std::string> changedSince(const Files& before, const fs::path& folder) {
  const Files now = filesOf(folder);
  std::vector<std::string> out;
  for (const auto& [name, bytes] : now)
    if (auto it = before.find(name); it == before.end() || it->second != bytes) out.push_back(name);
  for (const auto& [name, bytes] : before)
    if (!now.count(name)) out.push_back(name + " (removed)");
  return out;
}

inline std::uintmax_t sizeOrNone(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t n = fs::file_size(file, ec);
  return ec ? 0 : n;
}

}  // namespace journalfiles
