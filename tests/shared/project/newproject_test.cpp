/*
 * Makes project folders from templates and checks that a project appears complete under the
 * projects root or not at all. The folder is built under a hidden working name and gets its real
 * name at the end, so the tests list the root with hidden entries to find leftovers. They also
 * cover the rule for names, taken names, access modes, a journal from another project, and the
 * removal at start of work left by ended processes. In most tests the home folder serves as the
 * root and prog supplies the templates.
 */
#include "shared/project/newproject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/shared/project/project_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(NewProjectName, OneFolderNameOnly) {
  // A good name is a single path component: no separator, not "." or "..", and at most 255
  // characters. The last case gives its length explicitly because a C string would end at the zero
  // byte and pass as plain "a".
  const std::pair<std::string, bool> cases[] = {
      {"NH4 km 2", true},
      {"P1X", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"../up", false},
      {std::string(255, 'n'), true},
      {std::string(256, 'n'), false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, good] : cases) EXPECT_EQ(road::isOneFolderName(name), good) << name;
}

class NewProjectFolder : public ::testing::Test, public ProjectFolders {
 protected:
  // The entries of the home folder (the projects root here), hidden ones included.
  std::vector<std::string> rootEntries() {
    std::vector<std::string> out;
    // The iterator reports dot names but not "." and "..", in no fixed order, hence the sort
    // before the lists are compared.
    for (const auto& e : fs::directory_iterator(home.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(NewProjectFolder, ReceivesTheDatabaseAndTheDrawings) {
  fs::path folder = road::makeProjectFolder(home.path(), "P1", prog / "Rod.mdb");
  EXPECT_EQ(folder, home.path() / "P1");
  for (const char* f : {"Road.mdb", "Road.dxf", "LRod.dxf"}) EXPECT_TRUE(fs::exists(folder / f)) << f;
  // The single row 00-000 comes from the template database, which shows that its contents were
  // copied along.
  EXPECT_EQ(column(folder / "Road.mdb", "LSect", "Chn"), std::vector<std::string>{"00-000"});
  EXPECT_EQ(rootEntries(), std::vector<std::string>{"P1"}) << "no working folder stays behind";

  dao::Database db = road::openProjectDb(folder / "Road.mdb");
  // With false the row in dddd survives; with true that table is emptied too.
  road::emptyProjectTables(db, false);
  EXPECT_EQ(db.openQuery("Select * From dddd").recordCount(), 1);
  road::emptyProjectTables(db, true);
  for (const char* t : {"LSect", "CSect", "Plan", "dddd"})
    EXPECT_EQ(db.openQuery(std::string("Select * From ") + t).recordCount(), 0) << t;
  db.close();
}

// Two projects made from one template have the same key; a run of saves killed in one leaves a
// journal whose pages pass the other's check, and the other's open must still refuse it.
TEST_F(NewProjectFolder, ProjectsMadeFromOneTemplateRefuseEachOthersJournal) {
  const fs::path p1 = road::makeProjectFolder(home.path(), "P1", prog / "Rod.mdb") / "Road.mdb";
  const fs::path p2 = road::makeProjectFolder(home.path(), "P2", prog / "Rod.mdb") / "Road.mdb";
  {
    dao::Database db = road::openProjectDb(p2);
    dao::SaveRun run(db);
    dao::Transaction t(db);
    db.execute("UPDATE LSect SET Grl = Grl + 1");
    t.commit();
    // The journal files are copied while P2 is still open, because SQLite normally merges them
    // into the database and deletes them when the last connection closes.
    for (const char* end : {"-wal", "-shm"}) fs::copy_file(p2.string() + end, p1.string() + end);
    db.close();
  }
  std::ifstream in(p1, std::ios::binary);
  // The bytes of P1 are taken after the foreign journal is beside it and before the open. The
  // comparison at the end then proves that the refused open applied none of its pages.
  const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  try {
    road::openProjectDb(p1);
    ADD_FAILURE() << "P1 opened beside P2's journal";
  } catch (const dao::Error& e) {
    EXPECT_EQ(e.number(), dao::err::kDamaged);
    EXPECT_NE(e.description().find("'Road.mdb-wal'"), std::string::npos) << e.description();
  }
  std::ifstream again(p1, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()), before);
}

// Under the usual umask a project folder is open to read for everyone, as any folder the user
// makes; the working folder it was built in must not keep it private.
TEST_F(NewProjectFolder, TakesTheModeOfAnyNewFolder) {
  for (mode_t mask : {mode_t{022}, mode_t{027}}) {
    // The umask belongs to the whole process, so it is put back before the ASSERT below, which
    // would leave the test at once on failure.
    const mode_t before = umask(mask);
    const std::string name = "P" + std::to_string(mask);
    fs::path folder = road::makeProjectFolder(home.path(), name, prog / "Rod.mdb");
    umask(before);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // Mask 022 gives 0777 & ~022 = 0755, and 027 gives 0750. Masking with 07777 drops the file
    // type bits but keeps the special mode bits in the comparison. The folder names use the
    // decimal value, so they are P18 and P23.
    EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask) << name;
  }
}

TEST_F(NewProjectFolder, AFailureLeavesNothingUnderTheRoot) {
  fs::create_directories(home.path() / "Taken");
  struct Case {
    fs::path root;
    std::string name;
    int number;
  };
  // Without a callback for taken names, an existing folder is refused with 75; a root that does
  // not exist gives 76.
  const Case cases[] = {{home.path(), "Taken", 75}, {home.path() / "No", "Such", 76}};
  for (const Case& c : cases) {
    try {
      road::makeProjectFolder(c.root, c.name, prog / "Rod.mdb");
      ADD_FAILURE() << c.name;
    } catch (const sys::FileError& e) {
      EXPECT_EQ(e.number(), c.number) << c.name;
    }
  }
  // Failures half-way: a missing template, a missing database, the project's own rows.
  EXPECT_THROW(road::makeProjectFolder(home.path(), "P3", prog / "Gone.mdb"), sys::FileError);
  // The callback throws its own exception type, which must reach the caller unchanged after the
  // working folder is cleared away.
  EXPECT_THROW(road::makeProjectFolder(home.path(), "P4", prog / "Rod.mdb", {},
                                       [](const fs::path&) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  // This template is removed last, since its absence would make the two calls above fail for the
  // wrong reason.
  fs::remove(prog / "rod1.dxf");
  EXPECT_THROW(road::makeProjectFolder(home.path(), "P2", prog / "Rod.mdb"), sys::FileError);
  EXPECT_EQ(rootEntries(), std::vector<std::string>{"Taken"});
}

TEST_F(NewProjectFolder, ATakenNameIsToldAndGetsAnXOrIsRefused) {
  fs::create_directories(home.path() / "P1");
  // A plain file blocks a name just as a folder does. P1 and P1X are both taken, so the project
  // becomes P1XX, and the callback hears of each taken path in the order tried.
  std::ofstream(home.path() / "P1X") << "a file";
  std::vector<fs::path> told;
  fs::path made = road::makeProjectFolder(home.path(), "P1", prog / "Rod.mdb", {}, {},
                                          [&](const fs::path& p) { told.push_back(p); });
  EXPECT_EQ(made, home.path() / "P1XX");
  EXPECT_EQ(told, (std::vector<fs::path>{home.path() / "P1", home.path() / "P1X"}));
  EXPECT_TRUE(fs::is_empty(home.path() / "P1")) << "an existing folder is never written into";

  // Taken while the draft was built: the draft is not placed and goes.
  {
    // The draft makes its working folder when constructed and removes it when it goes out of scope
    // unplaced. The inner block ends before the root is listed, so a leftover would show.
    road::ProjectDraft draft(home.path());
    fs::create_directories(home.path() / "Late");
    try {
      draft.placeAs("Late");
      ADD_FAILURE() << "placed over a folder";
    } catch (const sys::FileError& e) {
      EXPECT_EQ(e.number(), 75);
    }
  }
  EXPECT_EQ(rootEntries(), (std::vector<std::string>{"Late", "P1", "P1X", "P1XX"}));
}

// The process number of a program that has ended.
long endedProcess() {
  pid_t pid = fork();
  // The child leaves through _exit so that it does not run the exit handlers or flush the buffers
  // inherited from the test program.
  if (pid == 0) _exit(0);
  // Waiting collects the child; until then it would remain as a zombie whose number still counts
  // as a process.
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(NewProjectFolder, WorkOfKilledRunsIsRemovedAtStartAndWorkInHandStays) {
  const fs::path root = home.path() / "Road";
  // The process number in a working name decides its fate: the ended child's entries go, and those
  // with this test's own number stay as work in hand.
  const std::string dead = std::to_string(endedProcess()), alive = std::to_string(::getpid());
  fs::create_directories(root / ("P1"));
  // The subfolder makes the stale folder non-empty, so its removal has to take the contents too.
  fs::create_directories(root / (".new-project-" + dead + "-0123abcd") / "inside");
  fs::create_directories(root / ".new-project-Xy12Zq");  // an earlier build's, without a number
  fs::create_directories(root / (".new-project-" + alive + "-4567ef01"));
  // Partial files are looked for in the root and inside project folders. The names .hidden and
  // x.part carry just a piece of the pattern (leading dot, process number, ".part" ending) and
  // must be left alone.
  for (const fs::path& f :
       {root / ("." + std::string("Road.dxf.") + dead + ".part"),
        root / "P1" / (".Statement.xlsx." + dead + ".part"), root / "P1" / (".Road.dxf." + alive + ".part"),
        root / "P1" / ".hidden", root / "P1" / "Road.mdb", root / "P1" / "x.part"})
    std::ofstream(f) << "x";

  // removeStaleWorkAtStart takes no folder and finds the root through set.ini, so the file is
  // written before the call.
  sys::writeLines(prog / "set.ini", {"002 " + root.string()});
  road::removeStaleWorkAtStart();

  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(root))
    left.push_back(fs::relative(e.path(), root).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".new-project-" + alive + "-4567ef01", "P1",
                                            "P1/.Road.dxf." + alive + ".part", "P1/.hidden", "P1/Road.mdb",
                                            "P1/x.part"}));
}

}  // namespace
