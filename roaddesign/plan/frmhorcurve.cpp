// frmHorCurve: layout, loading with the seeding from the plan, Calculate, the hand-over, the
// record commands and the edit mode.
#include "roaddesign/plan/frmhorcurve.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/forms/ui.h"
#include "roaddesign/plan/frmplan.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

using forms::CommandButton;
using forms::Label;
using forms::TextBox;

namespace {

constexpr int kWidthTwips = 10515, kHeightTwips = 6465;

// The key filter of the numeric boxes: digits, backspace and one decimal point.
void numericKeys(TextBox* t) {
  t->onKeyPress = [t](int& k) { k = road::objG2().tXtN(static_cast<std::int16_t>(k), t->text()); };
}

}  // namespace

frmHorCurve::frmHorCurve() {
  setCaption("Horizontal Curve Design.");
  buildLayout();
  wireHandlers();
  resize(forms::twipsToPixels(kWidthTwips), forms::twipsToPixels(kHeightTwips));
}

std::function<void(const plan::CurveHandOver&)>& frmHorCurve::designTableHook() {
  static std::function<void(const plan::CurveHandOver&)> h;
  return h;
}

void frmHorCurve::buildLayout() {
  auto* outer = new QGridLayout(body());
  outer->setContentsMargins(8, 6, 8, 6);
  outer->setHorizontalSpacing(18);

  // The curve's data.
  auto* in = new QGridLayout;
  in->setVerticalSpacing(4);
  outer->addLayout(in, 0, 0);
  int row = 0;
  auto input = [&](const char* caption, TextBox*& box) {
    in->addWidget(new Label(caption, body()), row, 0);
    box = new TextBox(body());
    box->setFixedWidth(90);
    in->addWidget(box, row++, 1);
  };
  input("Curve Number:", txtCNo);
  input("Radius of Curve(Rc) :", txtRadius);
  input("Back Bearing of Previous Line :", txtFB1);
  input("Fore Bearing of Next Line :", txtFB2);
  input("Design Speed (V) Km/hr.:", txtV);
  input("Apex Chainage", txtApexChn);
  input("CarriageWay Width", txtRW);
  input("Normal Camber", txtNCam);
  chkLsFormula = new forms::CheckBox("Check Ls=2.15*V*V/R also", body());
  chkLsFormula->setValue(1);
  in->addWidget(chkLsFormula, row++, 0, 1, 2);
  auto* calc = new QHBoxLayout;
  cmdcal = new CommandButton("&Calculate", body());
  cmdDesign = new CommandButton("Design Table", body());
  cmdDesign->setVisible(false);
  calc->addWidget(cmdcal);
  calc->addWidget(cmdDesign);
  calc->addStretch(1);
  in->addLayout(calc, row++, 0, 1, 2);
  in->setRowStretch(row, 1);

  // The results.
  auto* out = new QGridLayout;
  out->setVerticalSpacing(3);
  out->setHorizontalSpacing(8);
  outer->addLayout(out, 0, 1);
  row = 0;
  auto result = [&](const char* caption, Label*& value, bool shown = true) {
    auto* c = new Label(caption, body());
    value = new Label({}, body());
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setMinimumWidth(100);
    out->addWidget(c, row, 0);
    out->addWidget(value, row++, 1);
    c->setVisible(shown);
    value->setVisible(shown);
  };
  result("Total Deviation Angle :", lblAngle);
  result("Transition Length (Ls) :", lblLs);
  result("Shift (S) :", lblS);
  result("Tangent Distance (Ts) :", lblTs);
  result("Apex Distance (Es) :", lblEs);
  result("Angle of Fraction (\xC3\xB8) :", lblThita);
  result("Deviation angle(DeltaC) :", lblDc);
  result("Length of Circular Arc (Lc) :", lblLc);
  result("Dist. betn. TanPt. to PtOfCurve(K) :", lblK);
  // Nothing reads the transition's end point or the ending chainage along the curve on screen.
  result("Xc :", lblXc, false);
  result("Yc :", lblYc, false);
  result("Starting Chainage :", lblSC);
  result("Ending Chainage :", lblEC);
  result("New Ending Chn. :", lblNC, false);
  out->setRowStretch(row, 1);

  // The record commands: New, Edit, Del, Close or Save, Cancel at one place; the moves.
  auto* bar = new QHBoxLayout;
  outer->addLayout(bar, 1, 0, 1, 2);
  auto* place = new QGridLayout;
  bar->addLayout(place);
  auto frame = [this](forms::Frame*& f,
                      std::initializer_list<std::pair<CommandButton**, const char*>> buttons) {
    f = new forms::Frame({}, body());
    auto* l = new QHBoxLayout(f);
    l->setContentsMargins(4, 2, 4, 2);
    for (auto [b, caption] : buttons) l->addWidget(*b = new CommandButton(caption, f));
  };
  frame(fraNEDX, {{&cmdNew, "&New"}, {&cmdEdit, "&Edit"}, {&cmdDel, "&Del"}, {&cmdexit, "&Close"}});
  frame(fraSc, {{&cmdSave, "&Save"}, {&cmdCancel, "&Cancel"}});
  place->addWidget(fraNEDX, 0, 0, Qt::AlignLeft);
  place->addWidget(fraSc, 0, 0, Qt::AlignLeft);
  bar->addStretch(1);
  fraRec = new forms::Frame({}, body());
  auto* rl = new QHBoxLayout(fraRec);
  rl->setContentsMargins(4, 2, 4, 2);
  for (const char* caption : {"|<", "<", ">", ">|"}) {
    auto* b = cmdRec.add(new CommandButton(caption, fraRec));
    b->setFixedWidth(40);
    rl->addWidget(b);
  }
  bar->addWidget(fraRec);
}

void frmHorCurve::wireHandlers() {
  cmdcal->onClick = [this] { cmdcal_Click(); };
  cmdDesign->onClick = [this] { cmdDesign_Click(); };
  cmdDesign->setEnabled(static_cast<bool>(designTableHook()));
  cmdNew->onClick = [this] { cmdNew_Click(); };
  cmdEdit->onClick = [this] { cmdEdit_Click(); };
  cmdDel->onClick = [this] { cmdDel_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdexit->onClick = [this] { cmdexit_Click(); };
  cmdRec.bind(&CommandButton::onClick, [this](int Index) { cmdRec_Click(Index); });
  for (TextBox* t : {txtFB1, txtFB2, txtNCam, txtRadius, txtV}) numericKeys(t);
  // What the last calculation was made from: a change asks for a new one before a hand-over.
  for (TextBox* t : {txtRadius, txtFB1, txtFB2, txtV, txtApexChn})
    t->onChange = [this] {
      current_ = false;
      shownUnchanged_ = false;
    };
}

void frmHorCurve::formLoad() {
  try {
    plan::openCurveTable(road::DbRoad, road::RsHCur);
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  seedFromPlan();
  try {
    if (road::RsHCur.recordCount() > 0) road::RsHCur.moveFirst();
    ShowRec();
  } catch (const std::exception& e) {
    showError(e);
  }
  Dsb();
}

// One record per intermediate apex of the plan as it is stored: the plan window's grid, loaded
// hidden for the purpose when it is closed (and closed again, so that a later project never
// sees this one's plan).
void frmHorCurve::seedFromPlan() {
  try {
    const bool planOpen = forms::isLoaded<frmPlan>();
    frmPlan& p = forms::get<frmPlan>();
    const plan::CurveSeed seed = plan::curveSeed(*p.MSFG, p.txtSpeed->text(), p.txtRadius->text());
    if (!planOpen) forms::unload(p);
    if (!seed.refusal.empty()) {
      forms::ui().msgBox(seed.refusal + " No curve was taken from the plan.");
      return;
    }
    plan::seedCurves(road::DbRoad, road::RsHCur, seed.apexes, seed.speed, seed.radius);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::formActivate() {
  try {
    resize(forms::twipsToPixels(kWidthTwips), forms::twipsToPixels(kHeightTwips));
    frmMain& m = forms::get<frmMain>();
    txtRW->setText(
        plan::carriagewayWidthText(m.txtCamWt[0].text(), m.txtCamWt[1].text(), m.chkMirror->value() == 1));
    txtNCam->setText(m.txtCrgCam[0].text());
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::showError(const std::exception& e) { forms::ui().msgBox(e.what()); }

void frmHorCurve::ShowRec() {
  try {
    dao::Recordset& rs = road::RsHCur;
    if (!rs.isOpen() || rs.recordCount() == 0) return;
    if (rs.bof()) {
      forms::ui().msgBox("This is First Record..");
      return;
    }
    if (rs.eof()) {
      forms::ui().msgBox("This is Last Record..");
      return;
    }
    const plan::CurveRecordTexts r = plan::readCurveRecord(rs);
    txtCNo->setText(r.CNo);
    txtRadius->setText(r.Rads);
    txtApexChn->setText(r.Apex);
    lblSC->setCaption(r.Chn1);
    lblEC->setCaption(r.Chn2);
    lblNC->setCaption(r.Chn3);
    txtFB1->setText(r.BB);
    txtFB2->setText(r.FB);
    txtV->setText(r.Sped);
    lblAngle->setCaption(r.Delt);
    lblLs->setCaption(r.Ls);
    lblS->setCaption(r.S);
    lblTs->setCaption(r.Ts);
    lblEs->setCaption(r.Es);
    lblThita->setCaption(r.Aof);
    lblDc->setCaption(r.Dc);
    lblLc->setCaption(r.Lc);
    lblK->setCaption(r.K);
    // Another curve is on screen: the last calculation is not its, and it saves as it is shown.
    current_ = false;
    shownUnchanged_ = true;
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::Enb() {
  fraNEDX->setVisible(false);
  fraRec->setVisible(false);
  fraSc->setVisible(true);
  for (TextBox* t : {txtApexChn, txtCNo, txtFB1, txtFB2, txtNCam, txtRadius, txtRW, txtV})
    t->setEnabled(true);
  cmdcal->setVisible(true);
}

void frmHorCurve::Dsb() {
  fraNEDX->setVisible(true);
  fraRec->setVisible(true);
  fraSc->setVisible(false);
  for (TextBox* t : {txtApexChn, txtCNo, txtFB1, txtFB2, txtNCam, txtRadius, txtRW, txtV})
    t->setEnabled(false);
  cmdcal->setVisible(false);
}

// A calculation refused: the results of an earlier one do not belong beside the boxes refused, so
// they are emptied and Design Table asks for a calculation; the message, and the box named.
void frmHorCurve::refuseCalculation(const std::string& message, plan::CurveBox box) {
  for (Label* l :
       {lblLc, lblLs, lblS, lblTs, lblEs, lblK, lblXc, lblYc, lblThita, lblDc, lblSC, lblEC, lblNC})
    l->setCaption("");
  current_ = false;
  forms::ui().msgBox(message);
  focusBox(box);
}

void frmHorCurve::cmdcal_Click() {
  // The results on screen are this calculation's from here on, or none.
  shownUnchanged_ = false;
  try {
    plan::CurveInput in = typedBoxes();
    // A box that holds no number to work with is named; the calculation is not tried.
    if (const plan::CurveBoxesRefusal why = plan::typedBoxesRefusal(in); why.box != plan::CurveBox::None) {
      lblAngle->setCaption("");
      refuseCalculation(why.message, why.box);
      return;
    }
    const plan::CurveDesign d = plan::designCurve(in);
    lblAngle->setCaption(d.deviationText);
    if (!d.ok()) {
      refuseCalculation(plan::refusalMessage(d.refusal),
                        d.refusal == plan::CurveRefusal::Speed       ? plan::CurveBox::Speed
                        : d.refusal == plan::CurveRefusal::Deviation ? plan::CurveBox::Bearings
                                                                     : plan::CurveBox::Radius);
      return;
    }
    const plan::CurveElements& e = d.elements;
    const std::pair<Label*, float> shown[] = {
        {lblLc, e.Lc}, {lblLs, e.Ls}, {lblS, e.S},   {lblTs, e.Ts},     {lblEs, e.Es},
        {lblK, e.K},   {lblXc, e.Xc}, {lblYc, e.Yc}, {lblThita, e.phi}, {lblDc, e.deltaC}};
    for (auto [label, value] : shown) label->setCaption(plan::elementText(value));
    if (txtApexChn->text().empty()) txtApexChn->setText(d.apexChainage);
    lblSC->setCaption(plan::chainageMetresText(d.chainages.start));
    lblEC->setCaption(plan::chainageMetresText(d.chainages.end));
    lblNC->setCaption(plan::chainageMetresText(d.chainages.newEnd));
    cmdDesign->setVisible(true);
    in.apexChainage = d.apexChainage;
    design_ = d;
    input_ = in;
    current_ = true;
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::cmdDesign_Click() {
  try {
    if (!current_) {
      forms::ui().msgBox("Press Calculate 1st...");
      return;
    }
    // The carriageway width and the camber go to the setting-out tables as numbers.
    if (const plan::CurveBoxesRefusal why = plan::handedOnRefusal(txtRW->text(), txtNCam->text());
        why.box != plan::CurveBox::None) {
      forms::ui().msgBox(why.message);
      focusBox(why.box);
      return;
    }
    if (designTableHook()) designTableHook()(plan::handOver(input_, design_, txtRW->text(), txtNCam->text()));
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::cmdNew_Click() {
  try {
    Enb();
    newRecord_ = true;
    txtCNo->setText(plan::nextCurveNumber(road::RsHCur));
    txtRadius->setFocus();
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::cmdEdit_Click() {
  newRecord_ = false;
  Enb();
}

plan::CurveInput frmHorCurve::typedBoxes() const {
  return {txtRadius->text(), txtFB1->text(),     txtFB2->text(),
          txtV->text(),      txtApexChn->text(), chkLsFormula->value() == 1};
}

// The box a refusal names; with none (results not worked out), Calculate.
void frmHorCurve::focusBox(plan::CurveBox box) {
  using plan::CurveBox;
  const std::pair<CurveBox, TextBox*> boxes[] = {
      {CurveBox::Radius, txtRadius},   {CurveBox::Bearings, txtFB1},   {CurveBox::BackBearing, txtFB1},
      {CurveBox::ForeBearing, txtFB2}, {CurveBox::Speed, txtV},        {CurveBox::ApexChainage, txtApexChn},
      {CurveBox::CurveNumber, txtCNo}, {CurveBox::Carriageway, txtRW}, {CurveBox::NormalCamber, txtNCam}};
  for (const auto& [b, t] : boxes)
    if (b == box) {
      t->setFocus();
      return;
    }
  cmdcal->setFocus();
}

plan::CurveRecordTexts frmHorCurve::shownTexts() const {
  return {txtCNo->text(),   txtRadius->text(), txtApexChn->text(), lblSC->caption(), lblEC->caption(),
          lblNC->caption(), txtFB1->text(),    txtFB2->text(),     txtV->text(),     lblAngle->caption(),
          lblLs->caption(), lblS->caption(),   lblTs->caption(),   lblEs->caption(), lblThita->caption(),
          lblDc->caption(), lblLc->caption(),  lblK->caption()};
}

void frmHorCurve::cmdSave_Click() {
  try {
    // The curve number is stored whatever else changed. A record saved as it was shown saves as
    // before; anything else must be what Calculate takes, with the results worked out from the
    // boxes as they stand, and a curve that begins and ends on the road.
    plan::CurveBoxesRefusal why = plan::curveNumberRefusal(txtCNo->text());
    if (why.box == plan::CurveBox::None && !shownUnchanged_) {
      why = plan::curveBoxesRefusal(typedBoxes());
      if (why.box == plan::CurveBox::None && !current_) why = {plan::CurveBox::None, plan::kCalculateFirst};
      if (why.message.empty()) why = {plan::CurveBox::Radius, plan::curveChainagesRefusal(design_.chainages)};
    }
    if (!why.message.empty()) {
      forms::ui().msgBox(why.message + " Nothing was saved.");
      focusBox(why.box);
      return;
    }
    Dsb();
    const bool add = newRecord_ || road::RsHCur.recordCount() == 0;
    plan::writeCurveRecord(road::RsHCur, shownTexts(), add);
  } catch (const std::exception& e) {
    showError(e);
  }
}

void frmHorCurve::cmdCancel_Click() { Dsb(); }

void frmHorCurve::cmdexit_Click() { forms::unload(*this); }

void frmHorCurve::cmdRec_Click(int Index) {
  try {
    dao::Recordset& rs = road::RsHCur;
    if (!rs.isOpen() || rs.recordCount() == 0) {
      forms::ui().msgBox("There is no Records...");
      return;
    }
    switch (Index) {
      case 0:
        if (!rs.bof()) rs.moveFirst();
        break;
      case 1:
        if (rs.bof())
          rs.moveNext();
        else
          rs.movePrevious();
        break;
      case 2:
        if (rs.eof())
          rs.movePrevious();
        else
          rs.moveNext();
        break;
      case 3:
        if (!rs.eof()) rs.moveLast();
        break;
    }
    ShowRec();
  } catch (const std::exception& e) {
    showError(e);
  }
}
