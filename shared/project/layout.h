// The project folder and its database: file names, opening, the tables the road design program
// adds when a project lacks them, the log records of table dddd, the LSect column list, and the
// file Pelorin.tmp that names the project last opened.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "shared/numbers/vb.h"

namespace road {

// Files of a project folder and their templates in the program folder.
inline constexpr const char* kProjectDb = "Road.mdb";
inline constexpr const char* kProjectDbTemplate = "Rod.mdb";
inline constexpr const char* kRoadDrawing = "Road.dxf";
inline constexpr const char* kRoadDrawingTemplate = "rod.dxf";
inline constexpr const char* kLRodDrawing = "LRod.dxf";
inline constexpr const char* kLRodDrawingTemplate = "rod1.dxf";
inline constexpr const char* kPelorinTmp = "Pelorin.tmp";

// --- the LSect column list -------------------------------------------------------------------
// Rows 0 to 60: column 0 the column name (rows 1 to 60), column 1 the type code (rows 1 to 50).
using LFldTable = std::array<std::array<std::string, 2>, 61>;
LFldTable& LFld();
void LstFld();

// --- folders -----------------------------------------------------------------------------------
// The folder as text with exactly one trailing "/".
std::string folderText(const std::filesystem::path& folder);
// The project database of `folder`, found without regard to letter case.
std::optional<std::filesystem::path> findProjectDb(const std::filesystem::path& folder);
// Opens a project database with the project password (never a literal in code).
dao::Database openProjectDb(const std::filesystem::path& dbFile, dao::OpenMode mode = dao::OpenMode::Shared);

// Copies the program folder's `templateName` to `folder`/`name` unless the folder has a file of
// that name in any letter case. True when it copied. A missing template raises
// sys::FileError 53.
bool copyIfMissing(const std::filesystem::path& folder, const char* name, const char* templateName);
// Copies the program folder's `templateName` to `target` (an existing target is an error).
void copyTemplate(const char* templateName, const std::filesystem::path& target);

// --- tables ------------------------------------------------------------------------------------
// Makes NLay and then VCur when the database has no table of exactly that name; the names of
// the tables made, in order.
std::vector<std::string> addMissingTables(dao::Database& db);

// --- log records of dddd -----------------------------------------------------------------------
inline constexpr const char* kLogStart = "Start";
inline constexpr const char* kLogEnd = "End  ";
// Every character of a record is stored raised by this amount; the plain texts hold only
// characters from blank to "t", so the stored ones stay printable.
inline constexpr int kLogShift = 5;
// kind, the date "DD/mm/YYYY", "[", the time "hh:nn:ss", "]", each character raised.
std::string logRecord(std::string_view kind, const vb::Date& when);
vb::Date now();
// Appends the record of `kind` at the current date and time through a cursor on dddd.
void appendLog(dao::Recordset& dddd, std::string_view kind);
// True when `stored` is a record that logRecord writes (of either kind, at any date and time).
bool isLogRecord(std::string_view stored);
// A row of dddd as a project line is shown: its text, or nothing for a log record, which the
// project's opening appends after the lines and which a project without lines has first.
std::string projectLine(std::string_view stored);

// --- Pelorin.tmp --------------------------------------------------------------------------------
std::filesystem::path pelorinPath();
// Replaces the file with one line, the folder text (with its one trailing "/").
void writePelorin(const std::filesystem::path& folder);
// The first line, or nothing when the file is missing, empty or unreadable.
std::optional<std::string> readPelorin();

}  // namespace road
