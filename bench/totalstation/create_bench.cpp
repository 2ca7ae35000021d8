// Create && Transfer over 1,000,000 surveyed points scattered over a 200 m corridor along a
// 10 km gentle S-curve (national-grid coordinates, smooth hills), with 1,001 centre points every
// 10 m at level 0 and offsets L1.00 ... L10.00, R1.00 ... R10.00: 21,021 levels.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/qt_bench_main.h"
#include "platform/cad/scripted_picker.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
#include "totalstation/centreline.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/levels.h"
#include "totalstation/mdlstation.h"
#include "totalstation/offsetlist.h"
#include "totalstation/offsetpoints.h"

namespace fs = std::filesystem;
using namespace tostavi;

namespace {

constexpr double kX0 = 500000, kY0 = 200000;
constexpr int kSegments = 1000;  // 10 m each
constexpr int kSurveyed = 1000000;

double ground(double x, double y) {
  double X = x - kX0, Y = y - kY0;
  return 100 + 5 * std::sin(X / 300) + 3 * std::cos(Y / 150) + 0.002 * X;
}

// Bearing in degrees of segment i: swinging 20 degrees either side of north and back.
double segmentBearing(int i) { return 20 * std::sin(2 * kPi * i / kSegments); }

// The centre line's vertices at level 0, 10 m apart; the last segment a little longer, so the
// point at 10,000 m falls inside it.
std::vector<CenVertex> centreLine() {
  std::vector<CenVertex> v;
  double x = kX0, y = kY0;
  v.push_back(CenVertex{1, x, y, 0, "", 0, 0});
  for (int i = 0; i < kSegments; ++i) {
    double a = segmentBearing(i) * kPi / 180, len = i + 1 == kSegments ? 10.5 : 10;
    x += len * std::sin(a);
    y += len * std::cos(a);
    v.push_back(CenVertex{static_cast<double>(i + 2), x, y, 0, "", 0, 0});
  }
  measure(v, false);
  return v;
}

std::vector<SurveyPoint> surveyed(const std::vector<CenVertex>& cen) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> seg(0, kSegments - 1);
  std::uniform_real_distribution<double> along(0, 1), across(-100, 100);
  std::vector<SurveyPoint> pts;
  pts.reserve(kSurveyed);
  for (int n = 1; n <= kSurveyed; ++n) {
    int i = seg(rng);
    const CenVertex &a = cen[static_cast<size_t>(i)], &b = cen[static_cast<size_t>(i) + 1];
    double t = along(rng), u = across(rng), ang = segmentBearing(i) * kPi / 180;
    double x = a.x + t * (b.x - a.x) + u * std::cos(ang), y = a.y + t * (b.y - a.y) - u * std::sin(ang);
    // Three decimals, as a total station writes them.
    x = std::round(x * 1000) / 1000;
    y = std::round(y * 1000) / 1000;
    double z = std::round(ground(x, y) * 1000) / 1000;
    pts.push_back(SurveyPoint{static_cast<double>(n), x, y, z, "GL", cellOf(x), cellOf(y)});
  }
  return pts;
}

std::vector<std::string> offsetList() {
  std::vector<std::string> list;
  addOffsets(list, "1", "10", true, OffsetSides::Both);
  return list;
}

struct Data {
  std::vector<CenVertex> cen = centreLine();
  std::vector<SurveyPoint> pts = surveyed(cen);
  std::vector<MidPoint> mid = pointsAlong(cen, 10, false);
  std::vector<OffsetPoint> offs = offsetPoints(mid, offsetList());
};
const Data& data() {
  static Data d;
  return d;
}

// The largest and the mean difference from the true ground, in millimetres, and how many levels
// are more than 10 mm off.
void groundErrors(benchmark::State& state, const std::vector<OffsetPoint>& offs) {
  double most = 0, sum = 0, over = 0;
  for (const OffsetPoint& p : offs) {
    double e = std::fabs(p.z - ground(p.x, p.y));
    most = std::max(most, e);
    sum += e;
    if (e > 0.01) ++over;
  }
  state.counters["over_10mm"] = over;
  state.counters["max_error_mm"] = most * 1000;
  state.counters["mean_error_mm"] = sum / static_cast<double>(std::max<size_t>(offs.size(), 1)) * 1000;
}

// A program folder with the shipped databases and templates, a home folder, the converter
// started in it.
struct Converter {
  QTemporaryDir tmp;
  fs::path prog, home;
  Converter() {
    prog = fs::path(tmp.path().toStdString()) / "prog";
    home = fs::path(tmp.path().toStdString()) / "home";
    fs::create_directories(prog);
    fs::create_directories(home);
    for (const char* f : {"Rod.mdb", "rod.dxf", "rod1.dxf", "main.mdb"})
      fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / f, prog / f);
    sys::setProgramFolder(prog);
    sys::setHomeFolder(home);
  }
  ~Converter() {
    forms::unloadAll();
    closeStation();
    sys::setProgramFolder({});
    sys::setHomeFolder({});
  }
};

// The index build and the levels alone.
void BM_IndexAndLevels(benchmark::State& state) {
  const Data& d = data();
  std::vector<OffsetPoint> offs;
  for (auto _ : state) {
    state.PauseTiming();
    offs = d.offs;
    state.ResumeTiming();
    fillLevels(offs, d.pts);
  }
  state.counters["levels"] = static_cast<double>(offs.size());
  groundErrors(state, offs);
}
BENCHMARK(BM_IndexAndLevels)->Unit(benchmark::kMillisecond)->Iterations(5);

// The levels step: from the points in memory to every level stored in Offset (with Cen and
// Mid, in the one transaction that writes them).
void BM_LevelsStored(benchmark::State& state) {
  const Data& d = data();
  Converter c;
  openStation();
  std::vector<OffsetPoint> offs;
  for (auto _ : state) {
    state.PauseTiming();
    offs = d.offs;
    state.ResumeTiming();
    fillLevels(offs, d.pts);
    writeWorkingTables(d.cen, d.mid, offs);
  }
  state.counters["levels"] = static_cast<double>(offs.size());
}
BENCHMARK(BM_LevelsStored)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole Create && Transfer through the window, from the points read to the project folder,
// with the centre line in the centre-line grid.
class PointFileUi : public forms::QuietUi {
 public:
  fs::path file;
  std::optional<fs::path> openFile(std::string_view, const fs::path&, std::string_view,
                                   std::string_view) override {
    return file;
  }
};

void BM_CreateAndTransfer(benchmark::State& state) {
  const Data& d = data();
  Converter c;
  PointFileUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  ui.file = c.home / "Survey.csv";
  {
    std::ofstream out(ui.file, std::ios::binary);
    char buf[128];
    for (const SurveyPoint& p : d.pts) {
      int n = std::snprintf(buf, sizeof buf, "%.0f,%.3f,%.3f,%.3f,GL\r\n", p.srno, p.x, p.y, p.z);
      out.write(buf, n);
    }
  }
  if (!Main()) {
    state.SkipWithError("the converter did not start");
    forms::installUi(previous);
    return;
  }
  forms::get<frmSplash>().Timer1_Timer();
  frmTostn& w = forms::get<frmTostn>();
  w.btnFlselect->press();
  w.optCen[1].setValue(true);
  forms::FlexGrid& g = w.MSFG[1];
  g.setRows(static_cast<int>(d.cen.size()) + 1);
  for (size_t i = 0; i < d.cen.size(); ++i) {
    int r = static_cast<int>(i) + 1;
    g.setTextMatrix(r, 0, std::to_string(r));
    g.setTextMatrix(r, 1, vb::CStr(d.cen[i].x));
    g.setTextMatrix(r, 2, vb::CStr(d.cen[i].y));
    g.setTextMatrix(r, 3, "0");
  }
  w.chkZ->setValue(0);
  w.txtChIn->setText("10");
  w.optOff[1].setValue(true);
  w.txtp->setText("1");
  w.txtNp->setText("10");
  w.btnAdd->press();
  w.txtFName->setText("Bench");
  for (auto _ : state) {
    w.cmdCreate->press();
    if (ui.last.find("Folder is Created") == std::string::npos) state.SkipWithError(ui.last.c_str());
  }
  state.counters["grid_rows"] = w.MSFG[2].rows() - 2;
  forms::unloadAll();
  forms::installUi(previous);
}
BENCHMARK(BM_CreateAndTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The drawing route: a drawing with a centre line of 1,001 vertices 10 m apart and 1,000
// cross-sections of 41 vertices, 1 m apart, through its first 1,000 vertices.
struct SurveyDrawing {
  Converter c;
  PointFileUi ui;
  forms::Ui* previous = forms::installUi(&ui);
  cad::ScriptedPicker picker;
  std::string centre;
  std::vector<std::string> sections;
  frmTostn* w = nullptr;

  explicit SurveyDrawing(benchmark::State& state) {
    cad::Document& d = cad::application().newDocument();
    std::vector<double> xyz;
    for (int i = 0; i <= 1000; ++i) xyz.insert(xyz.end(), {kX0, kY0 + 10.0 * i, 100 + 0.01 * i});
    centre = d.modelSpace().add3DPoly(xyz).handle();
    for (int i = 0; i < 1000; ++i) {
      std::vector<double> s;
      for (int k = -20; k <= 20; ++k)
        s.insert(s.end(), {kX0 + k, kY0 + 10.0 * i, 100 + 0.01 * i + 0.02 * std::abs(k)});
      sections.push_back(d.modelSpace().add3DPoly(s).handle());
    }
    ui.file = c.home / "Survey.dxf";
    d.saveAs(ui.file);
    cad::application().close(d);
    if (!Main()) {
      state.SkipWithError("the converter did not start");
      return;
    }
    forms::get<frmSplash>().Timer1_Timer();
    w = &forms::get<frmTostn>();
    w->chkZ->setValue(0);
    picker.select({centre});
    w->cmdGetLine->press();
    if (w->MSFG[1].rows() != 1002) state.SkipWithError("the centre line was not read");
  }
  // The cross-sections picked once into the empty cross-section grid.
  void pickSections() {
    w->MSFG[2].setRows(1);
    w->MSFG[2].setRows(2);
    picker.select(sections);
    w->cmdCSect->press();
  }
  ~SurveyDrawing() {
    forms::unloadAll();
    cad::application().closeAll();
    forms::installUi(previous);
  }
};

void BM_PickCrossSections(benchmark::State& state) {
  SurveyDrawing s(state);
  if (!s.w) return;
  for (auto _ : state) s.pickSections();
  state.counters["readings"] = s.w->MSFG[2].rows() - 2;
}
BENCHMARK(BM_PickCrossSections)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TransferGrids(benchmark::State& state) {
  SurveyDrawing s(state);
  if (!s.w) return;
  s.pickSections();
  s.w->txtFName->setText("Survey");
  for (auto _ : state) {
    s.w->cmdTrans->press();
    if (s.ui.last.find("Folder is Created") == std::string::npos) state.SkipWithError(s.ui.last.c_str());
  }
  state.counters["readings"] = s.w->MSFG[2].rows() - 2;
}
BENCHMARK(BM_TransferGrids)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::runWithWindows(argc, argv); }
