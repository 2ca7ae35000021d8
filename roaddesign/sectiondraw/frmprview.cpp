/*
 * Shows the main window's section as a sheet that can be zoomed, panned, edited by dragging and
 * plotted. A redraw goes through Prev, which collects the grid and boxes of frmMain, has
 * previewSheet lay them out, and plays the result on pic. The picker gets the same segments: the
 * mouse handlers feed it, showPick carries its view back to the widgets, and a release writes the
 * moved reading into the main window's grid, from which the next redraw starts. The layout depends
 * on the size of pic and on PrvFnt, so both have to be set before redraw is called.
 */
#include "roaddesign/sectiondraw/frmprview.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/forms/keys.h"
#include "platform/forms/printing.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "roaddesign/fitting/ground.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/project.h"
#include "roaddesign/sectiondraw/sheetprint.h"
#include "roaddesign/sectiondraw/working.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"
#include "shared/project/layout.h"

using forms::CheckBox;
using forms::CommandButton;
using forms::Label;

namespace {

constexpr const char* kSettingsFile = "Prv.ini";
// cmdClose_Click writes one of these two words as the settings file's line, and backgroundSetting
// compares that line with the first of them, so the two methods must keep using the same
// constants.
constexpr const char* kBackgroundOff = "Pelorin";
constexpr const char* kBackgroundOn = "Dovesk";
constexpr int kViewWidth = 900, kViewHeight = 640;

void report(const std::exception& e) { forms::ui().msgBox(e.what()); }

// The project's first three descriptions: name of work, sub-division, division.
std::array<std::string, 3> titleBlock() {
  // Descriptions that do not exist stay empty. With two records the second moveNext reaches the
  // end and t[2] is left as it is. The shared recordset's position is moved by this.
  std::array<std::string, 3> t;
  dao::Recordset& rs = road::RsDddd;
  if (rs.recordCount() == 0) return t;
  rs.moveFirst();
  t[0] = road::projectLine(road::objG2().IsN(rs, "dddd").toText());
  for (size_t i = 1; i < 3; ++i) {
    if (rs.eof()) break;
    rs.moveNext();
    if (rs.eof()) break;
    t[i] = road::projectLine(road::objG2().IsN(rs, "dddd").toText());
  }
  return t;
}

sectiondraw::SheetInput sheetInput(const frmMain& m, forms::FlexGrid& G) {
  sectiondraw::SheetInput in;
  in.rows = sectiondraw::gridRowsOf(G);
  in.datum = m.txtDtm->text();
  in.scale = m.cboScale->text();
  in.templateX = m.txtTmpl->text();
  in.keepDistance = m.chkDist->value();
  in.distance = m.txtDist->text();
  in.chainage = m.txtChn->text();
  // Stands when no option button is set; otherwise the index of the set button replaces it, so the
  // order of optArea's buttons is the numbering of the area options.
  in.areaOption = 3;
  for (int k = 0; k < m.optArea.count(); ++k)
    if (m.optArea[k].value()) in.areaOption = k;
  in.digits = m.cboDigit->text();
  in.fillWord = m.txtFillTxt->text();
  in.noNilQty = m.chkNilQty->value();
  in.labels = {m.lblFL->caption(), m.lblFR->caption(), m.lblFT->caption(),
               m.lblCL->caption(), m.lblCR->caption(), m.lblCT->caption()};
  return in;
}

}  // namespace

frmPrview::frmPrview() {
  setCaption("Preview");
  auto* outer = new QHBoxLayout(body());

  pic2 = new forms::PictureBox(body());
  pic2->setFixedSize(kViewWidth, kViewHeight);
  pic2->setCursor(Qt::CrossCursor);
  outer->addWidget(pic2);
  // pic is a child of pic2, which has a fixed size and serves as the viewport: panning moves pic
  // inside it, and zooming resizes pic alone.
  pic = new forms::PictureBox(pic2);
  pic->setBackColor(forms::rgb(255, 255, 255));
  pic->setForeColor(0);
  pic->setCursor(Qt::CrossCursor);
  setPictureSize(kViewWidth, kViewHeight);
  // The tip and the marker are children of pic, so their positions are sheet positions and they
  // travel with the sheet when it is panned.
  lTip = new Label({}, pic);
  lTip->setAutoFillBackground(true);
  lTip->setVisible(false);
  s1 = new forms::Shape(pic);
  s1->resize(7, 7);
  s1->setVisible(false);

  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  chkBKG = new CheckBox("With Background Graph", body());
  chkBKG->setValue(1);
  chkUPto = new CheckBox("Up to Max RL.", body());
  chkUPto->setValue(1);
  cmdP = new CommandButton("Zoom +", body());
  cmdP->setToolTipText("Zoom in");
  cmdM = new CommandButton("Zoom -", body());
  cmdM->setToolTipText("Zoom out");
  cmdO = new CommandButton("Orgn", body());
  cmdPa = new CommandButton("Pan", body());
  cmdPa->setToolTipText("Drag the sheet with the left button (Esc ends)");
  cmdChk = new CommandButton("Check", body());
  cmdSave = new CommandButton("Save", body());
  cmdClose = new CommandButton("&Close", body());
  lblOrtho = new Label("Ortho ON", body());
  lblOrtho->setFrameShape(QFrame::NoFrame);
  lblCo = new Label({}, body());
  cmdShowPrint = new CommandButton("&Plot", body());
  for (QWidget* w : std::initializer_list<QWidget*>{chkBKG, chkUPto, cmdP, cmdM, cmdO, cmdPa, cmdChk, cmdSave,
                                                    cmdClose, lblOrtho, lblCo, cmdShowPrint})
    side->addWidget(w);

  f1 = new forms::Frame("Printer Setting", body());
  auto* fl = new QVBoxLayout(f1);
  f2 = new forms::Frame("Orientation :", f1);
  auto* f2l = new QVBoxLayout(f2);
  // The order matters: cmdShowPrint_Click takes index 0 for landscape and index 1 for portrait.
  optLand.add(new forms::OptionButton("Land Scape", f2));
  optLand.add(new forms::OptionButton("Portrait", f2));
  for (auto* o : optLand) f2l->addWidget(o);
  fl->addWidget(f2);
  lbl = new Label("Device Name :", f1);
  lblPtrName = new Label({}, f1);
  lblPtrName->setElided(Qt::ElideLeft);  // a long file path keeps its name in view
  cmdPrint = new CommandButton("&OK", f1);
  cmdCancel = new CommandButton("Cancel", f1);
  for (QWidget* w : std::initializer_list<QWidget*>{lbl, lblPtrName, cmdPrint, cmdCancel}) fl->addWidget(w);
  f1->setVisible(false);
  side->addWidget(f1);
  side->addStretch(1);

  // The handlers are attached after the starting values are set, so nothing above can run one of
  // them on a half-built window.
  chkBKG->onClick = [this] { chkBKG_Click(); };
  chkBKG->onKeyPress = [this](int& k) {
    if (k == 'P' || k == 'p') cmdClose_Click();
  };
  chkUPto->onClick = [this] { chkUPto_Click(); };
  cmdP->onClick = [this] { cmdP_Click(); };
  cmdM->onClick = [this] { cmdM_Click(); };
  cmdO->onClick = [this] { cmdO_Click(); };
  cmdPa->onClick = [this] { cmdPa_Click(); };
  cmdChk->onClick = [this] { cmdChk_Click(); };
  cmdSave->onClick = [this] { cmdSave_Click(); };
  cmdClose->onClick = [this] { cmdClose_Click(); };
  pic->onKeyDown = [this](int& k, int shift) { pic_KeyDown(k, shift); };
  pic->onMouseDown = [this](int b, int s, double x, double y) { pic_MouseDown(b, s, x, y); };
  pic->onMouseMove = [this](int b, int s, double x, double y) { pic_MouseMove(b, s, x, y); };
  pic->onMouseUp = [this](int b, int s, double x, double y) { pic_MouseUp(b, s, x, y); };
  pic2->onMouseDown = [this](int b, int s, double x, double y) { pic2_MouseDown(b, s, x, y); };
  pic2->onMouseMove = [this](int b, int s, double x, double y) { pic2_MouseMove(b, s, x, y); };
  lblOrtho->onClick = [this] { lblOrtho_Click(); };
  cmdShowPrint->onClick = [this] { cmdShowPrint_Click(); };
  cmdCancel->onClick = [this] { cmdCancel_Click(); };
  cmdPrint->onClick = [this] { cmdPrint_Click(); };
}

void frmPrview::formLoad() {
  const frmMain& m = forms::get<frmMain>();
  // Copies taken at load: a dash box changed in the main window afterwards does not show in a
  // redraw until the form is loaded again.
  GrdDash = m.chkGLD->value();
  FrmDash = m.chkFLD->value();
  try {
    chkBKG->setValue(backgroundSetting() ? 1 : 0);
  } catch (const std::exception& e) {
    report(e);
    return;
  }
  PrvFnt = 7;
  PanOn = false;
}

// Just an exact match of the first line with kBackgroundOff turns the background off. An absent
// file, an empty one or another text leaves it on.
bool frmPrview::backgroundSetting() {
  auto file = sys::findFile(sys::programFolder(), kSettingsFile);
  std::string first;
  if (file) {
    auto lines = sys::readLines(*file);
    if (!lines.empty()) first = lines.front();
  }
  return first != kBackgroundOff;
}

void frmPrview::formActivate() { redraw(); }

void frmPrview::redraw() { Prev(*forms::get<frmMain>().MSFG); }

// Rebuilds the sheet from G. A refused section empties the sheet, whereas a failure while the
// input is collected returns before anything is cleared, so the earlier sheet stays on view. An
// error reported by previewSheet comes later still: that sheet is played as far as it was laid
// out, and the message follows.
void frmPrview::Prev(forms::FlexGrid& G) {
  frmMain& m = forms::get<frmMain>();
  // A section refused leaves the sheet empty and the window open; the grid keeps what it holds.
  auto refuse = [this](std::string why) {
    sheet_ = {};
    play(sheet_);
    picker_.reset(sheet_.segments);
    forms::ui().msgBox(why + " The section is not previewed.");
  };
  // A section stepped to may hold a reading without a ground level, whose ground the sheet would
  // draw on the datum line with the datum as its G.R.L.
  if (const fitting::GroundRefusal why = m.readingWithoutGround(); why.refused()) {
    refuse(why.message);
    return;
  }
  sectiondraw::SheetInput in;
  try {
    in = sheetInput(m, G);
    in.titles = titleBlock();
  } catch (const std::exception& e) {
    report(e);
    return;
  }
  // A size of 0 cannot be drawn with, so the starting size of formLoad takes its place; formLoad
  // leaves PrvFnt unset when reading the settings file fails.
  if (PrvFnt == 0) PrvFnt = 7;
  in.font = PrvFnt;
  in.background = chkBKG->value() == 1;
  in.upToMax = chkUPto->value() == 1;
  in.dashedGround = GrdDash;
  in.dashedFormation = FrmDash;
  // The current size of pic goes into the layout, which is why the zoom handlers resize it before
  // they redraw.
  in.width = pic->scaleWidth();
  in.height = pic->scaleHeight();
  // The font has to be set before textHeight is asked, since the measured line height is part of
  // the layout's input.
  pic->setFontSize(PrvFnt);
  pic->setFontBold(false);
  in.textLine = pic->textHeight(" 0 ");

  sheet_ = sectiondraw::previewSheet(in);
  // A level or datum no road has (a decimal point missed, a datum pasted far below the ground), or
  // a scale below 1.
  if (!sheet_.refused.empty()) {
    refuse(sheet_.refused);
    return;
  }
  const sectiondraw::SheetState& st = sheet_.state;
  PrvDtm = st.datum;
  CmUnit = st.cm;
  // When the layout reports an error, MUnit and PrvOrg keep the values of the last sheet without
  // one, while PrvDtm and CmUnit already follow the new sheet.
  if (sheet_.error.empty()) {
    MUnit = st.mUnit;
    PrvOrg = {st.originX, st.originY};
  }
  play(sheet_);
  // The mouse handlers convert positions by screen_, so it must be the state of the sheet just
  // played.
  screen_ = st;
  picker_.reset(sheet_.segments);
  // The current cell ends where the reading of the section left it: the last right reading, or
  // the centre when there is none on the right.
  if (G.rows() > 1) {
    const bool right = std::any_of(in.rows.begin(), in.rows.end(), [](const sectiondraw::GridRow& r) {
      return !r.side.empty() && r.side[0] == 'R';
    });
    // With a heading and five readings rows() is 6, so row 5 becomes current; without a right
    // reading it is row 1.
    G.setRow(right ? G.rows() - 1 : 1);
    G.setCol(6);
  }
  if (!sheet_.error.empty()) {
    forms::ui().msgBox(sheet_.error);
    return;
  }
  // Comes last, so that a refused sheet or one with an error adds no record to the file.
  if (sheet_.areaRecord &&
      !sectiondraw::appendAreaRecord(std::filesystem::path(road::PrjPath) / "Area.txt", m.txtChn->text()))
    forms::ui().msgBox("Area.txt of the project folder could not be written.");
}

// Draws the operations in their order, so a later one lies over an earlier one, and then adds the
// segments as line shapes. The segments are kept apart because a drag moves their ends without the
// rest being drawn again.
void frmPrview::play(const sectiondraw::Sheet& s) {
  forms::PictureBox& p = *pic;
  p.cls();
  // showPick pairs shapes and segments by position, so no shape of the former sheet may remain in
  // the list.
  p.clearLines();
  p.setDrawStyle(forms::PictureBox::Solid);
  p.setFontSize(PrvFnt);
  p.setFontBold(false);
  for (const sectiondraw::SheetOp& op : s.ops) {
    switch (op.kind) {
      case sectiondraw::SheetOp::Line:
        p.setDrawStyle(op.dotted ? forms::PictureBox::Dot : forms::PictureBox::Solid);
        p.line(op.x1, op.y1, op.x2, op.y2, op.color);
        break;
      case sectiondraw::SheetOp::Box:
        p.setDrawStyle(forms::PictureBox::Solid);
        p.box(op.x1, op.y1, op.x2, op.y2, op.color);
        break;
      case sectiondraw::SheetOp::Text:
        // A text marked nextLine keeps the currentY that the output before it left; its X is set
        // anew in either case.
        if (!op.nextLine) p.currentY = op.y1;
        p.currentX = op.x1;
        p.setFontBold(op.bold);
        p.print(op.text);
        // Text operations set the weight themselves, but UpText sets none, so a bold title must
        // not leave its weight behind.
        p.setFontBold(false);
        break;
      case sectiondraw::SheetOp::UpText:
        // The cast cuts the fraction off: 12.9 becomes 12.
        VerTxt(static_cast<std::int32_t>(op.x1), static_cast<std::int32_t>(op.y1), op.text);
        break;
    }
  }
  p.setDrawStyle(forms::PictureBox::Solid);
  for (const sectiondraw::Segment& g : s.segments) {
    forms::LineShape* l = p.addLine();
    l->borderColor = p.foreColor();
    l->dotted = g.dotted;
    l->tag = g.tag;
    // Shape indexes start at 1 while readings count from 0, so reading 0 gets index 1.
    l->index = g.reading + 1;
    l->setEnds(g.x1, g.y1, g.x2, g.y2);
  }
}

void frmPrview::VerTxt(std::int32_t X, std::int32_t Y, const std::string& S) {
  pic->printUpward(static_cast<double>(X) - 6, Y, S);
}

void frmPrview::VTxt(std::int32_t X, std::int32_t& Y, const std::string& S) {
  for (const auto& l : sectiondraw::strokeText(X, Y, S, road::fntTbl())) pic->line(l.x1, l.y1, l.x2, l.y2);
}

void frmPrview::chkBKG_Click() {
  // The box is hidden without the background, but it keeps its value and Prev still passes that
  // value on.
  chkUPto->setVisible(chkBKG->value() == 1);
  redraw();
}

void frmPrview::chkUPto_Click() { redraw(); }

// Keeps the exact size beside the whole pixels given to the widget, so that repeated zooming does
// not add up rounding: a width of 818.2 is shown as 818, yet the next zoom step starts from 818.2.
void frmPrview::setPictureSize(float w, float h) {
  picW_ = w;
  picH_ = h;
  pic->resize(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

// Returns false, with the size unchanged, when zoomedPicture offers no further step; the callers
// then leave the font and the sheet alone too.
bool frmPrview::zoom(bool in) {
  const auto next = sectiondraw::zoomedPicture({picW_, picH_}, in);
  if (!next) return false;
  setPictureSize(next->width, next->height);
  return true;
}

void frmPrview::cmdP_Click() {
  if (!zoom(true)) return;
  // The texts grow with the picture: 7 becomes 7.7, and one Zoom - brings it back to about 7.
  PrvFnt = PrvFnt * 1.1f;
  redraw();
}

void frmPrview::cmdM_Click() {
  if (!zoom(false)) return;
  PrvFnt = PrvFnt / 1.1f;
  redraw();
}

void frmPrview::cmdO_Click() {
  // Gives the sheet the size of the viewport again; together with the move to (0, 0) below this
  // undoes both zoom and pan.
  setPictureSize(static_cast<float>(pic2->width()), static_cast<float>(pic2->height()));
  PrvFnt = 0.25f;
  redraw();
  pic->move(0, 0);
}

// Pan mode lasts until Escape is pressed or the middle button is released over the sheet.
// pic_MouseDown calls this as well when the middle button goes down.
void frmPrview::cmdPa_Click() {
  PanOn = true;
  pic->setCursor(Qt::SizeAllCursor);
}

void frmPrview::cmdChk_Click() {
  forms::get<frmMain>().ChkMe();
  redraw();
}

// The section is stored only when its check ran to its end: a half-fitted section is never
// saved over the stored one.
void frmPrview::cmdSave_Click() {
  frmMain& m = forms::get<frmMain>();
  const bool checked = m.ChkMe();
  // Placed before the save so that the sheet shows what the check left in the grid even when
  // nothing is stored.
  redraw();
  if (checked) m.SavMe();
}

void frmPrview::cmdClose_Click() {
  try {
    // A settings file that was found is overwritten where it lies; otherwise one is made in the
    // program folder. If writing fails the window stays open after the message.
    auto found = sys::findFile(sys::programFolder(), kSettingsFile);
    sys::writeLines(found ? *found : sys::programFolder() / kSettingsFile,
                    {chkBKG->value() == 0 ? kBackgroundOff : kBackgroundOn});
  } catch (const std::exception& e) {
    report(e);
    return;
  }
  forms::unload(*this);
}

// Steps to the neighbouring chainage of the main window's list, where up means towards its end.
// With nothing selected the index is -1, so a step up selects entry 0 and a step down reports the
// first section. In an empty list a step up reports the last section, as -1 >= 0 - 1.
void frmPrview::NChn(bool up) {
  frmMain& m = forms::get<frmMain>();
  forms::ListBox& list = *m.lstChn;
  const int was = list.listIndex();
  if (up) {
    if (was >= list.listCount() - 1) {
      forms::ui().msgBox("This Last Section");
      return;
    }
    list.setListIndex(was + 1);
  } else {
    if (was < 1) {
      forms::ui().msgBox("This 1st Section");
      return;
    }
    list.setListIndex(was - 1);
  }
  // Loads the entry just selected, so the selection has to be set before this call.
  m.DoubleClick();
  // A load refused (unsaved changes, edit mode) leaves the grid on its chainage: so is the list.
  const int now = list.listIndex();
  if (now >= 0 && m.txtChn->text() != list.list(now)) list.setListIndex(was);
  redraw();
}

void frmPrview::pic_KeyDown(int& KeyCode, int /*Shift*/) {
  try {
    if (KeyCode == forms::key::Escape) {
      // This ends panning with the left button; a drag with the middle button does not depend on
      // PanOn.
      PanOn = false;
      pic->setCursor(Qt::CrossCursor);
      s1->setVisible(false);
    }
    if (KeyCode == forms::key::PageUp) NChn(true);
    if (KeyCode == forms::key::PageDown) NChn(false);
  } catch (const std::exception& e) {
    report(e);
  }
}

sectiondraw::PickScale frmPrview::pickScale() const {
  const frmMain& m = forms::get<frmMain>();
  sectiondraw::PickScale s;
  s.sheet = screen_;
  s.templateX = vb::Val(m.txtTmpl->text());
  return s;
}

// Carries the picker's view over to the marker, the tip, the coordinate label and the line shapes.
// It has to follow each call that changes the picker, or the sheet would show the state before it.
void frmPrview::showPick() {
  const sectiondraw::PickView& v = picker_.view();
  s1->move(static_cast<int>(std::lround(v.markerLeft)), static_cast<int>(std::lround(v.markerTop)));
  s1->setBorderColor(v.markerColour);
  s1->setVisible(v.markerShown);
  lTip->setCaption(v.tipText);
  // The new caption needs a new size, so the label is fitted before it is placed.
  lTip->adjustSize();
  lTip->move(static_cast<int>(std::lround(v.tipLeft)), static_cast<int>(std::lround(v.tipTop)));
  lTip->setVisible(v.tipShown);
  // An empty text means no new position; the label keeps the last one.
  if (!v.coordinates.empty()) lblCo->setCaption(v.coordinates);
  // The line shapes follow the segments' ends as the drag moves them.
  const auto& lines = pic->lines();
  const auto& segs = picker_.segments();
  // Segment k belongs to shape k because play adds the shapes in segment order. The second bound
  // guards against a list of shapes shorter than the segments.
  for (size_t k = 0; k < segs.size() && k < lines.size(); ++k) {
    const sectiondraw::Segment& g = segs[k];
    forms::LineShape& l = *lines[k];
    if (l.x1 != g.x1 || l.y1 != g.y1 || l.x2 != g.x2 || l.y2 != g.y2) l.setEnds(g.x1, g.y1, g.x2, g.y2);
  }
}

void frmPrview::pic_MouseDown(int Button, int /*Shift*/, double X, double Y) {
  try {
    // Stored for whichever button is pressed, since a pan with the middle or the left button
    // measures its way from this point.
    PicX = vb::CLng(X);
    PicY = vb::CLng(Y);
    if (Button == 4) cmdPa_Click();
    if (Button != 1) return;
    const frmMain& m = forms::get<frmMain>();
    // Column 2 of row 1 is the ground level of the centre reading; a grid with headings alone
    // gives 0.
    const float centre = m.MSFG->rows() > 1 ? static_cast<float>(vb::Val(m.MSFG->textMatrix(1, 2))) : 0.f;
    picker_.press(Button, X, Y, pickScale(), centre);
    showPick();
  } catch (const std::exception& e) {
    report(e);
  }
}

void frmPrview::pic_MouseMove(int Button, int /*Shift*/, double X, double Y) {
  try {
    if (Button == 4 || (Button == 1 && PanOn)) {
      // X and Y are relative to pic, which moves along with the pointer, so PicX and PicY must
      // stay as pressed. With pic at 0, pressed at 100 and the pointer now at 130, it moves to 0 -
      // (100 - 130) = 30, where the pointer is over 100 again.
      pic->move(pic->x() - (PicX - static_cast<int>(std::lround(X))),
                pic->y() - (PicY - static_cast<int>(std::lround(Y))));
      return;
    }
    if (screen_.cm == 0 || screen_.mUnit == 0) return;  // nothing drawn yet
    picker_.move(Button, X, Y, pickScale());
    showPick();
  } catch (const std::exception& e) {
    report(e);
  }
}

void frmPrview::pic_MouseUp(int Button, int /*Shift*/, double /*X*/, double /*Y*/) {
  try {
    if (Button == 4) {
      pic->setCursor(Qt::CrossCursor);
      pic2->setCursor(Qt::CrossCursor);
      PanOn = false;
    }
    frmMain& m = forms::get<frmMain>();
    const road::Checked step = frmMain::roundingStepOf(m.cboRound->text());
    // The picker is released before the rounding step is judged, so the drag ends in any case and
    // a refusal merely discards the writes.
    const auto writes =
        picker_.release(Button, sectiondraw::gridRowsOf(*m.MSFG), static_cast<float>(step.value));
    showPick();
    // A side reading's level is written rounded to the step (the centre's as it is, with no
    // offset written).
    const bool rounded =
        std::any_of(writes.begin(), writes.end(), [](const sectiondraw::CellWrite& w) { return w.col == 1; });
    if (rounded && !step.ok()) {
      // The dragged level would be rounded by a step that is no number: the reading stays where
      // the grid has it, and the sheet shows it there again.
      forms::ui().msgBox(step.refusal + " The reading was not moved.");
      // The redraw reads the unchanged grid and resets the picker, which puts the dragged lines
      // back.
      redraw();
    } else {
      // Changes the main window's grid alone. No redraw is needed, because showPick has already
      // moved the lines.
      for (const sectiondraw::CellWrite& w : writes) m.MSFG->setTextMatrix(w.row, w.col, w.text);
    }
    // The right button closes the window; the settings file keeps what it had.
    if (Button == 2) forms::unload(*this);
  } catch (const std::exception& e) {
    report(e);
  }
}

void frmPrview::lblOrtho_Click() {
  // The frame itself holds the state: flat stands for on, raised for off, and the constructor
  // starts with flat.
  const bool raised = lblOrtho->frameShape() != QFrame::NoFrame;
  if (raised) {
    lblOrtho->setFrameShape(QFrame::NoFrame);
    lblOrtho->setCaption("Ortho ON");
  } else {
    lblOrtho->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lblOrtho->setCaption("Ortho OFF");
  }
  // Compared as text, so a new wording of the caption has to be changed here too.
  picker_.ortho = lblOrtho->caption() != "Ortho OFF";
}

void frmPrview::cmdShowPrint_Click() {
  f1->setVisible(true);
  try {
    const auto choice = forms::ui().choosePrinter();
    if (!choice) return;  // the frame stays with what it showed
    // 2 stands for landscape and 1 for portrait. A cancelled dialog has returned above, so
    // printer_ and the orientation keep the former choice.
    orientation_ = choice->orientation == forms::Orientation::Landscape ? 2 : 1;
    printer_ = *choice;
    lblPtrName->setCaption(choice->device());
    optLand[orientation_ == 2 ? 0 : 1].setValue(true);
  } catch (const std::exception& e) {
    report(e);
  }
}

void frmPrview::cmdCancel_Click() { f1->setVisible(false); }

// The offsets of the section, each written upwards in the distance band of a landscape page
// laid out in centimetres. A failure abandons the job: no half page is sent.
void frmPrview::cmdPrint_Click() {
  std::unique_ptr<QPrinter> printer;
  // Declared after the printer so that it is destroyed first: a QPainter must not outlive the
  // device it paints on.
  QPainter p;
  try {
    const frmMain& m = forms::get<frmMain>();
    // Worked out before a printer is opened, so a template X that cannot be read throws without a
    // job having been started.
    const auto texts = sectiondraw::offsetsPrint(sectiondraw::gridRowsOf(*m.MSFG),
                                                 sectiondraw::templateXOf(m.txtTmpl->text()));
    printer = forms::printerFor(printer_);
    printer->setFullPage(true);
    printer->setPageOrientation(QPageLayout::Landscape);
    if (!p.begin(printer.get())) throw std::runtime_error("The printer could not be started.");
    // Turns dots per inch into dots per centimetre: at 600 dpi this is about 236.2, so x = 10 cm
    // lies at dot 2362.
    const double perCm = printer->resolution() / 2.54;
    QFont font = p.font();
    font.setPointSizeF(8);
    p.setFont(font);
    // Measured for the printer, because the offset below is in printer dots and screen metrics
    // would not fit them.
    const QFontMetricsF fm(font, printer.get());
    for (const sectiondraw::PrintText& t : texts) {
      // Saved and restored for each text, so that every translation and rotation starts from the
      // page's own axes instead of adding to the last.
      p.save();
      p.translate(t.x * perCm, t.y * perCm);
      p.rotate(-90);
      // Centred across on its place: the middle of the letters' height on x.
      p.drawText(QPointF(0, (fm.ascent() - fm.descent()) / 2), QString::fromStdString(t.text));
      p.restore();
    }
    if (!p.end()) throw std::runtime_error("The page could not be sent to the printer.");
    orientation_ = 1;
  } catch (const std::exception& e) {
    // The abort comes before end, since ending the painter first would finish the job and send the
    // page. The painter is not active when begin failed, hence the test.
    if (printer) printer->abort();
    if (p.isActive()) p.end();
    report(e);
  }
}

void frmPrview::pic2_MouseDown(int /*Button*/, int /*Shift*/, double X, double Y) {
  BoxX = vb::CLng(X);
  BoxY = vb::CLng(Y);
}

void frmPrview::pic2_MouseMove(int Button, int /*Shift*/, double X, double Y) {
  // Pans when the pointer is over the viewport beside the sheet. Its coordinates belong to pic2,
  // which stands still, so unlike in pic_MouseMove the start point is renewed after each move;
  // otherwise the whole way would be added again every time.
  if (Button == 4 || (Button == 1 && PanOn)) {
    pic->move(pic->x() - (BoxX - static_cast<int>(std::lround(X))),
              pic->y() - (BoxY - static_cast<int>(std::lround(Y))));
    BoxX = vb::CLng(X);
    BoxY = vb::CLng(Y);
    return;
  }
  // No sheet has set the unit yet, and the division below needs it.
  if (CmUnit == 0) return;
  const double T = vb::Val(forms::get<frmMain>().txtTmpl->text());
  const double x = X / CmUnit, y = Y / CmUnit;
  // Gives the position in sheet centimetres, with the side judged against the centre line: for a
  // template X of 13 and 30 units per centimetre, a pointer at 300 reads "L 10.000".
  lblCo->setCaption(std::string(T > x ? "L " : "R ") + vb::Format(x, "#0.000") + ", " +
                    vb::Format(y, "#0.000"));
}

// Has to run before the main window first calls the hook. The preview is modal, so the main window
// waits while it is open.
void connectPreviewWindow() {
  frmMain::previewWindowHook() = [] { forms::get<frmPrview>().showModal(); };
}
