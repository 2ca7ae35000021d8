// The road design program's view of a project another program made: a chainage loaded from the
// list as the user double-clicks it, then its first readings as the grid shows them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roaddesign/section/frmmain.h"
#include "shared/numbers/vb.h"

struct ShownReading {
  char side;
  double oft, grl;
};

inline void expectChainageShows(frmMain& m, const std::string& chainage,
                                const std::vector<ShownReading>& want, double levelTolerance) {
  const int at = m.lstChn->indexOf(chainage);
  ASSERT_GE(at, 0) << chainage << " is not in the list";
  m.lstChn->setListIndex(at);
  m.lstChn_DblClick();
  EXPECT_EQ(m.txtChn->text(), chainage);
  ASSERT_GE(m.MSFG->rows(), static_cast<int>(want.size()) + 1);
  for (size_t i = 0; i < want.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(m.MSFG->textMatrix(r, 0).substr(0, 1), std::string(1, want[i].side));
    EXPECT_DOUBLE_EQ(vb::Val(m.MSFG->textMatrix(r, 1)), want[i].oft);
    EXPECT_NEAR(vb::Val(m.MSFG->textMatrix(r, 2)), want[i].grl, levelTolerance);
  }
}
