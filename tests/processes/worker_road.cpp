// The road design program's writes, for the worker program.
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <thread>

#include "platform/dao/database.h"
#include "platform/forms/window.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "roaddesign/fitting/frltransfer.h"
#include "roaddesign/fitting/frmfront.h"
#include "roaddesign/levelbooks/alterations.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/levelbooks/frmrls.h"
#include "roaddesign/quantities/csvreport.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/layerdata.h"
#include "roaddesign/quantities/layingchart.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/startup/infosis.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"
#include "tests/processes/worker.h"

namespace fs = std::filesystem;

namespace processes {

namespace {

// --- the project ---------------------------------------------------------------------------

frmMain& openMainWindow(const RunFolders& f) {
  frmMain& w = forms::get<frmMain>();
  if (!w.openProject(f.project().string())) throw std::runtime_error("the project did not open");
  return w;
}

void openProject(const RunFolders& f) {
  road::connectProject(f.project().string());
  road::PrjPath = road::withTrailingSeparator(f.project().string());
}

// Types section 0 into the grid and saves it: level ground at 100, the centre formation above
// it, readings out to 30 m each side, formation widths of 3.75.
void saveFirstSection(frmMain& w) {
  w.Enb();
  w.Initl();
  std::vector<std::array<std::string, 4>> rows = {{"Centr", "0", "100", "100.3"}};
  for (const char* side : {"Left", "Right"})
    for (int off : {2, 5, 10, 15, 20, 30}) rows.push_back({side, std::to_string(off), "100", ""});
  w.MSFG->setRows(static_cast<int>(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c = 0; c < 4; ++c) w.MSFG->setTextMatrix(static_cast<int>(i) + 1, c, rows[i][c]);
  w.txtChn->setText(chainageOf(0));
  w.txtLW->setText("3.75");
  w.txtRW->setText("3.75");
  if (!w.SavMe()) throw std::runtime_error("the first section was not saved");
}

// Copies every row of `table` whose chainage is `from` under the chainage `to`.
void copyRows(dao::Database& db, const std::string& table, const std::string& from, const std::string& to) {
  const dao::TableDef def = db.tableDef(table);
  std::string names, values;
  for (const dao::FieldDef& field : def.fields) {
    names += (names.empty() ? "" : ", ") + field.name;
    values +=
        (values.empty() ? "" : ", ") + (sys::equalsNoCase(field.name, "Chn") ? std::string("?") : field.name);
  }
  db.execute(
      "INSERT INTO " + table + " (" + names + ") SELECT " + values + " FROM " + table + " WHERE Chn = ?",
      {to, from});
}

// The project P: `sections` sections like the first one, each a little higher than the one
// before, two design points of the vertical curve and a crust code, with its drawings.
void prepareProject(const JobArgs& a) {
  const int sections = a.number(0, 300);
  const RunFolders& f = a.f;
  fs::create_directories(f.project());
  fs::copy_file(f.prog() / road::kProjectDbTemplate, f.projectDb());
  fs::copy_file(f.prog() / "rod.dxf", f.project() / "Road.dxf");
  fs::copy_file(f.prog() / "rod1.dxf", f.project() / "LRod.dxf");
  {
    dao::Database db = road::openProjectDb(f.projectDb());
    db.execute("Insert Into dddd (dddd) Values ('NH4 Widening')");
    db.close();
  }
  frmMain& w = openMainWindow(f);
  saveFirstSection(w);
  forms::unloadAll();
  road::closeProject();

  dao::Database db = road::openProjectDb(f.projectDb());
  dao::Transaction tr(db);
  for (int k = 1; k < sections; ++k) {
    const std::string chn = chainageOf(k);
    copyRows(db, "LSect", chainageOf(0), chn);
    copyRows(db, "CSect", chainageOf(0), chn);
    const double rise = 0.01 * k;
    db.execute("UPDATE LSect SET Grl = Grl + ?, Frl = Frl + ? WHERE Chn = ?", {rise, rise, chn});
    db.execute("UPDATE CSect SET Grl = Grl + ? WHERE Chn = ?", {rise, chn});
    db.execute("UPDATE CSect SET Frl = Frl + ? WHERE Chn = ? AND Frl IS NOT NULL", {rise, chn});
  }
  db.execute("Insert Into VCur (SNo, Chn, FFrl) Values (1, ?, 100.5)", {chainageOf(0)});
  db.execute("Insert Into VCur (SNo, Chn, FFrl) Values (2, ?, 104.5)", {chainageOf(sections - 1)});
  db.execute("Insert Into Othr (Tno, Sno, Chn, Code, Remk, RemNum) Values (1, 1, ?, 2, 'BT', 250)",
             {chainageOf(0)});
  tr.commit();
  db.close();
  say("done");
}

// --- the batch -------------------------------------------------------------------------------

// Reports each section of a batch run as it is done: the run repaints its progress window with
// the next chainage once the one before is saved (or has failed).
class BatchSteps : public QObject {
 public:
  BatchSteps(frmMain& w, fitting::frmFront& front) : w_(w), front_(front) { front.installEventFilter(this); }
  ~BatchSteps() override { front_.removeEventFilter(this); }
  // The section shown last, once the run has ended.
  void finish() { settle(""); }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest) settle(front_.lblC->caption());
    return false;
  }

 private:
  void settle(const std::string& now) {
    if (now == shown_) return;
    if (!shown_.empty()) {
      const auto& failed = w_.BatchFailures;
      say("step",
          (std::find(failed.begin(), failed.end(), shown_) == failed.end() ? "saved " : "failed ") + shown_);
    }
    shown_ = now;
  }
  frmMain& w_;
  fitting::frmFront& front_;
  std::string shown_;
};

// The batch over every section: checked and saved (`save`), or drawn (`draw`).
void runBatch(const RunFolders& f, bool save, bool draw) {
  frmMain& w = openMainWindow(f);
  w.mnuAuto_Click();
  w.cboFrChn->setText(w.lstChn->list(0));
  w.cboToChn->setText(w.lstChn->list(w.lstChn->listCount() - 1));
  for (int i = 0; i < 6; ++i) w.chkSS[i].setValue(0);
  w.chkSS[0].setValue(save ? 1 : 0);
  w.chkSS[1].setValue(draw ? 1 : 0);
  w.chkSS[4].setValue(1);  // the same ground level
  w.chkSS[5].setValue(save ? 1 : 0);
  BatchSteps steps(w, forms::get<fitting::frmFront>());
  say("begin");
  w.cmdStart_Click();
  steps.finish();
  say("done");
}

// --- record alterations over the whole road ------------------------------------------------

// A record alteration over every chainage: the window's button, its question answered.
void alterWholeRoad(const JobArgs& a, const char* question, const char* answer, void (frmQuery::*press)()) {
  openProject(a.f);
  workerUi().inputs[question] = answer;
  frmQuery& w = forms::get<frmQuery>();
  w.chkAll->setValue(1);
  say("begin");
  (w.*press)();
  say("done");
}

void changeLevels(const JobArgs& a) {
  alterWholeRoad(a, "Enter +/- Value in Meters to change the FRL's...", "0.5", &frmQuery::cmdFRL_Click);
}

void shiftChainages(const JobArgs& a) {
  alterWholeRoad(a, "Enter +/- Value in Meters to change then chainages...", "5", &frmQuery::cmdChn_Click);
}

void storeDesignFields(const JobArgs& a) {
  openProject(a.f);
  levelbooks::DesignPanel p;
  for (int k : {2, 3, 16, 17}) {
    p.marked[k] = true;
    p.text[k] = k < 4 ? "4.25" : "0.08";
  }
  const levelbooks::DesignResult r = levelbooks::designUpdate(p);
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  std::vector<std::size_t> rows = levelbooks::rangeRows(texts, true, "", "");
  say("begin");
  levelbooks::storeDesignFields(road::DbRoad, road::RsLSect, texts, rows, *r.update);
  say("done");
}

// The layer window's OK over every chainage.
void storeLayers(const JobArgs& a) {
  openProject(a.f);
  std::array<quantities::LayerRow, quantities::kLayers> rows;
  for (int k = 0; k < 4; ++k)
    rows[k] = {true, "Layer " + std::to_string(k + 1), "0.15", "3.75", "3.75", "1.2", "4"};
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  const auto chainages = quantities::layerChainages(texts, true, "", "");
  say("begin");
  quantities::storeLayers(road::DbRoad, road::RsNLay, *chainages, quantities::layerFields(rows).fields);
  say("done");
}

// The codes' Save (a code every other section) and Attach.
void storeCodes(const JobArgs& a) {
  openProject(a.f);
  std::vector<quantities::CodeRow> rows;
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  for (std::size_t k = 0; k < texts.size(); k += 2)
    rows.push_back(
        {texts[k], static_cast<int>(k / 2 % 8) + 1, "Road condition", 150 + static_cast<int>(k % 5) * 25});
  say("begin");
  quantities::storeCodes(road::DbRoad, rows);
  say("done");
}

void attachCodes(const JobArgs& a) {
  openProject(a.f);
  say("begin");
  if (!quantities::attachCodes(road::DbRoad, road::RsLSect, road::RsCSect).codes) say("fail", "no code row");
  say("done");
}

// The laying chart's correction: every section thinner than 0.5 m raised.
void raiseFormation(const JobArgs& a) {
  openProject(a.f);
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  say("begin");
  quantities::raiseFormation(road::DbRoad, road::RsLSect, road::RsCSect, texts.front(), texts.back(), 0.5f,
                             "Chek min. Height");
  say("done");
}

// Ctrl+J: the formation-level transfer and the layer thicknesses.
void transferFormation(const JobArgs& a) {
  openProject(a.f);
  fitting::RecordedMessages messages;
  say("begin");
  fitting::FrlTransfer(road::DbRoad, messages).run();
  say("done");
}

// --- files written beside and renamed ---------------------------------------------------------

void levelBook(const JobArgs& a) {
  openProject(a.f);
  levelbooks::frmRls& w = forms::get<levelbooks::frmRls>();
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  w.cboFrChn->setText(texts.front());
  w.cboToChn->setText(texts.back());
  w.cmdShow_Click();
  w.randomSource = [r = levelbooks::Rnd(7)]() mutable { return r(); };
  w.txtTBM->setText("100");
  w.Combo1->setText("4.0");
  w.cboHD->setText("200");
  say("begin");
  w.cmdOK_Click();
  say("done");
}

void statementBook(const JobArgs& a) {
  openProject(a.f);
  frmStmt& w = forms::get<frmStmt>();
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  w.cboFrChn->setText(texts.front());
  w.cboToChn->setText(texts.back());
  w.cmdShow_Click();
  w.cmdExp_Click();
  say("begin");
  w.cmdExport_Click();
  say("done");
}

// A report of every reading of every section, ten times over.
void csvReport(const JobArgs& a) {
  openProject(a.f);
  road::CsvReport report;
  report.projectName = "NH4 Widening";
  report.title = "Readings";
  for (int copy = 0; copy < 10; ++copy) {
    dao::Recordset rs =
        road::DbRoad.openQuery("SELECT Chn, Side, Oft, Grl, Frl FROM CSect ORDER BY Chn, Side, Oft");
    for (; !rs.eof(); rs.moveNext()) {
      std::vector<std::string> row;
      for (int c = 0; c < 5; ++c) row.push_back(rs.get(c).toText());
      report.rows.push_back(std::move(row));
    }
  }
  const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
  say("begin");
  road::writeCsvReport(a.f.project(), "Readings", texts.front(), "TO", texts.back(), report);
  say("done");
}

// --- a new project ---------------------------------------------------------------------------

void newProject(const JobArgs& a) {
  fs::create_directories(a.f.root());
  say("begin");
  road::createProject(a.f.root() / "NP", road::newProjectLines("NP", "Sub Dn.", "P.W.D.", "Me"));
  say("done");
}

// --- two programs on one project -------------------------------------------------------------

// The chooser's look into the project (its exclusive read), as the program makes it between two
// openings. Reports "looked", or "refused" while another program has the project open.
void lookIntoProject(const RunFolders& f) {
  try {
    dao::Database peek = road::openProjectDb(f.projectDb(), dao::OpenMode::ExclusiveReadOnly);
    dao::Recordset rs = peek.openTable("LSect");
    rs.setIndex("Chn");
    rs.moveFirst();
    rs.moveLast();
    rs.close();
    peek.close();
    say("step", "looked");
  } catch (const std::exception& e) {
    say("step", std::string("refused ") + e.what());
  }
}

// The road design program saving its sections (groups A, AB, AC) round after round through the
// main window, and running the batch over groups A and AB now and then. A section another
// program changed since it was loaded is loaded again ("kept <chn>"), or saved over it in even
// rounds when the change is not a send of the field book ("overwrote <chn>"). Between two rounds the project
// is closed and the chooser looks into it. Reports "stored <k> <round>" for each save that stored.
void saveSections(const JobArgs& a) {
  const int rounds = a.number(0, 6);
  std::mt19937 random(static_cast<unsigned>(a.number(1, 1)));
  int round = 0;
  workerUi().answer = [&round](std::string_view text, forms::Buttons) {
    if (text.find(" has been changed since it was loaded") == std::string_view::npos)
      return forms::Answer::Yes;
    // A send of the field book is kept; a level change is saved over in even rounds.
    const std::string chn(text.substr(0, text.find(' ')));
    const bool over = round % 2 == 0 && groupOf(sectionOf(chn)) != kAB;
    say("step", (over ? "overwrote " : "kept ") + chn);
    return over ? forms::Answer::Yes : forms::Answer::No;
  };
  say("begin");
  for (round = 1; round <= rounds; ++round) {
    // The project is opened from the chooser for each round, and closed again after it.
    frmMain& w = openMainWindow(a.f);
    for (int k = 0; k < kSharedSections; ++k) {
      if (!saverWrites(k)) continue;
      const std::string chn = chainageOf(k);
      const int at = w.lstChn->indexOf(chn);
      if (at < 0) throw std::runtime_error(chn + " is not listed");
      w.lstChn->setListIndex(at);
      w.DoubleClick();
      if (vb::Trim(w.txtChn->text()) != chn) throw std::runtime_error(chn + " did not load");
      w.cmdEdit_Click();
      // In the sections the field book sends into, the ground levels change and the formation
      // levels stay as loaded: a save that wrote back levels loaded before a send would undo it.
      for (int r = 1; r < w.MSFG->rows(); ++r) {
        if (w.MSFG->textMatrix(r, 0).empty()) continue;
        w.MSFG->setTextMatrix(r, 2, vb::CStr(kStartGrl + round));
        if (groupOf(k) != kAB) w.MSFG->setTextMatrix(r, 3, vb::CStr(kSaverFrl + round));
      }
      w.CorrMade = true;
      // Another program may take its turn while the user types.
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
      if (w.SavMe()) say("stored", std::to_string(k) + " " + std::to_string(round));
      if (w.editMode()) w.Dsb();
    }
    if (round % 3 == 0) {
      // The batch saves the sections as loaded: it stores nothing new, and must write over no
      // change made since its load.
      w.mnuAuto_Click();
      w.cboFrChn->setText(chainageOf(0));
      w.cboToChn->setText(chainageOf(2 * kGroupSize - 1));
      for (int i = 0; i < 6; ++i) w.chkSS[i].setValue(i == 0 ? 1 : 0);
      w.cmdStart_Click();
      say("step", "batch " + std::to_string(round));
    }
    forms::unloadAll();
    road::closeProject();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    lookIntoProject(a.f);
    say("step", "round " + std::to_string(round));
  }
  say("done");
}

// The second road design program adding kLevelStep to the formation levels of sections 18 to
// 35 through the record alterations, round after round, opening the project for each and looking
// into it from the chooser after. Reports "stored <round>".
void changeLevelsInRounds(const JobArgs& a) {
  const int rounds = a.number(0, 6);
  std::mt19937 random(static_cast<unsigned>(a.number(1, 2)));
  workerUi().inputs["Enter +/- Value in Meters to change the FRL's..."] = vb::CStr(kLevelStep);
  say("begin");
  for (int round = 1; round <= rounds; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    openProject(a.f);
    frmQuery& w = forms::get<frmQuery>();
    w.chkAll->setValue(0);
    w.cboFrChn->setText(chainageOf(3 * kGroupSize));
    w.cboToChn->setText(chainageOf(kSharedSections - 1));
    bool ok = false;
    auto answer = workerUi().answer;
    workerUi().answer = [&ok](std::string_view text, forms::Buttons) {
      if (text == "OK") ok = true;
      return forms::Answer::OK;
    };
    w.cmdFRL_Click();
    workerUi().answer = answer;
    if (ok) say("stored", std::to_string(round));
    forms::unloadAll();
    road::closeProject();
    lookIntoProject(a.f);
  }
  say("done");
}

// The main window's Save of section 0 with every ground level set to the first argument; then
// the program keeps the project open, doing nothing, until it is killed. Reports "step saved".
void saveAndStayOpen(const JobArgs& a) {
  frmMain& w = openMainWindow(a.f);
  const std::string chn = chainageOf(0);
  w.lstChn->setListIndex(w.lstChn->indexOf(chn));
  w.DoubleClick();
  w.cmdEdit_Click();
  for (int r = 1; r < w.MSFG->rows(); ++r)
    if (!w.MSFG->textMatrix(r, 0).empty()) w.MSFG->setTextMatrix(r, 2, a.args.at(0));
  w.CorrMade = true;
  if (!w.SavMe()) throw std::runtime_error(chn + " was not saved");
  say("step", "saved");
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

void addRoadJobs(std::map<std::string, Job>& jobs) {
  jobs["prepare-project"] = prepareProject;
  jobs["batch-check-save"] = [](const JobArgs& a) { runBatch(a.f, true, false); };
  jobs["batch-draw"] = [](const JobArgs& a) { runBatch(a.f, false, true); };
  jobs["change-levels"] = changeLevels;
  jobs["shift-chainages"] = shiftChainages;
  jobs["design-fields"] = storeDesignFields;
  jobs["layers"] = storeLayers;
  jobs["codes"] = storeCodes;
  jobs["attach-codes"] = attachCodes;
  jobs["laying-correction"] = raiseFormation;
  jobs["formation-transfer"] = transferFormation;
  jobs["level-book"] = levelBook;
  jobs["statement-book"] = statementBook;
  jobs["csv-report"] = csvReport;
  jobs["new-project"] = newProject;
  jobs["save-sections"] = saveSections;
  jobs["change-levels-rounds"] = changeLevelsInRounds;
  jobs["save-and-stay-open"] = saveAndStayOpen;
}

}  // namespace processes
