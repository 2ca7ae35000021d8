#include <gtest/gtest.h>

#include <fstream>

#include "platform/dao/database.h"
#include "platform/sys/sys.h"
#include "shared/login/login.h"
#include "tests/platform/dao/temp_folder.h"

using login::Status;

namespace {

class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override { sys::setProgramFolder(dir.path()); }
  void TearDown() override { sys::setProgramFolder({}); }

  // A store as shipped: table Pwd with a text field pwd, holding `value` unless it is null.
  void makeStore(const std::optional<std::string>& value, const char* name = "suprt.dll") {
    dao::Database db = dao::Database::create(dir / name, "mubzel");
    db.createTable({"Pwd", {{"pwd", dao::FieldType::Text, 128}}, {}});
    if (value) db.execute("Insert Into Pwd (pwd) Values (?)", {*value});
    db.close();
  }
  TempFolder dir;
};

TEST_F(LoginTest, TheRightPasswordIsAcceptedAndAnyOtherRefused) {
  makeStore(login::hashPassword("road"));
  EXPECT_EQ(login::check("road"), Status::Accepted);
  for (const char* typed : {"Road", " road", "roadx"})
    EXPECT_EQ(login::check(typed), Status::WrongPassword) << typed;
  EXPECT_EQ(login::check(""), Status::EmptyPassword);
}

TEST_F(LoginTest, AStoreNamedInOtherLetterCaseIsFound) {
  makeStore(login::hashPassword("road"), "Suprt.DLL");
  EXPECT_EQ(login::check("road"), Status::Accepted);
}

TEST_F(LoginTest, EveryBrokenStoreRefusesWithItsOwnReason) {
  EXPECT_EQ(login::check("road"), Status::StoreMissing);
  EXPECT_EQ(login::check(""), Status::StoreMissing) << "the store's fault is named, not the empty box";

  makeStore(std::nullopt);
  EXPECT_EQ(login::check("road"), Status::StoreEmpty) << "an empty table accepts nothing";
  EXPECT_EQ(login::check(""), Status::StoreEmpty);
  std::filesystem::remove(dir / "suprt.dll");

  makeStore(std::string());
  EXPECT_EQ(login::check("x"), Status::StoreEmpty);
  std::filesystem::remove(dir / "suprt.dll");

  makeStore(std::string("road"));  // a password in the clear is not a hash
  EXPECT_EQ(login::check("road"), Status::NotAHash);
  std::filesystem::remove(dir / "suprt.dll");

  {
    dao::Database db = dao::Database::create(dir / "suprt.dll", "mubzel");
    db.createTable({"Other", {{"pwd", dao::FieldType::Text, 128}}, {}});
  }
  EXPECT_EQ(login::check("road"), Status::TableMissing);
  std::filesystem::remove(dir / "suprt.dll");

  dao::Database::create(dir / "suprt.dll", "another").close();
  EXPECT_EQ(login::check("road"), Status::StoreUnreadable);
  std::filesystem::remove(dir / "suprt.dll");

  std::ofstream(dir / "suprt.dll") << "not a database";
  EXPECT_EQ(login::check("road"), Status::StoreUnreadable);
  for (Status s : {Status::StoreMissing, Status::StoreUnreadable, Status::TableMissing, Status::StoreEmpty,
                   Status::NotAHash, Status::WrongPassword, Status::EmptyPassword})
    EXPECT_FALSE(login::describe(s).empty());
}

TEST_F(LoginTest, SettingAPasswordStoresOnlyItsHashInTheFirstRecord) {
  makeStore(std::nullopt);
  EXPECT_EQ(login::setPassword("n3w pass"), Status::Accepted);  // an empty table gets its first record
  EXPECT_EQ(login::check("n3w pass"), Status::Accepted);
  EXPECT_EQ(login::setPassword("other"), Status::Accepted);
  EXPECT_EQ(login::check("other"), Status::Accepted);
  EXPECT_EQ(login::check("n3w pass"), Status::WrongPassword);
  EXPECT_EQ(login::setPassword(""), Status::EmptyPassword);
  EXPECT_EQ(login::check("other"), Status::Accepted);

  dao::Database db = dao::Database::open(dir / "suprt.dll", "mubzel");
  dao::Recordset rs = db.openTable("Pwd");
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.get("pwd").toText().find("other"), std::string::npos);
  db.close();
  std::filesystem::remove(dir / "suprt.dll");
  EXPECT_EQ(login::setPassword("x"), Status::StoreMissing);
}

}  // namespace
