// The converter's writes, for the worker program: through its working window, as a user works.
#include <fstream>

#include "platform/forms/window.h"
#include "shared/numbers/vb.h"
#include "tests/processes/worker.h"
#include "totalstation/drawingroute.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace processes {

namespace {

using tostavi::frmTostn;

// A survey of a road `metres` long running north along x = 100 over ground z = 100 + 0.01 x +
// 0.002 y: points every 5 m across it from 80 to 120 at every `step` metres, the centre line
// with the remark "CL".
void writeSurvey(const fs::path& file, int metres, int step) {
  std::ofstream out(file, std::ios::binary);
  int n = 1;
  for (int y = 0; y <= metres; y += step)
    for (int x = 80; x <= 120; x += 5)
      out << n++ << "," << x << "," << y << "," << vb::CStr(100 + 0.01 * x + 0.002 * y) << ","
          << (x == 100 ? "CL" : "GL") << "\r\n";
}

frmTostn& startConverter() {
  if (!tostavi::Main()) throw std::runtime_error("the converter did not start");
  forms::get<tostavi::frmSplash>().Timer1_Timer();
  return forms::get<frmTostn>();
}

// Reads the survey file through the window's file button.
void readSurvey(frmTostn& w, const fs::path& file) {
  workerUi().file = file;
  w.btnFlselect_Click();
}

// The converter's working folder: its main.mdb holding the points of a short survey.
void prepareStation(const JobArgs& a) {
  fs::create_directories(a.f.home());
  const fs::path small = a.f.home() / "Small.csv";
  writeSurvey(small, 100, 10);
  readSurvey(startConverter(), small);
  forms::unloadAll();
  tostavi::closeStation();
  writeSurvey(a.f.survey(), a.number(0, 2000), 5);
  say("done");
}

// The point file read into Orgn.
void loadPoints(const JobArgs& a) {
  frmTostn& w = startConverter();
  say("begin");
  readSurvey(w, a.f.survey());
  say("done");
}

// Create && Transfer: the survey's road as the new project "NH4".
void createProject(const JobArgs& a) {
  frmTostn& w = startConverter();
  readSurvey(w, a.f.survey());
  w.optCen[0].setValue(true);
  w.txtp->setText("5");
  w.txtNp->setText("2");
  w.btnAdd_Click();
  w.cboRem->setText("CL");
  w.txtFName->setText("NH4");
  w.txtChIn->setText("10");
  say("begin");
  w.cmdCreate_Click();
  say("done");
}

// The drawing route's "3. Transfer": a centre line due north of `sections` vertices 20 m apart
// and a picked cross-section through each, as the picks leave the two grids, into the new
// project "DR".
void transferDrawing(const JobArgs& a) {
  const int sections = a.number(0, 200);
  frmTostn& w = startConverter();
  tostavi::Polyline centre;
  std::vector<tostavi::Polyline> cross;
  for (int k = 0; k < sections; ++k) {
    const double y = 2000 + 20.0 * k, z = 101 + 0.01 * k;
    centre.push_back({1000, y, z});
    tostavi::Polyline p;
    for (int off = -30; off <= 30; off += 5) p.push_back({1000.0 + off, y, z - 0.002 * off});
    cross.push_back(std::move(p));
  }
  const tostavi::CentreLinePick pick = tostavi::centreLineRows({centre}, "00-000", false);
  const std::vector<tostavi::SectionRow> rows = tostavi::sectionRows(cross, pick.mid);
  forms::FlexGrid& g1 = w.MSFG[1];
  g1.setRows(static_cast<int>(pick.rows.size()) + 1);
  for (std::size_t r = 0; r < pick.rows.size(); ++r)
    for (std::size_t c = 0; c < pick.rows[r].size(); ++c)
      g1.setTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), pick.rows[r][c]);
  forms::FlexGrid& g2 = w.MSFG[2];
  g2.setRows(static_cast<int>(rows.size()) + 2);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      g2.setTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), rows[r][c]);
  w.txtFName->setText("DR");
  say("begin");
  w.cmdTrans_Click();
  say("done");
}

}  // namespace

void addConverterJobs(std::map<std::string, Job>& jobs) {
  jobs["prepare-station"] = prepareStation;
  jobs["load-points"] = loadPoints;
  jobs["create-project"] = createProject;
  jobs["drawing-transfer"] = transferDrawing;
}

}  // namespace processes
