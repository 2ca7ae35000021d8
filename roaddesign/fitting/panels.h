// What the check reads of the main window, as plain data.
//
// The window shell copies its boxes into a Panels before the check and copies them back after
// it: the check rewrites some boxes (mirror copies, the width boxes, the camber and shoulder
// boxes, the existing-carriageway widths) and may untick chkExCamWt. Boxes are kept as the text
// they show, read as the number at the start of the text when a step needs the value. Check
// boxes hold 0 or 1, as the window's value.
//
// Index 0 of a pair is the left side, 1 the right side. The defaults are those of the window
// when it opens.
#pragma once

#include <array>
#include <string>

namespace fitting {

using Pair = std::array<std::string, 2>;

// The option group "Super Elev.": optN, optL, optR. NotChosen: none of the three is selected
// (the window always selects one; a fit given none lays no edge levels).
enum class SuperElevation { None, LeftUp, RightUp, NotChosen };

struct Panels {
  // Formation widths: optWLR chooses txtLW and txtRW, optWTot (optWLR false) the total txtTW.
  bool optWLR = true;
  std::string txtLW, txtRW, txtTW;

  // Carriageway, camber and shoulder.
  Pair txtCamWt{"1.875", "1.875"};  // carriageway width
  Pair txtCamHt{"0.09", "0.09"};    // camber height
  Pair txtCamber{"0.09", "0.09"};   // shoulder height
  Pair txtCrgCam{"3", "3"};         // camber slope, percent
  Pair txtSldCam{"5", "5"};         // shoulder slope, percent
  int chkPer = 1;                   // "Take %": camber and shoulder given in percent
  int chkMirror = 1;                // the right side takes the left side's values

  // Existing carriageway taken over, and the don't-take zone.
  Pair txtExCamWt{"1.8", "1.8"};
  int chkExCamWt = 0;
  Pair txtMidA{"1.8", "1.8"};
  int chkMid = 0;

  SuperElevation superElevation = SuperElevation::None;

  // Side slopes, X : 1.
  std::string cboFill = "2.0";
  std::string cboCut = "1.0";

  // Gutters.
  int chkLG = 1, chkRg = 1;
  Pair txtDDrn{"1", "1"};       // depth
  Pair txtWDrn{"0.5", "0.5"};   // bottom width
  Pair txtGSlp{"0.5", "0.5"};   // inner (road side) slope
  Pair txtGOSlp{"0.5", "0.5"};  // outer slope
  Pair txtDGNp{"0", "0"};       // distance between the gutter and the null point

  // Given meeting points ("Work Complete").
  int chkWC = 0;
  std::string txtLOft, txtLrl, txtROft, txtRrl;

  // Settings.
  std::string cboRound = "0.005";  // rounding step of levels, read by roundingStepOf (roundingstep.h)
  std::string cboDgOft = "2";      // number of digits for offset
  int chkAlignment = 0;            // offset alignment according to side
  int chkGut = 1;                  // take gutter only when end point in cutting
  int chkSameGrl = 0;              // increase offset with same G.R.L.
  int chkCOS = 0;                  // close open cross-section
  std::string txtFillTxt = "Filling";

  // The datum box: the check and the plain area calculation propose the datum here.
  std::string txtDtm;

  // Helpers for the pairs that have a left and a right control of their own.
  int gutterTicked(int side) const { return side == 0 ? chkLG : chkRg; }
  const std::string& meetOffset(int side) const { return side == 0 ? txtLOft : txtROft; }
  const std::string& meetLevel(int side) const { return side == 0 ? txtLrl : txtRrl; }
  const std::string& formationBox(int side) const { return side == 0 ? txtLW : txtRW; }
};

// Form-level values of the main window that the check reads and sets.
struct FormVars {
  bool Corrected = false;  // corrections made to the grid since the last check, save or load
  int OftDigits = 2;       // decimals of the offsets the check writes (1 to 3)
  char SideLetter = 'L';   // side of the rows the fit inserts

  // Side totals of the check's write pass, square metres.
  float AreaFL = 0, AreaFR = 0, AreaCL = 0, AreaCR = 0;
  // Whole parts of the lowest and highest level of the readings with a formation level.
  int LowLvl = 32000, HighLvl = 0;
  // Readings the completion stage added to each side since the chainage was loaded.
  int ExtendCountL = 0, ExtendCountR = 0;
  bool IncompleteMsg = true;  // the completion stage tells about an open side
  float MeetOft = 0;          // offset of the last meeting point a fit found, metres
  float RndStp = 0.005f;      // rounding step of levels, as the median check's grid write took it
};

}  // namespace fitting
