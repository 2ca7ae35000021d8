// frmMain: loading and saving the cross-section on screen, the design panels and the pavement
// layers.
#include <QApplication>
#include <QCursor>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "platform/dao/error.h"
#include "platform/forms/error.h"
#include "platform/forms/gridview.h"
#include "platform/forms/keys.h"
#include "platform/forms/ui.h"
#include "roaddesign/fitting/gridops.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/layers.h"
#include "roaddesign/section/panels.h"
#include "roaddesign/section/project.h"
#include "roaddesign/section/savedtexts.h"
#include "roaddesign/section/sectionio.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

using forms::Answer;
using forms::Buttons;
using road::fieldText;
using road::isGiven;

struct frmMain::LoadedSection {
  std::string chn;
  std::optional<road::StoredSection> section;  // nullopt: not stored
};

namespace {

constexpr const char* kNil = "-- Nil --";
constexpr const char* kLayerNames[road::kLayerCount] = {"B.T.", "B.B.M.", "WBM-1", "WBM-2", "WBM-3",
                                                        "",     "",       "",      "",      ""};
constexpr const char* kLayerHeights[road::kLayerCount] = {"0.020", "0.075", "0.075", "0.150", "0.300",
                                                          "0.300", "0.300", "0.300", "0.300", "0.300"};

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

using forms::describe;

void report(const std::exception& e) { forms::ui().msgBox(describe(e)); }

// Runs a handler under the window's error trap: the error's description, and the handler ends.
template <class F>
void trapped(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    report(e);
  }
}

// The bottom layer's area over the formation widths as they are typed: while a width or the
// height is no number by the rule (a run of pasted digits beyond every number) it shows none, and
// says nothing; the Save and the Check name the box and its range.
std::string fullWidthLayerArea(const std::string& left, const std::string& right, const std::string& height) {
  const road::Checked l = road::checkNumber(left, road::Field::Single, {}),
                      r = road::checkNumber(right, road::Field::Single, {}),
                      h = road::checkNumber(height, road::Field::Single, {});
  if (!l.ok() || !r.ok() || !h.ok() || !std::isfinite(static_cast<float>((l.value + r.value) * h.value)))
    return {};
  return road::layerAreaText(left, right, height);
}

// The busy pointer for the time of a load or a save; restored whichever way it ends.
struct BusyPointer {
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

road::SectionTables tables() { return {road::DbRoad, road::RsLSect, road::RsCSect, road::RsNLay}; }

float num(const std::string& text) { return static_cast<float>(vb::Val(text)); }

std::string textOr(const dao::Value& v, const char* otherwise) {
  return isGiven(v) ? fieldText(v) : otherwise;
}

// A grid cell: a number as "#0.00#", any text whose number is 0 as it stands.
std::string cellText(const std::string& text) {
  double v = vb::Val(text);
  return v == 0 ? text : vb::Format(v, "#0.00#");
}

// The design panels, the area labels, the grid and the layers back to the window's defaults,
// so that nothing of a previous chainage remains. Mirror and Total are options of the window
// and stay as they are.
void resetSection(frmMain& w) {
  for (auto* l : {w.lblFL, w.lblCL, w.lblFR, w.lblCR, w.lblFT, w.lblCT, w.lblGL, w.lblGR, w.lblGT})
    l->setCaption("");
  w.txtTW->setText("");
  w.txtLW->setText("");
  w.txtRW->setText("");
  w.chkLG->setValue(1);
  w.chkRg->setValue(1);
  for (int s = 0; s < 2; ++s) {
    w.txtDDrn[s].setText("1");
    w.txtWDrn[s].setText("0.5");
    w.txtGSlp[s].setText("0.5");
    w.txtGOSlp[s].setText("0.5");
    w.txtDGNp[s].setText("0");
  }
  w.chkWC->setValue(0);
  for (auto* t : {w.txtLOft, w.txtLrl, w.txtROft, w.txtRrl}) t->setText("");
  w.chkPer->setValue(1);
  w.chkExCamWt->setValue(0);
  for (int s = 0; s < 2; ++s) {
    w.txtCamWt[s].setText("1.875");
    w.txtCamHt[s].setText("0.09");
    w.txtCamber[s].setText("0.09");
    w.txtCrgCam[s].setText("3");
    w.txtSldCam[s].setText("5");
    w.txtExCamWt[s].setText("1.8");
  }
  w.optN->setValue(true);
  w.cboCut->setText("1.0");
  w.cboFill->setText("2.0");
  for (int k = 0; k < road::kLayerCount; ++k) {
    w.chkLayer[k].setValue(0);
    w.txtLay[k].setText(kLayerNames[k]);
    w.txtLyrH[k].setText(kLayerHeights[k]);
    if (k < road::kFullWidthLayer) {
      w.txtLyrWL[k].setText("");
      w.txtLyrWR[k].setText("");
    }
    w.txtLColor[k].setText("256");
    w.lblArea[k].setCaption("");
  }
  w.Initl();
  w.txtDtm->setText("");
}

void showAreas(frmMain& w, const road::StoredSection& s) {
  float fill = 0, cut = 0;
  auto area = [&](const char* col, forms::Label* l, float& total) {
    dao::Value v = s.field(col);
    if (isGiven(v)) {
      l->setCaption(fieldText(v));
      total += num(fieldText(v));
    } else {
      l->setCaption(kNil);
    }
  };
  area("LfA", w.lblFL, fill);
  area("LcA", w.lblCL, cut);
  area("RfA", w.lblFR, fill);
  area("RcA", w.lblCR, cut);
  auto total = [](forms::Label* l, float t) {
    auto& g = road::objG2();
    l->setCaption(g.Rond(t, 0.01f) == 0 ? std::string(kNil) : vb::CStr(g.Rond(t, 0.001f)));
  };
  total(w.lblFT, fill);
  total(w.lblCT, cut);
}

// The left and right values of a stored section differ on some mirrored pair.
bool asymmetric(const road::StoredSection& s) {
  const char* pairs[][2] = {{"LCam", "RCam"}, {"LCamH", "RCamH"}, {"LCamW", "RCamW"}, {"LExCrW", "RExCrW"}};
  for (auto& p : pairs)
    if (road::sidesDiffer(s.field(p[0]).toDouble(), s.field(p[1]).toDouble())) return true;
  return false;
}

void showPanels(frmMain& w, const road::StoredSection& s) {
  // Mirror and Total would make an asymmetric section symmetric on screen and on the next
  // save; they are cleared so that its values are shown and stored as they are.
  if (asymmetric(s) && w.chkMirror->value() == 1) w.chkMirror->setValue(0);
  if (road::sidesDiffer(s.field("LRW").toDouble(), s.field("RRW").toDouble()) && !w.optWLR->value())
    w.optWLR->setValue(true);

  auto f = [&](const char* c) { return s.field(c); };
  // First run; the order matters, as each assignment runs the box's change handler.
  w.txtExCamWt[0].setText(fieldText(f("LExCrW")));
  w.txtExCamWt[1].setText(fieldText(f("RExCrW")));
  w.chkExCamWt->setValue(fieldText(f("Rem1")).starts_with("T") ? 1 : 0);
  w.txtCamber[1].setText(textOr(f("RCam"), "0.0"));
  w.txtCamber[0].setText(textOr(f("LCam"), "0"));
  w.txtCamHt[1].setText(textOr(f("RCamH"), "0.0"));
  w.txtCamHt[0].setText(textOr(f("LCamH"), isGiven(f("RCamH")) ? "0" : "0.0"));
  w.txtCamWt[1].setText(textOr(f("RCamW"), "0.0"));
  w.txtCamWt[0].setText(textOr(f("LCamW"), isGiven(f("RCamW")) ? "0" : "0.0"));
  w.txtDDrn[0].setText(textOr(f("DrnDep"), "0.0"));
  w.txtDDrn[1].setText(textOr(f("RGD"), isGiven(f("DrnDep")) ? "0" : "0.0"));
  w.txtWDrn[0].setText(textOr(f("DrnWid"), "0.0"));
  w.txtWDrn[1].setText(isGiven(f("RGW")) ? fieldText(f("RGW")) : textOr(f("DrnWid"), "0.0"));
  w.txtGSlp[0].setText(textOr(f("DrnTWid"), "1"));
  w.txtGSlp[1].setText(textOr(f("RGIS"), "1"));
  w.txtGOSlp[0].setText(textOr(f("LGOS"), "1"));
  w.txtGOSlp[1].setText(textOr(f("RGOS"), "1"));
  w.txtDGNp[0].setText(textOr(f("LGDst"), "0"));
  w.txtDGNp[1].setText(textOr(f("RGDst"), "0"));

  // Second run.
  std::string se = f("SElev").isNull() ? std::string() : f("SElev").toText();
  if (se == "L")
    w.optL->setValue(true);
  else if (se == "R")
    w.optR->setValue(true);
  else
    w.optN->setValue(true);  // "N", and a section stored without a choice
  w.txtLW->setText(textOr(f("LRW"), "0.0"));
  w.txtRW->setText(textOr(f("RRW"), "0.0"));
  w.txtTW->setText(vb::CStr(vb::Val(w.txtRW->text()) + vb::Val(w.txtLW->text())));
  w.cboCut->setText(textOr(f("CSlp"), "1.0"));
  w.cboFill->setText(textOr(f("FSlp"), "2.0"));
  w.chkLG->setValue(f("LG").toBool() ? 1 : 0);
  w.chkRg->setValue(f("RG").toBool() ? 1 : 0);
  float lga = num(fieldText(f("LGA"))), rga = num(fieldText(f("RGA")));
  w.lblGL->setCaption(lga != 0 ? vb::Format(lga, "0.00") : kNil);
  w.lblGR->setCaption(rga != 0 ? vb::Format(rga, "0.00") : kNil);
  w.lblGT->setCaption(lga + rga != 0 ? vb::Format(lga + rga, "0.00") : kNil);
  if (f("WC").toBool()) {
    w.txtLOft->setText(textOr(f("LCOft"), "0.0"));
    w.txtROft->setText(textOr(f("RCOft"), "0.0"));
    w.txtLrl->setText(textOr(f("LCRL"), "0.0"));
    w.txtRrl->setText(textOr(f("RCRL"), "0.0"));
    w.chkWC->setValue(1);
  } else {
    for (auto* t : {w.txtLOft, w.txtROft, w.txtLrl, w.txtRrl}) t->setText("");
    w.chkWC->setValue(0);
  }
  if (f("TKPer").toDouble() == 1) {
    w.chkPer->setValue(1);
    w.txtCrgCam[0].setText(fieldText(f("CamPer")));
    w.txtSldCam[0].setText(fieldText(f("ShdPer")));
  } else {
    w.chkPer->setValue(0);
    w.txtCamHt[0].setText(fieldText(f("LCamH")));
    w.txtCamHt[1].setText(fieldText(f("RCamH")));
    w.txtCamber[0].setText(fieldText(f("LCam")));
    w.txtCamber[1].setText(fieldText(f("RCam")));
  }
}

void showReadings(frmMain& w, const road::StoredSection& s) {
  w.Initl();
  std::int32_t low = 32000, high = 0;
  const int n = static_cast<int>(s.readings.size());
  std::vector<std::array<std::string, 7>> cells(n);
  for (int i = 0; i < n; ++i) {
    const road::Reading& r = s.readings[i];
    auto& c = cells[i];
    c[0] = r.side == "C" ? "Centr" : r.side == "L" ? "Left" : r.side == "R" ? "Right" : "";
    c[1] = vb::CStr(r.oft);
    // A stored ground of 0 is none on a reading surveyed or typed, but on a row the program
    // inserted (a meeting point on a sea-level datum) it is ground at 0 m, as the check left it.
    const bool ground = r.grl != 0 || r.calc;
    c[2] = ground ? vb::CStr(r.grl) : "";
    for (float lv : {r.grl, r.frl})
      if (lv > 0 && lv < low) low = static_cast<std::int32_t>(std::floor(lv));
    for (float lv : {r.grl, r.frl})
      if (lv > 0 && lv > high) high = static_cast<std::int32_t>(std::floor(lv));
    c[3] = r.frl != 0 ? vb::CStr(r.frl) : "";
    float d = (r.frl != 0 && ground) ? r.frl - r.grl : 0.0f;
    c[4] = d > 0 ? vb::CStr(d) : "--";
    c[5] = d < 0 ? vb::CStr(-d) : "--";
    c[6] = r.area != 0 ? vb::CStr(r.area) : "--";
  }
  w.MSFG->setVisible(false);
  w.MSFG->setRows(n + 1);
  const bool align = w.chkAlignment->value() == 1;
  for (int i = 1; i <= n; ++i) {
    for (int j = 0; j < 7; ++j) {
      w.MSFG->setTextMatrix(i, j, cellText(cells[i - 1][j]));
      if (j > 0 && s.readings[i - 1].calc) w.MSFG->setCellBackColor(i, j, fitting::kCalcColor);
    }
    w.MSFG->setTextMatrix(i, 7, "");
    if (s.readings[i - 1].calc) w.MSFG->setCellBackColor(i, 7, fitting::kCalcColor);
    if (align)
      w.MSFG->setCellAlignment(i, 1,
                               i == 1                             ? forms::AlignCenterCenter
                               : cells[i - 1][0].starts_with("L") ? forms::AlignLeftCenter
                                                                  : forms::AlignRightCenter);
  }
  w.MSFG->setVisible(true);
  if (high - low < 7) --low;
  road::LowLvl = low;
  road::HighLvl = high;
  w.txtDtm->setText("");
  w.FndDtm();
}

void showLayers(frmMain& w, const road::StoredSection& s) {
  for (int k = 0; k < road::kLayerCount; ++k) w.chkLayer[k].setValue(0);
  if (!s.nlay) return;
  for (int k = 0; k < road::kLayerCount; ++k) {
    std::string L = "L" + std::to_string(k);
    w.chkLayer[k].setValue(s.layerField(L).toBool() ? 1 : 0);
    dao::Value name = s.layerField(L + "n");
    w.txtLay[k].setText(name.isNull() ? std::string() : name.toText());
    w.txtLyrH[k].setText(fieldText(s.layerField(L + "h")));
    if (k < road::kFullWidthLayer) {
      w.txtLyrWL[k].setText(fieldText(s.layerField(L + "wl")));
      w.txtLyrWR[k].setText(fieldText(s.layerField(L + "wr")));
    }
    // The stored area replaces the one the widths' handlers worked out.
    w.lblArea[k].setCaption(fieldText(s.layerField(L + "a")));
    w.txtLColor[k].setText(fieldText(s.layerField(L + "Cr")));
  }
}

// Reads the numbers of the boxes a save stores, each by the one rule; the first box it refuses
// is kept with its refusal, and every number read after it is 0 (nothing is stored then).
class BoxReader {
 public:
  // The number of `text`, held to `range`; the box is named `prefix` + `name` ("Left " and
  // "Gutter Depth/Height"), a name made only for a refusal.
  float number(const std::string& text, const road::FieldRange& range, std::string_view prefix,
               std::string_view name, QWidget* box) {
    if (refused()) return 0;
    const road::Checked c = road::checkNumber(text, range, {});
    if (c.ok()) return static_cast<float>(c.value);
    refusal_ = road::checkNumber(text, range, std::string(prefix) + std::string(name)).refusal;
    box_ = box;
    return 0;
  }
  // A box of the panels: `side` 0 the left box, 1 the right, -1 a box of its own.
  float box(const forms::TextBox& t, road::Field f, std::string_view name, int side = -1) {
    const char* prefix = side == 0 ? "Left " : side == 1 ? "Right " : "";
    return number(t.text(), road::rangeOf(f), prefix, name, const_cast<forms::TextBox*>(&t));
  }
  bool refused() const { return !refusal_.empty(); }
  const std::string& refusal() const { return refusal_; }
  QWidget* refusedBox() const { return box_; }

 private:
  std::string refusal_;
  QWidget* box_ = nullptr;
};

// The LSect row of the section on screen; `centre` is the grid's first reading as Save stores it.
std::vector<std::pair<std::string, dao::Value>> lsectValues(const frmMain& w, const std::string& chn,
                                                            const road::Reading& centre, BoxReader& in) {
  using road::Field;
  std::vector<std::pair<std::string, dao::Value>> v;
  auto put = [&](const char* c, dao::Value x) { v.emplace_back(c, std::move(x)); };
  // A box of a pair: index 0 the left box, 1 the right.
  auto pair = [&](const char* c, const forms::ControlArray<forms::TextBox>& a, int side, const char* name) {
    put(c, in.box(a[side], Field::Single, name, side));
  };
  const bool per = w.chkPer->value() == 1;
  put("Chn", chn);
  put("Grl", centre.grl);
  put("Frl", centre.frl);
  // The area labels are the check's own writing ("-- Nil --" is 0).
  put("LfA", num(w.lblFL->caption()));
  put("RfA", vb::CStr(num(w.lblFR->caption())));
  put("LcA", num(w.lblCL->caption()));
  put("RcA", num(w.lblCR->caption()));
  put("TKPer", per ? 1 : 0);
  if (per) {
    pair("CamPer", w.txtCrgCam, 0, "Camber %");
    pair("ShdPer", w.txtSldCam, 0, "Shoulder %");
  } else {
    pair("CamPer", w.txtCamHt, 0, "Camber Height");
    pair("ShdPer", w.txtCamber, 0, "Shoulder Height");
  }
  pair("LExCrW", w.txtExCamWt, 0, "Existing Carriageway Width");
  pair("RExCrW", w.txtExCamWt, 1, "Existing Carriageway Width");
  put("Rem1", w.chkExCamWt->value() == 1 ? "T" : " ");
  pair("LCam", w.txtCamber, 0, "Shoulder Height");
  pair("RCam", w.txtCamber, 1, "Shoulder Height");
  pair("LCamH", w.txtCamHt, 0, "Camber Height");
  pair("RCamH", w.txtCamHt, 1, "Camber Height");
  pair("LCamW", w.txtCamWt, 0, "Carriageway Width");
  pair("RCamW", w.txtCamWt, 1, "Carriageway Width");
  pair("DrnTWid", w.txtGSlp, 0, "Gutter Inner Side Slope");
  pair("RGIS", w.txtGSlp, 1, "Gutter Inner Side Slope");
  pair("LGOS", w.txtGOSlp, 0, "Gutter Outer Side Slope");
  pair("RGOS", w.txtGOSlp, 1, "Gutter Outer Side Slope");
  put("LGA", num(w.lblGL->caption()));
  put("RGA", num(w.lblGR->caption()));
  pair("LGDst", w.txtDGNp, 0, "Gutter Dist(Gut-OutPt)");
  pair("RGDst", w.txtDGNp, 1, "Gutter Dist(Gut-OutPt)");
  if (w.optN->value())
    put("SElev", "N");
  else if (w.optL->value())
    put("SElev", "L");
  else if (w.optR->value())
    put("SElev", "R");
  pair("DrnDep", w.txtDDrn, 0, "Gutter Depth/Height");
  pair("RGD", w.txtDDrn, 1, "Gutter Depth/Height");
  pair("DrnWid", w.txtWDrn, 0, "Gutter Bottom Width");
  pair("RGW", w.txtWDrn, 1, "Gutter Bottom Width");
  const bool wc = w.chkWC->value() == 1;
  put("WC", wc);
  if (wc) {
    put("LCOft", in.box(*w.txtLOft, Field::Single, "Meeting Point Offset", 0));
    put("RCOft", in.box(*w.txtROft, Field::Single, "Meeting Point Offset", 1));
    put("LCRL", in.box(*w.txtLrl, Field::Level, "Meet RL", 0));
    put("RCRL", in.box(*w.txtRrl, Field::Level, "Meet RL", 1));
  }
  if (w.optWLR->value()) {
    put("LRW", in.box(*w.txtLW, Field::Single, "Formation Width", 0));
    put("RRW", in.box(*w.txtRW, Field::Single, "Formation Width", 1));
  } else {
    const float half = in.box(*w.txtTW, Field::Single, "Total Formation Width") / 2;
    put("LRW", half);
    put("RRW", half);
  }
  put("CSlp", in.number(w.cboCut->text(), road::rangeOf(Field::Single), "", "Slope in Cutting", w.cboCut));
  put("FSlp", in.number(w.cboFill->text(), road::rangeOf(Field::Single), "", "Slope in Filling", w.cboFill));
  put("LG", w.chkLG->value() == 1);
  put("RG", w.chkRg->value() == 1);
  return v;
}

// The layer row: the values shown, a 0 included. An unticked layer keeps its stored values, and
// so does a colour past the drawing colours.
std::vector<std::pair<std::string, dao::Value>> layerValues(const frmMain& w, BoxReader& in) {
  std::vector<std::pair<std::string, dao::Value>> v;
  for (int k = 0; k < road::kLayerCount; ++k) {
    std::string L = "L" + std::to_string(k);
    bool on = w.chkLayer[k].value() == 1;
    v.emplace_back(L, on);
    if (!on) continue;
    // A layer's boxes are named by its row: "Layer 3 Height".
    const std::string row = "Layer " + std::to_string(k + 1) + " ";
    auto box = [&](const forms::TextBox& t, const road::FieldRange& range, const char* what) {
      return in.number(t.text(), range, row, what, const_cast<forms::TextBox*>(&t));
    };
    const road::FieldRange& single = road::rangeOf(road::Field::Single);
    v.emplace_back(L + "n", w.txtLay[k].text());
    v.emplace_back(L + "h", box(w.txtLyrH[k], single, "Height"));
    if (k < road::kFullWidthLayer) {
      v.emplace_back(L + "wl", box(w.txtLyrWL[k], single, "Left Width"));
      v.emplace_back(L + "wr", box(w.txtLyrWR[k], single, "Right Width"));
    }
    // The area label is the frame's own writing, as the area labels of the section are.
    v.emplace_back(L + "a", num(w.lblArea[k].caption()));
    const float colour = box(w.txtLColor[k], section::kLayerColour, "Color");
    if (colour < 257) v.emplace_back(L + "Cr", static_cast<std::int64_t>(vb::CLng(colour)));
  }
  return v;
}

// Leaves the edit and loads the stored section `chn` in place of the one on screen.
void loadStored(frmMain& w, const std::string& chn) {
  if (w.editMode()) w.Dsb();
  w.CorrMade = false;
  const int at = w.lstChn->indexOf(chn);
  if (at < 0) return;
  w.lstChn->setListIndex(at);
  w.DoubleClick();
}

// Stores the section on screen, with its layers when asked. True when it stored.
bool saveSection(frmMain& w, bool withLayers) {
  std::string chn = trimmed(w.txtChn->text());
  if (chn.empty()) {
    forms::ui().msgBox("1st give Chainage...");
    return false;
  }
  // A chainage typed is a chainage text of the road; the one the section was loaded under is its
  // stored name and is saved under it as it stands.
  if (!(w.loaded_ && w.loaded_->chn == chn))
    if (road::Checked c = road::checkChainage(chn, "Chainage"); !c.ok()) {
      forms::ui().msgBox(c.refusal + " Nothing is stored.");
      return false;
    }
  // Every cell and box the save stores is read before anything is asked or written: a text
  // that is not a number of its field is named and nothing is stored.
  section::GridReadings grid = section::readingsToStore(*w.MSFG);
  if (grid.refusal.refused()) {
    w.MSFG->setVisible(true);
    forms::showRefusedCell(*w.MSFG, grid.refusal.row, grid.refusal.col,
                           grid.refusal.message + " Nothing is stored.");
    return false;
  }
  std::vector<road::Reading>& readings = grid.readings;
  if (auto rep = road::repeatedReading(readings)) {
    forms::ui().msgBox("Rows " + std::to_string(rep->first + 1) + " and " + std::to_string(rep->second + 1) +
                       " have the same side and offset; nothing is stored.");
    return false;
  }
  BoxReader in;
  road::SectionToStore s{
      chn, lsectValues(w, chn, readings.empty() ? road::Reading{} : readings.front(), in), {}, std::nullopt};
  if (withLayers) s.nlay = layerValues(w, in);
  if (in.refused()) {
    forms::ui().msgBox(in.refusal() + " Nothing is stored.");
    if (QWidget* box = in.refusedBox(); box->isVisible() && box->isEnabled()) box->setFocus();
    return false;
  }
  s.readings = std::move(readings);
  try {
    road::SectionTables t = tables();
    // Only a user is asked; a batch saves over the stored section without looking for it first.
    if (w.AskUser && road::sectionExists(t, chn)) {
      Answer a = forms::ui().msgBox(chn + " Chainage is allready exists! Do you want to overwrite?",
                                    Buttons::YesNoCancel, forms::Icon::None, "Verify");
      if (a == Answer::No) {
        chn = road::freeDuplicateName(t, chn);
        s.chn = chn;
        s.lsect.front().second = chn;
      } else if (a != Answer::Yes) {
        return false;
      }
    }
    road::GuardedStore g;
    g.wait = w.SaveWait;
    if (w.loaded_ && w.loaded_->chn == chn) g.loaded = &w.loaded_->section;
    auto store = [&] {
      // A batch has its progress window; a Save the user pressed shows that it waits.
      std::optional<BusyPointer> busy;
      if (w.AskUser) busy.emplace();
      return road::storeSection(t, s, g);
    };
    if (store() == road::StoreOutcome::ChangedElsewhere) {
      // A batch leaves the section as stored and names it at the end.
      if (!w.AskUser) return false;
      if (forms::ui().msgBox(chn +
                                 " has been changed since it was loaded, by another program or window. Save "
                                 "this section over it?\n\nNo loads the stored section.",
                             Buttons::YesNo, forms::Icon::Exclamation, "Verify") != Answer::Yes) {
        loadStored(w, chn);
        return false;
      }
      g.loaded = nullptr;
      store();
    }
    w.loaded_ = std::make_shared<frmMain::LoadedSection>(frmMain::LoadedSection{chn, std::move(g.now)});
  } catch (const std::exception& e) {
    w.MSFG->setVisible(true);
    // A run over many sections stops at a save the project file did not take (a full disk, a
    // file made read-only or moved, another program's write): every later one would fail alike.
    if (w.SectionRun) throw;
    auto* d = dynamic_cast<const dao::Error*>(&e);
    if (d && d->number() == dao::err::kFileInUse)
      forms::ui().msgBox(chn + " is not saved. " + d->description());
    else
      report(e);
    return false;
  }
  w.txtChn->setText(chn);
  int at = w.lstChn->indexOf(chn, w.lstChn->listIndex());
  if (at < 0) {
    w.lstChn->addItem(chn);
    at = w.lstChn->newIndex();
  }
  w.lstChn->setListIndex(at);
  w.MSFG->setVisible(true);
  w.Dsb();
  w.CorrMade = false;
  w.LoadFailed = false;
  w.cmdEdit->setEnabled(true);
  return true;
}

}  // namespace

// --- loading ---------------------------------------------------------------------------------

void frmMain::lstChn_DblClick() { DoubleClick(); }

void frmMain::reloadShownChainage() {
  const std::string chn = vb::Trim(txtChn->text());
  const int at = chn.empty() ? -1 : lstChn->indexOf(chn);
  if (at < 0 || editMode()) return;
  lstChn->setListIndex(at);
  lstChn_DblClick();
}

void frmMain::lstChn_KeyDown(int& KeyCode, int /*Shift*/) {
  trapped([&] {
    if (KeyCode == forms::key::Delete)
      cmdDel_Click();
    else if (KeyCode == forms::key::F2)
      cmdRen_Click();
  });
}

void frmMain::lstChn_KeyPress(int& KeyAscii) {
  trapped([&] {
    if (KeyAscii == forms::key::Return) lstChn_DblClick();
    int c = KeyAscii >= 0 && KeyAscii < 256 ? std::tolower(KeyAscii) : KeyAscii;
    if (c == 'd')
      cmdDel_Click();
    else if (c == 'r')
      cmdRen_Click();
    else if (c == 'g')
      txtDtm->setText(std::to_string(road::LowLvl));
  });
}

void frmMain::DoubleClick() {
  MSFG->setVisible(true);
  int index = lstChn->listIndex();
  if (index < 0) return;
  // The check's extensions count from the load of a section.
  ExtendCountL = ExtendCountR = 0;
  if (editMode()) return;
  if (CorrMade && forms::ui().msgBox(
                      "You make corrections & not to check or Save!! Are You sure to See another Chainage???",
                      Buttons::YesNoCancel) != Answer::Yes)
    return;
  CorrMade = false;
  BusyPointer busy;
  std::string name = lstChn->list(index);
  try {
    road::SectionTables t = tables();
    std::optional<road::StoredSection> s = road::readSection(t, name);
    if (!s) {
      forms::ui().msgBox("Not Found");
      lstChn->removeItem(index);
      return;
    }
    resetSection(*this);
    txtChn->setText(name);
    showAreas(*this, *s);
    showPanels(*this, *s);
    showReadings(*this, *s);
    showLayers(*this, *s);
    loaded_ = std::make_shared<LoadedSection>(LoadedSection{name, std::move(s)});
    LoadFailed = false;
    cmdEdit->setEnabled(true);
  } catch (const std::exception& e) {
    // Nothing of the previous chainage stays under a name that did not load, and the half
    // loaded one cannot be edited and saved over the stored section.
    loaded_.reset();
    resetSection(*this);
    txtChn->setText("");
    LoadFailed = true;
    cmdEdit->setEnabled(false);
    MSFG->setVisible(true);
    // A run over many sections stops at a load the project file refuses: every later load
    // would be refused alike.
    if (SectionRun && road::projectFileRefused(e)) throw;
    // A reload that follows a window on its own does not say again the refusal the window has
    // just shown.
    if (!road::refusalShown(e)) report(e);
  }
}

// --- saving ----------------------------------------------------------------------------------

bool frmMain::SavMe() { return saveSection(*this, false); }

void frmMain::cmdSave_Click() {
  trapped([&] {
    if (saveSection(*this, true)) CQty();
  });
}

void frmMain::Clr() {
  trapped([&] {
    if (fitting::clr(*MSFG)) CorrMade = true;
  });
}

// --- design panels ---------------------------------------------------------------------------

void frmMain::chkMirror_Click() {
  trapped([&] {
    forms::ControlArray<forms::TextBox>* mirrored[] = {&txtCamber, &txtCamHt,  &txtCamWt, &txtExCamWt,
                                                       &txtSldCam, &txtCrgCam, &txtMidA};
    bool on = chkMirror->value() == 1;
    for (auto* a : mirrored) (*a)[1].setVisible(!on);
    if (on)
      for (auto* a : mirrored) (*a)[1].setText((*a)[0].text());
  });
}

void frmMain::chkPer_Click() {
  trapped([&] {
    bool on = chkPer->value() == 1;
    for (int s = 0; s < 2; ++s) {
      txtCrgCam[s].setEnabled(on);
      txtSldCam[s].setEnabled(on);
      txtCamHt[s].setEnabled(!on);
      txtCamber[s].setEnabled(!on);
    }
  });
}

void frmMain::chkExCamWt_Click() {
  trapped([&] {
    for (int s = 0; s < 2; ++s) txtExCamWt[s].setEnabled(chkExCamWt->value() == 1);
  });
}

void frmMain::chkMid_Click() {
  trapped([&] {
    for (int s = 0; s < 2; ++s) txtMidA[s].setEnabled(chkMid->value() == 1);
  });
}

void frmMain::chkWC_Click() {
  trapped([&] {
    bool on = chkWC->value() == 1;
    fWC->setVisible(on);
    FSlp->setVisible(!on);
  });
}

void frmMain::optWLR_Click() {
  trapped([&] {
    bool lr = optWLR->value();
    txtLW->setEnabled(lr);
    txtRW->setEnabled(lr);
    txtTW->setEnabled(!lr);
    if (const auto half = road::halfWidthText(txtTW->text())) {
      txtLW->setText(*half);
      txtRW->setText(*half);
    }
  });
}

void frmMain::optWTot_Click() {
  trapped([&] {
    bool tot = optWTot->value();
    txtLW->setEnabled(!tot);
    txtRW->setEnabled(!tot);
    txtTW->setEnabled(tot);
    if (const auto total = road::totalWidthText(txtLW->text(), txtRW->text())) txtTW->setText(*total);
  });
}

void frmMain::txtTW_LostFocus() {
  trapped([&] {
    const auto half = road::halfWidthFm3(txtTW->text());
    if (!half) return;
    txtLW->setText(*half);
    txtRW->setText(*half);
  });
}

void frmMain::cmdTW_Click() {
  trapped([&] {
    auto answer = forms::ui().inputBox("Enter TOP WIDTH of Gutter to Calculate Slopes", "Side Slope", "1.5");
    if (!answer) return;
    // A top width that is no number ("1.5m" is not 1.5) is refused by the box's title.
    const road::Checked c = road::checkNumber(*answer, road::Field::Single, "Side Slope");
    if (!c.ok()) {
      forms::ui().msgBox(c.refusal + " Nothing is changed.");
      return;
    }
    const float t = static_cast<float>(c.value);
    if (t == 0) return;
    road::GutterSlopes g =
        road::gutterSlopes(t, txtWDrn[0].text(), txtWDrn[1].text(), txtDDrn[0].text(), txtDDrn[1].text());
    if (!g.message.empty()) {
      forms::ui().msgBox(g.message);
      return;
    }
    txtGSlp[0].setText(g.left);
    txtGOSlp[0].setText(g.left);
    txtGSlp[1].setText(g.right);
    txtGOSlp[1].setText(g.right);
  });
}

// --- pavement layers -------------------------------------------------------------------------

void frmMain::cmdLayer_Click() {
  trapped([&] {
    fraLayer->setVisible(true);
    fraLayer->raise();
    txtLyrWL[0].setText(road::objG2().Fm3(num(txtCamWt[0].text())));
    txtLyrWR[0].setText(road::objG2().Fm3(num(txtCamWt[1].text())));
    txtLyrWL[1].setText(txtLyrWL[0].text());
    txtLyrWR[1].setText(txtLyrWR[0].text());
  });
}

void frmMain::cmdLyrOK_Click() { fraLayer->setVisible(false); }

void frmMain::cmdLyrCancel_Click() { fraLayer->setVisible(false); }

void frmMain::chkLayer_Click(int Index) {
  trapped([&] {
    bool on = chkLayer[Index].value() == 1;
    txtLay[Index].setVisible(on);
    txtLyrH[Index].setVisible(on);
    lblArea[Index].setVisible(on);
    txtLColor[Index].setVisible(on);
    if (Index < road::kFullWidthLayer) {
      txtLyrWL[Index].setVisible(on);
      txtLyrWR[Index].setVisible(on);
    }
  });
}

void frmMain::txtLyrH_Change(int Index) {
  trapped([&] {
    if (Index < road::kFullWidthLayer)
      lblArea[Index].setCaption(
          road::layerAreaText(txtLyrWL[Index].text(), txtLyrWR[Index].text(), txtLyrH[Index].text()));
    else  // the bottom layer spans the formation widths
      lblArea[Index].setCaption(fullWidthLayerArea(txtLW->text(), txtRW->text(), txtLyrH[Index].text()));
  });
}

void frmMain::txtLyrWL_Change(int Index) {
  trapped([&] {
    txtLyrWR[Index].setText(txtLyrWL[Index].text());
    txtLyrWR_Change(Index);
  });
}

void frmMain::txtLyrWR_Change(int Index) {
  trapped([&] {
    lblArea[Index].setCaption(
        road::layerAreaText(txtLyrWL[Index].text(), txtLyrWR[Index].text(), txtLyrH[Index].text()));
  });
}

// --- wiring ----------------------------------------------------------------------------------

void frmMain::wireSectionHandlers() {
  lstChn->onDblClick = [this] { lstChn_DblClick(); };
  lstChn->onKeyDown = [this](int& k, int shift) { lstChn_KeyDown(k, shift); };
  lstChn->onKeyPress = [this](int& k) { lstChn_KeyPress(k); };
  cmdSave->onClick = [this] { cmdSave_Click(); };

  chkMirror->onClick = [this] { chkMirror_Click(); };
  chkPer->onClick = [this] { chkPer_Click(); };
  chkExCamWt->onClick = [this] { chkExCamWt_Click(); };
  chkMid->onClick = [this] { chkMid_Click(); };
  chkWC->onClick = [this] { chkWC_Click(); };
  optWLR->onClick = [this] { optWLR_Click(); };
  optWTot->onClick = [this] { optWTot_Click(); };
  txtTW->onLostFocus = [this] { txtTW_LostFocus(); };
  cmdTW->onClick = [this] { cmdTW_Click(); };

  // Typing on the left copies to the right while the sides are tied.
  txtCamWt[0].onChange = [this] {
    if (chkMirror->value() == 1) txtCamWt[1].setText(txtCamWt[0].text());
  };
  txtExCamWt[0].onChange = [this] {
    if (chkExCamWt->value() == 1) txtExCamWt[1].setText(txtExCamWt[0].text());
  };
  txtMidA[0].onChange = [this] {
    if (chkMid->value() == 1) txtMidA[1].setText(txtMidA[0].text());
  };

  // Key filters: numeric boxes take digits, Backspace and one ".".
  auto numeric = [](forms::TextBox& t) {
    t.onKeyPress = [&t](int& k) { k = road::objG2().tXtN(static_cast<std::int16_t>(k), t.text()); };
  };
  for (auto* a : {&txtCamWt, &txtExCamWt, &txtMidA, &txtDDrn, &txtWDrn, &txtGSlp, &txtGOSlp, &txtDGNp})
    for (int s = 0; s < 2; ++s) numeric((*a)[s]);
  for (auto* t : {txtTW, txtLW, txtRW, txtLrl, txtRrl}) numeric(*t);
  // The height and percentage boxes: "-" changes the sign of the value.
  for (auto* a : {&txtCamHt, &txtCamber, &txtCrgCam, &txtSldCam})
    for (int s = 0; s < 2; ++s) {
      forms::TextBox& t = (*a)[s];
      t.onKeyPress = [&t](int& k) {
        trapped([&] {
          if (k == '-') t.setText(road::negatedText(t.text()));
          k = road::objG2().tXtN(static_cast<std::int16_t>(k), t.text());
        });
      };
    }
  txtDtm->onKeyPress = [this](int& k) {
    if (k == 'g' || k == 'G') FndDtm();
    k = road::objG2().tXtN(static_cast<std::int16_t>(k), txtDtm->text());
  };
  txtChn->onKeyPress = [this](int& k) {
    if (k == forms::key::Return && MSFG->isEnabled() && MSFG->isVisible()) MSFG->setFocus();
  };
  auto lookUp = [this](forms::TextBox* offset, forms::TextBox* level, bool left) {
    if (level->isEnabled() && level->isVisible()) level->setFocus();
    if (auto v = road::meetingLevel(*MSFG, offset->text(), left)) level->setText(*v);
    if (MSFG->rows() > 1) MSFG->setRow(MSFG->rows() - 1);
  };
  txtLOft->onKeyPress = [this, lookUp](int& k) {
    if (k == forms::key::Return) trapped([&] { lookUp(txtLOft, txtLrl, true); });
  };
  txtROft->onKeyPress = [this, lookUp](int& k) {
    trapped([&] {
      if (k == forms::key::Return)
        lookUp(txtROft, txtRrl, false);
      else if (k == forms::key::Back && txtROft->text().empty() && txtLrl->isEnabled() && txtLrl->isVisible())
        txtLrl->setFocus();
    });
  };

  cmdLayer->onClick = [this] { cmdLayer_Click(); };
  cmdLyrOK->onClick = [this] { cmdLyrOK_Click(); };
  cmdLyrCancel->onClick = [this] { cmdLyrCancel_Click(); };
  chkLayer.bind(&forms::CheckBox::onClick, [this](int i) { chkLayer_Click(i); });
  txtLyrH.bind(&forms::TextBox::onChange, [this](int i) { txtLyrH_Change(i); });
  txtLyrWL.bind(&forms::TextBox::onChange, [this](int i) { txtLyrWL_Change(i); });
  txtLyrWR.bind(&forms::TextBox::onChange, [this](int i) { txtLyrWR_Change(i); });
  // The bottom layer's area follows the formation widths it spans.
  txtLW->onChange = [this] { txtLyrH_Change(road::kFullWidthLayer); };
  txtRW->onChange = [this] { txtLyrH_Change(road::kFullWidthLayer); };

  chkMirror_Click();
  optWLR_Click();
}
