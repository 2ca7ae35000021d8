/*
 * Starts the program and gives its parts a fixed order. The Qt application and the forms layer
 * come first, then the application title and the drawing window. The connect calls follow, one
 * group of windows after another, and precede road::Main. Control then stays in forms::runProgram,
 * whose result becomes the exit code.
 */
#include <QApplication>

#include "platform/forms/qtui.h"
#include "platform/forms/window.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/levelbooks/frmrls.h"
#include "roaddesign/lsection/frmcurve.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/plan/wiring.h"
#include "roaddesign/quantities/frmhollage.h"
#include "roaddesign/quantities/frmlaying.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/frmstrata.h"
#include "roaddesign/quantities/layerwindows.h"
#include "roaddesign/section/wiring.h"
#include "roaddesign/sectiondraw/frmprview.h"
#include "roaddesign/startup/mdlroad.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/windows/program.h"

int main(int argc, char** argv) {
  // Qt needs its application object before the first widget. As locals of main, app and qtUi both
  // live until runProgram has returned.
  QApplication app(argc, argv);
  forms::QtUi qtUi;
  forms::setAppTitle("Carvelo - Road Design");
  road::startDrawingWindow();
  sharedwin::writeBackSavesWhileIdle();
  // The polyline the grade-point and plan picks read, drawn as in the CAD program they assume.
  road::addPolylineCommand();
  road::connectChooserAndMainWindow();
  road::connectStatementWindow();
  connectQueryWindow();
  levelbooks::connectLevelBookWindow();
  connectLayerWindows();
  road::connectStrataWindow();
  connectLayingWindow();
  connectHaulageWindow();
  connectPreviewWindow();
  plan::connectPlanWindows();
  connectLSectWindow();
  connectFRLWindow();
  connectCurveWindow();
  road::Main();
  return forms::runProgram();
}
