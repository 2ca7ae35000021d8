// Two whole-project tools that run one after the other: the formation-level transfer gives every
// cross-section between two vertical-curve design points (VCur, in SNo order) the level on the
// straight line between their final levels FFrl, and the layer-thickness tool then picks each
// section's pavement thickness from the crust code in force there (Othr rows with Tno 1, RemNum
// in millimetres) and the section's height, stores it in Lyr, lowers the formation level by it
// and sets the formation widths from it. The centre reading in CSect follows LSect's Frl.
//
// Every run starts from the design levels, so running the tools twice gives the same levels.
// Sections without a design level (before the first design point or after the last) are left
// as they are by both tools. What the tools change is written in one transaction at the end;
// a formation level beyond the level range (road::Field::Level) is refused by its chainage, and
// then nothing is written.
//
//   fitting::FrlTransfer tools(road::DbRoad, messages);
//   tools.run();
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dao/database.h"
#include "roaddesign/fitting/messages.h"

namespace fitting {

struct DesignPoint {
  double chainage = 0;  // metres
  float level = 0;      // final formation level
};

// The level at chainage c on the straight line between the two design points that enclose it
// (points in serial order, chainages not falling). A chainage on a point takes that point's level;
// two points at one chainage give the second one's. nullopt before the first point or after the
// last.
std::optional<float> designLevel(const std::vector<DesignPoint>& points, double c);

// designLevel for chainages taken in rising order, walking the points once in step with them, so
// that a whole road costs one pass over its points: the same rules and the same levels. A
// chainage below the one before starts the walk again from the first point. The points must
// outlive the walk.
class DesignWalk {
 public:
  explicit DesignWalk(const std::vector<DesignPoint>& points) : points_(points) {}
  std::optional<float> at(double c);

 private:
  const std::vector<DesignPoint>& points_;
  size_t next_ = 1;  // the pair (next_ - 1, next_) the last chainage stood in or before
  double last_ = 0;
  bool started_ = false;
};

// The pavement thickness in millimetres for crust thickness t (metres) and height d (metres):
// the crust cases 150, 250, 325 and 475 mm choose by height; any other crust gives itself.
// `warn` is set for a 150 mm crust with a height above 0.175.
float layerThickness(double t, float d, bool& warn);

struct CrustCode {
  double chainage = 0;   // metres
  double thickness = 0;  // metres, rounded to the millimetre
};
// The crust thickness in force at chainage c: that of the last code at or before c, else the
// first code's. Codes in chainage order; at least one.
double crustAt(const std::vector<CrustCode>& codes, double c);

class FrlTransfer {
 public:
  FrlTransfer(dao::Database& db, FitMessages& ui) : db_(db), ui_(ui) {}
  // The key: both tools with their messages. True when anything was stored.
  bool run();

 private:
  dao::Database& db_;
  FitMessages& ui_;
};

}  // namespace fitting
