// frmPlan: the commands that work on the project drawing LRod.dxf: Draw of the settings panel,
// its two point picks, "...." which binds the drawing, the apexes taken from a drawn polyline
// ("Get PLine" and Ctrl+Enter on "Set && Draw") and the 3-D points. The drawing itself is made by
// plandraw, the grid rows by polybearings and the positions by points3d; here are the binding,
// the snapshot of the panel, the messages, the save and the window state.
//
// Every command binds LRod.dxf first and ends after the binding's own message when it fails, so
// nothing is ever drawn into another drawing. A command that drew saves the drawing when it ends,
// also after a failure midway (what was drawn stays), regenerates it and shows the drawing window.
#include <optional>
#include <string>

#include "platform/cad/application.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "platform/sys/text.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/plan/plandraw.h"
#include "roaddesign/plan/points3d.h"
#include "roaddesign/plan/polybearings.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/storednumber.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/drawingwindow/drawing_window_host.h"
#include "shared/numbers/vb.h"
#include "shared/project/acad.h"

bool frmPlan::ConLRod() { return road::ConAcad("LRod", road::PrjPath); }

void frmPlan::cmdConnect_Click() {
  if (ConLRod()) road::showDrawingWindow();
}

void frmPlan::cmdDraw_Click() {
  CalMsfg();
  plan::PlanInput in;
  plan::PlanSettings& s = in.settings;
  s.layerName = txtPLName->text();
  s.startX = txtXCor->text();
  s.startY = txtYCor->text();
  s.tableX = txtTXCor->text();
  s.tableY = txtTYCor->text();
  s.textSize = txtSiz->text();
  s.lineLength = txtLenLine->text();
  s.north = txtNorth->text();
  s.hScale = cboHScale->text();
  s.crossScale = cboScale->text();
  s.from = cboFrom->text();
  s.to = cboTo->text();
  s.apexDetails = chkApex->value() == 1;
  s.carriageway = txtCarrage->text();
  s.acquisition = txtAqLand->text();
  s.carriagewayColour = txtCol[1].text();
  s.acquisitionColour = txtCol[2].text();
  in.rows = plan::apexTexts(*MSFG);
  if (const std::string refusal = plan::drawRefusal(in.rows, s); !refusal.empty()) {
    forms::ui().msgBox(refusal);
    return;
  }
  if (!ConLRod()) return;
  cad::Document& doc = *road::AcadDoc;
  plan::GroundLevels levels;
  try {
    in.features = plan::readRoadsideFeatures(road::RsOthr);
    levels = plan::GroundLevels::read(road::RsLSect);
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  in.groundLevel = [&levels](const std::string& chainage) { return levels.at(chainage); };
  in.blockFolder = sys::programFolder();
  in.cadVersion = road::AcadApp->versionNumber();

  const plan::PlanResult r = plan::drawPlan(doc, in);
  if (r.layer.empty()) {  // refused before anything was drawn
    forms::ui().msgBox(r.failure);
    return;
  }
  txtPLName->setText(r.layer);
  const std::string saveError = road::saveDrawing(doc);
  road::showDrawing(doc);
  for (const std::string& m : r.messages) forms::ui().msgBox(m);
  if (!r.failure.empty()) forms::ui().msgBox(r.failure);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
  // A complete run closes the settings panel; after a failure it stays open to try again.
  if (r.complete) cmdCan_Click();
}

void frmPlan::pickPoint(const char* prompt, forms::TextBox* x, forms::TextBox* y) {
  if (!ConLRod()) return;
  try {
    const cad::Point3 p = road::AcadDoc->getPoint(prompt);
    const std::string px = vb::Format(p.x, "#0.####"), py = vb::Format(p.y, "#0.####");
    x->setText(px);
    y->setText(py);
  } catch (const std::exception&) {
    // Esc at the prompt, or a pick that failed: the boxes keep what they held.
  }
}

void frmPlan::cmdPick_Click() { pickPoint("Enter/Pick start point for Plan : ", txtXCor, txtYCor); }

void frmPlan::cmdPickT_Click() { pickPoint("Enter/Pick Upper Left point for Table: ", txtTXCor, txtTYCor); }

void frmPlan::Command1_Click() { PlnBrg(); }

void frmPlan::PlnBrg() {
  if (!ConLRod()) return;
  cad::Document& doc = *road::AcadDoc;
  std::string firstChainage;  // offered as the start: the first chainage of LSect
  try {
    road::RsLSect.setIndex("Chn");
    if (road::RsLSect.recordCount() > 0) {
      road::RsLSect.moveFirst();
      firstChainage = road::IsN(road::RsLSect, "Chn").toText();
    }
  } catch (const std::exception& e) {
    showError(e);
    return;
  }

  // A selection set of a free name "SS1" ... "SS99", removed once read.
  std::vector<cad::Entity*> picked;
  for (int n = 1; n <= 99; ++n) {
    const std::string name = "SS" + std::to_string(n);
    if (doc.selectionSets().find(name)) continue;
    cad::SelectionSet& set = doc.selectionSets().add(name);
    set.selectOnScreen(cad::kSelectPrompt);
    picked = set.entities();
    doc.selectionSets().remove(name);
    break;
  }

  bool anyPolyline = false;
  for (cad::Entity* e : picked) {
    if (sys::toLower(e->entityName()) != "acdbpolyline") continue;
    anyPolyline = true;
    const std::optional<std::string> start =
        forms::ui().inputBox("Enter Starting Chainage(Format = 00-000)...", "Chainage", firstChainage);
    if (!start || start->empty()) {
      forms::ui().msgBox("You Cancel the process...");
      return;
    }
    const std::string failure =
        plan::fillFromPolyline(*MSFG, static_cast<cad::LwPolyline*>(e)->coordinates(), *start);
    if (!failure.empty()) forms::ui().msgBox(failure);
  }
  forms::ui().msgBox(anyPolyline ? "All Bearings are Calculated." : "No Polyline is Selected...");
}

void frmPlan::cmd3D_Click() {
  if (!ConLRod()) return;
  cad::Document& doc = *road::AcadDoc;
  dao::Recordset& cs = road::RsCSect;
  try {
    cs.setIndex("CSO");
    if (cs.recordCount() == 0) {
      forms::ui().msgBox("There is no records...");
      return;
    }
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  const plan::Alignment3d alignment(plan::apexTexts(*MSFG));
  if (alignment.empty()) {
    forms::ui().msgBox("There is no apex in the plan: enter PLAN chainages and fore-bearing 1st.");
    return;
  }

  bool drew = false;
  std::string failure;
  try {
    std::optional<std::string> chainage;  // of the reading before
    double metres = 0;
    for (cs.moveFirst(); !cs.eof(); cs.moveNext()) {
      const std::string chn = road::IsN(cs, "Chn").toText();
      const std::string side = road::IsN(cs, "Side").toText();
      const float offset = road::storedNumber(road::IsN(cs, "Oft"));
      const dao::Value level = cs.get("Grl");
      if (level.isNull()) {
        failure = "There is no ground level at chainage " + chn + ", side " + side + ", offset " +
                  vb::CStr(offset) + ": no point is drawn for it or for the readings after it.";
        break;
      }
      if (chn != chainage) {
        chainage = chn;
        std::string c = chn;
        metres = static_cast<float>(road::objG2().StoF(c));
      }
      const plan::Alignment3d::PlanPoint p =
          alignment.at(metres, sys::equalsNoCase(side, "L") ? -offset : offset);
      road::AcadMS->addPoint({p.x, p.y, road::storedNumber(level)});
      drew = true;
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  const std::string saveError = drew ? road::saveDrawing(doc) : std::string();
  if (drew) road::showDrawing(doc);
  if (!failure.empty()) forms::ui().msgBox(failure);
  if (!saveError.empty()) forms::ui().msgBox(saveError);
}
