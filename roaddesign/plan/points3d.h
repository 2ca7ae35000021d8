// Where a cross-section reading lies in plan when the road follows the apexes of the plan grid:
// the first apex at the origin, each later apex at the end of the leg from the one before (its
// length the difference of their chainages, its direction the fore bearing of the apex it
// leaves), the same frame as the plan drawing (a point at distance d on bearing b lies d sin b to
// the east and d cos b to the north). A reading lies at its own chainage along the legs, before
// the first apex along the first leg backwards and after the last along the last leg, and then
// its offset across the road, to the right of the direction of increasing chainage.
//
// Units: chainages and offsets metres; bearings decimal degrees. Chainages and bearings are held
// in single precision, positions in double.
#pragma once

#include <string>
#include <vector>

#include "roaddesign/plan/plandraw.h"

namespace plan {

class Alignment3d {
 public:
  // The grid rows that hold a chainage, in grid order (chainages expected to grow down the grid).
  explicit Alignment3d(const std::vector<ApexTexts>& rows);
  bool empty() const { return chainage_.empty(); }

  struct PlanPoint {
    double x = 0, y = 0;
  };
  // The point at chainage `metres`, `offset` metres to the right (negative to the left). At an
  // apex the offset runs square to the leg that arrives there (to the first leg at the first).
  // Without apexes, the origin.
  PlanPoint at(double metres, double offset) const;

 private:
  std::vector<float> chainage_;  // of each apex
  std::vector<float> bearing_;   // of the leg that leaves each apex; the last keeps the one before
  std::vector<PlanPoint> point_;
};

}  // namespace plan
