// Fixture projects for the statement windows: the generated Rod.mdb copied into a temp project
// folder, filled with LSect rows (any fields), their CSect readings and NLay rows, and opened in
// the main window as the user would.
#pragma once

#include <QTemporaryDir>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace quantitiestest {

using Fields = std::map<std::string, dao::Value>;

struct Reading {
  std::string side;
  float oft, grl, frl;
};

struct Section {
  std::string chn;
  Fields fields;                  // LSect fields besides Chn
  std::vector<Reading> readings;  // CSect
};

class QuantitiesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A project folder `name` with these sections and NLay rows (each with its Chn), opened in the
  // main window with the project name `projectName`.
  std::filesystem::path openProject(const std::string& name, const std::vector<Section>& sections,
                                    const std::vector<Fields>& layers = {},
                                    const std::string& projectName = "NH4 Widening");
  std::string readFile(const std::filesystem::path& p);
  void writeFile(const std::filesystem::path& p, const std::string& bytes);

  QTemporaryDir tmp;
  std::filesystem::path root;
};

// The texts of a grid row, columns from..to.
std::vector<std::string> rowTexts(const forms::FlexGrid& g, int row, int from, int to);

}  // namespace quantitiestest
