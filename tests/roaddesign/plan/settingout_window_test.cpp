// The setting-out tables through the scripted Ui, opened by the curve window's "Design Table" on
// the worked curve: the values received, Design with its refusals, Export into the project folder,
// Draw into LRod.dxf read back from the saved file, and "...".
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "fixture.h"
#include "platform/cad/document.h"
#include "platform/forms/testing/keys_sim.h"
#include "platform/forms/testing/scripted_ui.h"
#include "roaddesign/plan/frmdesign.h"
#include "roaddesign/plan/frmhcurdstable.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/helpwin/helpwin.h"
#include "tests/support/child_limits.h"
#include "tests/support/ezdxf_audit.h"

namespace fs = std::filesystem;

namespace plantest {
namespace {

using Texts = std::vector<std::string>;

// Apex 2 at 00-540 with back bearing 10 and fore bearing 250 (a right turn); `fore` 130 mirrors
// it into a left turn.
std::vector<Apex> plan(float fore = 250) {
  return {{"1", "00-000", 190}, {"2", "00-540", fore}, {"3", "01-000", 300}};
}

struct Pt {
  double x, y;
};

// +1 left of a -> b, -1 right.
int side(Pt a, Pt b, Pt p) {
  const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

class SettingOut : public PlanFixture {
 protected:
  // The plan with its curve at 00-540 calculated (R 150, 40 km/h) in the curve window, whose
  // "Design Table" opens the setting-out tables; f runs on them. With `drawing` the project has
  // LRod.dxf from the shipped template.
  void open(forms::ScriptedUi& s, const std::function<void(frmHCurDsTable&)>& f, float fore = 250,
            bool drawing = true) {
    openPlanProject(plan(fore));
    if (drawing) fs::copy_file(fs::path(ROAD_PROGRAM_DIR) / "rod1.dxf", dir / "LRod.dxf");
    forms::get<frmMain>().chkMirror->setValue(0);
    forms::get<frmMain>().txtCamWt[0].setText("3.5");
    forms::get<frmMain>().txtCamWt[1].setText("3.5");
    forms::get<frmMain>().txtCrgCam[0].setText("2.5");
    s.onModal<frmHCurDsTable>([f](frmHCurDsTable& t) {
      f(t);
      if (forms::isLoaded<frmHCurDsTable>()) forms::unload(t);
    });
    s.onModal<frmHorCurve>([](frmHorCurve& w) {
      w.cmdEdit->press();
      for (auto [box, text] : {std::pair{w.txtRadius, "150"}, std::pair{w.txtV, "40"}}) {
        box->setText("");
        forms::sim::typeText(box, text);
      }
      w.cmdcal->press();
      w.cmdDesign->press();
      w.cmdCancel->press();
      w.cmdexit->press();
    });
    forms::get<frmTools>().cmdHor->press();
  }
  static Texts row(const forms::FlexGrid& g, int r) {
    Texts out;
    for (int c = 0; c < g.cols(); ++c) out.push_back(g.textMatrix(r, c));
    return out;
  }
  std::unique_ptr<cad::Document> saved() { return cad::Document::load(dir / "LRod.dxf"); }
  static std::string projectFolder() { return forms::get<frmMain>().lblPath->caption(); }
  void drawnEitherWay(float fore);
};

TEST_F(SettingOut, DesignTableHandsTheCurveOverAndDesignFillsBothTables) {
  forms::ScriptedUi s;
  bool opened = false;
  open(s, [&](frmHCurDsTable& t) {
    opened = true;
    EXPECT_EQ(t.caption(), "Horizontal Curve Design Table");
    Texts received;
    for (const forms::Label* l : {t.lblRadius, t.lblEC, t.lblNC, t.lblSC, t.lblLc, t.lblLs, t.lblRW, t.lblBB,
                                  t.lblFB, t.lblSElev, t.lblJiva, t.lblNorCamber})
      received.push_back(l->caption());
    EXPECT_EQ(received, (Texts{"150", "638.154", "621.858", "441.846", "134.145", "22.933", "7", "10", "250",
                               "4.741", "129.719", "2.5"}));
    EXPECT_EQ(t.txtLyr->text(), "HC-00-540");
    EXPECT_EQ(t.txtSiz->text(), "0.5");
    EXPECT_EQ(t.cboCurInterval->text(), "5.00");
    EXPECT_EQ(t.cboCurInterval->listCount(), 6);
    EXPECT_EQ(t.cboEW->text(), "0.6");
    EXPECT_EQ(t.cboEW->listCount(), 4);
    EXPECT_EQ(row(*t.MSFG, 0), (Texts{"SNo", "X-Dist", "Y-Dist", "SupElv", "RWidth"}));
    EXPECT_EQ(row(*t.MSFG1, 0), (Texts{"SNo", "X-Dist", "Y-Dist"}));
    EXPECT_EQ(t.MSFG->rows(), 2);
    EXPECT_EQ(t.MSFG1->rows(), 2);
    EXPECT_EQ(t.MSFG->colWidth(0), 400);
    EXPECT_EQ(t.MSFG->colWidth(4), 700);

    t.cmdDesign->press();
    ASSERT_EQ(t.MSFG->rows(), 6);
    EXPECT_EQ(row(*t.MSFG, 1), (Texts{"1", "5", "0.006", "-0.921", "7.13"}));
    EXPECT_EQ(row(*t.MSFG, 5), (Texts{"5", "22.933", "0.584", "4.741", "7.60"}));
    ASSERT_EQ(t.MSFG1->rows(), 28);
    EXPECT_EQ(row(*t.MSFG1, 1), (Texts{"1", "5", "2.286"}));
    EXPECT_EQ(row(*t.MSFG1, 12), (Texts{"12", "60", "14.669"}));
    EXPECT_EQ(row(*t.MSFG1, 13), (Texts{"13", "64.859", "14.747"}));  // the midpoint, half the single chord
    EXPECT_EQ(row(*t.MSFG1, 14), (Texts{"14", "65", "14.747"}));
    EXPECT_EQ(row(*t.MSFG1, 27), (Texts{"27", "129.719", "0"}));

    // Another interval and extra width take effect at the next Design; one of no value is 5.
    t.cboCurInterval->setText("10.00");
    t.cboEW->setText("1.5");
    t.cmdDesign->press();
    EXPECT_EQ(t.MSFG->rows(), 4);
    EXPECT_EQ(row(*t.MSFG, 3), (Texts{"3", "22.933", "0.584", "4.741", "8.50"}));
    t.cboCurInterval->setText("abc");
    t.cmdDesign->press();
    EXPECT_EQ(t.cboCurInterval->text(), "5.00");
    EXPECT_EQ(t.MSFG->rows(), 6);

    s.onModal<frmDesign>([](frmDesign& d) { forms::unload(d); });
    t.cmdSElev->press();
  });
  EXPECT_TRUE(opened);
  EXPECT_EQ(s.modals(), (Texts{"frmHorCurve", "frmHCurDsTable", "frmDesign"}));
}

TEST_F(SettingOut, ARefusedCurveEmptiesBothTables) {
  forms::ScriptedUi s;
  s.expect("Radius, Transition Length or Chord is invalid...");
  s.expect("Radius, Transition Length or Chord is invalid...");
  open(s, [&](frmHCurDsTable& t) {
    t.cmdDesign->press();
    t.lblRadius->setCaption("0");
    t.cmdDesign->press();
    for (forms::FlexGridView* g : {t.MSFG, t.MSFG1}) {
      EXPECT_EQ(g->rows(), 2);
      for (int c = 0; c < g->cols(); ++c) EXPECT_EQ(g->textMatrix(1, c), "");
      EXPECT_EQ(g->textMatrix(0, 1), "X-Dist");
    }
    t.lblRadius->setCaption("150");
    t.lblJiva->setCaption("300.5");  // longer than the diameter
    t.cmdDesign->press();
    EXPECT_EQ(t.MSFG1->rows(), 2);
  });
}

// An interval slipped by a few decimal places (0.00001 for 1.00) once held the window for seconds
// and took gigabytes: Design refuses it at once by its box, the tables and the box keep what they
// showed. The slip runs apart under a time and memory limit; a sound interval designs as before.
TEST_F(SettingOut, AnIntervalThatWouldMakeMillionsOfRowsIsRefusedAndTheTablesStay) {
  forms::ScriptedUi s;
  open(s, [&](frmHCurDsTable& t) {
    t.cmdDesign->press();
    ASSERT_EQ(t.MSFG->rows(), 6);
    ASSERT_EQ(t.MSFG1->rows(), 28);
    const std::string said = testsupport::withinLimits([&] {
      forms::ScriptedUi inner;
      inner.expect("*");
      t.cboCurInterval->setText("0.00001");
      t.cmdDesign->press();
      std::string out;
      for (const std::string& m : inner.shown()) out += m + " | ";
      return out + t.cboCurInterval->text() + " | " + std::to_string(t.MSFG->rows()) + " and " +
             std::to_string(t.MSFG1->rows()) + " rows, " + t.MSFG->textMatrix(5, 1) + " and " +
             t.MSFG1->textMatrix(27, 1);
    });
    EXPECT_EQ(
        said,
        "Offset Interval: \"0.00001\" would make 2,293,300 rows along the transition of 22.933 m, more "
        "than the 100,000 a table can have. Nothing was made. | 0.00001 | 6 and 28 rows, 22.933 and 129.719");
    t.cboCurInterval->setText("1.00");
    t.cmdDesign->press();
    EXPECT_EQ(t.MSFG->rows(), 24);
    EXPECT_EQ(row(*t.MSFG, 22), (Texts{"22", "22", "0.516", "4.446", "7.58"}));
    EXPECT_EQ(t.MSFG1->rows(), 132);
  });
  EXPECT_TRUE(s.shown().empty());
}

TEST_F(SettingOut, ExportWritesTheSheetIntoTheProjectFolderUnderTheTrimmedLayerName) {
  forms::ScriptedUi s;
  std::string folder;
  open(s, [&](frmHCurDsTable& t) {
    folder = projectFolder();
    s.expect(folder + "HC-00-540.csv File is Created");
    t.cmdDesign->press();
    t.cmdExport->press();
    // Blanks around the layer text leave the file name; the file is replaced without a question.
    s.expect(folder + "HC-1.csv File is Created").expect(folder + "HC-1.csv File is Created");
    t.txtLyr->setText("  HC-1 ");
    t.cmdExport->press();
    t.cmdExport->press();
    // A file that cannot be written is said, and not said to be created.
    fs::create_directory(dir / "HC-2.csv");
    fs::create_directory(dir / "HC-2.csv" / "in the way");
    s.expect("The file " + folder + "HC-2.csv could not be written.");
    t.txtLyr->setText("HC-2");
    t.cmdExport->press();
    for (const char* bad : {"../HC-1", "   ", "HC:1"}) {
      s.expect("Layer Name is invalid...");
      t.txtLyr->setText(bad);
      t.cmdExport->press();
    }
  });
  const std::string sheet = readFile(dir / "HC-00-540.csv");
  EXPECT_EQ(sheet.substr(0, 185),
            "Apex Chainage,,,,00-540\r\nRadius of Curve,,,,150\r\nTransition Length (Ls),,,,22.933\r\n"
            "Length of Circular Arc (Lc),,,,134.145\r\nMax. Super Elevation(e),,,,4.741\r\nShift,,,,0.146\r\n"
            "Tangent Dist");
  for (const char* line :
       {"\r\nApex Distance(Es),,,,23.374\r\nAngle of Fraction,,,,4.380\r\nDeviation Angle(Delta "
        "C),,,,51.239\r\n"
        "Dist. Between TanPt. to Pt. of Curve(K),,,,11.467\r\nTotal Deviation Angle,,,,60\r\n"
        "Chord Length,,,,129.719\r\nApex Back Bearing :,,,,10\r\nApex Fore Bearing :,,,,250\r\n\r\n",
        "\r\nOffset From Tangent Line\r\nSNo,X-Dist,Y-Dist,SupElv,RWidth\r\n1,5,0.006,-0.921,7.13\r\n",
        "\r\n5,22.933,0.584,4.741,7.60\r\n\r\nFor Circular Length\r\nOffset From Long "
        "Chord\r\nSNo,X-Dist,Y-Dist\r\n",
        "\r\n27,129.719,0\r\n\r\n\r\n"})
    EXPECT_NE(sheet.find(line), std::string::npos) << line;
  EXPECT_TRUE(sheet.ends_with("\r\n27,129.719,0\r\n\r\n\r\n"));
  EXPECT_EQ(readFile(dir / "HC-1.csv"), sheet);
  EXPECT_FALSE(fs::exists(dir.parent_path() / "HC-1.csv"));
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
}

// Design, then Draw; the saved drawing: the layer, the five polylines and the element texts, the
// transitions on the centre's side of their tangents and the arc beyond its chord.
void SettingOut::drawnEitherWay(float fore) {
  forms::ScriptedUi s;
  open(
      s,
      [&](frmHCurDsTable& t) {
        t.cmdDesign->press();
        t.cmdDraw->press();
        EXPECT_EQ(t.txtLyr->text(), "HC-00-540");
      },
      fore);
  const std::unique_ptr<cad::Document> doc = saved();
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc->layers().find("HC-00-540"));
  for (const auto& l : doc->layers())
    EXPECT_EQ(static_cast<bool>(l->on), l->name == "0" || l->name == "HC-00-540") << l->name;
  std::vector<std::vector<Pt>> lines;
  Texts texts;
  for (const cad::Entity* e : doc->modelSpace().entities()) {
    if (e->layer() != "HC-00-540") continue;
    if (auto* p = dynamic_cast<const cad::LwPolyline*>(e)) {
      lines.emplace_back();
      for (const auto& v : p->vertices) lines.back().push_back({v.x, v.y});
    } else if (auto* x = dynamic_cast<const cad::Text*>(e)) {
      texts.push_back(x->text);
    }
  }
  ASSERT_EQ(lines.size(), 5u);  // two tangents, two transitions, the arc
  EXPECT_EQ(texts,
            (Texts{"Curve No", "__", "Apex Chn.", "00/540", "Deviation Angle", "60%%d", "Radius", "150",
                   "Tangent Distance(Ts)", "98.154", "Transition Length(Ls)", "22.933", "Circular Length(Lc)",
                   "134.145", "Shift(S)", "0.146", "Apex Distance(Es)", "23.374"}));
  const Pt T1 = lines[0][0], apex = lines[0][1], T2 = lines[1][1];
  EXPECT_NEAR(std::hypot(apex.x, apex.y), 98.154, 1e-9);
  const std::vector<Pt>&entry = lines[2], &exit = lines[3], &arc = lines[4];
  ASSERT_EQ(entry.size(), 6u);
  for (size_t i = 1; i < entry.size(); ++i) EXPECT_EQ(side(T1, apex, entry[i]), side(T1, apex, T2));
  for (size_t i = 1; i < exit.size(); ++i) EXPECT_EQ(side(apex, T2, exit[i]), side(apex, T2, T1));
  ASSERT_EQ(arc.size(), 28u);  // CS, 26 rows without the end row, SC
  const Pt CS = exit.back(), SC = entry.back();
  for (size_t i = 1; i + 1 < arc.size(); ++i) EXPECT_EQ(side(CS, SC, arc[i]), side(CS, SC, apex));
  EXPECT_EQ(side(T1, apex, T2), fore == 250.0f ? -1 : 1);  // right, left
}

TEST_F(SettingOut, DrawPutsARightTurnOnItsLayerWithTheElements) { drawnEitherWay(250); }
TEST_F(SettingOut, DrawPutsALeftTurnTheOtherWayRound) { drawnEitherWay(130); }

TEST_F(SettingOut, DrawTakesAFreeLayerAndNeedsTheProjectDrawing) {
  forms::ScriptedUi s;
  open(s, [&](frmHCurDsTable& t) {
    // Drawn twice: the second figure on HC-00-540X; before Design the vertices lie on T1, T2 and CS.
    t.cmdDraw->press();
    t.txtLyr->setText("HC-00-540");
    t.txtSiz->setText("2");
    t.cmdDraw->press();
    EXPECT_EQ(t.txtLyr->text(), "HC-00-540X");
    s.expect("Layer Name is invalid...");
    t.txtLyr->setText("HC/5");
    t.cmdDraw->press();
    // Blanks around the name stay in the layer's name, as in the box.
    t.txtLyr->setText(" HC 7 ");
    t.cmdDraw->press();
    EXPECT_EQ(t.txtLyr->text(), " HC 7 ");
  });
  const std::unique_ptr<cad::Document> doc = saved();
  ASSERT_TRUE(doc);
  int polylines = 0;
  for (const cad::Entity* e : doc->modelSpace().entities()) {
    if (auto* p = dynamic_cast<const cad::LwPolyline*>(e); p && e->layer() == "HC-00-540") {
      ++polylines;
      if (polylines == 3) {  // the entry: T1 and the empty row on it
        ASSERT_EQ(p->vertices.size(), 2u);
        EXPECT_EQ(std::hypot(p->vertices[1].x, p->vertices[1].y), 0);
      }
    }
    if (auto* x = dynamic_cast<const cad::Text*>(e); x && x->text == "__" && e->layer() == "HC-00-540X") {
      EXPECT_EQ(x->insertion.x, 136);
      EXPECT_EQ(x->insertion.y, -4);
      EXPECT_EQ(x->height, 2);
    }
  }
  EXPECT_EQ(polylines, 5);
  EXPECT_TRUE(doc->layers().find("HC-00-540X"));
  ASSERT_TRUE(doc->layers().find(" HC 7 "));
  EXPECT_TRUE(doc->layers().find(" HC 7 ")->on);
  EXPECT_EQ(doc->modelSpace().entities().back()->layer(), " HC 7 ");
  if (testsupport::haveEzdxf()) {
    EXPECT_EQ(testsupport::ezdxfAudit({dir / "LRod.dxf"}), "");
  }
}

TEST_F(SettingOut, WithoutTheProjectDrawingDrawEndsAfterTheBindingsMessage) {
  forms::ScriptedUi s;
  s.expect("LRod.dxf drawing file is not found in the specific project directory");
  open(
      s,
      [](frmHCurDsTable& t) {
        t.cmdDesign->press();
        t.cmdDraw->press();
        EXPECT_EQ(t.txtLyr->text(), "HC-00-540");
      },
      250, false);
  EXPECT_FALSE(fs::exists(dir / "LRod.dxf"));
  EXPECT_TRUE(s.scriptDone());
}

}  // namespace
}  // namespace plantest
