// The centre line: its vertices with the length and bearing of the segment that ends at each,
// and the points placed along it at a chainage interval.
//
// Bearings are decimal degrees clockwise from the direction of increasing y: a step of one
// metre along the line changes x by the sine and y by the cosine of the bearing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shared/conv/fieldrange.h"
#include "totalstation/pointfile.h"

namespace tostavi {

inline constexpr double kPi = 3.14159265358979;

// A vertex of the centre line (a row of Cen). dst: length in metres of the segment that ends
// here, ang: its bearing; both 0 for the first vertex.
struct CenVertex {
  double srno = 0;
  double x = 0, y = 0, z = 0;
  std::string sd;
  double dst = 0, ang = 0;
};

// A point along the centre line (a row of Mid): dst is its distance in metres from the first
// vertex, ang the bearing of the segment it lies on.
struct MidPoint {
  double x = 0, y = 0, z = 0;
  double dst = 0;
  float ang = 0;
};

// The centre line along the surveyed points of one remark (letter case ignored), in the order of
// their numbers; points of one number keep the file's order, and so do points none of which has
// a number (names such as "P12"). A remark that mixes numbered points with points whose number
// is no number cannot be put in order: it is refused, naming the first such point's line and
// number text, with no vertices. dst and ang are left to measure.
struct RemarkLine {
  std::vector<CenVertex> vertices;
  std::string refusal;  // empty when the points could be put in order
};
RemarkLine remarkCentreLine(const std::vector<SurveyPoint>& points, const std::string& remark);

// Bearing of the segment (dx, dy): the arctangent of dx / dy with its quadrant; 90 or 270 along
// the x axis; `previous` for a segment without length in plan.
double bearing(double dx, double dy, double previous);

// Length of a segment in metres, along the slope when `withZ`.
double segmentLength(double dx, double dy, double dz, bool withZ);

// Fills dst and ang of every vertex from the one before (the first gets 0 and 0).
void measure(std::vector<CenVertex>& vertices, bool withZ);

// A centre line a mistyped coordinate may have made (an easting of -99999 makes a road of a
// thousand kilometres): a leg longer than kLongLeg metres and more than kOutOfProportion times the
// median of its legs, or a vertex with no other surveyed point within kNearSurvey metres in plan
// (the levels come from the surveyed points round it). The question, to be answered before
// anything is made, naming the first such leg (its points and length) and the first such point,
// and the road's length; empty when neither is found. `measured` has its dst filled (measure).
inline constexpr double kLongLeg = 1000, kOutOfProportion = 100, kNearSurvey = 1000;
std::string centreLineQuestion(const std::vector<CenVertex>& measured,
                               const std::vector<SurveyPoint>& surveyed);

// The most points along a centre line: no more than a run takes with their offsets
// (kMostOffsetPoints, 500,000). More comes from a mistyped coordinate or interval, and would hold
// the window for minutes and fill the memory before anything is stored.
inline constexpr std::size_t kMostPointsAlong = 500'000;

// The least Chainage Interval, in metres: a chainage's name keeps two decimals (00-012.35), so
// points closer than 0.01 m would share names, and all but the last of each name be lost.
inline constexpr double kLeastChainageInterval = 0.01;

// The Chainage Interval box read for a run, in metres: refused by the field check as any number
// box is, and below kLeastChainageInterval, naming the box and its bound. An interval of 0 or below
// passes as read: the window asks for one above 0 in its own words.
road::Checked chainageIntervalOfBox(std::string_view text);

// Points every `interval` metres along the line, from the first vertex (interval > 0). With
// `withVertices` each later vertex is a point too, carrying the bearing of the segment that
// starts there (the last vertex that of the segment ending there). A line that would make more
// than `most` points is refused (std::runtime_error saying its length and how many it would
// make) before anything is made; so is a length that is not a finite number.
std::vector<MidPoint> pointsAlong(const std::vector<CenVertex>& vertices, double interval, bool withVertices,
                                  std::size_t most = kMostPointsAlong);

}  // namespace tostavi
