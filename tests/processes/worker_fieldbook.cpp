// The field book's writes, for the worker program.
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "fieldbook/frl.h"
#include "fieldbook/grlfile.h"
#include "fieldbook/mdltools.h"
#include "fieldbook/transfer.h"
#include "platform/dao/database.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "tests/processes/worker.h"

namespace fs = std::filesystem;

namespace processes {

namespace {

using fieldbook::Row;

// A reading row of the book: the chainage, the offset in its column and the reduced level.
Row readingRow(const std::string& chn, const std::string& side, float oft, float rl) {
  Row row{};
  row[fieldbook::cChn] = chn;
  const int col = side == "L" ? fieldbook::cLeft : side == "R" ? fieldbook::cRight : fieldbook::cCenter;
  row[col] = vb::CStr(oft);
  row[fieldbook::cIS] = "1.5";
  row[fieldbook::cRL] = vb::CStr(rl);
  return row;
}

// One row per reading of the project, in chainage order, at the level `level` gives it.
std::vector<Row> projectRows(const RunFolders& f, const std::function<float(int k, float grl)>& level,
                             const std::function<bool(int k)>& take = {}) {
  dao::Database db = road::openProjectDb(f.projectDb());
  dao::Recordset rs = db.openQuery("SELECT Chn, Side, Oft, Grl FROM CSect ORDER BY Chn, Side, Oft");
  std::vector<Row> rows;
  std::string chn;
  int k = -1;
  for (; !rs.eof(); rs.moveNext()) {
    if (rs.get(0).toText() != chn) {
      chn = rs.get(0).toText();
      ++k;
    }
    if (take && !take(k)) continue;
    rows.push_back(readingRow(chn, rs.get(1).toText(), rs.get(2).toFloat(), level(k, rs.get(3).toFloat())));
  }
  rs.close();
  db.close();
  return rows;
}

// Book.grl: a formation level 0.75 above every reading of the project, and its backup of an
// earlier save.
void prepareBook(const JobArgs& a) {
  fieldbook::copyTemplate(a.f.book());
  std::vector<Row> rows = projectRows(a.f, [](int, float grl) { return grl + 0.75f; });
  fieldbook::writeBook(a.f.book(), std::vector<Row>(rows.begin(), rows.begin() + rows.size() / 2));
  fieldbook::backup(a.f.book());
  fieldbook::writeBook(a.f.book(), rows);
  say("done");
}

// The field book's Save: the backup, then the book with every level a metre higher.
void saveBook(const JobArgs& a) {
  std::vector<Row> rows = fieldbook::readBook(a.f.book()).rows;
  for (Row& row : rows) row[fieldbook::cRL] = vb::CStr(vb::Val(row[fieldbook::cRL]) + 1);
  say("begin");
  fieldbook::backup(a.f.book());
  fieldbook::writeBook(a.f.book(), rows, [](int percent) { say("step", std::to_string(percent)); });
  say("done");
}

// The transfer of the book into a new project "Book".
void transferBook(const JobArgs& a) {
  fieldbook::IniFld();  // as the field book starts
  fieldbook::Transfer t;
  t.rows = fieldbook::readBook(a.f.book()).rows;
  t.root = a.f.root();
  t.book = a.f.book();
  t.progress = [](int percent) { say("step", std::to_string(percent)); };
  say("begin");
  fieldbook::transferBook(t);
  say("done");
}

// "Send as a FRL" of the book into the project, as the window sends it.
void sendBook(const JobArgs& a) {
  const std::vector<Row> rows = fieldbook::readBook(a.f.book()).rows;
  say("begin");
  dao::Database db = road::openProjectDb(a.f.projectDb());
  fieldbook::sendFormationLevels(db, rows, [](int percent) { say("step", std::to_string(percent)); });
  db.close();
  say("done");
}

// Whether each section of group `g` holds the levels of send `round` (with the second program's
// level changes since, in group BC); reports "undone <chn> <level>" for one that does not.
void checkSend(dao::Database& db, Group g, int round) {
  for (int k = 0; k < kSharedSections; ++k) {
    if (groupOf(k) != g) continue;
    const std::string chn = chainageOf(k);
    for (const char* table : {"LSect", "CSect"}) {
      dao::Recordset rs = db.openQuery(std::string("SELECT Frl FROM ") + table + " WHERE Chn = ?", {chn});
      for (; !rs.eof(); rs.moveNext()) {
        const float frl = rs.get(0).toFloat();
        const float sent = kSenderFrl + static_cast<float>(round);
        if (g == kAB ? frl != sent : std::floor(frl) != sent)
          say("step", "undone " + chn + " " + vb::CStr(frl));
      }
    }
  }
}

// The field book sending formation levels kSenderFrl + round into groups AB, B and BC, round
// after round, opening the project for each send as the window does. Before each send it looks
// whether its last one still stands in the sections it shares (see checkSend). Reports "stored
// <round>".
void sendInRounds(const JobArgs& a) {
  const int rounds = a.number(0, 6);
  std::mt19937 random(static_cast<unsigned>(a.number(1, 3)));
  std::vector<Row> rows = projectRows(
      a.f, [](int, float) { return 0.0f; }, senderWrites);
  say("begin");
  for (int round = 1; round <= rounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    for (Row& row : rows) row[fieldbook::cRL] = vb::CStr(kSenderFrl + static_cast<float>(round));
    try {
      dao::Database db = road::openProjectDb(a.f.projectDb());
      if (round > 1)
        for (Group g : {kAB, kBC}) checkSend(db, g, round - 1);
      fieldbook::sendFormationLevels(db, rows);
      db.close();
      say("stored", std::to_string(round));
    } catch (const std::exception& e) {
      say("message", e.what());
    }
  }
  say("done");
}

}  // namespace

void addFieldBookJobs(std::map<std::string, Job>& jobs) {
  jobs["prepare-book"] = prepareBook;
  jobs["save-book"] = saveBook;
  jobs["transfer-book"] = transferBook;
  jobs["send-book"] = sendBook;
  jobs["send-rounds"] = sendInRounds;
}

}  // namespace processes
