// LSectWindow: what the road and the canal longitudinal-section windows (frmlsect.h,
// frmlsect2.h) have in common: the chainage range and level boxes over the table, the scales,
// the line colours, the dashed lines, the part-wise box, the progress bar and the drawing
// buttons, with the handlers that behave alike in both. Each window builds its own layout from
// these pieces, in its own order, and keeps its own captions and handlers.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "roaddesign/lsection/roadsheet.h"

class QGridLayout;
class QHBoxLayout;
class QVBoxLayout;

class LSectWindow : public forms::Window {
 public:
  // --- handlers other code runs ---
  virtual void cmdShow_Click() = 0;  // the table of the range boxes
  virtual void cmdDrawLSect_Click() = 0;
  virtual void chkKmwise_Click() = 0;
  virtual void UpDn_Change(int Index) = 0;
  void cmdConnect_Click();
  void cmdexit_Click();
  void cboHScale_Change();
  void chkGLD_Click();
  void chkFLD_Click();
  void layerNameRule();  // txtPLName from the two chainage boxes
  // The boxes both sheets read, from this window and the main window.
  void readBoxes(lsection::CommonSheetBoxes& b) const;

  // The window's lowest and highest level.
  float MinRL = 32000, MaxRL = 0;

  // --- controls ---
  forms::ComboBox *cboFrChn, *cboToChn;
  forms::CommandButton* cmdShow;
  forms::FlexGridView* MSFGS;
  forms::Label *lblMn, *lblMx;
  forms::TextBox *txtDtm, *txtPLName;
  forms::ComboBox* cboHScale;
  forms::TextBox* txtVScale;
  forms::ControlArray<forms::TextBox> txtCol;
  forms::ControlArray<forms::UpDown> UpDn;
  forms::CheckBox *chkGLD, *chkFLD, *chkKmwise;
  forms::ComboBox* cboPart;
  forms::CommandButton *cmdDrawLSect, *cmdConnect, *cmdexit;
  forms::ProgressBar* pbr1;

 protected:
  // The pieces of the layout, each making its controls in the order a window's keys go through
  // them. The range and level row, then the table of gridCols columns; answers the column
  // beside the table.
  QVBoxLayout* buildRangeAndTable(int gridCols);
  // The horizontal and vertical scale on rows 0 and 1 of a grid added to side.
  QGridLayout* buildScales(QVBoxLayout* side);
  // The next colour box and its up-down on a row of the grid.
  void addColourRow(QGridLayout* grid, int row, const char* caption, const char* text, int value);
  void buildDashedLines();                     // chkGLD and chkFLD, laid out by the window
  QHBoxLayout* buildParts(QVBoxLayout* side);  // chkKmwise and cboPart in a row added to side
  QHBoxLayout* buildProgress();                // the bottom row, holding pbr1
  void buildDrawButtons();                     // cmdDrawLSect and cmdConnect, laid out by the window
  // Joins the shared controls to their handlers.
  void bindShared();
  // Draws a sheet through `draw` into the project's drawing, bound already, and shows the result
  // in the boxes: the layer it went onto, a horizontal scale of 0 set to 1000, the levels of its
  // grid (MinRL, MaxRL). A sheet that stopped before its drawing is told ("First Press Show") and
  // answered not drawn; one that failed part way is drawn, with the rest named as missed.
  lsection::SheetResult drawSheet(const std::function<lsection::SheetResult(cad::Document&)>& draw);
  // The colour box's text for an up-down value.
  static std::string colourText(int value);

 private:
  QVBoxLayout* outer_ = nullptr;
};

namespace lsection {

// Brings the project's drawing on screen as it stands, in front (road::showDrawing).
void showDrawing(cad::Document& doc);

}  // namespace lsection
