#include "roaddesign/lsection/gradepoints.h"

#include <cmath>

#include "platform/forms/keys.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

constexpr const char* kHeadings[kGradeCols] = {"SNo", "Chainage", "Dist", "Slope", "F.R.L.", "F.R.L."};
constexpr int kWidths[kGradeCols] = {400, 900, 700, 700, 900, 900};

// A chainage in kilometres, as the Enter rule takes it: single precision.
float kilometres(const std::string& chn) { return static_cast<float>(road::chainageMetres(chn) / 1000); }

void copyRow(forms::FlexGrid& g, int from, int to) {
  for (int c = gcol::Chn; c < kGradeCols; ++c) g.setTextMatrix(to, c, g.textMatrix(from, c));
}

void emptyRow(forms::FlexGrid& g, int r) {
  for (int c = gcol::Chn; c < kGradeCols; ++c) g.setTextMatrix(r, c, "");
}

using road::rowCell;

std::string beyondFirstRefusal(const std::string& firstChn) {
  return "A grade point beyond the first chainage (" + firstChn +
         ") is needed: every saved grade point lies at or before it, so no stretch of the grade line "
         "holds it. Nothing is attached.";
}

// Why Enter cannot take row r's chainage or the row above's: one that is no chainage. Empty
// chainages pass, as Save passes over their rows.
std::string chainageRefusal(const forms::FlexGrid& g, int r) {
  for (int at : {r - 1, r}) {
    if (at < 1) continue;
    const std::string& chn = g.textMatrix(at, gcol::Chn);
    if (chn.empty()) continue;
    if (road::Checked c = road::checkChainage(chn, rowCell(at, "Chainage")); !c.ok()) return c.refusal;
  }
  return {};
}

// Enter in the last column of the last row: the row's formation level, then a new row; or the
// refusal, with the grid as it was. Every number it works from is read through the field check:
// a text without a number or with a comma is refused, not read as 0 or cut at the comma.
std::string closeLastRow(forms::FlexGrid& g, std::string_view startFrl) {
  const int r = g.row();
  if (std::string why = chainageRefusal(g, r); !why.empty()) return why;
  if (r == 1) {
    const road::Checked start = road::checkNumber(startFrl, road::Field::Level, "Starting F.R.L.");
    if (!start.ok()) return start.refusal;
    g.setTextMatrix(r, gcol::Frl, vb::CStr(static_cast<float>(start.value)));
  } else {
    // A slope may be any number (a pick writes a distance per metre of rise there); the level
    // it gives must still be one.
    const road::Checked slope =
        road::checkNumber(g.textMatrix(r - 1, gcol::Slope), road::Field::Single, rowCell(r - 1, "Slope"));
    if (!slope.ok()) return slope.refusal;
    const road::Checked above =
        road::checkNumber(g.textMatrix(r - 1, gcol::Frl), road::Field::Level, rowCell(r - 1, "F.R.L."));
    if (!above.ok()) return above.refusal;
    // Kilometres, grade and level in single precision, step by step: a stretch of 0.1 km between
    // 2.5 and 2.6 is 99.99991 m.
    const float c1 = kilometres(g.textMatrix(r - 1, gcol::Chn));
    const float c2 = kilometres(g.textMatrix(r, gcol::Chn));
    const float grade = static_cast<float>(slope.value);
    const float f1 = static_cast<float>(above.value);
    const float span = c2 - c1;
    float level = span * grade;
    level = level * 10;
    level = level + f1;
    const float dist = span * 1000;
    if (!road::inRange(level, road::Field::Level))
      return road::checkSingle(level, road::Field::Level,
                               rowCell(r, "F.R.L.") + ", from the slope of row " + std::to_string(r - 1))
          .refusal;
    g.setTextMatrix(r, gcol::Frl, vb::CStr(level));
    g.setTextMatrix(r, gcol::Dist, vb::CStr(dist));
  }
  const int added = g.rows();
  g.setRows(added + 1);
  g.setTextMatrix(added, gcol::SNo, std::to_string(added));
  g.setRow(added);
  g.setCol(gcol::Chn);
  return {};
}

// Row r as Save stores it, or the first of its cells Save refuses: a chainage that is no
// chainage, a slope no single holds, a level no road can have, or no level at all (a cell
// nobody filled would store 0). Only rows with a chainage are read.
GradeRefusal readGradeRow(const forms::FlexGrid& g, int r, GradePoint& p) {
  const std::string& chn = g.textMatrix(r, gcol::Chn);
  if (road::Checked c = road::checkChainage(chn, rowCell(r, "Chainage")); !c.ok())
    return {r, gcol::Chn, c.refusal};
  const road::Checked slope =
      road::checkNumber(g.textMatrix(r, gcol::Slope), road::Field::Single, rowCell(r, "Slope"));
  if (!slope.ok()) return {r, gcol::Slope, slope.refusal};
  const std::string& frl = g.textMatrix(r, gcol::Frl);
  if (vb::Trim(frl).empty())
    return {r, gcol::Frl,
            rowCell(r, "F.R.L.") + ": the grade point at " + chn +
                " has no level. Type it, or press Enter in the last column of the last row to work it out "
                "from the row above."};
  const road::Checked level = road::checkNumber(frl, road::Field::Level, rowCell(r, "F.R.L."));
  if (!level.ok()) return {r, gcol::Frl, level.refusal};
  p = {chn, static_cast<float>(slope.value), static_cast<float>(level.value)};
  return {};
}

// A grade point as the table holds it, and whether a level is stored there at all (a Null
// level reads 0, a level nobody gave).
struct StoredGradePoint {
  GradePoint point;
  bool levelStored = true;
};

std::vector<StoredGradePoint> readStoredGradePoints(dao::Recordset& frl) {
  std::vector<StoredGradePoint> out;
  if (frl.recordCount() == 0) return out;
  for (frl.moveFirst(); !frl.eof(); frl.moveNext()) {
    StoredGradePoint s;
    s.point.chn = road::IsN(frl, "Chn").toText();
    s.point.slope = road::IsN(frl, "sLp").toFloat();
    s.point.frl = road::IsN(frl, "Frl").toFloat();
    s.levelStored = !frl.get("Frl").isNull();
    out.push_back(std::move(s));
  }
  return out;
}

// The refusal of saved grade points Save would have refused (saved before it refused them, or
// written by another program), naming the first; empty when sound.
std::string storedRefusal(const std::vector<StoredGradePoint>& stored) {
  for (size_t i = 0; i < stored.size(); ++i) {
    const GradePoint& p = stored[i].point;
    const std::string where = "Saved grade point " + std::to_string(i + 1);
    road::Checked c = road::checkChainage(p.chn, where + ", Chainage");
    if (c.ok()) c = road::checkSingle(p.slope, road::Field::Single, where + ", Slope");
    if (c.ok() && !stored[i].levelStored)
      c.refusal = where + ", F.R.L.: the grade point at " + p.chn + " has no level.";
    if (c.ok()) c = road::checkSingle(p.frl, road::Field::Level, where + ", F.R.L.");
    if (!c.ok()) return c.refusal + " Nothing is attached. Mend the grid, save and attach again.";
  }
  return {};
}

}  // namespace

void layOutHeadedGrid(forms::FlexGrid& g, int cols, const char* const* headings, const int* widths) {
  g.setCols(cols);
  g.setRows(2);
  g.setFixedRows(1);
  g.setFixedCols(1);
  for (int c = 0; c < cols; ++c) {
    g.setTextMatrix(0, c, headings[c]);
    g.setColWidth(c, widths[c]);
    g.setCellFontBold(0, c, true);
    g.setCellAlignment(0, c, forms::AlignCenterCenter);
  }
  g.setTextMatrix(1, 0, "1");
  g.setRow(1);
  g.setCol(1);
}

void layOutGradeGrid(forms::FlexGrid& g) { layOutHeadedGrid(g, kGradeCols, kHeadings, kWidths); }

std::vector<GradePoint> readGradePoints(dao::Recordset& frl) {
  std::vector<GradePoint> out;
  for (StoredGradePoint& s : readStoredGradePoints(frl)) out.push_back(std::move(s.point));
  return out;
}

void fillGradeGrid(forms::FlexGrid& g, const std::vector<GradePoint>& points) {
  const bool redraw = g.redraw();
  g.setRedraw(false);
  g.setRows(1);
  g.setRows(std::max<int>(2, static_cast<int>(points.size()) + 1));
  g.setTextMatrix(1, gcol::SNo, "1");
  double before = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const GradePoint& p = points[i];
    const double here = road::chainageMetres(p.chn);
    const float d = r == 1 ? 0.0f : static_cast<float>(std::fabs(here - before));
    before = here;
    g.setTextMatrix(r, gcol::SNo, std::to_string(r));
    g.setTextMatrix(r, gcol::Chn, p.chn);
    g.setTextMatrix(r, gcol::Dist, d == 0 ? "--" : vb::CStr(d));
    g.setTextMatrix(r, gcol::Slope, vb::CStr(p.slope));
    g.setTextMatrix(r, gcol::Frl, vb::CStr(p.frl));
  }
  g.setRow(1);
  g.setCol(gcol::Chn);
  g.setRedraw(redraw);
}

void gradeKeyDown(forms::FlexGrid& g, int keyCode, bool editMode) {
  if (!editMode) return;
  if (keyCode == forms::key::Back) {
    const std::string& t = g.text();
    if (!t.empty()) g.setText(t.substr(0, t.size() - 1));
  } else if (keyCode == forms::key::Delete) {
    g.setText("");
  }
}

std::string gradeKeyPress(forms::FlexGrid& g, int keyAscii, bool editMode, std::string_view startFrl) {
  if (!editMode) return {};
  if (keyAscii >= 44 && keyAscii <= 58) {
    const std::string& t = g.text();
    if (keyAscii == '.' && t.find('.') != std::string::npos) return {};
    g.setText(t + static_cast<char>(keyAscii));
    return {};
  }
  if (keyAscii != forms::ascii::Return) return {};
  const int last = kGradeCols - 1;
  if (g.col() != last) {
    g.setCol(g.col() + 1);
  } else if (g.row() != g.rows() - 1) {
    g.setRow(g.row() + 1);
    g.setCol(gcol::Chn);
  } else {
    return closeLastRow(g, startFrl);
  }
  return {};
}

void insertGradeRow(forms::FlexGrid& g) {
  const int current = g.row(), last = g.rows() - 1;
  g.setRows(g.rows() + 1);
  for (int r = last; r >= current; --r) copyRow(g, r, r + 1);
  emptyRow(g, current);
}

void deleteGradeRow(forms::FlexGrid& g) {
  if (g.rows() <= 2) {
    emptyRow(g, 1);
    return;
  }
  for (int r = g.row() + 1; r < g.rows(); ++r) copyRow(g, r, r - 1);
  g.setRows(g.rows() - 1);
}

GradeSave gradeRowsToSave(const forms::FlexGrid& g) {
  GradeSave out;
  std::string lastChn, lastFrl;
  for (int r = 1; r < g.rows(); ++r) {
    const std::string& chn = g.textMatrix(r, gcol::Chn);
    const std::string& frl = g.textMatrix(r, gcol::Frl);
    if (chn.empty()) continue;
    GradePoint p;
    if (GradeRefusal why = readGradeRow(g, r, p); why.row > 0) return {{}, std::move(why)};
    if (!out.points.empty() && chn == lastChn && frl == lastFrl) continue;
    out.points.push_back(std::move(p));
    lastChn = chn;
    lastFrl = frl;
  }
  return out;
}

void storeGradePoints(dao::Database& db, const std::vector<GradePoint>& points) {
  dao::Transaction t(db);
  db.execute("Delete * From FRL");
  dao::Recordset rs = db.openTable("FRL");
  for (const GradePoint& p : points) {
    rs.addNew();
    rs.set("Chn", p.chn);
    rs.set("sLp", p.slope);
    rs.set("Frl", p.frl);
    rs.update();
  }
  rs.close();
  t.commit();
}

std::vector<std::string> lsectChainages(dao::Database& db) {
  std::vector<std::string> out;
  dao::Recordset rs = db.openTable("LSect");
  rs.setIndex("Chn");
  if (rs.recordCount() == 0) return out;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out.push_back(rs.get("Chn").toText());
  return out;
}

std::vector<LevelWrite> planLevels(const std::vector<fitting::DesignPoint>& points,
                                   const std::vector<std::string>& chainages,
                                   const std::function<float(float)>& round) {
  std::vector<LevelWrite> out;
  fitting::DesignWalk walk(points);
  for (const std::string& chn : chainages) {
    const std::optional<float> level = walk.at(road::chainageMetres(chn));
    if (!level) continue;
    out.push_back({chn, round ? round(*level) : *level});
  }
  return out;
}

void writeLevels(dao::Database& db, const std::vector<LevelWrite>& writes) {
  dao::Transaction t(db);
  for (const LevelWrite& w : writes) {
    if (db.execute("Update LSect Set Frl = ? Where Chn = ?", {w.level, w.chn}) == 0) continue;
    db.execute("Update CSect Set Frl = ? Where Chn = ? And Side = 'C' And Oft = 0", {w.level, w.chn});
  }
  t.commit();
}

std::string orderRefusal(const std::vector<GradePoint>& points) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (road::chainageMetres(points[i].chn) >= road::chainageMetres(points[i - 1].chn)) continue;
    return "The chainage of row " + std::to_string(i + 1) + " (" + points[i].chn +
           ") lies before that of row " + std::to_string(i) + " (" + points[i - 1].chn +
           "): nothing is attached. Put the grade points in chainage order, save and attach again.";
  }
  return {};
}

AttachResult attachGradePoints(dao::Database& db) {
  const std::vector<std::string> chainages = lsectChainages(db);
  if (chainages.empty()) return {kNoSections, false};
  dao::Recordset frl = db.openTable("FRL");
  const std::vector<StoredGradePoint> read = readStoredGradePoints(frl);
  frl.close();
  if (read.empty()) return {kNoGradePoints, false};
  if (std::string why = storedRefusal(read); !why.empty()) return {why, false};
  std::vector<GradePoint> stored;
  stored.reserve(read.size());
  for (const StoredGradePoint& s : read) stored.push_back(s.point);
  if (std::string why = orderRefusal(stored); !why.empty()) return {why, false};
  // The grade line runs from a point at or before the first chainage to one beyond it; with
  // none beyond, no stretch holds the first chainage.
  const double first = road::chainageMetres(chainages.front());
  std::vector<fitting::DesignPoint> points;
  points.reserve(stored.size());
  for (const GradePoint& p : stored) points.push_back({road::chainageMetres(p.chn), p.frl});
  if (points.back().chainage <= first) return {beyondFirstRefusal(chainages.front()), false};
  const std::vector<LevelWrite> writes = planLevels(points, chainages);
  if (writes.empty()) return {kNoneBetween, false};
  writeLevels(db, writes);
  return {{}, true};
}

}  // namespace lsection
