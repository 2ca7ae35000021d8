/*
 * Finds and opens a project folder's database, supplies missing tables and template files, and
 * keeps two small records of use. Each log record is a shifted text row appended to dddd, the
 * table that also holds the project lines, so projectLine uses isLogRecord to tell the two apart.
 * The column table is one shared static, blank until LstFld fills it. Pelorin.tmp, in the program
 * folder, carries a project's folder text from writePelorin to readPelorin.
 */
#include "shared/project/layout.h"

#include <ctime>

#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/schema/schema.h"

namespace fs = std::filesystem;

namespace road {

LFldTable& LFld() {
  static LFldTable t;
  return t;
}

void LstFld() {
  LFldTable& t = LFld();
  const auto& cols = schema::lsectColumns();
  // Column i lands in row i + 1, so row 0 stays blank; the second bound ends the copy at row 60
  // however many columns the schema lists.
  for (size_t i = 0; i < cols.size() && i + 1 < t.size(); ++i) {
    t[i + 1][0] = cols[i].name;
    t[i + 1][1] = cols[i].code;
  }
}

std::string folderText(const fs::path& folder) {
  std::string s = folder.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  // After the loop only the root itself can still end in "/", so "/a//" becomes "/a/" and "/" is
  // not doubled.
  if (s != "/") s += '/';
  return s;
}

std::optional<fs::path> findProjectDb(const fs::path& folder) {
  auto f = sys::findFile(folder, "road.mdb");
  std::error_code ec;
  // A folder that happens to be called road.mdb is not taken for the database.
  if (f && fs::is_regular_file(*f, ec)) return f;
  return std::nullopt;
}

dao::Database openProjectDb(const fs::path& dbFile, dao::OpenMode mode) {
  return dao::Database::open(dbFile, dbkeys::password(dbkeys::Key::Project), mode);
}

void copyTemplate(const char* templateName, const fs::path& target) {
  auto src = sys::findFile(sys::programFolder(), templateName);
  if (!src) throw sys::FileError(53, std::string("File not found: '") + templateName + "'");
  std::error_code ec;
  // With no copy option an existing target is reported through ec and kept; that gives error 58,
  // any other failure 75.
  fs::copy_file(*src, target, fs::copy_options::none, ec);
  if (ec)
    throw sys::FileError(ec == std::errc::file_exists ? 58 : 75,
                         "Path/File access error: '" + target.string() + "' (" + ec.message() + ")");
}

bool copyIfMissing(const fs::path& folder, const char* name, const char* templateName) {
  if (sys::findFile(folder, name)) return false;
  copyTemplate(templateName, folder / name);
  return true;
}

std::vector<std::string> addMissingTables(dao::Database& db) {
  std::vector<std::string> made;
  if (schema::createIfMissing(db, schema::nlay())) made.push_back(schema::nlay().name);
  if (schema::createIfMissing(db, schema::vcur())) made.push_back(schema::vcur().name);
  return made;
}

std::string logRecord(std::string_view kind, const vb::Date& when) {
  std::string plain =
      std::string(kind) + vb::Format(when, "dd/mm/yyyy") + "[" + vb::Format(when, "hh:nn:ss") + "]";
  std::string out;
  out.reserve(plain.size());
  // With the shift of 5, "Start" is stored as "Xyfwy".
  for (char c : plain) out += static_cast<char>(static_cast<unsigned char>(c) + kLogShift);
  return out;
}

vb::Date now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return vb::Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void appendLog(dao::Recordset& dddd, std::string_view kind) {
  dddd.addNew();
  dddd.set("dddd", logRecord(kind, now()));
  dddd.update();
}

bool isLogRecord(std::string_view stored) {
  // kind, then "dd/mm/yyyy[hh:nn:ss]": each place a digit or the separator it must be.
  static constexpr std::string_view kStamp = "00/00/0000[00:00:00]";
  // The padding in "End  " makes both kinds five characters, so one size splits either; a record
  // is 5 + 20 = 25 characters.
  const size_t kindSize = std::string_view(kLogStart).size();
  if (stored.size() != kindSize + kStamp.size()) return false;
  std::string plain;
  plain.reserve(stored.size());
  for (char c : stored) plain += static_cast<char>(static_cast<unsigned char>(c) - kLogShift);
  std::string_view kind = std::string_view(plain).substr(0, kindSize);
  if (kind != kLogStart && kind != kLogEnd) return false;
  for (size_t i = 0; i < kStamp.size(); ++i) {
    char c = plain[kindSize + i];
    bool ok = kStamp[i] == '0' ? c >= '0' && c <= '9' : c == kStamp[i];
    if (!ok) return false;
  }
  return true;
}

std::string projectLine(std::string_view stored) {
  return isLogRecord(stored) ? std::string() : std::string(stored);
}

fs::path pelorinPath() {
  auto folder = sys::programFolder();
  auto f = sys::findFile(folder, kPelorinTmp);
  // An existing file is used under its own spelling, so a write does not add a second one
  // differing in letter case.
  return f ? *f : folder / kPelorinTmp;
}

void writePelorin(const fs::path& folder) { sys::writeLines(pelorinPath(), {folderText(folder)}); }

std::optional<std::string> readPelorin() {
  try {
    std::error_code ec;
    if (!fs::is_regular_file(pelorinPath(), ec)) return std::nullopt;
    auto lines = sys::readLines(pelorinPath());
    if (lines.empty() || lines.front().empty()) return std::nullopt;
    return lines.front();
  } catch (const sys::FileError&) {
    return std::nullopt;
  }
}

}  // namespace road
