#include "roaddesign/lsection/formation.h"

namespace lsection {

void drawFormation(FormationStage& stage) { (void)stage; }

}  // namespace lsection
