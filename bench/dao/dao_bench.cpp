// Costs of the database layer on a project of 10,000 chainages with 40 readings each.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "shared/schema/schema.h"

namespace {

constexpr int kSections = 10000;
constexpr int kReadings = 40;  // 20 left, centre, 19 right

std::string chainage(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%03d", (i * 10) / 1000, (i * 10) % 1000);
  return buf;
}

struct Project {
  std::filesystem::path dir;
  dao::Database db;
  dao::Recordset lsect, csect;

  Project() {
    std::string pattern = (std::filesystem::temp_directory_path() / "daobench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    db = dao::Database::create(dir / "Road.mdb", "TelaVor");
    for (const auto& t : schema::projectTemplateTables()) db.createTable(t);
    lsect = db.openTable("LSect");
    csect = db.openTable("CSect");
    dao::Transaction t(db);
    for (int i = 0; i < kSections; ++i) {
      // Every column the main window saves holds a value, as in a worked project.
      lsect.addNew();
      for (const auto& c : schema::lsectColumns()) {
        std::string code = c.code;
        if (code == "N")
          lsect.set(c.name, 1.0 + (i % 97) * 0.25);
        else if (code == "Y")
          lsect.set(c.name, i % 2 == 0);
        else if (code == "B")
          lsect.set(c.name, 1);
        else if (code == "T01")
          lsect.set(c.name, "N");
        else if (!code.empty())
          lsect.set(c.name, "12.5");
      }
      lsect.set("Chn", chainage(i));
      lsect.set("Grl", 100.0 + i * 0.01);
      lsect.set("Frl", 101.0 + i * 0.01);
      lsect.update();
      writeReadings(chainage(i));
    }
    t.commit();
    lsect.setIndex("Chn");
    csect.setIndex("CSO");
  }
  ~Project() {
    db.close();
    std::filesystem::remove_all(dir);
  }

  void writeReadings(const std::string& chn) {
    for (int r = 0; r < kReadings; ++r) {
      int off = r - 20;
      csect.addNew();
      csect.set("Chn", chn);
      csect.set("Side", off < 0 ? "L" : off == 0 ? "C" : "R");
      csect.set("Oft", std::abs(off) * 1.5);
      csect.set("Grl", 100.0 + r * 0.05);
      csect.set("Frl", 101.0);
      csect.set("Area", 0.0);
      csect.set("Calc", false);
      csect.update();
    }
  }
};

Project& project() {
  static std::unique_ptr<Project> p = std::make_unique<Project>();
  return *p;
}

// One cross-section saved as the main window saves it: the LSect row edited, the old readings
// deleted and the 40 new ones added, all in one transaction.
void BM_SaveSection(benchmark::State& state) {
  Project& p = project();
  int i = 0;
  for (auto _ : state) {
    std::string chn = chainage(i++ % kSections);
    dao::Transaction t(p.db);
    p.lsect.seek({chn});
    p.lsect.edit();
    p.lsect.set("Frl", 102.5);
    p.lsect.update();
    p.csect.seek({chn});
    while (!p.csect.noMatch() && !p.csect.eof() && p.csect.get("Chn").toText() == chn) {
      p.csect.deleteCurrent();
      p.csect.moveNext();
    }
    p.writeReadings(chn);
    t.commit();
  }
}
BENCHMARK(BM_SaveSection)->Unit(benchmark::kMicrosecond);

// The project opened as the programs open it (the password checked, the journals beside the file
// looked at, the connection set up) and closed again, while the benchmark's own connection stays
// open as another program's would.
void BM_OpenAndClose(benchmark::State& state) {
  Project& p = project();
  for (auto _ : state) {
    dao::Database db = dao::Database::open(p.dir / "Road.mdb", "TelaVor");
    db.close();
  }
}
BENCHMARK(BM_OpenAndClose)->Unit(benchmark::kMillisecond);

// The project as a program killed with a section's save waiting in the journal leaves it (another
// program's read held the save's write-back off): the file and the journal, byte for byte. Made once
// from a copy of the benchmark's project.
struct SavesWaiting {
  std::string file, journal;
};
std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
const SavesWaiting& savesWaiting() {
  static const SavesWaiting made = [] {
    Project& p = project();
    std::string pattern = (std::filesystem::temp_directory_path() / "daobench-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(pattern.data()), file = dir / "Road.mdb";
    std::filesystem::copy_file(p.dir / "Road.mdb", file);  // the benchmark's connection holds no read now
    SavesWaiting out;
    {
      dao::Database saver = dao::Database::open(file, "TelaVor");
      dao::Database reader = dao::Database::open(file, "TelaVor");
      reader.forEachRow("SELECT Chn FROM LSect", {}, [&](const dao::QueryRow&) {
        dao::Transaction t(saver);
        saver.execute("UPDATE LSect SET Frl = 103 WHERE Chn = ?", {dao::Value(chainage(kSections / 2))});
        saver.execute("UPDATE CSect SET Grl = Grl + 1 WHERE Chn = ?", {dao::Value(chainage(kSections / 2))});
        t.commit();
        out.file = bytesOf(file);
        out.journal = bytesOf(file.string() + "-wal");
        return false;
      });
    }
    std::filesystem::remove_all(dir);
    return out;
  }();
  return made;
}

// The open after a program killed with saves waiting: the password and the journal checked, the
// journal taken up by the engine, the file with the journal over it checked whole by the engine's
// full check, and the saves written into the file.
void BM_OpenAfterAProgramKilledWithSavesWaiting(benchmark::State& state) {
  const SavesWaiting& waiting = savesWaiting();
  if (waiting.journal.empty()) state.SkipWithError("no save waits in the journal");
  std::string pattern = (std::filesystem::temp_directory_path() / "daobench-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data()), file = dir / "Road.mdb";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file.string() + "-shm");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << waiting.file;
    std::ofstream(file.string() + "-wal", std::ios::binary | std::ios::trunc) << waiting.journal;
    state.ResumeTiming();
    dao::Database db = dao::Database::open(file, "TelaVor");
    db.close();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenAfterAProgramKilledWithSavesWaiting)->Unit(benchmark::kMillisecond);

// Seek one chainage on CSO and read its 40 readings.
void BM_SeekAndReadSection(benchmark::State& state) {
  Project& p = project();
  int i = 0;
  for (auto _ : state) {
    std::string chn = chainage((i++ * 7919) % kSections);
    p.csect.seek({chn});
    double sum = 0;
    int n = 0;
    for (; !p.csect.eof() && p.csect.get("Chn").toText() == chn; p.csect.moveNext(), ++n)
      sum += p.csect.get("Oft").toDouble() + p.csect.get("Grl").toDouble() + p.csect.get("Frl").toDouble() +
             p.csect.get("Side").toText().size();
    if (n != kReadings) state.SkipWithError("wrong number of readings");
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SeekAndReadSection)->Unit(benchmark::kMicrosecond);

// One LSect value read by its chainage through a query, as a window loads one value: the
// query's own cost, with the look at the file's first page a read outside a transaction starts
// with.
void BM_QueryOneValue(benchmark::State& state) {
  Project& p = project();
  int i = 0;
  for (auto _ : state) {
    dao::Recordset q =
        p.db.openQuery("Select Frl from LSect Where Chn = ?", {chainage((i++ * 7919) % kSections)});
    if (q.eof()) state.SkipWithError("no row");
    benchmark::DoNotOptimize(q.get("Frl").toDouble());
  }
}
BENCHMARK(BM_QueryOneValue)->Unit(benchmark::kMicrosecond);

// What a program's idle retry costs once a second while nothing waits in the journals: one call of
// dao::writeBackPending with the benchmark's connection and `n` - 1 more open on the project.
void BM_IdleWriteBack(benchmark::State& state) {
  Project& p = project();
  std::vector<dao::Database> more;
  for (int k = 1; k < state.range(0); ++k) more.push_back(dao::Database::open(p.dir / "Road.mdb", "TelaVor"));
  for (auto _ : state) dao::writeBackPending();
  for (dao::Database& db : more) db.close();
}
BENCHMARK(BM_IdleWriteBack)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A chainage range query over all 10,000 LSect rows, read through: every column, and only the
// columns read.
void rangeQuery(benchmark::State& state, const char* sql) {
  Project& p = project();
  for (auto _ : state) {
    dao::Recordset q = p.db.openQuery(sql, {chainage(0), chainage(kSections - 1)});
    double sum = 0;
    long n = 0;
    for (; !q.eof(); q.moveNext(), ++n) sum += q.get("Grl").toDouble() + q.get("Frl").toDouble();
    if (n != kSections) state.SkipWithError("wrong number of rows");
    benchmark::DoNotOptimize(sum);
  }
}
void BM_RangeQuery10k(benchmark::State& state) {
  rangeQuery(state, "Select * from LSect Where Chn >= ? and Chn <= ? Order by Chn");
}
BENCHMARK(BM_RangeQuery10k)->Unit(benchmark::kMillisecond);

void BM_RangeQuery10kColumns(benchmark::State& state) {
  rangeQuery(state, "Select Chn, Grl, Frl from LSect Where Chn >= ? and Chn <= ? Order by Chn");
}
BENCHMARK(BM_RangeQuery10kColumns)->Unit(benchmark::kMillisecond);

// Walking the LSect cursor in index order, as the reports do.
void BM_WalkLSectByIndex(benchmark::State& state) {
  Project& p = project();
  for (auto _ : state) {
    double sum = 0;
    for (p.lsect.moveFirst(); !p.lsect.eof(); p.lsect.moveNext()) sum += p.lsect.get("Grl").toDouble();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WalkLSectByIndex)->Unit(benchmark::kMillisecond);

}  // namespace
