// No typed number ends a program: every window of the three programs with a number too large
// for any number (a pasted run of 401 digits, which every key filter lets through) or for a
// single (1e39, -1e39) in each box, editable list and grid cell the user can type into, and in
// every answer to an input box; then every button pressed, Enter and Ctrl+Enter in every control,
// every box left, every check box and option clicked. A handler may refuse, report the error's
// description or do nothing, but no exception may leave it: one that did would end the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fieldbook/frmgrl.h"
#include "fieldbook/mdltools.h"
#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/window.h"
#include "platform/sheet/show.h"
#include "platform/sys/sys.h"
#include "roaddesign/levelbooks/frmquery.h"
#include "roaddesign/levelbooks/frmrls.h"
#include "roaddesign/lsection/frmcurve.h"
#include "roaddesign/lsection/frmfrl.h"
#include "roaddesign/lsection/frmlsect.h"
#include "roaddesign/lsection/frmlsect2.h"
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
#include "tests/roaddesign/integration/every_window.h"
#include "totalstation/frmsplash.h"
#include "totalstation/frmtostn.h"

namespace fs = std::filesystem;

namespace {

// What is typed: the text of every box and cell, and every input box's answer.
struct Typed {
  std::string text;
  bool inGrids;  // also in the cells of the grids that take keys
};
const Typed kTyped[] = {
    {"1" + std::string(400, '0'), false}, {"1e39", false}, {"-1e39", false},
    {"1" + std::string(400, '0'), true},  {"1e39", true},
};

// Answers as a user who goes on: OK or Yes, the typed text, the file given (or Cancel).
class GoingOnUi : public forms::Ui {
 public:
  std::string typed;
  std::optional<fs::path> openAnswer;

  forms::Answer msgBox(std::string_view, forms::Buttons b, forms::Icon, std::string_view) override {
    return b == forms::Buttons::OK ? forms::Answer::OK : forms::Answer::Yes;
  }
  std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
    return typed;
  }
  std::optional<fs::path> openFile(std::string_view, const fs::path&, std::string_view,
                                   std::string_view) override {
    return openAnswer;
  }
  std::optional<fs::path> saveFile(std::string_view, const fs::path&, std::string_view,
                                   std::string_view) override {
    return {};
  }
  std::optional<fs::path> chooseFolder(std::string_view, const fs::path&) override { return {}; }
  std::optional<forms::PrinterChoice> choosePrinter() override { return {}; }
  void beep() override {}
  void runModal(forms::Window&) override {}
  void showModeless(forms::Window& w) override { w.show(); }
  void bringToFront(forms::Window&) override {}
};

// The controls of a kind: by their class, not by Qt's meta-object (a combo's own line edit is
// no TextBox).
template <class C>
std::vector<QPointer<QWidget>> controls(QWidget& w) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* c : w.findChildren<QWidget*>())
    if (dynamic_cast<C*>(c)) out.emplace_back(c);
  return out;
}

bool takesKeys(const forms::FlexGridView& g) { return g.onKeyPress || g.onKeyDown; }

class Walk {
 public:
  explicit Walk(GoingOnUi& ui) : ui_(ui) {}

  // Runs one handler; an exception that leaves it fails the test, naming it.
  template <class F>
  void handler(const std::string& what, F f) {
    try {
      f();
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << " with \"" << ui_.typed.substr(0, 12) << (ui_.typed.size() > 12 ? "..." : "")
                    << "\" typed: " << e.what();
    }
  }

  void type(QWidget& w, bool inGrids) {
    for (auto& p : controls<forms::TextBox>(w))
      if (auto* t = dynamic_cast<forms::TextBox*>(p.data()))
        handler(window_ + ", a box", [&] { t->setText(ui_.typed); });
    for (auto& p : controls<forms::ComboBox>(w))
      if (auto* c = dynamic_cast<forms::ComboBox*>(p.data());
          c && c->style() != forms::ComboBox::DropDownList)
        handler(window_ + ", an editable list", [&] { c->setText(ui_.typed); });
    if (!inGrids) return;
    for (auto& p : controls<forms::FlexGridView>(w)) {
      auto* g = dynamic_cast<forms::FlexGridView*>(p.data());
      if (!g || !takesKeys(*g)) continue;
      for (int r = g->fixedRows(); r < g->rows() && r < 4; ++r)
        for (int c = g->fixedCols(); c < g->cols(); ++c) g->setTextMatrix(r, c, ui_.typed);
    }
  }

  // `ready` puts the window, loaded afresh for each typed text, where its boxes take numbers.
  template <class T>
  void through(const std::string& window, const std::function<void(T&)>& ready = {}) {
    window_ = window;
    for (const Typed& t : kTyped) {
      ui_.typed = t.text;
      if (ready) ready(shown<T>());
      buttons<T>(t.inGrids);
      keys<T>();
      clicks<T>(t.inGrids);
      if (forms::isLoaded<T>()) forms::unload<T>();
    }
  }

 private:
  template <class T>
  T& shown() {
    T& w = forms::get<T>();
    if (!w.isVisible()) w.show();
    return w;
  }

  template <class T>
  void buttons(bool inGrids) {
    for (auto& p : controls<forms::CommandButton>(shown<T>())) {
      T& w = shown<T>();
      type(w, inGrids);
      auto* b = dynamic_cast<forms::CommandButton*>(p.data());
      if (!b || !b->isEnabled() || !b->onClick) continue;
      handler(window_ + ", button \"" + b->caption() + "\"", [&] { b->onClick(); });
      QApplication::processEvents();
    }
  }

  template <class T>
  void keys() {
    for (auto& p : controls<forms::KeyHandlers>(shown<T>())) {
      if (!p) continue;
      if (auto* g = dynamic_cast<forms::FlexGridView*>(p.data())) {
        if (!takesKeys(*g) || g->rows() <= g->fixedRows()) continue;
        g->setRow(g->rows() - 1);
        for (int c = g->fixedCols(); p && c < g->cols(); ++c) {
          g->setCol(c);
          for (int key : {13, 10}) {
            int k = key;
            if (p && g->onKeyPress) handler(window_ + ", Enter in a grid", [&] { g->onKeyPress(k); });
          }
        }
        continue;
      }
      if (auto* t = dynamic_cast<forms::TextBox*>(p.data()))
        handler(window_ + ", a box", [&] { t->setText(ui_.typed); });
      auto* keys = dynamic_cast<forms::KeyHandlers*>(p.data());
      for (int key : {13, 10}) {
        int k = key;
        if (p && keys->onKeyPress) handler(window_ + ", Enter on a control", [&] { keys->onKeyPress(k); });
      }
      auto* focus = dynamic_cast<forms::FocusHandlers*>(p.data());
      if (p && focus && focus->onLostFocus) handler(window_ + ", a box left", [&] { focus->onLostFocus(); });
    }
  }

  template <class T>
  void clicks(bool inGrids) {
    std::vector<QPointer<QWidget>> all = controls<forms::CheckBox>(shown<T>());
    for (auto& p : controls<forms::OptionButton>(shown<T>())) all.push_back(p);
    for (auto& p : all) {
      if (!p) continue;
      type(shown<T>(), inGrids);
      if (auto* c = dynamic_cast<forms::CheckBox*>(p.data()))
        handler(window_ + ", check box \"" + c->caption() + "\"", [&] { c->setValue(c->value() ? 0 : 1); });
      else if (auto* o = dynamic_cast<forms::OptionButton*>(p.data()))
        handler(window_ + ", an option", [&] { o->setValue(true); });
    }
  }

  GoingOnUi& ui_;
  std::string window_;
};

std::vector<quantitiestest::Section> shortRoad() {
  const std::vector<quantitiestest::Reading> readings = {
      {"C", 0, 100.5f, 101.2f}, {"L", 3.5f, 100.4f, 101.1f}, {"L", 9, 100.1f, 0}, {"R", 4, 100.6f, 101.1f}};
  return {{"00-000", {{"Grl", 100.5f}, {"Frl", 101.2f}, {"LfA", 4.5f}}, readings},
          {"00-020", {{"Grl", 100.0f}, {"Frl", 99.5f}, {"LcA", 5.75f}}, readings},
          {"00-040", {{"Grl", 100.0f}, {"Frl", 100.8f}, {"LfA", 3.5f}}, readings}};
}

class EveryBox : public EveryWindowFixture {
 protected:
  void SetUp() override {
    EveryWindowFixture::SetUp();
    launcher_ = sheet::setLauncher([](const fs::path&) { return true; });
    before_ = forms::installUi(&ui);
  }
  void TearDown() override {
    forms::installUi(before_);
    sheet::setLauncher(std::move(launcher_));
    EveryWindowFixture::TearDown();
  }
  GoingOnUi ui;
  Walk walk{ui};

 private:
  forms::Ui* before_ = nullptr;
  sheet::Launcher launcher_;
};

TEST_F(EveryBox, OfTheRoadDesignProgramTakesANumberBeyondEveryNumberWithoutEnding) {
  openProject("NH4", shortRoad(), {}, "NH4 Widening");
  frmMain& m = forms::get<frmMain>();
  m.lstChn->setListIndex(1);
  m.lstChn_DblClick();
  walk.through<frmStmt>("frmStmt");
  walk.through<frmHollage>("frmHollage");
  walk.through<frmLaying>("frmLaying");
  walk.through<frmStrata>("frmStrata");
  walk.through<frmLayers>("frmLayers");
  walk.through<frmLayerQry>("frmLayerQry");
  walk.through<frmWidths>("frmWidths");
  walk.through<frmStmtLyr>("frmStmtLyr");
  walk.through<frmLData>("frmLData");
  walk.through<frmQuery>("frmQuery");
  walk.through<levelbooks::frmRls>("frmRls");
  walk.through<frmLSect>("frmLSect");
  walk.through<frmLSect2>("frmLSect2");
  walk.through<frmPrview>("frmPrview");
  walk.through<frmPlan>("frmPlan");
  walk.through<frmOthers>("frmOthers");
  walk.through<frmHorCurve>("frmHorCurve");
  walk.through<frmDesign>("frmDesign");
  walk.through<frmHCurDsTable>("frmHCurDsTable");
  walk.through<frmFRL>("frmFRL");
  walk.through<frmCurve>("frmCurve");
  if (!forms::isLoaded<frmMain>()) openProject("NH4b", shortRoad(), {}, "NH4 Widening");
  frmMain& again = forms::get<frmMain>();
  again.lstChn->setListIndex(1);
  again.lstChn_DblClick();
  again.cmdEdit_Click();
  walk.through<frmMain>("frmMain");
}

TEST_F(EveryBox, OfTheFieldBookTakesANumberBeyondEveryNumberWithoutEnding) {
  fieldbook::IniFld();
  walk.through<fieldbook::frmGrl>("frmGrl", [](fieldbook::frmGrl& w) {
    w.setGridRows({{"00-000", "", "0", "", "1.5", "", "", "", "100.000", "BM"},
                   {"00-020", "", "0", "", "", "1.0", "", "", "", ""},
                   {"00-020", "3.5", "", "", "", "1.3", "", "", "", ""}});
  });
}

TEST_F(EveryBox, OfTheConverterTakesANumberBeyondEveryNumberWithoutEnding) {
  ASSERT_TRUE(tostavi::Main());
  // A point file read, so that Create && Transfer and the offset list take their boxes.
  std::vector<std::string> lines;
  int n = 1;
  for (int y = 0; y <= 60; y += 10)
    for (int x = 80; x <= 120; x += 10)
      lines.push_back(std::to_string(n++) + "," + std::to_string(x) + "," + std::to_string(y) + ",100," +
                      (x == 100 ? "CL" : "GL"));
  ui.openAnswer = root / "home" / "survey.csv";
  sys::writeLines(*ui.openAnswer, lines);
  walk.through<tostavi::frmTostn>("frmTostn", [](tostavi::frmTostn& w) {
    w.btnFlselect->press();
    ASSERT_TRUE(w.cmdCreate->isEnabled());
    w.cboRem->setText("CL");
  });
}

}  // namespace
