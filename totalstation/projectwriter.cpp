/*
 * Stores the output points and the centre line's vertices in the project database and lists the
 * points in a grid. writeProject checks the levels before it touches grid or tables, then does its
 * database work in one transaction: ProjectTables prepares the tables and cursors, and seekOrAdd
 * finds or starts each row. The grid gets its rows after the commit, so it does not list points
 * that failed to be stored.
 */
#include "totalstation/projectwriter.h"

#include "shared/conv/fieldrange.h"
#include "shared/conv/nolevel.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/newproject.h"
#include "totalstation/mdlstation.h"

namespace tostavi {

namespace {

// "Chainage 00-020, Left 2", "Chainage 00-020, centre": a point as the cross-section grid shows it.
std::string pointNamed(const OffsetPoint& p, const std::string& chainage) {
  if (p.sd == 'C') return "Chainage " + chainage + ", centre";
  return "Chainage " + chainage + ", " + (p.sd == 'L' ? "Left " : "Right ") + vb::CStr(p.dst);
}

}  // namespace

// One level other than 0 is enough for Held; an empty list gives None. With None, writeProject
// leaves out its test for levels that read as missing.
SurveyLevels surveyLevels(const std::vector<SurveyPoint>& points) {
  for (const SurveyPoint& p : points)
    if (p.z != 0) return SurveyLevels::Held;
  return SurveyLevels::None;
}

LevelLost::LevelLost(const std::string& where, const std::string& source)
    : std::runtime_error(where + ": the level comes out 0.000, which " + std::string(road::kReadsAsNoLevel) +
                         "; a datum that keeps the " + source +
                         "'s levels off 0.000 (such as sea level taken as 100.000) avoids it. Nothing was "
                         "made.") {}

LevelBeyondRange::LevelBeyondRange(const std::string& refusal)
    : std::runtime_error(refusal + " Nothing was made.") {}

ProjectTables::ProjectTables(dao::Database& rd, const std::string& name) {
  road::emptyProjectTables(rd, false);
  road::writeProjectLines(rd, road::newProjectLines(name));
  ls = rd.openTable("Lsect");
  cs = rd.openTable("Csect");
  pl = rd.openTable("Plan");
  // seek works on the index chosen here, so each key must follow that index's fields: the chainage
  // for Chn; chainage, side and distance for CSO.
  ls.setIndex("Chn");
  cs.setIndex("CSO");
  pl.setIndex("Chn");
}

void ProjectTables::close() {
  ls.close();
  cs.close();
  pl.close();
}

// Leaves the row open for adding or editing: the caller must set the fields, the key's own
// included, and then call update. A key met twice ends as one row with the later values.
void seekOrAdd(dao::Recordset& rs, const std::vector<dao::Value>& key) {
  rs.seek(key);
  if (rs.noMatch())
    rs.addNew();
  else
    rs.edit();
}

void writeProject(dao::Database& rd, const std::string& name, const std::vector<OffsetPoint>& points,
                  const std::vector<CenVertex>& centre, float levelStep, forms::FlexGrid& grid,
                  SurveyLevels levels) {
  // The project's level fields are single precision. A level worked out from points on a local
  // datum, or from a mistyped one, can lie where no road does; the road design program would
  // refuse it at every turn.
  for (const OffsetPoint& p : points)
    if (const float z = static_cast<float>(p.z); !road::inRange(z, road::Field::Level))
      throw LevelBeyondRange(
          road::checkSingle(z, road::Field::Level, pointNamed(p, StnFToS(static_cast<float>(p.chn))))
              .refusal);
  // The level is narrowed to single precision before the test, so a tiny level is judged as the
  // float it becomes.
  if (levels == SurveyLevels::Held)
    for (const OffsetPoint& p : points)
      if (road::readsAsNoLevel(static_cast<float>(p.z)))
        throw LevelLost(pointNamed(p, StnFToS(static_cast<float>(p.chn))), "point file");
  bool redraw = grid.redraw();
  grid.setRedraw(false);
  grid.setRows(1);
  grid.setRows(2);
  {
    // The cursors in t are declared after the transaction, so an exception destroys them before
    // it.
    dao::Transaction tr(rd);
    ProjectTables t(rd, name);
    dao::Recordset &ls = t.ls, &cs = t.cs, &pl = t.pl;
    std::vector<std::array<std::string, 5>> rows;
    rows.reserve(points.size());
    for (const OffsetPoint& p : points) {
      std::string c = StnFToS(static_cast<float>(p.chn));
      std::string side(1, p.sd);
      if (p.sd == 'C') {
        // Lsect has one row a chainage, made from centre points alone, with both levels starting
        // out equal.
        seekOrAdd(ls, {c});
        ls.set("Chn", c);
        ls.set("Grl", p.z);
        ls.set("Frl", p.z);
        ls.update();
      }
      seekOrAdd(cs, {c, side, p.dst});
      cs.set("Chn", c);
      cs.set("Grl", p.z);
      // Side rows get no Frl here.
      if (p.sd == 'C') cs.set("Frl", p.z);
      cs.set("Side", side);
      cs.set("Oft", p.dst);
      cs.update();
      // The columns are chainage, left distance, centre, right distance and level; a point 2 m to
      // the left fills only the first, second and last.
      std::array<std::string, 5> r;
      r[0] = c;
      if (p.sd == 'L') r[1] = vb::CStr(p.dst);
      if (p.sd == 'C') r[2].push_back('0');
      if (p.sd == 'R') r[3] = vb::CStr(p.dst);
      // levelStep affects the grid's text only; the tables were given p.z itself.
      r[4] = vb::CStr(road::objG2().Rond(static_cast<float>(p.z), levelStep));
      rows.push_back(std::move(r));
    }
    if (!points.empty()) {
      double t = 0;
      for (size_t i = 0; i < centre.size(); ++i) {
        // A vertex's dst is added before its row is written, so it counts as the length leading up
        // to that vertex.
        t += centre[i].dst;
        double b = centre.size() == 1 ? 0 : i + 1 < centre.size() ? centre[i + 1].ang : centre[i].ang;
        // The running sum is cut to three decimals before it becomes a chainage: 12.3456 is passed
        // on as 12.346.
        std::string chn = StnFToS(static_cast<float>(vb::Val(vb::Format(t, "#0.0##"))));
        seekOrAdd(pl, {chn});
        pl.set("Chn", chn);
        pl.set("FB", b);
        pl.set("Apx", std::to_string(i + 1));
        pl.update();
      }
    }
    t.close();
    tr.commit();
    // Two more than the points: the heading row above them and an empty row below.
    grid.setRows(static_cast<int>(rows.size()) + 2);
    for (size_t i = 0; i < rows.size(); ++i)
      for (int c = 0; c < 5; ++c)
        grid.setTextMatrix(static_cast<int>(i) + 1, c, rows[i][static_cast<size_t>(c)]);
  }
  grid.setRedraw(redraw);
}

}  // namespace tostavi
