// The pavement of a drawn section: the crust outline with its camber, shoulder slopes, sloping
// ends and super-elevation, then the lines of every pavement layer in use and, on request, each
// layer's name and area. Plain numbers in, vertices out; draw.cpp puts them into the drawing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sectiondraw {

inline constexpr int kPavementRows = 10;  // rows 0 to 8 have widths; row 9 closes the crust

// The layer frame and the design panels as the pavement reads them (box texts).
struct PavementPanels {
  struct Row {
    int inUse = 0;                                 // the row's check box
    std::string thickness, widthLeft, widthRight;  // m (row 9 has no widths)
    std::string name, colour = "256", area;        // colour: a colour number
  };
  std::array<Row, kPavementRows> rows;
  int withArea = 0;                                                               // "With Area Detail"
  std::string centreFrl;                                                          // grid row 1's F.R.L. cell
  std::string formationLeft, formationRight;                                      // formation widths, m
  std::array<std::string, 2> carriageway, camber, shoulderSlope, shoulderHeight;  // m, %, %, m
  bool leftUp = false, rightUp = false;                                           // super-elevation options
};

struct PavementPolyline {
  std::vector<double> xy;
  std::string colour;  // colour box; empty: none set
};

struct PavementText {
  std::string text;
  double y = 0;  // at X 0.2
};

// What the pavement stage draws, in order: the outline, then the lines of rows 0 to 8 (row by row,
// each followed by its text), then row 9's line and text. Empty when the layers in use add up to
// exactly 0.
struct PavementDrawing {
  float total = 0;                   // LyrTot, m
  std::array<double, 14> outline{};  // P0 .. P6, drawing units
  std::array<int, 2> sideSign{1, 1};
  std::vector<PavementPolyline> lines;  // the outline first
  std::vector<PavementText> texts;
  // The order of lines and texts together: for each entry, true for a text (the next of texts),
  // false for a line (the next of lines).
  std::vector<bool> order;
};

// `templateX` the drawing X of the centre line, `scale` centimetres per drawing unit (not 0),
// `datum` the datum level in metres.
PavementDrawing pavement(const PavementPanels& p, double templateX, double scale, double datum);

}  // namespace sectiondraw
