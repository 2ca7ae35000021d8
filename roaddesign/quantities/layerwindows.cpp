/*
 * Sets three hooks to small functions that fetch a form and show it modally; the form is fetched
 * when the hook runs, not at connection time.
 */
#include "roaddesign/quantities/layerwindows.h"

#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/quantities/frmlayerqry.h"
#include "roaddesign/quantities/frmlayers.h"
#include "roaddesign/quantities/frmldata.h"
#include "shared/helpwin/helpwin.h"

void connectLayerWindows() {
  frmQuery::layerWindowHook() = [] { forms::get<frmLayerQry>().showModal(); };
  frmQuery::recordsWindowHook() = [] { forms::get<frmLData>().showModal(); };
  frmTools::layersWindowHook() = [] { forms::get<frmLayers>().showModal(); };
}
