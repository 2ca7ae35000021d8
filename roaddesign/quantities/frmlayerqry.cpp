#include "roaddesign/quantities/frmlayerqry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <string>
#include <tuple>

#include "platform/forms/ui.h"
#include "roaddesign/levelbooks/alterations.h"
#include "roaddesign/quantities/layerdata.h"
#include "roaddesign/section/layers.h"
#include "roaddesign/section/project.h"
#include "shared/conv/fieldrange.h"
#include "shared/numbers/vb.h"
#include "shared/project/chnlist.h"

using forms::Label;
using forms::TextBox;

namespace {

const char* const kNames[5] = {"B.T.", "B.B.M.", "WBM.1", "WBM.2", "WBM.3"};
const char* const kThickness[4] = {"0.020", "0.075", "0.075", "0.150"};

}  // namespace

frmLayerQry::frmLayerQry() {
  setCaption("Layer Quary");
  QWidget* b = body();
  auto* top = new QGridLayout(b);

  f1 = new forms::Frame("Chainages", b);
  auto* rl = new QGridLayout(f1);
  lbl.add(new Label("From", f1));
  lbl.add(new Label("To", f1));
  cboFrChn = new forms::ComboBox(forms::ComboBox::DropDownCombo, f1);
  cboToChn = new forms::ComboBox(forms::ComboBox::DropDownCombo, f1);
  cboFrChn->setToolTipText("from Where above Changes are Apply");
  cboToChn->setToolTipText("uoto Where above Changes are Apply");
  chkAll = new forms::CheckBox("Take All Chainages", f1);
  rl->addWidget(lbl.at(0), 0, 0);
  rl->addWidget(cboFrChn, 0, 1);
  rl->addWidget(lbl.at(1), 1, 0);
  rl->addWidget(cboToChn, 1, 1);
  rl->addWidget(chkAll, 2, 0, 1, 2);
  top->addWidget(f1, 0, 0);
  lstChn = new forms::ListBox(b);
  top->addWidget(lstChn, 1, 0);

  fraLayer = new forms::Frame("Layers(Top to Bottom)", b);
  auto* g = new QGridLayout(fraLayer);
  // Two heading lines, "Widths" centred over its "Left" and "Right" and every other heading on
  // the line right over its column, each at the foot of its line.
  auto heading = [&](const char* text, int row, int col, int cols, Qt::Alignment across) {
    auto* h = new Label(text, fraLayer);
    h->setAlignment(across | Qt::AlignBottom);
    g->addWidget(h, row, col, 1, cols);
  };
  heading("Widths", 0, 3, 2, Qt::AlignHCenter);
  int col = 2;
  for (const char* h : {"Height", "Left", "Right", "Area", "Color"}) heading(h, 1, col++, 1, Qt::AlignLeft);
  for (int k = 0; k < road::kLayerCount; ++k) {
    const int row = k + 2;
    auto* c = chkLayer.add(new forms::CheckBox(std::to_string(k + 1), fraLayer));
    auto* n = txtLay.add(new TextBox(fraLayer));
    auto* h = txtLyrH.add(new TextBox(fraLayer));
    n->setText(k < 5 ? kNames[k] : "");
    h->setText(k < 4 ? kThickness[k] : "0.300");
    auto* a = lblArea.add(new Label("", fraLayer));
    auto* cr = txtLColor.add(new TextBox(fraLayer));
    cr->setText("256");
    g->addWidget(c, row, 0);
    g->addWidget(n, row, 1);
    g->addWidget(h, row, 2);
    if (k < road::kFullWidthLayer) {
      auto* wl = txtLyrWL.add(new TextBox(fraLayer));
      auto* wr = txtLyrWR.add(new TextBox(fraLayer));
      g->addWidget(wl, row, 3);
      g->addWidget(wr, row, 4);
      wl->setVisible(false);
      wr->setVisible(false);
    } else {
      g->addWidget(new Label("Full Length", fraLayer), row, 3, 1, 2);
    }
    g->addWidget(a, row, 5);
    g->addWidget(cr, row, 6);
    for (QWidget* w : std::initializer_list<QWidget*>{n, h, a, cr}) w->setVisible(false);
  }
  // The frame is as tall as the chainage list beside it: the room its rows leave stays below
  // them, not between the headings and the first row.
  g->setRowStretch(road::kLayerCount + 2, 1);
  top->addWidget(fraLayer, 0, 1, 2, 1);

  auto* buttons = new QHBoxLayout;
  cmdOK = new forms::CommandButton("&OK", b);
  cmdClose = new forms::CommandButton("&Close", b);
  cmdRec = new forms::CommandButton("Records", b);
  cmdClear = new forms::CommandButton("Clear All", b);
  cmdOK->setToolTipText("to Apply above Changes and Close window");
  cmdClose->setToolTipText("to Close Window");
  cmdRec->setToolTipText("to See Records");
  // Buttons without an action of their own.
  cmdRec->setEnabled(false);
  cmdClear->setEnabled(false);
  for (auto* c : {cmdOK, cmdClose, cmdRec, cmdClear}) buttons->addWidget(c);
  top->addLayout(buttons, 2, 0, 1, 2);

  chkLayer.bind(&forms::CheckBox::onClick, [this](int k) { chkLayer_Click(k); });
  txtLyrH.bind(&TextBox::onChange, [this](int k) { txtLyrH_Change(k); });
  txtLyrWL.bind(&TextBox::onChange, [this](int k) { txtLyrWL_Change(k); });
  txtLyrWR.bind(&TextBox::onChange, [this](int k) { txtLyrWR_Change(k); });
  cboFrChn->onLostFocus = [this] { Lst2(); };
  cboToChn->onLostFocus = [this] { Lst2(); };
  // The list shows at once what OK will write.
  chkAll->onClick = [this] { Lst2(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  cmdClose->onClick = [this] { cmdClose_Click(); };
}

void frmLayerQry::formLoad() {
  road::FilChn(road::RsLSect, *cboFrChn, *cboToChn);
  Lst2();
}

void frmLayerQry::Lst2() {
  try {
    const std::vector<std::string> texts = levelbooks::chainageTexts(road::RsLSect);
    auto list = quantities::layerChainages(texts, chkAll->value() == 1, cboFrChn->text(), cboToChn->text());
    if (!list) return;  // nothing at or after the From: the list stays
    lstChn->clear();
    for (const std::string& c : *list) lstChn->addItem(c);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

void frmLayerQry::chkLayer_Click(int k) {
  const bool on = chkLayer[k].value() == 1;
  for (QWidget* w : std::initializer_list<QWidget*>{&txtLay[k], &txtLyrH[k], &lblArea[k], &txtLColor[k]})
    w->setVisible(on);
  if (k < road::kFullWidthLayer) {
    txtLyrWL[k].setVisible(on);
    txtLyrWR[k].setVisible(on);
  }
}

// The window's trap: a box beyond every number (a pasted run of digits) is named with the range
// it takes, and the label keeps what it showed.
void frmLayerQry::area(int k) {
  try {
    lblArea[k].setCaption(road::layerAreaText(txtLyrWL[k].text(), txtLyrWR[k].text(), txtLyrH[k].text()));
  } catch (const std::exception& e) {
    std::string why = e.what();
    const std::tuple<const forms::TextBox*, road::Field, const char*> boxes[] = {
        {&txtLyrH[k], road::Field::DepthHeight, "Height"},
        {&txtLyrWL[k], road::Field::Single, "Left"},
        {&txtLyrWR[k], road::Field::Single, "Right"}};
    for (const auto& [box, kind, name] : boxes) {
      try {
        vb::Val(box->text());
      } catch (const std::exception&) {
        why = road::checkNumber(box->text(), kind, "Layer " + std::to_string(k + 1) + ", " + name).refusal;
        break;
      }
    }
    forms::ui().msgBox(why);
  }
}

void frmLayerQry::txtLyrH_Change(int k) {
  // The full-length layer has no widths here: its area is never worked out.
  if (k == road::kFullWidthLayer)
    lblArea[k].setCaption("0.0");
  else
    area(k);
}

void frmLayerQry::txtLyrWL_Change(int k) {
  txtLyrWR[k].setText(txtLyrWL[k].text());
  area(k);
}

void frmLayerQry::txtLyrWR_Change(int k) { area(k); }

void frmLayerQry::cmdOK_Click() {
  std::array<quantities::LayerRow, quantities::kLayers> rows;
  for (int k = 0; k < quantities::kLayers; ++k) {
    quantities::LayerRow& r = rows[k];
    r.ticked = chkLayer[k].value() == 1;
    r.name = txtLay[k].text();
    r.thickness = txtLyrH[k].text();
    if (k < road::kFullWidthLayer) {
      r.left = txtLyrWL[k].text();
      r.right = txtLyrWR[k].text();
    }
    r.area = lblArea[k].caption();
    r.colour = txtLColor[k].text();
  }
  std::vector<std::string> chainages;
  for (int i = 0; i < lstChn->listCount(); ++i) chainages.push_back(lstChn->list(i));
  try {
    const quantities::LayerFields fields = quantities::layerFields(rows);
    if (!fields.refusal.empty()) {
      forms::ui().msgBox(fields.refusal + " Nothing was changed.");
      focusRefused(fields.refusedLayer, fields.refusedBox);
      return;
    }
    quantities::storeLayers(road::DbRoad, road::RsNLay, chainages, fields.fields);
  } catch (const std::exception& e) {
    road::showFailure(e);
  }
}

// The keys go to the box a refusal named, to be put right; an area is worked out from the
// widths, so its refusal goes to the left width (the height on the full-length row).
void frmLayerQry::focusRefused(int k, const std::string& box) {
  if (k < 0 || k >= quantities::kLayers) return;
  forms::TextBox* to = &txtLyrH[k];
  if (box == "Left" || (box == "Area" && k < road::kFullWidthLayer)) to = &txtLyrWL[k];
  if (box == "Right") to = &txtLyrWR[k];
  if (box == "Color") to = &txtLColor[k];
  if (to->isVisible() && to->isEnabled()) {
    to->setFocus();
    to->selectAll();
  }
}

void frmLayerQry::cmdClose_Click() { forms::unload(*this); }
