#include "roaddesign/sectiondraw/working.h"

#include <cmath>
#include <fstream>

#include "shared/numbers/vb.h"

namespace sectiondraw {

namespace {

constexpr const char* kNil = " = --Nil--";

struct Builder {
  const WorkingInput& in;
  std::string fmt;

  std::string f(double v) const { return vb::Format(v, fmt); }

  bool left(size_t i) const {
    const double p = in.readings[i].position;
    return in.variant == WorkingFor::Drawing ? p <= in.templateX : p <= 0;
  }
  // Distance from the centre line in metres.
  double distance(size_t i, bool leftSide) const {
    const double p = in.readings[i].position;
    if (in.variant == WorkingFor::Preview) return std::abs(p);
    return (leftSide ? in.templateX - p : p - in.templateX) * in.scale / 100;
  }
  // The figure after " = ".
  std::string figure(const std::string& label) const {
    const double v = vb::Val(label);
    if (in.variant == WorkingFor::Preview) return f(v);
    return vb::CStr(vb::Round(v, in.areaDigits));
  }

  std::string depthTerm(double d0, double d1, double w0, double w1) const {
    return "(" + f(d0) + "+" + f(d1) + ")/2X(" + f(w0) + "-" + f(w1) + ")]+ [";
  }

  std::string sideLine(const std::string& prefix, const std::string& nilLine, std::string terms,
                       const std::string& label) const {
    if (terms.empty()) return nilLine;
    // The separator after the last term goes: "+ [" of a depth term, "+[" of a strip area, so
    // that the last term keeps its closing bracket either way.
    terms.resize(terms.size() - (in.option == 1 ? 2 : 3));
    return prefix + terms + " = " + figure(label);
  }
};

}  // namespace

std::string areaFormat(std::string_view digitsBox) {
  const double v = vb::Val(digitsBox);
  if (v == 0) return "#0";
  if (v == 1) return "#0.0";
  if (v == 2) return "#0.0#";
  if (v == 3) return "#0.0##";
  const double n = vb::Round(v);
  return "#0." + std::string(n >= 1 ? static_cast<size_t>(n) : 0, '0');
}

std::optional<WorkingLines> workingLines(const WorkingInput& in) {
  if (in.option == 3) return std::nullopt;
  Builder b{in, areaFormat(in.digits)};
  const auto& r = in.readings;
  const size_t n = r.size();
  const std::string& w = in.fillWord;
  std::string lf, rf, lc, rc;  // terms

  if (in.option == 0) {
    for (size_t i = 1; i < n; ++i) {
      const bool leftSide = b.left(i);
      const double di = b.distance(i, leftSide), dp = b.distance(i - 1, leftSide);
      // Depths in reading order, the larger distance first: mean depth times strip width.
      const double w0 = leftSide ? dp : di, w1 = leftSide ? di : dp;
      if (r[i].fill != 0 || r[i - 1].fill != 0)
        (leftSide ? lf : rf) += b.depthTerm(r[i - 1].fill, r[i].fill, w0, w1);
      if (r[i].cut != 0 || r[i - 1].cut != 0)
        (leftSide ? lc : rc) += b.depthTerm(r[i - 1].cut, r[i].cut, w0, w1);
    }
  } else if (in.option == 1) {
    // Every reading carries the strip towards the centre: the neighbour tested with it is the one
    // on the centre side, and the row after the last reading reads 0. The leftmost reading's strip
    // belongs to the left line like every other.
    auto at = [&](size_t i) { return i < n ? r[i] : WorkingReading{}; };
    for (size_t i = 0; i < n; ++i) {
      if (r[i].area == 0) continue;
      const bool leftSide = b.left(i);
      if (!leftSide && i == 0) continue;
      const WorkingReading& nb = leftSide ? at(i + 1) : r[i - 1];
      const std::string term = b.f(r[i].area) + "]+[";
      if (nb.fill != 0 || r[i].fill != 0) (leftSide ? lf : rf) += term;
      if (nb.cut != 0 || r[i].cut != 0) (leftSide ? lc : rc) += term;
    }
  }

  WorkingLines out;
  const auto& L = in.labels;
  if (in.option != 2) {
    out.leftFill = b.sideLine("Left " + w + " =[", "Left " + w + kNil, lf, L[0]);
    out.rightFill = b.sideLine("Right " + w + " =[", "Right " + w + kNil, rf, L[1]);
    out.leftCut = b.sideLine("Left Cutting =[", std::string("Left Cutting") + kNil, lc, L[3]);
    out.rightCut = b.sideLine("Right Cutting =[", std::string("Right Cutting") + kNil, rc, L[4]);
  }
  out.totalFill = vb::Val(L[2]) != 0 ? "Total " + w + " = " + b.figure(L[2]) + " SqM." : "Total " + w + kNil;
  out.totalCut = vb::Val(L[5]) != 0 ? "Total Cutting = " + b.figure(L[5]) + " SqM."
                                    : std::string("Total Cutting") + kNil;
  return out;
}

bool isNilLine(std::string_view line) { return line.ends_with("--Nil--"); }

bool appendAreaRecord(const std::filesystem::path& file, const std::string& chainage) {
  std::ofstream f(file, std::ios::binary | std::ios::app);
  if (f) f << "Chn = " << chainage << "\r\n";
  return static_cast<bool>(f);
}

}  // namespace sectiondraw
