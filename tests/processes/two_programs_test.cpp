// Two programs on one project: the road design program saving sections (the main window's Save
// and the batch), the field book sending formation levels into the same project, a second road
// design program changing levels over a range, and the chooser looking into the project, all at
// once for a bounded number of rounds. Each program's write is told apart by the levels it
// stores (layout.h). On sections only one program writes, every write of it is stored; on
// shared ones each section is wholly one program's write, and no write is lost that its program
// reported stored and nobody was asked to write over; no program says the project is in use.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "platform/dao/database.h"
#include "shared/project/layout.h"
#include "tests/platform/dao/temp_folder.h"
#include "tests/processes/runner.h"

namespace fs = std::filesystem;

namespace {

using namespace processes;

// What one program reported.
struct Reported {
  std::vector<std::string> messages;
  std::map<int, int> stored;  // section (or 0) -> last round stored
  int storedRounds = 0;
  int looked = 0, refused = 0;
};

Reported collect(const std::string& who, Worker& w) {
  Reported r;
  for (const std::string& line : w.rest()) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    EXPECT_NE(kind, "fail") << who << ": " << line;
    if (kind == "message") r.messages.push_back(line.substr(8));
    if (kind == "stored") {
      int a = 0, b = -1;
      in >> a >> b;
      if (b < 0) {
        r.stored[0] = a;  // a round of a program that writes all its sections at once
      } else {
        r.stored[a] = b;
      }
      ++r.storedRounds;
    }
    EXPECT_FALSE(line.starts_with("step undone")) << who << ": " << line;
    if (line == "step looked") ++r.looked;
    if (line.starts_with("step refused")) ++r.refused;
  }
  EXPECT_TRUE(w.wait()) << who << " did not end well";
  for (const std::string& m : r.messages) {
    EXPECT_EQ(m.find("in use"), std::string::npos) << who << " told the user: " << m;
    EXPECT_EQ(m.find("locked"), std::string::npos) << who << " told the user: " << m;
  }
  return r;
}

struct Levels {
  std::vector<float> frl, grl;  // the LSect row's, then every reading's
};

std::map<int, Levels> storedLevels(const fs::path& db) {
  dao::Database d = road::openProjectDb(db);
  std::map<int, Levels> out;
  for (int k = 0; k < kSharedSections; ++k) {
    Levels& l = out[k];
    for (const char* table : {"LSect", "CSect"}) {
      dao::Recordset rs =
          d.openQuery(std::string("SELECT Grl, Frl FROM ") + table + " WHERE Chn = ?", {chainageOf(k)});
      for (; !rs.eof(); rs.moveNext()) {
        l.grl.push_back(rs.get(0).toFloat());
        l.frl.push_back(rs.get(1).toFloat());
      }
      rs.close();
    }
  }
  d.close();
  return out;
}

bool uniform(const std::vector<float>& v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [&](float x) { return x == v.front(); });
}

TEST(TwoPrograms, EveryWriteIsStoredWholeAndNoneIsLost) {
  // On the disk, not in memory: each write holds the project as long as it does for a user, so
  // the programs meet each other's writes as often as they would.
  TempFolder tmp;
  const RunFolders f = makeRunFolders(tmp / "run");
  runToEnd("prepare-project", f, {std::to_string(kSharedSections)});
  {
    dao::Database db = road::openProjectDb(f.projectDb());
    for (const char* table : {"LSect", "CSect"})
      db.execute(std::string("UPDATE ") + table + " SET Grl = ?, Frl = ?", {kStartGrl, kStartFrl});
    db.close();
  }
  constexpr int kRounds = 10, kLevelRounds = 6;  // fewer than eight level changes: see layout.h
  Worker saver("save-sections", f, {std::to_string(kRounds), "11"});
  Worker sender("send-rounds", f, {std::to_string(kRounds), "12"});
  Worker leveller("change-levels-rounds", f, {std::to_string(kLevelRounds), "13"});
  const Reported saved = collect("the road design program", saver);
  const Reported sent = collect("the field book", sender);
  const Reported changed = collect("the second road design program", leveller);
  EXPECT_EQ(sent.storedRounds, kRounds) << "every send is stored";
  EXPECT_EQ(changed.storedRounds, kLevelRounds) << "every level change is stored";
  EXPECT_EQ(saved.looked + saved.refused + changed.looked + changed.refused, kRounds + kLevelRounds);
  RecordProperty("saves_stored", saved.storedRounds);
  RecordProperty("sends_stored", sent.storedRounds);
  RecordProperty("level_changes_stored", changed.storedRounds);
  RecordProperty("chooser_looks", saved.looked + changed.looked);
  RecordProperty("chooser_refused", saved.refused + changed.refused);
  int inUse = 0;
  for (const Reported* r : {&saved, &sent, &changed})
    for (const std::string& m : r->messages)
      inUse += m.find("in use") != std::string::npos || m.find("locked") != std::string::npos;
  RecordProperty("in_use_messages", inUse);
  RecordProperty(
      "questions",
      static_cast<int>(std::count_if(saved.messages.begin(), saved.messages.end(), [](const std::string& m) {
        return m.find("has been changed since it was loaded") != std::string::npos;
      })));

  EXPECT_EQ(integrity(f.projectDb()), "ok");
  const int lastSend = sent.stored.count(0) ? sent.stored.at(0) : 0;
  for (const auto& [k, l] : storedLevels(f.projectDb())) {
    SCOPED_TRACE(chainageOf(k) + " of group " + std::to_string(groupOf(k)));
    ASSERT_TRUE(uniform(l.frl)) << "formation levels of more than one write";
    ASSERT_TRUE(uniform(l.grl)) << "ground levels of more than one write";
    const int saverRound = saved.stored.count(k) ? saved.stored.at(k) : 0;
    const float frl = l.frl.front(), grl = l.grl.front();
    const float saverFrl = saverRound ? kSaverFrl + static_cast<float>(saverRound) : kStartFrl;
    EXPECT_EQ(grl, kStartGrl + saverRound) << "the ground of the last save";
    // Whole metres tell the last absolute write, the rest the level changes made since.
    const float base = std::floor(frl), changes = (frl - base) / kLevelStep;
    EXPECT_EQ(changes, std::floor(changes));
    EXPECT_LE(changes, static_cast<float>(changed.storedRounds));
    switch (groupOf(k)) {
      case kA:
        EXPECT_EQ(frl, saverFrl);
        break;
      case kB:
        EXPECT_EQ(frl, kSenderFrl + lastSend);
        break;
      case kC:
        EXPECT_EQ(frl, kStartFrl + kLevelStep * changed.storedRounds) << "every change is stored";
        break;
      case kAB:
        // The saves keep the formation levels they loaded, and load the section again when asked
        // about a send: the last send stays.
        EXPECT_EQ(frl, kSenderFrl + lastSend) << "a send was undone";
        break;
      case kBC:
        EXPECT_EQ(base, kSenderFrl + lastSend) << "the last send, changed since or not";
        break;
      case kAC:
        EXPECT_EQ(base, saverFrl) << "the last save, changed since or not";
        break;
    }
  }
}

}  // namespace
