// A run killed at any moment of a long write loses nothing: every long write of the three
// programs runs in a worker process on a generated fixture and is killed (SIGKILL) after a
// number of its steps and at seeded moments inside it; what it leaves is then read back. Every
// database passes the engine's integrity check, and each write leaves its data as it was before
// or as a whole run leaves it (a batch: each section one or the other, and each section the run
// reported saved as the whole run leaves it).
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "platform/sys/sys.h"
#include "shared/project/newproject.h"
#include "tests/platform/dao/temp_folder.h"
#include "tests/processes/runner.h"

namespace fs = std::filesystem;

namespace {

using namespace processes;
using Clock = std::chrono::steady_clock;

// What a run leaves that the test compares with the fixture (before) and a whole run (after).
enum class Check {
  Rows,      // each database of `paths`: every row as before or every row as after
  Sections,  // the project: each section as before or after; those reported saved as after
  Book,      // the field book and its backup, each whole, old or new
  Folder,    // the project folder of `paths`: complete, or none
  Files,     // the files of `paths`, written beside and renamed: old or whole new, never a part
};

struct Step {
  std::string job;
  std::vector<std::string> args;
};

struct LongWrite {
  const char* name;
  Step write;
  std::vector<Step> prepare;  // the fixture, made once
  Check check;
  std::vector<std::string> paths;  // relative to the run folder
};

// Test names and failure messages show a write by its name.
void PrintTo(const LongWrite& w, std::ostream* os) { *os << w.name; }

const Step kProject{"prepare-project", {"200"}};
const Step kBook{"prepare-book", {}};
const Step kStation{"prepare-station", {"2000"}};
const char* kProjectDb = "home/Road/P/Road.mdb";

const LongWrite kWrites[] = {
    {"BatchCheckAndSave", {"batch-check-save", {}}, {kProject}, Check::Sections, {kProjectDb}},
    {"ChangeLevels", {"change-levels", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"ShiftChainages", {"shift-chainages", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"DesignFields", {"design-fields", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"LayerWindowOk", {"layers", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"CodesSave", {"codes", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"CodesAttach", {"attach-codes", {}}, {kProject, {"codes", {}}}, Check::Rows, {kProjectDb}},
    {"LayingChartCorrection", {"laying-correction", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"FormationLevelTransfer", {"formation-transfer", {}}, {kProject}, Check::Rows, {kProjectDb}},
    {"SendAsFormationLevels", {"send-book", {}}, {kProject, kBook}, Check::Rows, {kProjectDb}},
    {"PointFileIntoOrgn", {"load-points", {}}, {kStation}, Check::Rows, {"prog/main.mdb"}},
    {"FieldBookSave", {"save-book", {}}, {kProject, kBook}, Check::Book, {"home/Book.grl"}},
    {"FieldBookTransfer", {"transfer-book", {}}, {kProject, kBook}, Check::Folder, {"home/Road/Book"}},
    {"ConverterCreateAndTransfer", {"create-project", {}}, {kStation}, Check::Folder, {"home/Road/NH4"}},
    {"ConverterDrawingTransfer", {"drawing-transfer", {"200"}}, {kStation}, Check::Folder, {"home/Road/DR"}},
    {"RoadDesignNewProject", {"new-project", {}}, {}, Check::Folder, {"home/Road/NP"}},
    {"BatchDrawing", {"batch-draw", {}}, {kProject}, Check::Files, {"home/Road/P/Road.dxf"}},
    {"LevelBook",
     {"level-book", {}},
     {kProject, {"level-book", {}}},
     Check::Files,
     {"home/Road/P/FieldBook1.xlsx", "home/Road/P/FieldBook2.xlsx"}},
    // The earlier workbook holds the areas before the batch check stored them (a change of
    // levels alone leaves the stored areas, and so the statement, as they were).
    {"StatementWorkbook",
     {"statement-book", {}},
     {kProject, {"statement-book", {}}, {"batch-check-save", {}}},
     Check::Files,
     {"home/Road/P/EarthWork00-000TO03-980.xlsx"}},
    {"CommaSeparatedReport",
     {"csv-report", {}},
     {kProject, {"csv-report", {}}, {"change-levels", {}}},
     Check::Files,
     {"home/Road/P/Readings00-000TO03-980.csv"}},
};

// Where to kill a run: after its n-th step, or `delay` after it began.
struct KillPoint {
  std::optional<int> afterSteps;
  std::chrono::microseconds delay{0};
  std::string describe() const {
    return afterSteps ? "after step " + std::to_string(*afterSteps)
                      : "at " + std::to_string(delay.count()) + " us after the start";
  }
};

// What a killed run reported before it died.
struct Killed {
  std::vector<std::string> steps;
  bool ended = false;  // it reported its end before the kill
};

bool isDatabase(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".mdb" || e == ".grl" || e == ".bak" || e == ".tst";
}

class KilledRun : public ::testing::TestWithParam<LongWrite> {
 protected:
  void SetUp() override {
    const LongWrite& w = GetParam();
    fixture = makeRunFolders(tmp / "fixture");
    for (const Step& s : w.prepare) runToEnd(s.job, fixture, s.args);
    // A whole run: what the write leaves, its steps, and how long it takes.
    copyRun(fixture, reference);
    Worker run(w.write.job, reference, w.write.args);
    Clock::time_point began{};
    for (;;) {
      std::optional<std::string> line = run.next();
      ASSERT_TRUE(line) << "the whole run ended without its end";
      ASSERT_FALSE(line->starts_with("fail")) << *line;
      if (*line == "begin") began = Clock::now();
      if (line->starts_with("step ")) referenceSteps.push_back(line->substr(5));
      if (*line == "done") break;
    }
    duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began);
    ASSERT_TRUE(run.wait());
    // A kill can only show something when the whole write changes what is checked.
    int changed = 0;
    for (const std::string& p : w.paths) {
      if (w.check == Check::Folder)
        changed += fs::is_directory(reference.run / p);
      else if (w.check == Check::Files)
        changed += bytesOf(fixture.run / p) != bytesOf(reference.run / p);
      else
        changed += rows(fixture, p) != rows(reference, p);
    }
    EXPECT_GT(changed, 0) << "the whole write changes nothing that is checked";
  }

  Killed killAt(const KillPoint& k) {
    const LongWrite& w = GetParam();
    copyRun(fixture, killed);
    Worker run(w.write.job, killed, w.write.args);
    Killed out;
    int steps = 0;
    for (;;) {
      std::optional<std::string> line = run.next();
      if (!line) break;
      EXPECT_FALSE(line->starts_with("fail")) << *line;
      if (line->starts_with("step ")) {
        out.steps.push_back(line->substr(5));
        if (k.afterSteps && ++steps == *k.afterSteps) break;
      }
      if (*line == "begin" && !k.afterSteps) {
        std::this_thread::sleep_for(k.delay);
        break;
      }
      if (*line == "done") {
        out.ended = true;
        break;
      }
    }
    run.kill();
    run.wait();
    return out;
  }

  void check(const KillPoint& k, const Killed& what) {
    SCOPED_TRACE("killed " + k.describe());
    for (const std::string& f : filesUnder(killed.run)) {
      // A database the run did not touch (a template) is the fixture's. One inside a hidden draft
      // of a new project may be cut off in its copying: the draft is never offered as a project
      // and the next start removes it (checked below), so only what stands outside drafts counts.
      if (isDatabase(f) && f.find("/.new-project-") == std::string::npos &&
          (bytesOf(killed.run / f) != bytesOf(fixture.run / f) || fs::exists(killed.run / (f + "-wal")))) {
        EXPECT_EQ(integrity(killed.run / f), "ok") << f;
      }
    }
    const LongWrite& w = GetParam();
    switch (w.check) {
      case Check::Rows:
        for (const std::string& db : w.paths) {
          const Rows now = dumpRows(killed.run / db);
          EXPECT_TRUE(now == rows(fixture, db) || now == rows(reference, db))
              << db << " holds rows of neither before nor after the write";
        }
        break;
      case Check::Sections:
        checkSections(what);
        break;
      case Check::Book:
        checkBook();
        break;
      case Check::Folder:
        checkFolder();
        break;
      case Check::Files:
        checkFiles();
        break;
    }
    // What the kill left behind is removed at the next start, and no part of it is listed.
    if (!fs::exists(killed.root())) return;
    road::removeStaleWork(killed.root());
    for (const std::string& f : filesUnder(killed.root()))
      EXPECT_FALSE(f.ends_with(".part")) << f << " stays after the next start";
    for (const auto& e : fs::directory_iterator(killed.root()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".new-project"))
          << e.path() << " stays after the next start";
  }

  void checkSections(const Killed& what) {
    const std::string& db = GetParam().paths[0];
    std::set<std::string> saved;
    for (const std::string& s : what.steps)
      if (s.starts_with("saved ")) saved.insert(s.substr(6));
    if (before.empty()) {
      before = sectionRows(fixture.run / db);
      whole = sectionRows(reference.run / db);
    }
    std::map<std::string, Rows> now = sectionRows(killed.run / db);
    ASSERT_EQ(before.size(), whole.size());
    for (const auto& [chn, rows] : whole) {
      if (saved.count(chn)) {
        EXPECT_EQ(now[chn], rows) << chn << " was reported saved";
      } else {
        EXPECT_TRUE(now[chn] == rows || now[chn] == before[chn]) << chn << " is half stored";
      }
    }
    EXPECT_EQ(now.size(), whole.size());
  }

  void checkBook() {
    const fs::path book = GetParam().paths[0], bak = book.string() + ".bak";
    const Rows now = dumpRows(killed.run / book), &oldBook = rows(fixture, book);
    EXPECT_TRUE(now == oldBook || now == rows(reference, book)) << "the book is neither old nor new";
    const Rows nowBak = dumpRows(killed.run / bak);
    EXPECT_TRUE(nowBak == rows(fixture, bak) || nowBak == oldBook)
        << "the backup is neither the earlier backup nor the last save";
  }

  void checkFolder() {
    const fs::path folder = GetParam().paths[0];
    const std::string name = folder.filename().string();
    std::vector<std::string> listed =
        fs::exists(killed.root()) ? listedFolders(killed.root()) : std::vector<std::string>{};
    std::vector<std::string> before =
        fs::exists(fixture.root()) ? listedFolders(fixture.root()) : std::vector<std::string>{};
    if (std::find(listed.begin(), listed.end(), name) == listed.end()) {
      EXPECT_EQ(listed, before) << "no other folder is listed";
    } else {
      before.push_back(name);
      std::sort(before.begin(), before.end());
      EXPECT_EQ(listed, before) << "nothing but the new project is listed";
      const std::vector<std::string> files = filesUnder(killed.run / folder);
      ASSERT_EQ(files, filesUnder(reference.run / folder)) << name << " is not complete";
      for (const std::string& f : files) {
        if (isDatabase(f)) {
          EXPECT_EQ(dumpRows(killed.run / folder / f), dumpRows(reference.run / folder / f)) << f;
        } else {
          EXPECT_EQ(bytesOf(killed.run / folder / f), bytesOf(reference.run / folder / f)) << f;
        }
      }
    }
  }

  void checkFiles() {
    for (const std::string& file : GetParam().paths) {
      SCOPED_TRACE(file);
      const std::optional<std::string> now = bytesOf(killed.run / file), old = bytesOf(fixture.run / file);
      if (now == old) continue;
      ASSERT_TRUE(now) << "the earlier file is gone";
      if (fs::path(file).extension() == ".xlsx") {
        const std::optional<std::string> text = workbookText(killed.run / file);
        ASSERT_TRUE(text) << "a half workbook under the name";
        EXPECT_EQ(text, workbookText(reference.run / file));
      } else {
        EXPECT_EQ(now, bytesOf(reference.run / file)) << "neither the earlier file nor the whole new one";
      }
    }
    // Nothing else is made beside them but hidden part files.
    const fs::path folder = killed.run / fs::path(GetParam().paths[0]).parent_path();
    std::set<std::string> known;
    for (const RunFolders* r : {&fixture, &reference})
      for (const std::string& f : filesUnder(r->run / fs::path(GetParam().paths[0]).parent_path()))
        known.insert(f);
    for (const std::string& f : filesUnder(folder))
      EXPECT_TRUE(known.count(f) || fs::path(f).filename().string().starts_with(".")) << f;
  }

  // The rows of a database of the fixture or of the whole run, read once.
  const Rows& rows(const RunFolders& r, const fs::path& db) {
    const fs::path file = r.run / db;
    auto it = dumps.find(file);
    if (it == dumps.end()) it = dumps.emplace(file, dumpRows(file)).first;
    return it->second;
  }

  TempFolder tmp{runFolderBase()};
  std::map<fs::path, Rows> dumps;
  std::map<std::string, Rows> before, whole;  // sections of the fixture and the whole run
  RunFolders fixture, reference{tmp / "reference"}, killed{tmp / "killed"};
  std::vector<std::string> referenceSteps;
  std::chrono::microseconds duration{0};
};

TEST_P(KilledRun, LeavesTheEarlierDataOrTheWholeWrite) {
  std::vector<KillPoint> points;
  const int steps = static_cast<int>(referenceSteps.size());
  for (int n : {1, steps / 2, steps})
    if (n > 0 && (points.empty() || *points.back().afterSteps != n)) points.push_back({n, {}});
  // Seeded moments over the whole write and a little beyond its end, and more over its last
  // fifth, where commits, renames and the writing of whole files happen.
  std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(GetParam().name)));
  const long long d = duration.count();
  std::uniform_int_distribution<long long> anywhere(0, d * 6 / 5), last(d * 4 / 5, d);
  for (int i = 0; i < 3; ++i) points.push_back({std::nullopt, std::chrono::microseconds(anywhere(random))});
  for (int i = 0; i < 3; ++i) points.push_back({std::nullopt, std::chrono::microseconds(last(random))});
  int inside = 0;
  for (const KillPoint& k : points) {
    const Killed what = killAt(k);
    inside += !what.ended;
    check(k, what);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(inside, 0) << "kills that came before the write's end";
}

INSTANTIATE_TEST_SUITE_P(LongWrites, KilledRun, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<LongWrite>& i) { return i.param.name; });

}  // namespace
