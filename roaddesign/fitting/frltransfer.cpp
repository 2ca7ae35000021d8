#include "roaddesign/fitting/frltransfer.h"

#include <algorithm>

#include "platform/dao/recordset.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace fitting {

namespace {

double metres(const std::string& chn) {
  std::string c = road::objG2().RemvX(chn);
  return road::objG2().StoF(c);
}

struct Section {
  std::string chn;
  double c = 0;
  bool hasGrl = false;
  float grl = 0;
  std::optional<float> frl;  // the design level, when the section has one
  bool layered = false;
  float lyr = 0, width = 0;
};

}  // namespace

namespace {

// The level at c on the stretch from a to b, c lying from a to b.
float levelOn(const DesignPoint& a, const DesignPoint& b, double c) {
  // A section on a design point takes its level as it stands; two points at one chainage give
  // the second level.
  if (c == b.chainage) return b.level;
  if (c == a.chainage) return a.level;
  // The pair is held in single precision and the section's chainage in double: the level
  // difference and the chainage span are single, the rest double, stored as a single.
  const float c1 = static_cast<float>(a.chainage), c2 = static_cast<float>(b.chainage);
  if (c2 == c1) return b.level;
  const float rise = b.level - a.level, span = c2 - c1;
  return static_cast<float>(a.level + rise * (c - c1) / span);
}

}  // namespace

std::optional<float> designLevel(const std::vector<DesignPoint>& points, double c) {
  for (size_t k = 1; k < points.size(); ++k) {
    const DesignPoint& a = points[k - 1];
    const DesignPoint& b = points[k];
    if (c < a.chainage || c > b.chainage) continue;
    return levelOn(a, b, c);
  }
  if (points.size() == 1 && c == points[0].chainage) return points[0].level;
  return std::nullopt;
}

// designLevel takes the first stretch whose end lies at or beyond c; with the points in rising
// order that stretch only moves on as c rises.
std::optional<float> DesignWalk::at(double c) {
  if (started_ && c < last_) next_ = 1;
  started_ = true;
  last_ = c;
  const size_t n = points_.size();
  if (n == 1) return c == points_[0].chainage ? std::optional<float>(points_[0].level) : std::nullopt;
  while (next_ < n && points_[next_].chainage < c) ++next_;
  if (next_ >= n || c < points_[next_ - 1].chainage) return std::nullopt;
  return levelOn(points_[next_ - 1], points_[next_], c);
}

float layerThickness(double t, float d, bool& warn) {
  warn = false;
  float lyr = static_cast<float>(t * 1000);
  if (t == 0.15) {
    if (d < 0) lyr = 325;
    if (d > 0.1f) lyr = 250;
    if (d > 0.175f) warn = true;
  } else if (t == 0.25) {
    if (d < 0) lyr = 325;
    if (d > 0.125f) lyr = 325;
    if (d > 0.225f) lyr = 475;
    if (d > 0.375f) lyr = 625;
  } else if (t == 0.325) {
    if (d < 0) lyr = 325;
    if (d > 0.15f) lyr = 475;
    if (d > 0.3f) lyr = 625;
  } else if (t == 0.475) {
    if (d > 0.15f) lyr = 625;
  }
  return lyr;
}

double crustAt(const std::vector<CrustCode>& codes, double c) {
  double t = codes.front().thickness;
  for (const CrustCode& k : codes) {
    if (k.chainage > c) break;
    t = k.thickness;
  }
  return t;
}

bool FrlTransfer::run() {
  dao::Recordset ls = db_.openTable("LSect");
  ls.setIndex("Chn");
  if (ls.recordCount() == 0) {
    ui_.msgBox("There is no data filled in Corss-Sections.");
    return false;
  }
  dao::Recordset vc = db_.openTable("VCur");
  vc.setIndex("SNo");
  if (vc.recordCount() == 0) {
    ui_.msgBox("There is no data Saved in the Vertcal Curve table");
    return false;
  }

  // Design points with both a chainage and a level; a Null in either is no point.
  std::vector<DesignPoint> points;
  for (vc.moveFirst(); !vc.eof(); vc.moveNext()) {
    const dao::Value chn = vc.get("Chn"), ffrl = vc.get("FFrl");
    if (chn.isNull() || ffrl.isNull() || chn.toText().empty()) continue;
    points.push_back({metres(chn.toText()), ffrl.toFloat()});
  }

  std::vector<Section> sections;
  for (ls.moveFirst(); !ls.eof(); ls.moveNext()) {
    Section s;
    const dao::Value chn = ls.get("Chn");
    if (chn.isNull() || chn.toText().empty()) continue;
    s.chn = chn.toText();
    s.c = metres(s.chn);
    const dao::Value grl = ls.get("Grl");
    s.hasGrl = !grl.isNull();
    s.grl = grl.toFloat();
    s.frl = designLevel(points, s.c);
    sections.push_back(std::move(s));
  }

  ui_.msgBox("This action -> Subtract the Layer thickness from your DATA..");

  std::vector<CrustCode> codes;
  dao::Recordset ot = db_.openTable("Othr");
  ot.setIndex("TChn");
  if (ot.recordCount() > 0) {
    for (ot.moveFirst(); !ot.eof(); ot.moveNext()) {
      if (ot.get("Tno").toInt() != 1) continue;
      const dao::Value chn = ot.get("Chn"), mm = ot.get("RemNum");
      if (chn.isNull() || mm.isNull() || chn.toText().empty()) continue;
      codes.push_back({metres(chn.toText()), vb::Round(mm.toDouble() / 1000, 3)});
    }
  }
  std::stable_sort(codes.begin(), codes.end(),
                   [](const CrustCode& a, const CrustCode& b) { return a.chainage < b.chainage; });

  for (Section& s : sections) {
    if (codes.empty() || !s.frl || !s.hasGrl) continue;
    const double t = crustAt(codes, s.c);
    const float d = static_cast<float>(vb::Round(static_cast<double>(*s.frl) - t - s.grl, 3));
    bool warn = false;
    s.lyr = layerThickness(t, d, warn);
    if (warn) ui_.msgBox("Check chn " + s.chn + " For height because case B exceeds ht");
    // T is a double: the lowered level and the widths are worked out in double and stored as
    // singles.
    const double T = vb::Round(static_cast<double>(s.lyr) / 1000, 3);
    s.frl = static_cast<float>(static_cast<double>(*s.frl) - T);
    s.width = static_cast<float>(2 * T + 3.75);
    s.layered = true;
  }

  // A design point at the edge of the level range, less a layer, would give a formation level the
  // program then refuses everywhere: every level is held to the range before any is stored.
  for (const Section& s : sections)
    if (s.frl && !road::inRange(*s.frl, road::Field::Level)) {
      ui_.msgBox(road::checkSingle(*s.frl, road::Field::Level, "Chainage " + s.chn + ", F.R.L.").refusal +
                 " No level was transferred.");
      return false;
    }

  // All of it or nothing.
  dao::Transaction tr(db_);
  dao::Recordset cs = db_.openTable("CSect");
  cs.setIndex("CSO");
  bool stored = false;
  for (const Section& s : sections) {
    if (!s.frl) continue;
    ls.seek({s.chn});
    if (ls.noMatch()) continue;
    ls.edit();
    ls.set("Frl", *s.frl);
    if (s.layered) {
      ls.set("Lyr", s.lyr);
      ls.set("LRW", s.width);
      ls.set("RRW", s.width);
    }
    ls.update();
    cs.seek({s.chn, "C", 0});
    if (!cs.noMatch()) {
      cs.edit();
      cs.set("Frl", *s.frl);
      cs.update();
    }
    stored = true;
  }
  tr.commit();

  if (codes.empty()) ui_.msgBox("There is no any Layer Defination....");
  return stored;
}

}  // namespace fitting
