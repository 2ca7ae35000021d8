// A project for the record alterations: five chainages with readings (one without a centre
// reading), formation levels of 0 and without a value, pavement layers, and design fields
// that the bulk changes must keep.
#pragma once

#include <string>
#include <vector>

#include "../section/fixture.h"
#include "platform/dao/database.h"

namespace querytest {

class QueryProject : public sectiontest::ProjectFixture {
 protected:
  void SetUp() override;
  // Closes the project and opens a new copy of the fixture in its place.
  void fresh();

  // "Chn Grl Frl" of every LSect row in chainage order (a level without a value is "-").
  std::vector<std::string> sections();
  // "Chn Side Oft Grl Frl" of every reading in index order.
  std::vector<std::string> readings();
  // "Chn L0n" of every layer row in chainage order.
  std::vector<std::string> layers();
  // One field of one LSect row, as text ("" without a value).
  std::string field(const std::string& chn, const std::string& name);

  std::filesystem::path dir;
};

}  // namespace querytest
