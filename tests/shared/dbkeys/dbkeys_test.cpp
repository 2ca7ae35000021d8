/*
 * Checks which password dbkeys::password gives for a key, with and without a DBKeys.ini in the
 * program folder, which each test points at its own temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/sys/sys.h"
#include "shared/dbkeys/dbkeys.h"
#include "tests/platform/dao/temp_folder.h"

using dbkeys::Key;

namespace {

class DbKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { sys::setProgramFolder(dir.path()); }
  // The program folder setting outlives the fixture, so it is cleared before dir goes.
  void TearDown() override { sys::setProgramFolder({}); }
  TempFolder dir;
};

TEST_F(DbKeysTest, WithoutASettingsFileThePasswordsAreTheProgramsOwn) {
  EXPECT_EQ(dbkeys::password(Key::Project), "TelaVor");
  EXPECT_EQ(dbkeys::password(Key::LoginStore), "mubzel");
  EXPECT_EQ(dbkeys::password(Key::FieldBook), "PamoKix");
  EXPECT_EQ(dbkeys::password(Key::Converter), "HulmoxT");
}

TEST_F(DbKeysTest, TheSettingsFileReplacesTheNamedOnesOnly) {
  // Either line ending, names without regard to case, blanks around them, other lines ignored.
  sys::writeLines(dir / "DBKeys.ini", {"# passwords", " project = N3w-Pass ", "FieldBook=", "garbage"}, "\n");
  // A password remembered from the test above, in the same process, would fail here.
  EXPECT_EQ(dbkeys::password(Key::Project), "N3w-Pass");
  EXPECT_EQ(dbkeys::password(Key::FieldBook), "PamoKix") << "an empty value keeps the default";
  EXPECT_EQ(dbkeys::password(Key::LoginStore), "mubzel");
  // Passes the file's path explicitly; a key the file doesn't name still gets its default.
  EXPECT_EQ(dbkeys::password(Key::Converter, dir / "DBKeys.ini"), "HulmoxT");
}

}  // namespace
