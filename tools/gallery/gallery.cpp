// forms_gallery: one window with every control of the window layer, to look at them on a real
// screen. With a file name argument it saves a picture of the window there and ends.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <string>

#include "platform/forms/controls.h"
#include "platform/forms/gridview.h"
#include "platform/forms/keys.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/qtui.h"
#include "platform/forms/window.h"

namespace {

// The constructor builds and fills the controls, and drawSheet paints the picture box later. The
// controls are given a Qt parent, which deletes them, so these pointers own nothing.
class frmGallery : public forms::Window {
 public:
  forms::FlexGridView* MSFG;
  forms::TextBox* txtChn;
  forms::TextBox* txtPwd;
  forms::Label* lblPath;
  forms::CommandButton* cmdSave;
  forms::CommandButton* cmdCancel;
  forms::CheckBox* chkWC;
  forms::Frame* fraOfs;
  forms::OptionButton* optTy;
  forms::OptionButton* optFx;
  forms::ComboBox* cboScale;
  forms::ListBox* lstChn;
  forms::PictureBox* pic;
  forms::ProgressBar* pbr1;
  forms::TextBox* txtColor;
  forms::UpDown* UpDn;
  forms::TabStrip* SST;
  forms::RichTextBox* rtb;
  forms::Timer* tim;
  forms::Label* lblClock;

  frmGallery() {
    setCaption("Window layer gallery");
    auto* file = addMenu("&File");
    file->addItem("&New/Open");
    file->addItem("&Quary", "Ctrl+Q");
    file->addSeparator();
    file->addItem("E&xit", "Ctrl+X")->onClick = [] { QApplication::quit(); };
    addMenu("&C-Sect")->addItem("&AutoDraw", "F7");

    // Row 0 holds the flex grid across three columns. Row 1 holds the left controls, the list
    // column and the tabs.
    auto* grid = new QGridLayout(body());
    MSFG = new forms::FlexGridView(6, 8, 1, 0, body());
    const char* heads[] = {"Side", "Offset", "G.R.L.", "F.R.L.", "Filing", "Cuting", "Area", "Rem"};
    const int widths[] = {650, 880, 970, 970, 880, 880, 970, 2};
    for (int c = 0; c < 8; ++c) {
      MSFG->setTextMatrix(0, c, heads[c]);
      MSFG->setColWidth(c, widths[c]);
      MSFG->setCellFontBold(0, c, true);
      MSFG->setCellAlignment(0, c, forms::AlignCenterCenter);
    }
    // Tabs part the cells. Each text has seven for the eight columns, so Rem stays blank.
    const char* rows[] = {"Center\t0\t100.25\t101\t0.75\t--\t--", "Left\t2.5\t100.1\t100.93\t0.83\t--\t2.1",
                          "Left\t5\t99.8\t100.88\t1.08\t--\t2.4", "Right\t3\t100.4\t100.91\t0.51\t--\t1.9",
                          "Right\t6\t101.2\t100.86\t--\t0.34\t0.8"};
    // Each pass drops the blank row under the headings and appends a filled one at the end. After
    // five passes the blanks are gone, the rows stand in the order of the array and the count is
    // still 6.
    for (int r = 0; r < 5; ++r) MSFG->removeItem(1), MSFG->addItem(rows[r]);
    // Row 3 is the "Left 5" line, the third text above, as row 0 is the heading.
    for (int c = 0; c < 8; ++c) MSFG->setCellBackColor(3, c, 13158650);
    MSFG->setRow(2);
    MSFG->setCol(2);
    grid->addWidget(MSFG, 0, 0, 1, 3);

    auto* left = new QVBoxLayout;
    txtChn = new forms::TextBox(body());
    txtChn->setText("02-540");
    txtChn->setToolTipText("Type Chainage in 00-000 format. (Like 02-540.)");
    txtPwd = new forms::TextBox(body());
    txtPwd->setPasswordChar("*");
    txtPwd->setText("secret");
    lblPath = new forms::Label("Cha&inage:-", body());
    left->addWidget(lblPath);
    left->addWidget(txtChn);
    left->addWidget(new forms::Label("Password:", body()));
    left->addWidget(txtPwd);
    auto* buttons = new QHBoxLayout;
    cmdSave = new forms::CommandButton("&Save", body());
    cmdCancel = new forms::CommandButton("C&ancel", body());
    // Enter presses the default button and Esc the cancel button.
    cmdSave->setDefault(true);
    cmdCancel->setCancel(true);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    left->addLayout(buttons);
    chkWC = new forms::CheckBox("Work Complete", body());
    chkWC->setValue(1);
    left->addWidget(chkWC);
    fraOfs = new forms::Frame("Offset Increment", body());
    auto* fl = new QVBoxLayout(fraOfs);
    // Both option buttons have the frame as parent, which makes them one group: choosing one
    // clears the other.
    optTy = new forms::OptionButton("Typing", fraOfs);
    optFx = new forms::OptionButton("Fix.", fraOfs);
    optFx->setValue(true);
    fl->addWidget(optTy);
    fl->addWidget(optFx);
    left->addWidget(fraOfs);
    cboScale = new forms::ComboBox(forms::ComboBox::DropDownList, body());
    // The items come before setText, since a list-only combo can show only a text that it holds.
    for (auto* s : {"100", "200", "250", "500"}) cboScale->addItem(s);
    cboScale->setText("200");
    left->addWidget(cboScale);
    grid->addLayout(left, 1, 0);

    auto* mid = new QVBoxLayout;
    lstChn = new forms::ListBox(body());
    // The chainages are added out of order to show the sorting. Sorted as text, 02-540X follows
    // 02-540, and the last index, 4, is 03-020.
    lstChn->setSorted(true);
    lstChn->setMultiSelect(forms::ListBox::Extended);
    for (auto* s : {"02-540", "01-000", "02-540X", "02-100", "03-020"}) lstChn->addItem(s);
    lstChn->setListIndex(lstChn->listCount() - 1);
    mid->addWidget(lstChn);
    pbr1 = new forms::ProgressBar(body());
    pbr1->setValue(60);
    mid->addWidget(pbr1);
    auto* colour = new QHBoxLayout;
    txtColor = new forms::TextBox(body());
    UpDn = new forms::UpDown(body());
    // Range and buddy are set before the value, so 7 is within the limits and has a text box to
    // appear in.
    UpDn->setRange(0, 256);
    UpDn->setBuddy(txtColor);
    UpDn->setValue(7);
    colour->addWidget(new forms::Label("Colour:", body()));
    colour->addWidget(txtColor);
    colour->addWidget(UpDn);
    mid->addLayout(colour);
    lblClock = new forms::Label("", body());
    mid->addWidget(lblClock);
    tim = new forms::Timer(this);
    // The label stays empty until the first tick, 200 ms after the timer starts. The handler uses
    // `this`, and the timer is a child of the window, so it does not outlive it.
    tim->onTimer = [this] { lblClock->setCaption("Timer ticks: " + std::to_string(++ticks_)); };
    tim->setInterval(200);
    grid->addLayout(mid, 1, 1);

    SST = new forms::TabStrip(body());
    // addTab returns the page to fill. Only the first page gets controls; the other two are there
    // for their tabs.
    auto* p0 = SST->addTab("Filling");
    SST->addTab("Slush");
    SST->addTab("Soil");
    auto* pl = new QVBoxLayout(p0);
    pic = new forms::PictureBox(p0);
    pic->setMinimumSize(260, 150);
    pl->addWidget(pic);
    rtb = new forms::RichTextBox(p0);
    rtb->setText("Help text: press F8 for crossing points,\nF12 to change the grid's font size.");
    rtb->setMaximumHeight(60);
    pl->addWidget(rtb);
    grid->addWidget(SST, 1, 2);
    resize(1000, 640);
  }

  // Drawing waits for activation, when the layout has given the picture box its real size, which
  // the constructor does not know yet.
  void formActivate() override { drawSheet(); }

  void drawSheet() {
    pic->resize(pic->size());
    pic->setBackColor(forms::rgb(255, 255, 255));
    // Sets the units for the drawing calls below, so it must come first: x runs 0 to 30 from the
    // left and y runs 0 to 22.7 downwards. The box then leaves a margin of 0.1 on every side.
    pic->scale(0, 0, 30, 22.7);
    pic->box(0.1, 0.1, 29.9, 22.6, forms::rgb(100, 0, 0));
    pic->line(2, 16, 28, 16, forms::rgb(0, 0, 0));
    const double g[][2] = {{3, 12}, {8, 10.5}, {13, 9}, {18, 10}, {23, 8.5}, {27, 11}};
    // Joins each point to the next, giving five lines for six points. The 6 must follow the number
    // of rows in `g`, or the loop reads past its end or leaves points out.
    for (int i = 0; i + 1 < 6; ++i)
      pic->line(g[i][0], g[i][1], g[i + 1][0], g[i + 1][1], forms::rgb(0, 128, 0));
    pic->circle(15, 6, 1.5, forms::rgb(0, 0, 200));
    // print has no position of its own and starts at currentX, currentY.
    pic->currentX = 11;
    pic->currentY = 18;
    pic->print("CROSS SECTION");
  }

 private:
  int ticks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Needs the QApplication above it and must be there before the first window is made.
  forms::QtUi qtUi;
  forms::setAppTitle("Gallery");
  auto& w = forms::get<frmGallery>();
  w.show();
  if (argc > 1) {
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The wait gives the window time to be laid out and shown. `out` is captured by value because
    // it is gone once this block ends, well before the timer fires; `w` refers to the loaded form,
    // which lives until it is unloaded.
    QTimer::singleShot(600, [&w, out] {
      // Drawn again here, so the saved picture has the sheet even if the window was never
      // activated.
      w.drawSheet();
      w.grab().save(out);
      // `w` must not be used after this line, so the picture is saved first.
      forms::unloadAll();
      QApplication::quit();
    });
  }
  const int rc = app.exec();
  // Serves the run without a file name, where closing the window or Exit ends exec(). The forms
  // must go while the QApplication still exists.
  forms::unloadAll();
  return rc;
}
