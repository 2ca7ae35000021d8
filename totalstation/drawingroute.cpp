#include "totalstation/drawingroute.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "shared/conv/chainage.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/nolevel.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "totalstation/centreline.h"
#include "totalstation/mdlstation.h"
#include "totalstation/pointfile.h"
#include "totalstation/projectwriter.h"

namespace tostavi {

namespace {

std::string fourDecimals(double v) { return vb::Format(v, "#0.0000"); }

// A coordinate as the grid shows it and a seek on Mid compares it.
double asShown(double v) { return vb::Val(fourDecimals(v)); }

void checkVertices(const std::vector<Polyline>& polylines) {
  for (const Polyline& line : polylines)
    for (const Vertex3& v : line)
      if (!(std::fabs(v.x) <= kFarthest && std::fabs(v.y) <= kFarthest && std::fabs(v.z) <= kFarthest))
        throw std::runtime_error("A picked 3D Poly Line has a vertex beyond 100,000 km (x " + vb::CStr(v.x) +
                                 ", y " + vb::CStr(v.y) + ", z " + vb::CStr(v.z) +
                                 "): the drawing's figures are not a survey in metres...");
}

// Visits the level cells of the two grids a transfer writes, each with a way to name its point:
// the centre-line grid's "Z-Value" ("Centre-line point 3, chainage 00-100") and the cross-section
// grid's "GRL" ("Chainage 00-100, Left 2", by the side the transfer takes), its empty last row
// left out.
template <class Visit>
void forEachLevelCell(const forms::FlexGrid& centre, const forms::FlexGrid& sections, Visit visit) {
  for (int i = 1; i < centre.rows(); ++i)
    visit(centre.textMatrix(i, 3), [&] {
      return "Centre-line point " + centre.textMatrix(i, 0) + ", chainage " + centre.textMatrix(i, 5);
    });
  for (int i = 1; i <= sections.rows() - 2; ++i)
    visit(sections.textMatrix(i, 4), [&] {
      const std::string at = "Chainage " + sections.textMatrix(i, 0) + ", ";
      const std::string &left = sections.textMatrix(i, 1), &right = sections.textMatrix(i, 3);
      if (!left.empty()) return at + "Left " + left;
      if (sections.textMatrix(i, 2).empty() && !right.empty()) return at + "Right " + right;
      return at + "centre";
    });
}

// Before anything is written: when the grids hold levels, a level the project would read as none.
void refuseLevelsLost(const forms::FlexGrid& centre, const forms::FlexGrid& sections) {
  bool held = false;
  forEachLevelCell(centre, sections,
                   [&](const std::string& text, auto) { held = held || vb::Val(text) != 0; });
  if (!held) return;
  forEachLevelCell(centre, sections, [](const std::string& text, auto where) {
    // The project's level fields are single precision.
    if (!vb::Trim(text).empty() && road::readsAsNoLevel(static_cast<float>(vb::Val(text))))
      throw LevelLost(where(), "drawing");
  });
}

// Before anything is written: a level beyond the level range (a drawing on a local datum, or in
// millimetres), which the road design program would refuse at every turn.
void refuseLevelsBeyondRange(const forms::FlexGrid& centre, const forms::FlexGrid& sections) {
  forEachLevelCell(centre, sections, [](const std::string& text, auto where) {
    // The project's level fields are single precision.
    const float level = static_cast<float>(vb::Val(text));
    if (!road::inRange(level, road::Field::Level))
      throw LevelBeyondRange(road::checkValue(level, vb::Trim(text), road::Field::Level, where()).refusal);
  });
}

}  // namespace

CentreLinePick centreLineRows(const std::vector<Polyline>& polylines, const std::string& start, bool withZ) {
  checkVertices(polylines);
  CentreLinePick out;
  std::string typed = start;
  float c = static_cast<float>(road::objG2().StoF(typed));
  for (const Polyline& line : polylines) {
    out.rows.clear();
    for (size_t i = 0; i < line.size(); ++i) {
      const Vertex3& v = line[i];
      CentreRow row;
      row[0] = std::to_string(i + 1);
      row[1] = fourDecimals(v.x);
      row[2] = fourDecimals(v.y);
      row[3] = fourDecimals(v.z);
      if (i == 0) {
        row[5] = start;
      } else {
        const Vertex3& p = line[i - 1];
        double dx = v.x - p.x, dy = v.y - p.y, dz = v.z - p.z;
        float len = static_cast<float>(segmentLength(dx, dy, dz, withZ));
        row[4] = road::objG2().Fm3(len);
        // Whole metres, halves to the even one, in double: no length is too long to read on.
        c = c + static_cast<float>(std::nearbyint(vb::Val(row[4])));
        row[5] = StnFToS(c);
        if (dx != 0 || dy != 0)
          out.rows.back()[6] = road::objG2().Fm2(static_cast<float>(bearing(dx, dy, 0)));
      }
      out.rows.push_back(std::move(row));
    }
    for (const CentreRow& r : out.rows)
      out.mid.push_back(PickedMid{vb::Val(r[1]), vb::Val(r[2]), vb::Val(r[3]), vb::Val(r[4]), r[5]});
  }
  return out;
}

std::vector<SectionRow> sectionRows(const std::vector<Polyline>& polylines,
                                    const std::vector<PickedMid>& mid) {
  checkVertices(polylines);
  std::map<std::tuple<double, double, double>, size_t> at;
  for (size_t i = 0; i < mid.size(); ++i) at.emplace(std::make_tuple(mid[i].x, mid[i].y, mid[i].z), i);
  std::vector<SectionRow> rows;
  for (const Polyline& line : polylines) {
    size_t v = 0;
    const PickedMid* m = nullptr;
    for (; v < line.size() && !m; ++v) {
      auto it = at.find(std::make_tuple(asShown(line[v].x), asShown(line[v].y), asShown(line[v].z)));
      if (it != at.end()) m = &mid[it->second];
    }
    if (!m) continue;
    --v;
    rows.push_back(SectionRow{m->chn, "", "0", "", vb::CStr(m->z)});
    auto reading = [&](const Vertex3& p, int column) {
      float d = static_cast<float>(std::sqrt((m->x - p.x) * (m->x - p.x) + (m->y - p.y) * (m->y - p.y)));
      SectionRow r{m->chn, "", "", "", vb::CStr(p.z)};
      r[static_cast<size_t>(column)] = road::objG2().Fm2(d);
      rows.push_back(std::move(r));
    };
    for (size_t k = v; k-- > 0;) reading(line[k], 1);
    for (size_t k = v + 1; k < line.size(); ++k) reading(line[k], 3);
  }
  return rows;
}

bool holdsPickedCentreLine(const forms::FlexGrid& centre) {
  if (centre.rows() < 2) return false;
  for (int r = 1; r < centre.rows(); ++r)
    if (!road::isChainageText(centre.textMatrix(r, 5))) return false;
  return true;
}

void transferGrids(dao::Database& rd, const std::string& name, const forms::FlexGrid& centre,
                   const forms::FlexGrid& sections) {
  refuseLevelsBeyondRange(centre, sections);
  refuseLevelsLost(centre, sections);
  dao::Transaction tr(rd);
  ProjectTables t(rd, name);
  dao::Recordset &ls = t.ls, &cs = t.cs, &pl = t.pl;
  // Two vertices at one place give one chainage: the later row replaces the earlier.
  for (int i = 1; i < centre.rows(); ++i) {
    std::string chn = centre.textMatrix(i, 5);
    double level = vb::Val(centre.textMatrix(i, 3));
    seekOrAdd(ls, {chn});
    ls.set("Chn", chn);
    ls.set("Grl", level);
    ls.set("Frl", level);
    ls.update();
    const std::string& fb = centre.textMatrix(i, 6);
    if (fb.empty()) continue;
    seekOrAdd(pl, {chn});
    pl.set("Chn", chn);
    pl.set("FB", vb::Val(fb));
    pl.set("Apx", std::to_string(i));
    pl.update();
  }
  for (int i = 1; i <= sections.rows() - 2; ++i) {
    std::string chn = sections.textMatrix(i, 0);
    std::string side = "C";
    float oft = 0;
    if (!sections.textMatrix(i, 1).empty()) {
      side = "L";
      oft = static_cast<float>(vb::Val(sections.textMatrix(i, 1)));
    } else if (!sections.textMatrix(i, 2).empty()) {
      oft = static_cast<float>(vb::Val(sections.textMatrix(i, 2)));
    } else if (!sections.textMatrix(i, 3).empty()) {
      side = "R";
      oft = static_cast<float>(vb::Val(sections.textMatrix(i, 3)));
    }
    double level = vb::Val(sections.textMatrix(i, 4));
    seekOrAdd(cs, {chn, side, static_cast<double>(oft)});
    cs.set("Chn", chn);
    cs.set("Grl", level);
    cs.set("Side", side);
    cs.set("Oft", static_cast<double>(oft));
    if (side == "C") cs.set("Frl", level);
    cs.update();
  }
  t.close();
  tr.commit();
}

}  // namespace tostavi
