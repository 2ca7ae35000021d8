// Fixture projects in temp folders: the generated Rod.mdb copied into a project folder and
// filled through the database layer; program and home folders of their own.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dao/database.h"

namespace sectiontest {

struct LRow {
  LRow(std::string c, float lf = 0, float lc = 0, float rc = 0, std::string rf = {})
      : chn(std::move(c)), lfa(lf), lca(lc), rca(rc), rfa(std::move(rf)) {}
  std::string chn;
  float lfa, lca, rca;
  std::string rfa;  // a text column
};

class ProjectFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes a project folder `name` under the temp folder with these LSect rows (in this order)
  // and, when `projectName` is not empty, a dddd row.
  std::filesystem::path makeProject(const std::string& name, const std::vector<LRow>& rows,
                                    const std::string& projectName = "NH4 Widening");
  dao::Database openDb(const std::filesystem::path& project);
  void writeFile(const std::filesystem::path& p, const std::string& bytes);
  std::string readFile(const std::filesystem::path& p);

  QTemporaryDir tmp;
  std::filesystem::path root, program, home;
  int closedCalls = 0;
};

}  // namespace sectiontest
