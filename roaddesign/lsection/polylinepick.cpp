/*
 * Turns typed answers and a polyline's flat x, y list into display text, and builds the marker
 * message and a spare selection set name. readPickAnswers runs the three answer checks and fills a
 * PickAnswers, which pickRows applies to each vertex; showPickRows then copies the resulting rows
 * into the grid. quickLines takes its datum and start directly and does without a scale. The
 * functions share no state, so the answers must be read before pickRows is called.
 */
#include "roaddesign/lsection/polylinepick.h"

#include <string>

#include "roaddesign/lsection/gradepoints.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace lsection {

namespace {

std::string valueText(const cad::XDataItem& item) {
  // One overload per kind of value: std::visit will not compile if the variant holds a kind that
  // none of them accepts.
  struct {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(double d) const { return vb::CStr(d); }
    std::string operator()(long n) const { return std::to_string(n); }
    std::string operator()(const cad::Point3& p) const {
      return vb::CStr(p.x) + ", " + vb::CStr(p.y) + ", " + vb::CStr(p.z);
    }
  } text;
  return std::visit(text, item.value);
}

}  // namespace

road::Checked pickDatum(std::string_view typed) {
  road::Checked c = road::checkNumber(typed, road::Field::Level, "Datum");
  if (c.ok()) c.value = vb::Int(c.value);
  return c;
}

road::Checked pickStart(std::string_view typed) { return road::checkChainage(typed, "Starting Chainage"); }

road::Checked pickScaleFactor(std::string_view typed) {
  constexpr const char* kName = "Horizontal Scale";
  // A scale that reads 0 (or a blank answer) is the section's usual 1:1000.
  if (const road::Checked any = road::checkNumber(typed, road::Field::Single, kName);
      any.ok() && any.value == 0)
    return {1, {}};
  road::Checked c = road::checkNumber(typed, road::Field::Scale, kName);
  if (c.ok()) c.value /= 1000;
  return c;
}

std::string readPickAnswers(std::string_view datum, std::string_view start, std::string_view scale,
                            PickAnswers& a) {
  // All three answers are held in locals until the last has passed, so a refusal never leaves the
  // struct half filled.
  const road::Checked d = pickDatum(datum);
  if (!d.ok()) return d.refusal;
  const road::Checked st = pickStart(start);
  if (!st.ok()) return st.refusal;
  const road::Checked s = pickScaleFactor(scale);
  if (!s.ok()) return s.refusal;
  a.datum = static_cast<std::int16_t>(d.value);
  a.start = st.value;
  a.scale = s.value;
  return {};
}

Picked pickRows(const std::vector<double>& xy, const PickAnswers& a) {
  Picked out;
  float keptKm = 0;
  double keptLevel = 0;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    // With start 1250, scale 1 and x = 5 this gives (1250 + 50) / 1000 = 1.3 km.
    const double km = (a.start + 10 * a.scale * xy[i]) / 1000;
    const double level = a.datum + xy[i + 1] * a.scale;
    std::array<std::string, 5> row;
    const size_t n = out.rows.size() + 1;
    row[0] = std::to_string(n);
    float m = static_cast<float>(km * 1000);
    row[1] = road::objG2().FToS(m);
    const float rounded = vb::Round(static_cast<float>(km), 3);
    if (n > 1) {
      const float d = (rounded - keptKm) * 1000;
      row[2] = vb::Format(d, "#0.###");
      // Equal levels would divide by zero. The sign follows the slope: 50 m along with a fall of 2
      // m gives -25.00.
      row[3] = level == keptLevel ? vb::CStr(0.0f) : vb::Format(d / (level - keptLevel), "#0.00");
    }
    row[4] = vb::Format(level, "#0.000");
    out.rows.push_back(std::move(row));
    out.lines.push_back(vb::Format(km, "#0.000") + ", " + vb::Format(level, "#0.000"));
    keptKm = rounded;
    keptLevel = level;
  }
  return out;
}

std::vector<std::string> quickLines(const std::vector<double>& xy, std::int16_t datum, double start) {
  std::vector<std::string> out;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) {
    const double km = (start + 10 * xy[i]) / 1000;
    out.push_back(vb::Format(km, "#0./000") + ", " + vb::Format(datum + xy[i + 1], "#0.000"));
  }
  return out;
}

void showPickRows(forms::FlexGrid& g, const Picked& p) {
  if (p.rows.empty()) return;
  const bool redraw = g.redraw();
  g.setRedraw(false);
  // Cutting back to the heading row first discards the old rows, so their text cannot linger in
  // columns the loop does not write.
  g.setRows(1);
  g.setRows(static_cast<int>(p.rows.size()) + 1);
  for (size_t i = 0; i < p.rows.size(); ++i)
    for (int c = 0; c < 5; ++c)
      g.setTextMatrix(static_cast<int>(i) + 1, c, p.rows[i][static_cast<size_t>(c)]);
  g.setRow(1);
  g.setCol(gcol::Chn);
  g.setRedraw(redraw);
}

std::string markerMessage(std::string_view objectName, const std::vector<cad::XDataItem>& items) {
  std::string s = std::string(kMarkerApp) + " xdata on " + std::string(objectName) + ":\n";
  if (items.empty()) return s + "\nNONE";
  for (const cad::XDataItem& item : items) s += "\n" + std::to_string(item.code) + ": " + valueText(item);
  return s;
}

std::string freeSelectionSetName(cad::Document& doc) {
  // The name is only looked up, not reserved: asking again before a set is added under it returns
  // the same name.
  for (int n = 1; n <= 999; ++n) {
    std::string name = "SS" + std::to_string(n);
    if (!doc.selectionSets().find(name)) return name;
  }
  return {};
}

}  // namespace lsection
