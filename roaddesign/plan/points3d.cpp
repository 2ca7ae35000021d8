#include "roaddesign/plan/points3d.h"

#include <algorithm>
#include <cmath>

#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace plan {

namespace {

using road::kPi;

// The point d metres from p on bearing b (degrees).
Alignment3d::PlanPoint step(Alignment3d::PlanPoint p, double d, float b) {
  const double r = b * kPi / 180;
  return {p.x + d * std::sin(r), p.y + d * std::cos(r)};
}

}  // namespace

Alignment3d::Alignment3d(const std::vector<ApexTexts>& rows) {
  for (const ApexTexts& a : rows) {
    if (vb::Trim(a.chainage).empty()) continue;
    std::string chn = a.chainage;
    chainage_.push_back(static_cast<float>(road::objG2().StoF(chn)));
    bearing_.push_back(vb::CSng(vb::Val(a.foreBearing)));
  }
  // The end of the alignment has no fore bearing of its own: the last leg goes on.
  if (bearing_.size() > 1) bearing_.back() = bearing_[bearing_.size() - 2];
  point_.resize(chainage_.size());
  for (size_t k = 1; k < chainage_.size(); ++k)
    point_[k] = step(point_[k - 1], chainage_[k] - chainage_[k - 1], bearing_[k - 1]);
}

Alignment3d::PlanPoint Alignment3d::at(double metres, double offset) const {
  if (chainage_.empty()) return {};
  const float m = static_cast<float>(metres);
  // The stretch of the reading: the first apex at or after it ends it.
  const size_t k =
      static_cast<size_t>(std::lower_bound(chainage_.begin(), chainage_.end(), m) - chainage_.begin());
  const size_t from = k == 0 ? 0 : k - 1;
  const float b = bearing_[from];
  const PlanPoint p = step(point_[from], static_cast<double>(m) - chainage_[from], b);
  return step(p, offset, b + 90.0f);
}

}  // namespace plan
