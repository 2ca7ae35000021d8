// Apexes taken from a polyline drawn in the plan drawing: every vertex becomes an apex, the leg
// lengths (rounded to whole metres) give the chainages from a starting chainage, and each leg's
// direction its fore bearing. The grid is filled as it stands, not recomputed.
//
// Units: drawing coordinates in metres (x east, y north); bearings decimal degrees clockwise from
// +y, 0 <= bearing < 360.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/flexgrid.h"

namespace plan {

// The fore bearing of a leg dx, dy: 0 due north (also for a leg of no length), 90, 180, 270 on
// the axes, otherwise the angle rounded to one decimal (halves to even).
float legBearing(double dx, double dy);

// Rebuilds the apex grid from the vertices (x0, y0, x1, y1 ...) of one polyline starting at the
// chainage `start` (as typed): row 1 apex "1" at `start` with "Dist" "--" (its other angle cells
// keep what they held), one row a vertex with its apex number, chainage, incoming leg length and
// back bearing, every row but the last with the fore bearing of its leg. A leg that cannot be
// worked out ends the rows there (the row being built is dropped, the last row's fore bearing
// emptied) and its description comes back; empty when every leg was made.
std::string fillFromPolyline(forms::FlexGrid& g, const std::vector<double>& xy, const std::string& start);

}  // namespace plan
