/*
 * Moves field-book rows between the grid's text form and the records of a database table, and
 * keeps the short list of recent books. Reading and writing both go through openBook, which
 * reports a file of the wrong kind as NotAFieldBook, and hold a Closer so that the database is
 * shut when something throws. A save has unstorableCell vet all the rows before the file is
 * touched, and cellNumber relies on that, since it drops any refusal. Backups and template copies
 * replace the target through dao::replaceDatabaseFile because of the journal a database may have
 * beside it.
 */
#include "fieldbook/grlfile.h"

#include <cmath>
#include <fstream>

#include "fieldbook/chainage.h"
#include "platform/dao/database.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/nolevel.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/numbers/vb.h"

namespace fs = std::filesystem;

namespace fieldbook {

// Indexed by Col, so the order here must follow that enum; the refusal messages take their column
// names from it.
const std::array<const char*, kCols> kHeadings = {"Chainage", "Left", "Center",   "Right",    "B.S.",
                                                  "I.S.",     "F.S.", "Hgt.Inst", "R.Level.", "Remark"};

namespace {

constexpr const char* kTable = "Grl";
constexpr size_t kChnSize = 25;
constexpr size_t kRemSize = 50;

dao::Database openBook(const fs::path& file) {
  std::error_code ec;
  // An existing file that cannot be read is reported as error 70 before the database layer sees
  // it. A missing file passes on to Database::open, whose own error then reaches the caller.
  if (fs::exists(file, ec)) {
    std::ifstream probe(file, std::ios::binary);
    if (!probe) throw sys::FileError(70, "Permission denied");
  }
  dao::Database db;
  try {
    db = dao::Database::open(file, dbkeys::password(dbkeys::Key::FieldBook));
  } catch (const dao::Error& e) {
    // These two errors mean that the file is some other kind of file or has another password;
    // other database errors are passed on unchanged.
    if (e.number() == dao::err::kUnrecognizedFormat || e.number() == dao::err::kBadPassword)
      throw NotAFieldBook();
    throw;
  }
  if (!db.hasTable(kTable)) {
    db.close();
    throw NotAFieldBook();
  }
  return db;
}

// Closes the database on every way out.
struct Closer {
  dao::Database& db;
  // Exceptions are swallowed because this may run while another one is unwinding, where a second
  // would end the program. The isOpen test allows for writeBook having closed the database itself.
  ~Closer() {
    try {
      if (db.isOpen()) db.close();
    } catch (...) {
    }
  }
};

// Cuts the calls down to one per change of the whole percent: with 300 rows, row 1 reports 0, row
// 3 reports 1 and row 2 nothing. It keeps a reference, so the Progress must outlive it.
class Percent {
 public:
  explicit Percent(const Progress& p) : p_(p) {}
  void operator()(long done, long total) {
    // An empty callback is skipped, and a total of 0 would otherwise divide by zero.
    if (!p_ || total <= 0) return;
    int pc = static_cast<int>(done * 100 / total);
    if (pc != last_) {
      last_ = pc;
      p_(pc);
    }
  }

 private:
  const Progress& p_;
  // Starts at a value no percent takes, so that 0 is reported as well.
  int last_ = -1;
};

std::string numberText(const dao::Value& v) { return v.isNull() ? std::string() : v.toText(); }

std::string levelText(const dao::Value& v) {
  return v.isNull() ? std::string() : vb::Format(v.toDouble(), "#0.000");
}

// What a number column holds: an offset any distance the stored field keeps; a staff reading the
// difference of two levels; the height of the instrument and a reduced level, levels.
road::Field fieldOf(int c) {
  switch (c) {
    case cBS:
    case cIS:
    case cFS:
      return road::Field::DepthHeight;
    case cHI:
    case cRL:
      return road::Field::Level;
    default:
      return road::Field::Single;
  }
}

}  // namespace

Book readBook(const fs::path& file, const Progress& progress) {
  dao::Database db = openBook(file);
  // Declared after db and before the recordset, so on leaving, the recordset goes first, then the
  // database is closed, then db is destroyed.
  Closer closer{db};
  dao::Recordset rs = db.openTable(kTable);
  const int iChn = rs.fieldIndex("Chn"), iOft = rs.fieldIndex("Oft"), iB = rs.fieldIndex("B"),
            iI = rs.fieldIndex("i"), iF = rs.fieldIndex("F"), iHI = rs.fieldIndex("HI"),
            iRl = rs.fieldIndex("rl"), iRem = rs.fieldIndex("Rem");
  // A table of the right name that lacks one of the eight fields is still not a field book.
  if (iChn < 0 || iOft < 0 || iB < 0 || iI < 0 || iF < 0 || iHI < 0 || iRl < 0 || iRem < 0)
    throw NotAFieldBook();
  Book book;
  long total = rs.recordCount();
  book.rows.reserve(static_cast<size_t>(total));
  Percent percent(progress);
  for (; !rs.eof(); rs.moveNext()) {
    Row row;
    dao::Value chn = rs.get(iChn);
    if (!chn.isNull()) {
      std::string c = chn.toText();
      row[cChn] = ClnChn(c);
    }
    dao::Value oft = rs.get(iOft);
    if (!oft.isNull()) {
      // One signed number is spread over three cells: -3.5 puts "3.5" in Left, 3.5 goes to Right,
      // and 0 puts "0" in Center. A null offset leaves all three empty, which keeps it apart from
      // a centre reading.
      double o = oft.toDouble();
      if (o == 0)
        row[cCenter] = "0";
      else if (o < 0)
        row[cLeft] = dao::Value(-o).toText();
      else
        row[cRight] = oft.toText();
    }
    row[cBS] = numberText(rs.get(iB));
    row[cIS] = numberText(rs.get(iI));
    row[cFS] = numberText(rs.get(iF));
    dao::Value hi = rs.get(iHI);
    if (!hi.isNull()) {
      row[cHI] = levelText(hi);
      // Overwritten by each record that has a value, so the last one in stored order remains.
      book.lastHI = hi.toDouble();
    }
    row[cRL] = levelText(rs.get(iRl));
    dao::Value rem = rs.get(iRem);
    if (!rem.isNull()) row[cRem] = rem.toText();
    book.rows.push_back(std::move(row));
    percent(static_cast<long>(book.rows.size()), total);
  }
  rs.close();
  return book;
}

bool filledCell(std::string_view cell) { return !sys::trimBlanks(cell).empty(); }

// Returns the value without looking at whether the check passed, so call it on cells that
// unstorableCell has let pass.
double cellNumber(std::string_view cell) { return road::checkNumber(cell, road::Field::Single, {}).value; }

// Goes row by row, and within a row from the chainage through the number cells to the remark,
// stopping at the first cell that fails. The lengths are compared in bytes of the stored string.
std::optional<std::string> unstorableCell(const std::vector<Row>& rows, std::string_view stopped) {
  auto where = [](size_t r, int c) { return "Row " + std::to_string(r + 1) + ", column " + kHeadings[c]; };
  const std::string notSaved = " " + std::string(stopped);
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row[cChn].size() > kChnSize)
      return where(r, cChn) + ": a chainage holds at most " + std::to_string(kChnSize) + " characters." +
             notSaved;
    // An offset is read from whichever of its cells the file, the sends and the transfer take, so
    // each filled one must be a number: "&H1A" would otherwise be kept as an offset of 26 m. A
    // sight or a level must also be one a level can hold: "1e38" would be kept beside the levels
    // it makes no sense of.
    for (int c : {cLeft, cCenter, cRight, cBS, cIS, cFS, cHI, cRL}) {
      if (!filledCell(row[c])) continue;
      if (road::Checked n = road::checkNumber(row[c], fieldOf(c), where(r, c)); !n.ok())
        return n.refusal + notSaved;
    }
    if (row[cRem].size() > kRemSize)
      return where(r, cRem) + ": a remark holds at most " + std::to_string(kRemSize) + " characters." +
             notSaved;
  }
  return std::nullopt;
}

std::optional<std::string> levelLostToProject(const Row& row, int gridRow, std::string_view stopped) {
  const std::string& level = row[cRL];
  // An empty cell would go in as 0: no level, written over the level the project holds.
  if (!filledCell(level))
    return road::rowCell(gridRow, kHeadings[cRL]) +
           ": the cell is empty, and a road project would take it as no level. " + std::string(stopped);
  // The project's level fields are single precision.
  if (!road::readsAsNoLevel(static_cast<float>(cellNumber(level)))) return std::nullopt;
  return road::rowCell(gridRow, kHeadings[cRL]) + ": the reduced level " +
         std::string(sys::trimBlanks(level)) + " " + std::string(road::kReadsAsNoLevel) +
         "; a bench mark that keeps every level off 0.000 (such as 100.000) avoids it. " +
         std::string(stopped);
}

void writeBook(const fs::path& file, const std::vector<Row>& rows, const Progress& progress) {
  // Checked before the file is opened, so a refused save does not touch it.
  if (auto m = unstorableCell(rows)) throw UnstorableCell(*m);
  dao::Database db = openBook(file);
  Closer closer{db};
  {
    // The old records are deleted inside the same transaction that adds the new ones, so a failure
    // partway does not leave the book emptied.
    dao::Transaction t(db);
    db.execute("Delete * From Grl");
    dao::Recordset rs = db.openTable(kTable);
    const int iChn = rs.fieldIndex("Chn"), iOft = rs.fieldIndex("Oft"), iRem = rs.fieldIndex("Rem");
    // In the order of the grid columns from cBS to cRL, because the loop below pairs iNum[k] with
    // column cBS + k.
    const int iNum[] = {rs.fieldIndex("B"), rs.fieldIndex("i"), rs.fieldIndex("F"), rs.fieldIndex("HI"),
                        rs.fieldIndex("rl")};
    for (int k : iNum)
      if (k < 0) throw NotAFieldBook();
    if (iChn < 0 || iOft < 0 || iRem < 0) throw NotAFieldBook();
    Percent percent(progress);
    long total = static_cast<long>(rows.size());
    long done = 0;
    for (const Row& row : rows) {
      rs.addNew();
      rs.set(iChn, row[cChn]);
      // A single offset is stored, from the first filled cell in the order Right, Left, Center;
      // Left is negated, so "3.5" there is stored as -3.5.
      if (filledCell(row[cRight]))
        rs.set(iOft, cellNumber(row[cRight]));
      else if (filledCell(row[cLeft]))
        rs.set(iOft, -cellNumber(row[cLeft]));
      else if (filledCell(row[cCenter]))
        rs.set(iOft, cellNumber(row[cCenter]));
      for (int k = 0; k < 5; ++k) {
        const std::string& cell = row[cBS + k];
        if (filledCell(cell)) rs.set(iNum[k], cellNumber(cell));
      }
      // Tested for empty, not for blank, so a remark made of spaces is stored as it stands.
      if (!row[cRem].empty()) rs.set(iRem, row[cRem]);
      rs.update();
      percent(++done, total);
    }
    rs.close();
    t.commit();
  }
  // Closed here, although Closer would do it, so that an error on closing reaches the caller and
  // is not swallowed.
  db.close();
}

fs::path normaliseName(const fs::path& name) {
  std::string s = name.string();
  // "site.GRL" is kept, "site.mdb" becomes "site.grl", and "site" becomes "site.grl". An extension
  // of another length counts as part of the name: "site.1" becomes "site.1.grl".
  if (s.size() >= 4 && sys::equalsNoCase(std::string_view(s).substr(s.size() - 4), ".grl")) return name;
  if (s.size() >= 4 && s[s.size() - 4] == '.') return s.substr(0, s.size() - 3) + "grl";
  return s + ".grl";
}

void copyTemplate(const fs::path& target) {
  auto tmpl = sys::findFile(sys::programFolder(), kTemplate);
  if (!tmpl) throw sys::FileError(53, "File not found: " + (sys::programFolder() / kTemplate).string());
  // A book emptied this way must not get its old readings back from its journal.
  if (std::error_code ec = dao::replaceDatabaseFile(*tmpl, target))
    throw sys::FileError(ec == std::errc::permission_denied ? 70 : 75,
                         "Cannot make " + target.string() + ": " + ec.message());
}

void backup(const fs::path& file) {
  // The book's last save can still lie in its journal (a run stopped before it closed the book):
  // opened and closed, the file alone holds it, and so does the copy.
  openBook(file).close();
  // Appended to the whole name, so "site.grl" is backed up as "site.grl.bak".
  fs::path bak = file.string() + ".bak";
  if (std::error_code ec = dao::replaceDatabaseFile(file, bak))
    throw sys::FileError(ec == std::errc::permission_denied ? 70 : 75,
                         "Cannot back up " + file.string() + " to " + bak.string() + ": " + ec.message());
}

namespace {
fs::path recentPath() {
  // When no list is found, the plain path in the program folder is returned, which gives addRecent
  // a place to write the first one.
  auto f = sys::findFile(sys::programFolder(), kRecentFile);
  return f ? *f : sys::programFolder() / kRecentFile;
}
}  // namespace

std::vector<std::string> readRecent() {
  std::vector<std::string> out(kRecentCount);
  fs::path p = recentPath();
  std::error_code ec;
  if (!fs::exists(p, ec)) return out;
  auto lines = sys::readLines(p);
  // Lines beyond the fourth are ignored, and a shorter list leaves the remaining entries blank.
  for (size_t k = 0; k < out.size() && k < lines.size(); ++k) out[k] = lines[k];
  return out;
}

bool addRecent(const std::string& path) {
  auto entries = readRecent();
  for (const auto& e : entries)
    if (e == path) return false;
  entries.insert(entries.begin(), path);
  // The insertion makes five entries and this drops the oldest: A added to B, C, D, E leaves A, B,
  // C, D.
  entries.resize(kRecentCount);
  sys::writeLines(recentPath(), entries);
  return true;
}

}  // namespace fieldbook
