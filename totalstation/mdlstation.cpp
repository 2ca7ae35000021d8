#include "totalstation/mdlstation.h"

#include <fcntl.h>
#include <unistd.h>
#include <QLockFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/forms/flexgrid.h"
#include "platform/sys/sys.h"
#include "shared/conv/chainage.h"
#include "shared/dbkeys/dbkeys.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"

namespace fs = std::filesystem;

namespace tostavi {

namespace {

fs::path existingOrNamed(const fs::path& folder, const char* name) {
  auto found = sys::findFile(folder, name);
  return found ? *found : folder / name;
}

// Copies the project template over the working copy, whole, without the journal of an earlier
// run.
void freshWorkingCopy(const fs::path& folder) {
  auto src = sys::findFile(folder, road::kProjectDbTemplate);
  if (!src)
    throw sys::FileError(
        53, std::string("File not found: '") + (folder / road::kProjectDbTemplate).string() + "'");
  fs::path target = existingOrNamed(folder, kWorkingDb);
  if (std::error_code ec = dao::replaceDatabaseFile(*src, target))
    throw sys::FileError(75, "Path/File access error: '" + target.string() + "' (" + ec.message() + ")");
}

// Why no lock file can be made in `folder`, when no other copy holds it: what a small file
// written there meets (the lock file's own failure does not say; it is removed again at once).
int whyFolderTakesNoFile(const fs::path& folder) {
  const fs::path probe = sys::partFile(folder / kLockFile);
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const char bytes[256] = {};
  int failed = 0;
  if (::write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) || ::fsync(fd) != 0)
    failed = errno ? errno : ENOSPC;
  ::close(fd);
  ::unlink(probe.c_str());
  return failed;
}

// The refusal of a start whose lock file cannot be made, named as the project files name the
// same failures.
sys::FileError lockRefused(const fs::path& folder) {
  const std::string workingCopy = (folder / kWorkingDb).string();
  switch (const int e = whyFolderTakesNoFile(folder)) {
    case ENOSPC:
    case EDQUOT:
      return sys::FileError(75, "The disk holding '" + workingCopy +
                                    "' is full: the program was not started, as its working copy needs "
                                    "room there. Nothing was changed.");
    case EROFS:
    case EACCES:
    case EPERM:
      return sys::FileError(70, "The folder of '" + workingCopy +
                                    "' is read-only: the program was not started, as it writes its working "
                                    "copy there. To start it, the folder must be writable (make it writable, "
                                    "or copy the program's folder to a writable disk).");
    default:
      return sys::FileError(75, "Path/File access error: '" + (folder / kLockFile).string() + "' (" +
                                    (e ? std::strerror(e) : "the lock file could not be made") + ")");
  }
}

void openMain(Station& s) {
  s.DbMain = dao::Database::open(existingOrNamed(sys::programFolder(), kMainDb),
                                 dbkeys::password(dbkeys::Key::Converter));
  s.RsOrgn = s.DbMain.openTable("orgn");
  s.RsCen = s.DbMain.openTable("Cen");
  s.RsMid = s.DbMain.openTable("Mid");
  s.RsOffset = s.DbMain.openTable("Offset");
}

void openWorkingCopy(Station& s) {
  s.DbRd = road::openProjectDb(existingOrNamed(sys::programFolder(), kWorkingDb));
  s.RsLSect = s.DbRd.openTable("Lsect");
  s.RsCSect = s.DbRd.openTable("Csect");
  s.RsPlan = s.DbRd.openTable("Plan");
}

void closeDatabases(Station& s) {
  for (dao::Recordset* r : {&s.RsOrgn, &s.RsCen, &s.RsMid, &s.RsOffset, &s.RsLSect, &s.RsCSect, &s.RsPlan})
    if (r->isOpen()) r->close();
  s.DbMain.close();
  s.DbRd.close();
}

}  // namespace

Station& station() {
  static Station s;
  return s;
}

void openStation() {
  Station& s = station();
  closeStation();
  fs::path folder = sys::programFolder();
  auto lock = std::make_unique<QLockFile>(QString::fromStdString((folder / kLockFile).string()));
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError)
      throw sys::FileError(
          70, "'" + (folder / kWorkingDb).string() + "' is in use by another running copy of the program.");
    throw lockRefused(folder);
  }
  try {
    openMain(s);
    freshWorkingCopy(folder);
    openWorkingCopy(s);
  } catch (...) {
    closeStation();
    throw;
  }
  s.lock = std::move(lock);
}

void withDatabasesClosed(const std::function<void()>& copy) {
  Station& s = station();
  closeDatabases(s);
  std::exception_ptr failed;
  try {
    copy();
  } catch (...) {
    failed = std::current_exception();
  }
  openMain(s);
  openWorkingCopy(s);
  if (failed) std::rethrow_exception(failed);
}

void closeStation() {
  Station& s = station();
  closeDatabases(s);
  s.points.clear();
  s.pointsRead = false;
  s.lock.reset();
}

std::string StnFToS(float metres) { return road::chainageText(metres, road::kTwoDecimalChainage); }

namespace {

// Adds the points to Orgn, inside the caller's transaction, in one statement.
void insertOrgn(dao::Database& db, const std::vector<SurveyPoint>& points) {
  db.insertRows("Orgn", {"Srno", "x", "y", "z", "rm", "xc", "yc"}, points.size(),
                [&](size_t i, dao::RowValues& row) {
                  const SurveyPoint& p = points[i];
                  row.set(0, p.srno);
                  row.set(1, p.x);
                  row.set(2, p.y);
                  row.set(3, p.z);
                  row.set(4, std::string_view(p.rm));
                  row.set(5, p.xc);
                  row.set(6, p.yc);
                });
}

}  // namespace

void writeOrgn(const std::vector<SurveyPoint>& points) {
  Station& s = station();
  dao::Transaction tr(s.DbMain);
  s.DbMain.execute("Delete * From Orgn");
  insertOrgn(s.DbMain, points);
  tr.commit();
}

void writeWorkingTables(const std::vector<CenVertex>& cen, const std::vector<MidPoint>& mid,
                        const std::vector<OffsetPoint>& offs) {
  Station& s = station();
  dao::Transaction tr(s.DbMain);
  s.DbMain.execute("Delete * From Cen");
  s.DbMain.execute("Delete * From Mid");
  s.DbMain.execute("Delete * From Offset");
  {
    dao::Inserter c = s.DbMain.inserter("Cen", {"Srno", "x", "y", "z", "sd", "Dst", "ang"});
    for (const CenVertex& v : cen) {
      c.set(0, v.srno);
      c.set(1, v.x);
      c.set(2, v.y);
      c.set(3, v.z);
      c.set(4, std::string_view(v.sd));
      c.set(5, v.dst);
      c.set(6, v.ang);
      c.add();
    }
  }
  {
    dao::Inserter m = s.DbMain.inserter("Mid", {"x", "y", "z", "Dst", "ang"});
    for (const MidPoint& p : mid) {
      m.set(0, p.x);
      m.set(1, p.y);
      m.set(2, p.z);
      m.set(3, p.dst);
      m.set(4, static_cast<double>(p.ang));
      m.add();
    }
  }
  {
    dao::Inserter o = s.DbMain.inserter("Offset", {"x", "y", "z", "ang", "chn", "sd", "Dst"});
    for (const OffsetPoint& p : offs) {
      std::string side(1, p.sd);
      o.set(0, p.x);
      o.set(1, p.y);
      o.set(2, p.z);
      o.set(3, p.ang);
      o.set(4, p.chn);
      o.set(5, std::string_view(side));
      o.set(6, p.dst);
      o.add();
    }
  }
  tr.commit();
}

void fillPointGrid(forms::FlexGrid& grid, const std::vector<SurveyPoint>& points) {
  bool redraw = grid.redraw();
  grid.setRedraw(false);
  // Fresh rows: no text or colour of the earlier rows stays.
  grid.setRows(1);
  grid.setRows(std::max<int>(2, static_cast<int>(points.size()) + 1));
  int r = 1;
  for (const SurveyPoint& p : points) {
    grid.setTextMatrix(r, 0, vb::CStr(p.srno));
    grid.setTextMatrix(r, 1, vb::CStr(p.x));
    grid.setTextMatrix(r, 2, vb::CStr(p.y));
    grid.setTextMatrix(r, 3, vb::CStr(p.z));
    grid.setTextMatrix(r, 4, p.rm);
    ++r;
  }
  grid.setRedraw(redraw);
}

namespace {

// Replaces Orgn's rows on a thread of its own, in one transaction: the old rows are deleted
// at once, while the file is still being read, and the new ones added once they are given.
// Given none (or on a failure) the transaction is rolled back and Orgn keeps every row it had.
class OrgnWriter {
 public:
  OrgnWriter() : thread_([this] { run(); }) {}
  ~OrgnWriter() {
    give(nullptr);
    if (thread_.joinable()) thread_.join();
  }
  OrgnWriter(const OrgnWriter&) = delete;
  OrgnWriter& operator=(const OrgnWriter&) = delete;

  // The rows to store (nullptr: none); `points` must stay unchanged until wait() returns.
  void give(const std::vector<SurveyPoint>* points) {
    if (given_) return;
    given_ = true;
    points_.set_value(points);
  }
  // Waits for the transaction's end; raises its failure.
  void wait() {
    if (thread_.joinable()) thread_.join();
    if (failed_) std::rethrow_exception(failed_);
  }

 private:
  void run() {
    try {
      Station& s = station();
      dao::Transaction tr(s.DbMain);
      s.DbMain.execute("Delete * From Orgn");
      const std::vector<SurveyPoint>* points = points_.get_future().get();
      if (!points) return;
      insertOrgn(s.DbMain, *points);
      tr.commit();
    } catch (...) {
      failed_ = std::current_exception();
    }
  }

  std::promise<const std::vector<SurveyPoint>*> points_;
  bool given_ = false;
  std::exception_ptr failed_;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

PointLoad loadPoints(std::string_view bytes, forms::FlexGrid& grid,
                     const std::function<void(int lines)>& progress) {
  PointFile file;
  // The database is left to the writer until it is done: nothing here touches it. (Made after
  // `file`, it is gone, and its thread joined, before the points it may be storing.)
  OrgnWriter writer;
  file = readPointFile(bytes, progress);
  PointLoad out;
  if (file.fault) {
    out.fault = std::move(file.fault);
    return out;
  }
  // The rows are stored while the grid is filled: the two touch nothing in common.
  writer.give(&file.points);
  fillPointGrid(grid, file.points);
  Station& s = station();
  try {
    writer.wait();
  } catch (...) {
    fillPointGrid(grid, s.points);
    throw;
  }
  s.points = std::move(file.points);
  s.pointsRead = true;
  out.remarks = std::move(file.remarks);
  return out;
}

}  // namespace tostavi
