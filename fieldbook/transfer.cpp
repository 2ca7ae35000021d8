#include "fieldbook/transfer.h"

#include <cstring>
#include <optional>
#include <unordered_set>

#include "fieldbook/chainage.h"
#include "fieldbook/mdltools.h"
#include "platform/dao/database.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "shared/project/newproject.h"
#include "shared/project/root.h"

namespace fs = std::filesystem;

namespace fieldbook {

namespace {

constexpr const char* kBookExtension = ".grl";
constexpr const char* kNothingTransferred = "Nothing was transferred.";

// A Single field's value from a number.
double single(double v) { return vb::CSng(v); }

bool blank(const std::string& s) { return vb::Trim(s).empty(); }

// The LSect columns of LFld the database lacks, added one by one.
void addMissingColumns(dao::Database& db) {
  std::vector<std::string> have;
  for (const auto& f : db.tableDef("LSect").fields) have.push_back(f.name);
  dao::Recordset rsLSect = db.openTable("LSect");
  for (int k = 1; k <= kLFldRows; ++k) {
    bool found = false;
    for (const auto& h : have) found = found || sys::equalsNoCase(h, LFld()[k][0]);
    if (!found) AltFld(k, db, rsLSect);
  }
  rsLSect.close();
}

// The values every LSect row of one transfer shares.
struct Design {
  double lrw, rrw, cslp, fslp, gis, gos, bottom, depth, camberWidth;
  bool lg, rg;
};

// The design values of the export frame's boxes, each read by the one rule; the first box that
// holds no number the project can store ("7,5", "1:1", "3.75m") is refused by name.
Design designOf(const ExportSettings& s) {
  auto box = [](const std::string& text, const char* name) {
    const road::Checked c = road::checkNumber(text, road::Field::Single, name);
    if (!c.ok()) throw TransferRefused(c.refusal + " " + kNothingTransferred);
    return single(c.value);
  };
  Design d{};
  d.lrw = box(s.leftWidth, "Formation Width, Left");
  d.rrw = box(s.rightWidth, "Formation Width, Right");
  d.cslp = box(s.cut, "Slopes, In Cutting");
  d.fslp = box(s.fill, "Slopes, In Filling");
  d.gis = box(s.gutterInner, "Gutter, Inner Side");
  d.gos = box(s.gutterOuter, "Gutter, Outter Side");
  d.bottom = box(s.gutterBottom, "Gutter, B.Width");
  d.depth = box(s.gutterDepth, "Gutter, Depth");
  d.camberWidth = single(box(s.carriageway, "Carriage Way Width") / 2);
  d.lg = s.leftGutter;
  d.rg = s.rightGutter;
  return d;
}

const std::vector<std::string> kLSectFields = {
    "Chn",    "Grl", "Frl",  "LRW",  "RRW", "RCam", "CSlp",   "FSlp",   "RGIS",  "DrnTWid", "DrnWid", "RGW",
    "DrnDep", "RGD", "RGOS", "LGOS", "LG",  "RG",   "CamPer", "ShdPer", "TKPer", "LCamW",   "RCamW"};
const std::vector<std::string> kCSectFields = {"Chn", "Grl", "Side", "Oft", "Frl", "Rmk"};

// The key of the CSO index as the database compares it: the chainage without regard to letter
// case, the side, and the offset as a single.
std::string readingKey(const std::string& chn, char side, float oft) {
  std::string k = sys::toLower(chn);
  k += '\0';
  k += side;
  if (oft == 0) oft = 0;  // -0 and 0 are one offset
  char bytes[sizeof oft];
  std::memcpy(bytes, &oft, sizeof oft);
  k.append(bytes, sizeof bytes);
  return k;
}

// An empty chainage cell or a change point's "CP" (in any letter case): no chainage of a reading.
bool noChainage(const std::string& chn) { return blank(chn) || sys::equalsNoCase(vb::Trim(chn), "CP"); }

// The chainage text a row is transferred under: a chainage written without "-" is its number of
// metres as chainage text (540 -> 00-540); empty and "CP" stay as they are.
std::string transferredChainage(const std::string& chn) {
  if (noChainage(chn) || chn.find('-') != std::string::npos) return chn;
  return ChnStr(vb::CSng(vb::Val(chn)));
}

// The side of the reading a row carries ('L', 'C', 'R'): the last filled of Left, Center and
// Right; 0 for a row that is not transferred (no chainage, a change point, a bench mark kept as
// "TBM") or that carries no offset.
char sideOf(const Row& row) {
  if (noChainage(row[cChn]) || row[cRem] == "TBM") return 0;
  char side = 0;
  for (int c : {cLeft, cCenter, cRight})
    if (!blank(row[c])) side = c == cLeft ? 'L' : c == cCenter ? 'C' : 'R';
  return side;
}

// Why a reading's chainage cannot enter a project, named by its grid row: a text that is not a
// chainage of the road ("01-1250" would sort and read as another chainage). Empty when it can.
std::string chainageRefusal(const std::string& chn, int r) {
  return road::checkChainage(chn, "Row " + std::to_string(r) + ", Chainage").refusal;
}

// Walks the rows into the two tables; counts and marks the errors.
void walk(Transfer& t, dao::Database& db, const Design& d) {
  dao::Inserter cs = db.inserter("CSect", kCSectFields);
  dao::Inserter ls = db.inserter("LSect", kLSectFields);
  std::unordered_set<std::string> stored;
  stored.reserve(t.rows.size());
  const double gridRows = static_cast<double>(t.rows.size()) + 1;
  const std::string* lastChn = nullptr;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    Row& row = t.rows[i];
    const int r = static_cast<int>(i) + 1;
    t.row = r;
    std::string& chn = row[cChn];
    if (std::string cleaned = transferredChainage(chn); cleaned != chn) {
      chn = std::move(cleaned);
      t.rewritten.push_back(r);
    }
    if (t.progress && (!lastChn || *lastChn != chn))
      t.progress(static_cast<int>(static_cast<float>(r / (gridRows + 2) * 100)));
    lastChn = &chn;
    const char side = sideOf(row);
    if (!side) continue;  // not transferred, or the bench mark or a remark: no reading to store
    // The number of every filled offset cell is read, the last one kept; a centre reading is
    // stored at offset 0.
    float oft = 0;
    for (int c : {cLeft, cCenter, cRight})
      if (!blank(row[c])) oft = static_cast<float>(cellNumber(row[c]));
    if (side == 'C') oft = 0;

    if (std::string why = chainageRefusal(chn, r); !why.empty()) {
      t.marks.push_back({r, cChn, true});
      ++t.errors;
      if (t.refusal.empty()) t.refusal = std::move(why);
      continue;
    }
    const bool duplicate = !stored.insert(readingKey(chn, side, oft)).second;
    t.marks.push_back({r, cChn, duplicate});
    if (duplicate) {
      ++t.errors;
      continue;
    }
    // A blank R.Level. holds no level; one the project would read as none (0.000 on a sea-level
    // datum) would lose the level surveyed: both are refused by their cell.
    const bool noLevel = blank(row[cRL]);
    std::optional<std::string> lost =
        noLevel ? std::nullopt : levelLostToProject(row, r, kNothingTransferred);
    t.marks.push_back({r, cRL, noLevel || lost});
    if (noLevel || lost) {
      ++t.errors;
      if (lost && t.refusal.empty()) t.refusal = std::move(*lost);
      continue;
    }
    if (t.errors) continue;  // nothing will be kept: only the checks go on

    const double level = single(cellNumber(row[cRL]));
    const char sideText[2] = {side, 0};
    if (side == 'C') {
      int f = 0;
      ls.set(f++, chn);
      ls.set(f++, level);
      ls.set(f++, level);
      for (double v : {d.lrw, d.rrw, 0.09, d.cslp, d.fslp, d.gis, d.gis, d.bottom, d.bottom, d.depth, d.depth,
                       d.gos, d.gos})
        ls.set(f++, single(v));
      ls.set(f++, d.lg ? 1.0 : 0.0);
      ls.set(f++, d.rg ? 1.0 : 0.0);
      for (double v : {3.0, 5.0, 1.0, d.camberWidth, d.camberWidth}) ls.set(f++, v);
      ls.add();
    }
    cs.set(0, chn);
    cs.set(1, level);
    cs.set(2, std::string_view(sideText, 1));
    cs.set(3, static_cast<double>(oft));
    if (side == 'C') cs.set(4, level);
    cs.set(5, "GG");
    cs.add();
  }
  t.row = 0;
}

}  // namespace

std::vector<std::string> projectLines(const ExportSettings& s) {
  constexpr const char* kSurveyor = "Shri. Pelorin Dovesk";
  auto line = [&](const std::string& box, const char* what) {
    return blank(box) ? std::string("Type here ") + what + " - " + kSurveyor : box;
  };
  return {line(s.name, "ProjectName"), line(s.subDiv, "SubDn"), line(s.div, "div."),
          "$" + (blank(s.survey) ? std::string(kSurveyor) : s.survey), ""};
}

std::string projectName(const fs::path& book) {
  std::string name = book.filename().string();
  if (name.size() >= 4 && sys::equalsNoCase(name.substr(name.size() - 4), kBookExtension))
    name.resize(name.size() - 4);
  else
    name = book.stem().string();
  if (!road::isOneFolderName(name))
    throw TransferRefused("The field book's name \"" + name +
                          "\" cannot name a project folder. Save the field book under another name...");
  return name;
}

void transferBook(Transfer& t) {
  t.rewritten.clear();
  t.marks.clear();
  t.errors = 0;
  t.refusal.clear();
  t.row = 0;
  t.folder.clear();
  const std::string name = projectName(t.book);
  // The book's cells and the frame's boxes are read by the one rule before anything is made.
  if (auto m = unstorableCell(t.rows, kNothingTransferred)) throw TransferRefused(*m);
  const Design design = designOf(t.settings);
  // The home Road folder, where projects were always kept, is made when missing.
  std::error_code ec;
  fs::create_directories(road::defaultProjectsRoot(), ec);
  if (!fs::is_directory(t.root, ec))
    throw TransferRefused("The projects root " + t.root.string() +
                          " does not exist. Set it with Tools, Set Path, then transfer again...");

  road::ProjectDraft draft(t.root);
  const fs::path db = draft.folder() / road::kProjectDb;
  road::copyTemplate(road::kProjectDbTemplate, db);
  {
    dao::Database rd = road::openProjectDb(db);
    rd.markAsNewFile();
    dao::Transaction tr(rd);
    road::emptyProjectTables(rd, true);
    addMissingColumns(rd);
    {
      dao::Recordset dddd = rd.openTable("dddd");
      for (const std::string& l : projectLines(t.settings)) {
        dddd.addNew();
        dddd.set("dddd", l);
        dddd.update();
      }
      dddd.close();
    }
    walk(t, rd, design);
    if (t.errors) return;
    tr.commit();
    rd.close();
  }
  road::copyTemplate(road::kRoadDrawingTemplate, draft.folder() / road::kRoadDrawing);
  road::copyTemplate(road::kLRodDrawingTemplate, draft.folder() / road::kLRodDrawing);
  fs::copy_file(t.book, draft.folder() / (name + kBookExtension), ec);
  if (ec)
    throw sys::FileError(ec == std::errc::no_such_file_or_directory ? 53 : 75,
                         "Path/File access error: '" + t.book.string() + "' (" + ec.message() + ")");
  t.folder = draft.place(name, t.taken);
}

}  // namespace fieldbook
