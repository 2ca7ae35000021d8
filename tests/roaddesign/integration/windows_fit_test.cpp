// Every window of the three programs, built through the window registry and shown on the
// offscreen screen as the programs show them: each fits a 1366 x 768 screen with its frame and
// title, each label, button, check box, option, frame caption and grid cell shows its whole
// text in the programs' font, and no control lies beyond the edge of what holds it (as a box
// the user would have to scroll to). The road design windows work on a project whose statement
// and haulage grids hold six-digit quantities. A frame that opens over the rest (settings,
// exporting, ...) is opened one at a time and checked with the window around it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fieldbook/frmcp.h"
#include "fieldbook/frmgrl.h"
#include "fieldbook/frmsplash.h"
#include "fieldbook/mdltools.h"
#include "platform/cad/application.h"
#include "platform/cad/view/drawing_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/qtui.h"
#include "platform/forms/testing/quiet_ui.h"
#include "platform/forms/window.h"
#include "roaddesign/fitting/batch.h"
#include "roaddesign/fitting/frmfront.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/levelbooks/frmrls.h"
#include "roaddesign/lsection/canal.h"
#include "roaddesign/lsection/frmcurve.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/lsection/frmirctables.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/frmlsect2.h"
#include "roaddesign/lsection/gradepoints.h"
#include "roaddesign/plan/frmdesign.h"
#include "roaddesign/plan/frmhcurdstable.h"
#include "roaddesign/plan/frmhorcurve.h"
#include "roaddesign/plan/frmothers.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/quantities/frmhollage.h"
#include "roaddesign/quantities/frmlayerqry.h"
#include "roaddesign/quantities/frmlayers.h"
#include "roaddesign/quantities/frmlaying.h"
#include "roaddesign/quantities/frmldata.h"
#include "roaddesign/quantities/frmstmt.h"
#include "roaddesign/quantities/frmstmtlyr.h"
#include "roaddesign/quantities/frmstrata.h"
#include "roaddesign/quantities/frmwidths.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/sectiondraw/frmprview.h"
#include "roaddesign/startup/chooser.h"
#include "roaddesign/startup/infosis.h"
#include "shared/helpwin/helpwin.h"
#include "shared/messages/closingmessage.h"
#include "shared/windows/login_window.h"
#include "shared/windows/pelorin.h"
#include "shared/windows/program.h"
#include "shared/windows/pwd_window.h"
#include "tests/roaddesign/integration/every_window.h"
#include "tests/roaddesign/quantities/fixture.h"
#include "totalstation/frmfront.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace {

// A 1366 x 768 screen (the test's offscreen screen) less a taskbar leaves 1280 x 720 for a
// window with its title bar and borders.
constexpr int kMaxWidth = 1280, kMaxHeight = 720;

std::string text(const QString& s) { return s.toStdString(); }

// What of `w` does not show its whole text, one line each.
std::vector<std::string> cutTexts(QWidget& w) {
  std::vector<std::string> out;
  auto report = [&](const char* kind, const QString& t, int needs, int has) {
    out.push_back(std::string(kind) + " \"" + text(t) + "\" needs " + std::to_string(needs) + " px, has " +
                  std::to_string(has));
  };
  for (QWidget* c : w.findChildren<QWidget*>()) {
    if (!c->isVisibleTo(&w)) continue;
    const QFontMetrics fm(c->font());
    if (auto* l = qobject_cast<QLabel*>(c)) {
      auto* fl = dynamic_cast<forms::Label*>(l);
      if (l->text().isEmpty() || (fl && fl->elided() != Qt::ElideNone)) continue;
      const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
      const int flags = static_cast<int>(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0);
      const QRect used = fm.boundingRect(room, flags, l->text());
      if (used.width() > room.width()) report("label", l->text(), used.width(), room.width());
      if (used.height() > room.height())
        report("label", l->text() + " (height)", used.height(), room.height());
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      // The caption as shown (wrapped onto more lines where the control is narrow) in the room
      // the style gives a caption.
      if (b->text().isEmpty()) continue;
      const bool check = qobject_cast<QCheckBox*>(c) != nullptr,
                 option = qobject_cast<QRadioButton*>(c) != nullptr;
      QStyleOptionButton o;
      o.initFrom(b);
      o.text = b->text();
      const QRect room = b->style()->subElementRect(check    ? QStyle::SE_CheckBoxContents
                                                    : option ? QStyle::SE_RadioButtonContents
                                                             : QStyle::SE_PushButtonContents,
                                                    &o, b);
      const QSize needs = fm.size(Qt::TextShowMnemonic, b->text());
      const char* kind = check ? "check box" : option ? "option" : "button";
      if (needs.width() > room.width()) report(kind, b->text(), needs.width(), room.width());
      // The lines of a wrapped caption, the last one's descenders aside, within the control.
      const int lines = static_cast<int>(b->text().count('\n')) + 1;
      const int height = (lines - 1) * fm.lineSpacing() + fm.ascent();
      if (height > b->height()) report(kind, b->text() + " (height)", height, b->height());
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
      if (g->title().isEmpty()) continue;
      QStyleOptionGroupBox o;
      o.initFrom(g);
      o.text = g->title();
      o.lineWidth = 1;
      o.textAlignment = g->alignment();
      o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
      const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
      if (label.left() < 0 || label.right() >= g->width())
        report("frame caption", g->title(), label.width(), g->width());
    } else if (auto* grid = dynamic_cast<forms::FlexGridView*>(c)) {
      for (int r = 0; r < grid->rows(); ++r) {
        if (grid->rowHeight(r) == 0) continue;
        for (int col = 0; col < grid->cols(); ++col) {
          const std::string& t = grid->textMatrix(r, col);
          const forms::CellRange m = grid->mergedRange(r, col);
          // A column less than a pixel wide is hidden by the window.
          if (t.empty() || forms::twipsToPixels(grid->colWidth(col)) == 0 || m.row1 != r || m.col1 != col)
            continue;
          const QString s = QString::fromStdString(t);
          const int needs = QFontMetrics(grid->cellFont(r, col)).horizontalAdvance(s);
          if (needs > grid->cellTextRoom(r, col))
            report(r < grid->fixedRows() ? "grid heading" : "grid cell", s, needs,
                   grid->cellTextRoom(r, col));
        }
      }
    }
  }
  return out;
}

// A control as a failure names it: its class and its caption.
std::string controlName(const QWidget* c) {
  std::string n = c->metaObject()->className();
  if (auto* l = qobject_cast<const QLabel*>(c)) n += " \"" + text(l->text()) + "\"";
  if (auto* b = qobject_cast<const QAbstractButton*>(c)) n += " \"" + text(b->text()) + "\"";
  if (auto* g = qobject_cast<const QGroupBox*>(c)) n += " \"" + text(g->title()) + "\"";
  return n;
}

// The pairs of visible controls of `w` that lie over one another, one line each. A control and
// what it holds (a frame and its controls, a tab strip and its pages) do not count, nor does a
// frame opened over the rest (`opened`) against what lies under it.
std::vector<std::string> overlappingControls(QWidget& w, const QWidget* opened) {
  struct Placed {
    QWidget* c;
    QRect r;
  };
  std::vector<Placed> shown;
  for (QWidget* c : w.findChildren<QWidget*>()) {
    if (!dynamic_cast<forms::KeyHandlers*>(c) || dynamic_cast<forms::Window*>(c) || !c->isVisibleTo(&w))
      continue;
    shown.push_back({c, QRect(c->mapTo(&w, QPoint(0, 0)), c->size())});
  }
  auto within = [](const QWidget* c, const QWidget* f) { return f && (c == f || f->isAncestorOf(c)); };
  std::vector<std::string> out;
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t k = i + 1; k < shown.size(); ++k) {
      const Placed &a = shown[i], &b = shown[k];
      if (a.c->isAncestorOf(b.c) || b.c->isAncestorOf(a.c)) continue;
      if (within(a.c, opened) != within(b.c, opened)) continue;
      if (a.r.intersects(b.r))
        out.push_back(controlName(a.c) + " and " + controlName(b.c) + " overlap at (" +
                      std::to_string(a.r.intersected(b.r).x()) + ", " +
                      std::to_string(a.r.intersected(b.r).y()) + ")");
    }
  return out;
}

// The visible controls of `w` that the window cuts off in part: a control beyond the edge of
// what holds it, as a column of boxes taller than the room left to it, one line each. A control
// whose holder scrolls it into view is cut off too: the user must scroll to reach it.
std::vector<std::string> cutOffControls(QWidget& w) {
  std::vector<std::string> out;
  for (QWidget* c : w.findChildren<QWidget*>()) {
    if (!dynamic_cast<forms::KeyHandlers*>(c) || !c->isVisibleTo(&w)) continue;
    QRect seen(c->mapTo(&w, QPoint(0, 0)), c->size());
    const QRect whole = seen;
    for (QWidget* p = c->parentWidget(); p && p != &w; p = p->parentWidget())
      seen &= QRect(p->mapTo(&w, QPoint(0, 0)), p->size());
    seen &= w.rect();
    if (seen != whole) {
      out.push_back(controlName(c) + " at (" + std::to_string(whole.x()) + ", " + std::to_string(whole.y()) +
                    ") " + std::to_string(whole.width()) + " x " + std::to_string(whole.height()) +
                    " shows " + std::to_string(seen.width()) + " x " + std::to_string(seen.height()));
    }
  }
  return out;
}

// Shows the window as the programs do, then checks its size and texts; then each frame of it
// that is hidden is opened alone and checked with the window around it.
void expectFits(forms::Window& w, const std::string& name) {
  SCOPED_TRACE(name);
  if (!w.isVisible()) w.show();
  QApplication::processEvents();
  auto check = [&](const std::string& state, const QWidget* opened = nullptr) {
    QApplication::processEvents();
    const QRect outer = w.frameGeometry();
    const QSize frame = outer.size() - w.size();
    EXPECT_LE(outer.width(), kMaxWidth) << state;
    EXPECT_LE(outer.height(), kMaxHeight) << state;
    EXPECT_LE(w.minimumSizeHint().height() + frame.height(), kMaxHeight) << state;
    EXPECT_TRUE(w.screen()->availableGeometry().contains(outer)) << state;
    for (const std::string& cut : cutTexts(w))
      ADD_FAILURE() << state << " (window " << w.width() << " x " << w.height() << "): " << cut;
    for (const std::string& both : overlappingControls(w, opened)) ADD_FAILURE() << state << ": " << both;
    for (const std::string& cut : cutOffControls(w))
      ADD_FAILURE() << state << " (window " << w.width() << " x " << w.height() << "): " << cut << " only";
  };
  check("as it opens");
  for (QGroupBox* f : w.findChildren<QGroupBox*>()) {
    if (!f->isHidden() || !f->parentWidget()->isVisibleTo(&w)) continue;
    f->show();
    // A frame without a caption is named by its first caption inside.
    QString name = f->title();
    for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
      if (name.isEmpty()) name = b->text();
    check("with \"" + text(name) + "\" open", f);
    f->hide();
  }
}

template <class T>
void expectFits(const std::string& name) {
  expectFits(forms::get<T>(), name);
  forms::unload<T>();
}

// --- the road design program ---------------------------------------------------------------

// Three chainages a kilometre apart with areas of some hundred square metres: the statement's
// quantities run to six digits before the point.
std::vector<quantitiestest::Section> longRoad() {
  const std::vector<quantitiestest::Reading> readings = {
      {"C", 0, 100.5f, 101.2f}, {"L", 3.5f, 100.4f, 101.1f}, {"L", 9, 100.1f, 0}, {"R", 4, 100.6f, 101.1f}};
  return {{"00-000",
           {{"Grl", 100.5f}, {"Frl", 101.2f}, {"LfA", 420.5f}, {"RfA", 388.25f}, {"LcA", 12.5f}},
           readings},
          {"01-000",
           {{"Grl", 100.0f}, {"Frl", 99.5f}, {"LcA", 510.75f}, {"RcA", 466.5f}, {"LfA", 3.25f}},
           readings},
          {"02-000", {{"Grl", 100.0f}, {"Frl", 100.8f}, {"LfA", 333.5f}, {"RfA", 401.0f}}, readings}};
}

class EveryWindow : public EveryWindowFixture {
 protected:
  void SetUp() override {
    EveryWindowFixture::SetUp();
    connectHaulageWindow();
    connectPreviewWindow();
  }
  // The project of these sections open in the main window, shown at the size it opens at.
  frmMain& shownMainWindow(const std::vector<quantitiestest::Section>& sections) {
    openProject("NH4", sections, {}, "NH4 Widening");
    frmMain& m = forms::get<frmMain>();
    m.show();
    QApplication::processEvents();
    return m;
  }
  void TearDown() override {
    road::haulageHooks() = {};
    frmMain::previewWindowHook() = nullptr;
    sharedwin::frmLogin::drawingNote() = true;
    EveryWindowFixture::TearDown();
  }
};

TEST_F(EveryWindow, TheProgramsFontIsTheOneTheLayoutsWereMadeFor) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768)) << "the test's screen";
  forms::useProgramLook();
  EXPECT_EQ(QFontInfo(QApplication::font()).family().toStdString(), "Liberation Sans")
      << "scripts/install-deps.sh installs it";
}

TEST_F(EveryWindow, OfTheRoadDesignProgramFitsTheScreenAndShowsItsTexts) {
  forms::QuietUi quiet;
  forms::Ui* before = forms::installUi(&quiet);
  openProject("NH4", longRoad(), {}, "NH4 Widening");
  frmMain& m = forms::get<frmMain>();
  m.lstChn->setListIndex(1);
  m.txtChn->setText("01-000");
  expectFits(m, "frmMain");

  expectFits<sharedwin::frmLogin>("frmLogin");
  expectFits<road::frmOpen>("frmOpen");
  expectFits<road::frmInfosis>("frmInfosis");
  expectFits<frmTools>("frmTools");
  expectFits<frmHelp>("frmHelp");
  expectFits<frmAbout>("frmAbout");
  expectFits<frmTip>("frmTip");
  expectFits<frmSettings>("frmSettings");
  expectFits<sharedwin::frmPwd>("frmPwd");
  expectFits<sharedwin::frmPelorin>("frmPelorin");
  expectFits<fitting::frmFront>("frmFront (Please Wait)");

  // The statement of the whole road, and its haulage.
  frmStmt& st = forms::get<frmStmt>();
  st.cboFrChn->setText("00-000");
  st.cboToChn->setText("02-000");
  st.cmdShow_Click();
  ASSERT_GT(st.MSFGS->rows(), 3);
  expectFits(st, "frmStmt");
  st.cmdHollage_Click();
  expectFits<frmHollage>("frmHollage");
  forms::unload<frmStmt>();

  expectFits<frmLaying>("frmLaying");
  expectFits<frmStrata>("frmStrata");
  expectFits<frmLayers>("frmLayers");
  expectFits<frmLayerQry>("frmLayerQry");
  expectFits<frmWidths>("frmWidths");
  expectFits<frmStmtLyr>("frmStmtLyr");
  expectFits<frmLData>("frmLData");
  expectFits<frmQuery>("frmQuery");
  expectFits<levelbooks::frmRls>("frmRls");
  {
    // The longitudinal section of the whole road with every side column shown.
    frmLSect& ls = forms::get<frmLSect>();
    for (forms::CheckBox* c : {ls.chkGut, ls.chkNull, ls.chkCarg, ls.chkKmwise}) c->setValue(1);
    expectFits(ls, "frmLSect");
    forms::unload<frmLSect>();
  }
  {
    // The canal section with rows as an import leaves them, widest texts in every column.
    frmLSect2& c = forms::get<frmLSect2>();
    lsection::CanalRow row = {"999",      "999-999.5", "1000.5", "1000.125", "1000.125",   "1000.125",
                              "1000.125", "10.125",    "10.125", "10.125",   "culvert 2x1"};
    lsection::fillCanalGrid(*c.MSFGS, std::vector<lsection::CanalRow>(3, row), false);
    c.chkKmwise->setValue(1);
    expectFits(c, "frmLSect2");
    forms::unload<frmLSect2>();
  }
  expectFits<frmPrview>("frmPrview");
  expectFits<frmPlan>("frmPlan");
  expectFits<frmOthers>("frmOthers");
  expectFits<frmHorCurve>("frmHorCurve");
  expectFits<frmDesign>("frmDesign");

  // The setting-out tables of a curve of 150 m radius at 5 m (the grid view widens a column to
  // the numbers of the rows it shows, so a longer table is measured as the user scrolls).
  frmHCurDsTable& so = forms::get<frmHCurDsTable>();
  so.receive({"150", "10638.154", "10621.858", "10441.846", "134.145", "22.933", "7.5", "10", "250", "4.741",
              "129.719", "2.5"});
  so.cmdDesign_Click();
  ASSERT_EQ(so.MSFG1->rows(), 28);
  expectFits(so, "frmHCurDsTable");
  forms::unload<frmHCurDsTable>();
  // Grade points with levels of four figures and a picked line's ratios.
  lsection::storeGradePoints(
      road::DbRoad, {{"00-000", 0, 1234.567f}, {"01-000", -266.67f, 1232.5f}, {"02-000", 150, 1233.125f}});
  expectFits<frmFRL>("frmFRL");
  {
    // The curve window over those grade points, a curve of 1,000 m designed at the middle apex:
    // four-figure levels in every column of the point grid.
    forms::get<frmFRL>();
    frmCurve& c = forms::get<frmCurve>();
    c.MSFG1->setTextMatrix(2, lsection::acol::Lvc, "1000");
    c.cmdDesign_Click();
    ASSERT_EQ(c.MSFG->rows(), 204);
    expectFits(c, "frmCurve");
    forms::unload<frmCurve>();
    forms::unload<frmFRL>();
  }
  expectFits<frmIRCTables>("frmIRCTables");
  forms::installUi(before);
}

// Two chainages as the two programs that make projects store them: the converter leaves every
// design field to the template, so left and right agree and Mirror stays ticked; the field
// book's transfer stores the right camber alone, so a loaded chainage unticks Mirror and shows
// the right-hand boxes (and the don't-take box under "eX").
std::vector<quantitiestest::Section> converterAndFieldBookChainages() {
  const std::vector<quantitiestest::Reading> readings = {
      {"C", 0, 100.3f, 0}, {"L", 2.5f, 100.1f, 0}, {"R", 3, 100.6f, 0}};
  return {{"00-000", {{"Grl", 100.3f}}, readings},
          {"00-020",
           {{"Grl", 100.3f},
            {"Frl", 100.3f},
            {"LRW", 3.75f},
            {"RRW", 3.75f},
            {"RCam", 0.09f},
            {"LCamW", 1.875f},
            {"RCamW", 1.875f},
            {"CamPer", 3.0f},
            {"ShdPer", 5.0f}},
           readings}};
}

TEST_F(EveryWindow, TheMainWindowEditingAChainageShowsEveryDesignBoxMirroredOrNot) {
  forms::QuietUi quiet;
  forms::Ui* before = forms::installUi(&quiet);
  frmMain& m = shownMainWindow(converterAndFieldBookChainages());  // before any chainage is loaded
  const struct {
    const char* chainage;
    int mirror;  // as the loaded chainage leaves it
  } cases[] = {{"00-000", 1}, {"00-020", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chainage);
    m.lstChn->setListIndex(m.lstChn->indexOf(c.chainage));
    m.lstChn_DblClick();
    ASSERT_EQ(m.txtChn->text(), c.chainage);
    EXPECT_EQ(m.chkMirror->value(), c.mirror);
    m.cmdEdit_Click();
    ASSERT_TRUE(m.editMode());
    expectFits(m,
               std::string("frmMain editing ") + c.chainage + (c.mirror ? ", mirrored" : ", not mirrored"));
    m.cmdCancel_Click();
  }
  forms::unload<frmMain>();
  forms::installUi(before);
}

// A column of a layer frame under its heading: its first and last control (a heading over
// two columns spans the two headings under it).
struct HeadedColumn {
  const char* caption;
  const QWidget *first, *last;
};

// The frame's heading with that text, shown, or null.
QLabel* headingOf(QWidget& frame, const char* caption) {
  for (QLabel* l : frame.findChildren<QLabel*>())
    if (l->text() == caption && l->isVisibleTo(frame.window())) return l;
  return nullptr;
}

// Each heading's text stands right over the column it names, not with a gap above it.
void expectHeadingsOverTheirColumns(QWidget& frame, std::initializer_list<HeadedColumn> columns) {
  QWidget* top = frame.window();
  auto placed = [&](const QWidget* w) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); };
  // Where a label's text stands in the window.
  auto textOf = [&](const QLabel* l) {
    const QRect r = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                        QFontMetrics(l->font()).size(0, l->text()), l->contentsRect());
    return r.translated(l->mapTo(top, QPoint(0, 0)));
  };
  for (const HeadedColumn& c : columns) {
    SCOPED_TRACE(c.caption);
    const QLabel* h = headingOf(frame, c.caption);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(c.first, nullptr);
    ASSERT_NE(c.last, nullptr);
    const QRect text = textOf(h), under = placed(c.first).united(placed(c.last));
    EXPECT_LE(text.bottom(), under.top()) << "over its column";
    EXPECT_LE(under.top() - text.bottom(), 8) << "right over it, not a gap above";
    EXPECT_GE(text.center().x(), under.left());
    EXPECT_LE(text.center().x(), under.right());
  }
}

// The Layer frame opened over the grid, as tall as the grid's room, and the layer frame of the
// bulk layer change beside its tall chainage list: each heading stands right over the boxes of
// its column, "Widths" over its "Left" and "Right".
TEST_F(EveryWindow, TheLayerFramesHeadingsStandRightAboveTheirColumns) {
  forms::QuietUi quiet;
  forms::Ui* before = forms::installUi(&quiet);
  frmMain& m = shownMainWindow(longRoad());
  m.lstChn->setListIndex(m.lstChn->indexOf("01-000"));
  m.lstChn_DblClick();
  m.cmdEdit_Click();
  m.cmdLayer->press();
  m.chkLayer[0].setValue(1);
  QApplication::processEvents();
  ASSERT_TRUE(m.fraLayer->isVisible());
  ASSERT_GT(m.fraLayer->height(), 400) << "the frame takes the grid's room";
  {
    SCOPED_TRACE("frmMain");
    expectHeadingsOverTheirColumns(
        *m.fraLayer, {{"Name", &m.txtLay[0], &m.txtLay[0]},
                      {"Height", &m.txtLyrH[0], &m.txtLyrH[0]},
                      {"Left", &m.txtLyrWL[0], &m.txtLyrWL[0]},
                      {"Right", &m.txtLyrWR[0], &m.txtLyrWR[0]},
                      {"Color", &m.txtLColor[0], &m.txtLColor[0]},
                      {"Area", &m.lblArea[0], &m.lblArea[0]},
                      {"Widths", headingOf(*m.fraLayer, "Left"), headingOf(*m.fraLayer, "Right")}});
  }
  forms::unload<frmMain>();

  frmLayerQry& q = forms::get<frmLayerQry>();
  q.show();
  q.chkLayer[0].setValue(1);
  QApplication::processEvents();
  {
    SCOPED_TRACE("frmLayerQry");
    expectHeadingsOverTheirColumns(
        *q.fraLayer, {{"Height", &q.txtLyrH[0], &q.txtLyrH[0]},
                      {"Left", &q.txtLyrWL[0], &q.txtLyrWL[0]},
                      {"Right", &q.txtLyrWR[0], &q.txtLyrWR[0]},
                      {"Area", &q.lblArea[0], &q.lblArea[0]},
                      {"Color", &q.txtLColor[0], &q.txtLColor[0]},
                      {"Widths", headingOf(*q.fraLayer, "Left"), headingOf(*q.fraLayer, "Right")}});
  }
  forms::unload<frmLayerQry>();
  forms::installUi(before);
}

// --- the level field book ------------------------------------------------------------------

TEST_F(EveryWindow, OfTheFieldBookFitsTheScreenAndShowsItsTexts) {
  forms::QuietUi quiet;
  forms::Ui* before = forms::installUi(&quiet);
  fieldbook::IniFld();
  sharedwin::frmLogin::drawingNote() = false;
  expectFits<fieldbook::frmSplash>("frmSplash");
  expectFits<fieldbook::frmStart>("frmStart");
  expectFits<sharedwin::frmLogin>("frmLogin");
  expectFits(forms::get<fieldbook::frmGrl>(), "frmGrl");
  expectFits<fieldbook::frmCP>("frmCP");
  forms::installUi(before);
}

// --- the total-station converter -----------------------------------------------------------

TEST_F(EveryWindow, OfTheConverterFitsTheScreenAndShowsItsTexts) {
  forms::QuietUi quiet;
  forms::Ui* before = forms::installUi(&quiet);
  ASSERT_TRUE(tostavi::Main());
  expectFits<tostavi::frmSplash>("frmSplash");
  tostavi::frmTostn& t = forms::get<tostavi::frmTostn>();
  for (int tab = 0; tab < t.sst->tabs(); ++tab) {
    t.sst->setTab(tab);
    expectFits(t, "frmTostn, tab " + t.sst->tabCaption(tab));
  }
  expectFits<tostavi::frmFront>("frmFront");
  forms::installUi(before);
}

// --- beside the programs' windows: message boxes and the drawing window ---------------------

// However short the message, a message box is as wide as its whole title needs in a window
// manager's title bar (a font a size larger and bold, the window's icon and three buttons).
TEST_F(EveryWindow, AMessageBoxShowsItsWholeTitle) {
  forms::useProgramLook();
  QFont titleFont = forms::programFont();
  titleFont.setPointSizeF(10);
  titleFont.setBold(true);
  const struct {
    const char *text, *title;
  } cases[] = {{"Invalid Offset", "Carvelo - Road Design"},
               {"1st Enter Field Book Data...", "Lendrik - Level Field Book"},
               {"OK", "Tostavi - Total Station Converter"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const auto box = forms::makeMessageBox(c.text, forms::Buttons::OK, forms::Icon::None, c.title);
    box->show();
    QApplication::processEvents();
    const int needs = QFontMetrics(titleFont).horizontalAdvance(c.title) + 4 * 24;
    EXPECT_GE(box->width(), needs);
    EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
  }
}

// A run's closing message that would name thousands of sections or parts (a drawing scale
// slipped for every section of a project, a part-wise run of empty parts, a failure that
// stopped a run over sections passed by) opens a box within the screen, its OK button on it.
TEST_F(EveryWindow, ARunsClosingMessageOfThousandsOfItemsFitsTheScreen) {
  forms::useProgramLook();
  auto chainage = [](int k) {
    char chn[16];
    std::snprintf(chn, sizeof chn, "%02d-%03d", k * 25 / 1000, k * 25 % 1000);
    return std::string(chn);
  };
  std::vector<std::string> refused, parts, failed;
  for (int k = 0; k < 2000; ++k) {
    refused.push_back(chainage(k) +
                      ", Drawing Scale: \"0.0001\" is not a scale that can be drawn (1 or more: below 1 is "
                      "larger than full size). Nothing was drawn.");
    parts.push_back("No chainage lies from " + chainage(k) + " to " + chainage(k + 1) +
                    ": that part was not drawn.");
    failed.push_back(chainage(k));
  }
  const std::string stop =
      "The run stopped at 12-500: The project file Road.mdb was replaced by another file while the run "
      "saved into it; the saves of the run are kept beside it in Road.mdb-wal and Road.mdb-run.\nThe "
      "chainages before 12-500 are saved, but for those below.";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {{"Ctrl+J at 0.0001", fitting::batchSummary("Completed", {}, refused)},
               {"part-wise run", road::closingMessage("", parts)},
               {"the batch stopped", fitting::batchSummary("", failed, refused, stop)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(c.text.find(" more"), std::string::npos);
    const auto box = forms::makeMessageBox(c.text, forms::Buttons::OK, forms::Icon::None, "Carvelo");
    box->show();
    QApplication::processEvents();
    const QRect screen = box->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box->frameGeometry())) << box->frameGeometry().height() << " px tall";
    const QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
  }
}

// The drawing window opens within the bound the programs' windows keep, centred over the window
// that was in front when it first showed.
TEST_F(EveryWindow, TheDrawingWindowOpensWithinTheBoundOverTheWindowThatShowedIt) {
  QWidget opener;
  opener.resize(600, 400);
  opener.move(260, 160);
  opener.show();
  opener.activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &opener);
  cad::DrawingWindow drawing;
  drawing.QWidget::show();
  QApplication::processEvents();
  const QRect outer = drawing.frameGeometry();
  EXPECT_LE(outer.width(), kMaxWidth);
  EXPECT_LE(outer.height(), kMaxHeight);
  EXPECT_TRUE(drawing.screen()->availableGeometry().contains(outer));
  const QPoint off = outer.center() - opener.frameGeometry().center();
  EXPECT_LE(off.manhattanLength(), 4) << off.x() << ", " << off.y();
}

// The level-book window keeps the size and place it opened at: neither its first Show of a table
// nor what it measures afterwards makes it grow off its centre.
TEST_F(EveryWindow, TheLevelBookWindowKeepsItsFirstSizeAndPlace) {
  forms::QuietUi quiet;
  forms::Ui* before = forms::installUi(&quiet);
  shownMainWindow(longRoad());  // the window the level book opens over
  forms::QtUi shown;            // places the window over the main window as the program does
  forms::installUi(&quiet);     // and no message shows on screen
  levelbooks::frmRls& w = forms::get<levelbooks::frmRls>();
  shown.showModeless(w);
  QApplication::processEvents();
  const QRect first = w.frameGeometry();
  auto settle = [] {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100) {
      QApplication::processEvents();
      QThread::msleep(5);
    }
  };
  settle();
  EXPECT_EQ(w.frameGeometry(), first) << "as it opened";
  w.cmdShow->press();
  settle();
  ASSERT_GT(w.MSFG->rows(), 3);
  EXPECT_EQ(w.frameGeometry(), first) << "after Show";
  forms::unload<levelbooks::frmRls>();
  forms::installUi(before);
}

}  // namespace
