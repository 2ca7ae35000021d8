// The generated databases: each opens with its password and holds exactly the tables, columns,
// types and indexes that the programs rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "platform/dao/database.h"
#include "shared/login/login.h"
#include "tests/platform/dao/temp_folder.h"

using namespace dao;

namespace {

// "Name:Type Name:Type ..." as the layouts are written out; Type as dao::typeName gives it.
std::vector<std::pair<std::string, std::string>> columns(const std::string& spec) {
  // Stream extraction splits at whitespace, so column names and types may not hold blanks.
  // "Chn:Text(25)" becomes the pair "Chn" and "Text(25)".
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(spec);
  std::string item;
  while (in >> item) {
    auto colon = item.find(':');
    // An item without a colon comes out whole as both name and type, because npos + 1 wraps to 0.
    // Such a slip in a layout shows up as a mismatch.
    out.emplace_back(item.substr(0, colon), item.substr(colon + 1));
  }
  return out;
}

// One table as it should be. The order of columns and of indexes counts, since both are compared
// as whole vectors.
struct Expected {
  std::string table;
  std::string columns;
  std::vector<std::string> indexes;  // "Name(Key,Key)" with a leading "!" for unique
};

// Writes out the numbered groups of NLay by loop: one column, then ten groups of fourteen, then
// six more, which makes 1 + 140 + 6 = 147.
std::string nlayColumns() {
  std::string s = "Chn:Text(25)";
  for (int k = 0; k <= 9; ++k) {
    // The leading blank separates the items, so every use of L starts a new column. For k = 0 the
    // group begins " L0:Yes/No L0n:Text(50)".
    std::string L = " L" + std::to_string(k);
    s += L + ":Yes/No" + L + "n:Text(50)" + L + "h:Single" + L + "wl:Single" + L + "wr:Single" + L +
         "pl:Single" + L + "pr:Single" + L + "a:Single" + L + "LSR:Single" + L + "RSR:Single" + L +
         "LOft:Single" + L + "ROft:Single" + L + "Cr:Long" + L + "Rm:Text(50)";
  }
  return s + " SdCtL:Single SdCtR:Single SdLnL:Single SdLnR:Single Remk:Text(200) Remtx:Text(200)";
}

// The tables stand in the order in which tableNames() must return them, so a new table has to be
// entered at its place in that order. The list is built on the first call and lives until the
// program ends, so the reference stays valid.
const std::vector<Expected>& projectTemplate() {
  static const std::vector<Expected> e = {
      {"LSect",
       "Chn:Text(25) Grl:Single Frl:Single LRW:Single RRW:Single RCam:Single LG:Yes/No RG:Yes/No CSlp:Single "
       "FSlp:Single SElev:Text(1) DrnDep:Single DrnWid:Single WC:Yes/No LCOft:Single LCRL:Single "
       "RCOft:Single "
       "RCRL:Single LfA:Single RfA:Text(50) LcA:Single RcA:Single LGA:Single RGA:Single Chk:Yes/No "
       "RCamH:Single "
       "RCamW:Single DrnTWid:Single RGD:Single RGW:Single RGIS:Single LGOS:Single RGOS:Single TKPer:Byte "
       "CamPer:Single ShdPer:Single LCam:Single LCamH:Single LCamW:Single Rem:Text(25) RNum:Single "
       "Rem1:Text(25) "
       "RNum1:Single Rem2:Text(25) RNum2:Single LExCrW:Single RExCrW:Single LGDst:Single RGDst:Single "
       "Lyr:Single "
       "Lyr0:Single Lyr1:Single Lyr2:Single Lyr3:Single Lyr4:Single Lyr5:Single Lyr6:Single Lyr7:Single "
       "Lyr8:Single "
       "Lyr9:Single",
       {"!Chn(Chn)"}},
      {"CSect",
       "Chn:Text(25) Side:Text(1) Oft:Single Grl:Single Frl:Single Area:Single Calc:Yes/No Rmk:Text(25)",
       {"CSO(Chn,Side,Oft)"}},
      {"dddd", "dddd:Text(255)", {}},
      {"FRL", "Chn:Text(25) sLp:Single Frl:Single", {}},
      {"Plan", "Apx:Text(50) Chn:Text(25) FB:Single LW:Single RW:Single", {"!Chn(Chn)"}},
      {"NLay", nlayColumns(), {"Chn(Chn)"}},
      {"VCur",
       "SNo:Long Chn:Text(50) Dist:Single Xn:Single Frl:Single Grl:Single Crust:Single G1:Single G2:Single "
       "Lvc:Integer Yn:Single FFrl:Single CurN:Integer Remk:Text(50)",
       {"Chn(Chn)", "SNo(SNo)"}},
      {"Othr",
       "Tno:Integer Sno:Long Chn:Text(25) Code:Integer Remk:Text(255) RemNum:Single RemTx:Text(255)",
       {"TChn(Tno,Chn)"}},
  };
  return e;
}

const std::vector<Expected>& fieldBook() {
  static const std::vector<Expected> e = {
      {"Grl", "Chn:Text(25) Oft:Double B:Double i:Double F:Double HI:Double rl:Double Rem:Text(50)", {}}};
  return e;
}

const std::vector<Expected>& converter() {
  static const std::vector<Expected> e = {
      {"Orgn", "Srno:Double x:Double y:Double z:Double rm:Text(50) xc:Double yc:Double", {}},
      {"Cen", "Srno:Double x:Double y:Double z:Double sd:Text(50) Dst:Double ang:Double", {}},
      {"Mid", "x:Double y:Double z:Double Dst:Double ang:Single chn:Text(25)", {"XYZ(x,y,z)"}},
      {"Offset", "x:Double y:Double z:Double ang:Double chn:Double sd:Text(1) Dst:Double", {}},
  };
  return e;
}

const std::vector<Expected>& loginStore() {
  static const std::vector<Expected> e = {{"Pwd", "pwd:Text(128)", {}}};
  return e;
}

// Puts an index into the notation of Expected::indexes: a unique index Chn on the field Chn gives
// "!Chn(Chn)", a plain one on three fields "CSO(Chn,Side,Oft)".
std::string indexText(const IndexDef& ix) {
  std::string s = (ix.unique ? "!" : "") + ix.name + "(";
  for (size_t i = 0; i < ix.fields.size(); ++i) s += (i ? "," : "") + ix.fields[i];
  return s + ")";
}

// The generator runs once for the whole suite and all tests work on the same files, so a test that
// changed one would affect those after it.
class GendbTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempFolder;
    // The quotes keep a folder path with blanks one argument for the shell.
    std::string cmd = std::string(GENDB_EXE) + " '" + dir->path().string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  // Compares whole vectors, so a missing, an extra or a misplaced table, column or index fails
  // alike. The checks are EXPECTs, so one wrong table does not keep the next from being compared.
  void expectLayout(const char* file, const char* password, const std::vector<Expected>& expected) {
    SCOPED_TRACE(file);
    Database db = Database::open(dir->path() / file, password);
    std::vector<std::string> names;
    for (const auto& e : expected) names.push_back(e.table);
    EXPECT_EQ(db.tableNames(), names);
    for (const auto& e : expected) {
      SCOPED_TRACE(e.table);
      TableDef def = db.tableDef(e.table);
      std::vector<std::pair<std::string, std::string>> got;
      for (const auto& f : def.fields) got.emplace_back(f.name, typeName(f));
      EXPECT_EQ(got, columns(e.columns));
      std::vector<std::string> ix;
      for (const auto& i : def.indexes) ix.push_back(indexText(i));
      EXPECT_EQ(ix, e.indexes);
      // Generated tables start empty, except Pwd with its single row.
      EXPECT_EQ(db.openTable(e.table).recordCount(), e.table == "Pwd" ? 1 : 0);
    }
  }

  static TempFolder* dir;
};

TempFolder* GendbTest::dir = nullptr;

TEST_F(GendbTest, ProjectTemplateHasTheProjectTables) {
  expectLayout("Rod.mdb", "TelaVor", projectTemplate());
  Database db = Database::open(dir->path() / "Rod.mdb", "TelaVor");
  // The bare counts are a second check on the long layouts: a column left out of both the
  // generator and the list above would still be noticed here.
  EXPECT_EQ(db.tableDef("NLay").fields.size(), 147u);
  EXPECT_EQ(db.tableDef("VCur").fields.size(), 14u);
  EXPECT_EQ(db.tableDef("LSect").fields.size(), 60u);
}

TEST_F(GendbTest, FieldBookConverterAndLoginStoreHaveTheirTables) {
  expectLayout("grl.mdb", "PamoKix", fieldBook());
  expectLayout("main.mdb", "HulmoxT", converter());
  expectLayout("suprt.dll", "mubzel", loginStore());
}

TEST_F(GendbTest, LoginStoreHoldsAHashOfTheInitialPasswordNotThePassword) {
  Database db = Database::open(dir->path() / "suprt.dll", "mubzel");
  std::string stored = db.openTable("Pwd").get("pwd").toText();
  // Closed before login::check, which is given the path of the same file and not this connection.
  db.close();
  EXPECT_EQ(stored.find("road"), std::string::npos);
  // rfind from position 0 can match only at the start, so this tests the prefix of the stored
  // text.
  EXPECT_EQ(stored.rfind("$argon2", 0), 0u);
  EXPECT_EQ(login::check("road", dir->path() / "suprt.dll"), login::Status::Accepted);
  // Differs from the accepted password in the case of one letter only.
  EXPECT_EQ(login::check("Road", dir->path() / "suprt.dll"), login::Status::WrongPassword);
}

TEST_F(GendbTest, EachFileIsWholeWithoutJournalAndRefusesOtherPasswords) {
  for (const char* f : {"Rod.mdb", "grl.mdb", "main.mdb", "suprt.dll"}) {
    // A write-ahead log left beside the database could hold changes that the file itself lacks,
    // and a copy of the file alone would lose them.
    EXPECT_FALSE(std::filesystem::exists(dir->path() / (std::string(f) + "-wal"))) << f;
    EXPECT_FALSE(std::filesystem::exists(dir->path() / (std::string(f) + ".tmp"))) << f;
    try {
      Database::open(dir->path() / f, "road");
      // Reached only when open() did not throw; ADD_FAILURE records the failure without throwing,
      // so the handler below does not run for it.
      ADD_FAILURE() << f << " opened with another password";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::kBadPassword) << f;
    }
  }
}

TEST_F(GendbTest, ProjectTemplateOpensWithTheCommandLineToolAndItsPassword) {
  if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlcipher is not on PATH";
  auto run = [&](const char* key) {
    // The doubled backslashes leave \n for the shell's printf to turn into line ends. The key
    // becomes part of printf's format, so it must hold no percent sign. The SELECT is needed
    // because SQLCipher notices a wrong key only at the first read, and 2>&1 catches the message
    // it then gives.
    std::string cmd = "printf \"PRAGMA key='" + std::string(key) +
                      "';\\nSELECT count(*) FROM sqlite_master WHERE type='table';\\n\" | sqlcipher '" +
                      (dir->path() / "Rod.mdb").string() + "' 2>&1";
    std::string out;
    // If the pipe cannot be opened the output stays empty and both expectations below fail.
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  };
  // Eight is the number of tables in projectTemplate(), so a table added there changes this figure
  // too. The text is searched, not compared, as the tool may print more than the count.
  EXPECT_NE(run("TelaVor").find("8"), std::string::npos);
  EXPECT_NE(run("wrong").find("not a database"), std::string::npos);
}

}  // namespace
