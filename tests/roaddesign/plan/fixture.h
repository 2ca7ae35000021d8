// Projects for the plan window: the generated Rod.mdb with Plan and Othr rows, opened in the main
// window as the user would, with the plan window joined to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../section/fixture.h"
#include "platform/dao/value.h"
#include "platform/forms/flexgrid.h"

namespace plantest {

struct Apex {
  std::string apx, chn;
  float fb;
};

struct Feature {
  int tno;
  std::string chn;
  dao::Value code, remk, remNum, remTx, widt;
};

class PlanFixture : public sectiontest::ProjectFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A project "NH4" with these rows, opened in the main window. `upgradedOthr` false keeps Othr
  // as the template has it (no field Widt, no index Chn).
  std::filesystem::path openPlanProject(const std::vector<Apex>& apexes,
                                        const std::vector<Feature>& features = {}, bool upgradedOthr = true);
  // The rows of Plan as stored, "Apx|Chn|FB|LW|RW", in stored order.
  std::vector<std::string> storedPlan();
  // The rows of Othr as stored, "Tno|Sno|Chn|Code|Remk|RemNum|RemTx|Widt", in stored order.
  std::vector<std::string> storedOthr();

  std::filesystem::path dir;
};

// The texts of a grid row, columns from..to.
std::vector<std::string> rowTexts(const forms::FlexGrid& g, int row, int from, int to);

}  // namespace plantest
