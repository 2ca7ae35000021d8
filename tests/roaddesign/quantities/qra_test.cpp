// The quantity, rate and amount panel on plain texts.
#include "roaddesign/quantities/qra.h"

#include <gtest/gtest.h>

namespace {

// The material available for filling is cutting plus gutter. In the first case 1200 less the 200
// of gutters leaves 1000, and the two together cover 1200 of the 1500 filling, so 300 comes from
// outside. When the filling fits, even exactly, the outside part is an empty text and not "0".
// Calculated values drop their decimals, while texts passed through keep theirs, as in "1000"
// beside "200.00".
TEST(quantities_Qra, TheFillingTakesTheExcavatedMaterialFirst) {
  const struct {
    const char *cut, *gutter, *fill;
    bool cutIncludesGutter;
    road::QraQuantities expected;
  } cases[] = {
      {"1200.00", "200.00", "1500.00", true, {"1000", "200.00", "1200", "300"}},
      {"1200.00", "200.00", "1100.00", true, {"1000", "200.00", "1100.00", ""}},
      {"1200.00", "200.00", "1200.00", true, {"1000", "200.00", "1200.00", ""}},
      // The statement's cutting already leaves the gutters out: it is not reduced again.
      {"1200.00", "200.00", "1500.00", false, {"1200", "200.00", "1400", "100"}},
      {"0.00", "0.00", "0.00", true, {"0", "0.00", "0.00", ""}},
  };
  for (const auto& c : cases) {
    road::QraQuantities q = road::qraQuantities(c.cut, c.gutter, c.fill, c.cutIncludesGutter);
    EXPECT_EQ((std::vector<std::string>{q.cut, q.gutter, q.fillOfCut, q.fillOfOutside}),
              (std::vector<std::string>{c.expected.cut, c.expected.gutter, c.expected.fillOfCut,
                                        c.expected.fillOfOutside}))
        << c.cut << " " << c.fill << " " << c.cutIncludesGutter;
  }
}

// Each amount is quantity times rate, and an empty text on either side counts as 0. The total
// 1000000 + 300 + 120540 is shown with two decimals and grouped by the last three digits and then
// by pairs, giving 11,20,840.00.
TEST(quantities_Qra, AmountsAndTheGroupedTotal) {
  road::QraAmounts none = road::qraAmounts({"1000", "200.00", "1200", "300"}, {"", "", "", ""});
  EXPECT_EQ(none.amounts, (std::array<std::string, 4>{"0", "0", "0", "0"}));
  EXPECT_EQ(none.total, "0.00");

  road::QraAmounts seven = road::qraAmounts({"1000", "200.00", "1200", ""}, {"1000", "1.5", "100.45", "99"});
  EXPECT_EQ(seven.amounts, (std::array<std::string, 4>{"1000000", "300", "120540", "0"}));
  EXPECT_EQ(seven.total, "11,20,840.00");
  EXPECT_EQ(road::qraAmounts({"1234567.891", "", "", ""}, {"1", "", "", ""}).total, "12,34,567.89");
  EXPECT_EQ(road::qraAmounts({"10", "", "", ""}, {"12,5", "", "", ""}).amounts[0], "120")
      << "a comma ends the rate";
}

}  // namespace
