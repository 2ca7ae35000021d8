/*
 * Shows two opening windows in turn and then hands over to the login window. The first displays
 * the title and version until its two-second timer unloads it and opens the second. That one lists
 * what the program does and how to use it, while a fast timer swings a prompt from side to side
 * and recolours the heading. The prompt and the OK button stay hidden until a slower timer fires
 * after two seconds. OK then stops both timers, unloads the window and opens the login.
 */
#include "fieldbook/frmsplash.h"

#include <QFont>
#include <QPalette>
#include <chrono>
#include <cmath>

#include "fieldbook/twips.h"
#include "shared/windows/login_window.h"

namespace fieldbook {

namespace {

forms::Label* placed(forms::Label* l, int leftTwips, int topTwips, int widthTwips, int heightTwips = 285) {
  l->setGeometry(px(leftTwips), px(topTwips), px(widthTwips), px(heightTwips));
  return l;
}
}  // namespace

// --- version screen --------------------------------------------------------------------------

frmSplash::frmSplash() {
  setCaption("Lendrik");
  setWindowFlags(Qt::SplashScreen);
  const char* lines[] = {"Lendrik", "Level Field Book", "Road Survey and Design Suite"};
  int top = 600;
  for (const char* t : lines) {
    auto* l = lblTitle.add(placed(new forms::Label(t, body()), 600, top, 5400, 560));
    QFont f = l->font();
    // top doubles as the line marker: the titles stand at 600, 1200 and 1800, so only the first is
    // large and bold.
    f.setPointSize(top == 600 ? 20 : 12);
    f.setBold(top == 600);
    l->setFont(f);
    top += 600;
  }
  lblVer = placed(new forms::Label("", body()), 600, 2600, 5400);
  Timer1 = new forms::Timer(this);
  Timer1->setInterval(2000);
  Timer1->onTimer = [this] { Timer1_Timer(); };
  resize(px(7200), px(3600));
}

void frmSplash::formLoad() {
  lblVer->setCaption("Version " + std::to_string(ROAD_VERSION_MAJOR) + "." +
                     std::to_string(ROAD_VERSION_MINOR) + "." + std::to_string(ROAD_VERSION_PATCH));
}

void frmSplash::Timer1_Timer() {
  // Stopped first, so that the timer cannot fire again while the window is being unloaded.
  Timer1->setEnabled(false);
  forms::unload(*this);
  forms::get<frmStart>().showModeless();
}

// --- information screen ----------------------------------------------------------------------

void SwingingLine::step() {
  // The move comes before the edge tests, so the line turns on the step that reaches the edge:
  // from 3800 it goes on to 3825 and turns, from 1025 it reaches 1000 and turns.
  left += rightward ? 25 : -25;
  if (left > 3800) rightward = false;
  if (left <= 1000) rightward = true;
}

frmStart::frmStart() {
  setCaption("Lendrik - Level Field Book");
  const char* lines[] = {
      "Lendrik - Level Field Book",
      "Type a levelling field book straight into the grid:",
      "chainage, offset (left, centre or right) and the staff readings,",
      "back sight, intermediate sight and fore sight.",
      "Cal reduces the whole book by the height-of-instrument method.",
      "Field books are kept in .grl files beside your survey data;",
      "every save keeps the earlier file as a .bak backup.",
      "The reduced levels go to a road project of the road design program.",
      "The login password is the one of the road design program.",
      "Keys: L left, R right, P change point, * next chainage.",
  };
  int top = 240;
  for (const char* t : lines) {
    lbl.add(placed(new forms::Label(t, body()), 480, top, 7000));
    top += 330;
  }
  QFont f = lbl[0].font();
  f.setBold(true);
  f.setPointSize(14);
  lbl[0].setFont(f);
  // The larger heading starts higher and is taller than the other lines: 120 plus 450 ends at 570,
  // just where the second line begins (240 + 330).
  lbl[0].setGeometry(px(480), px(120), px(7000), px(450));
  Label1 = placed(new forms::Label("Read the lines above, then press OK.", body()), 480, top + 120, 7000);
  lbl2 = placed(new forms::Label("Click OK to proceed ...", body()), line_.left, top + 600, 2400);
  cmdOK = new forms::CommandButton("OK", body());
  cmdOK->setGeometry(px(6000), px(top + 1100), px(1200), px(400));
  cmdOK->setDefault(true);
  lbl2->setVisible(false);
  cmdOK->setVisible(false);
  tim = new forms::Timer(this);
  tim->setInterval(2000);
  tim->onTimer = [this] { tim_Timer(); };
  Timer1 = new forms::Timer(this);
  Timer1->setInterval(25);
  Timer1->onTimer = [this] { Timer1_Timer(); };
  cmdOK->onClick = [this] { cmdOK_Click(); };
  resize(px(8000), px(top + 1800));
}

void frmStart::formLoad() { line_.rightward = true; }

void frmStart::tim_Timer() {
  lbl2->setVisible(true);
  cmdOK->setVisible(true);
}

void frmStart::Timer1_Timer() {
  random_.seed(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  line_.step();
  lbl2->move(px(line_.left), lbl2->y());
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // unit gives values from 0 up to but not including 1, so rounding keeps each colour part within
  // 0 to 255; 0.5 becomes 128.
  auto channel = [&] { return static_cast<int>(std::lround(unit(random_) * 255)); };
  int r = channel(), g = channel(), b = channel();
  QPalette p = lbl[0].palette();
  p.setColor(QPalette::WindowText, QColor(r, g, b));
  lbl[0].setPalette(p);
}

void frmStart::cmdOK_Click() {
  // Both timer actions work on this window's labels, so they are stopped before it is unloaded.
  tim->setEnabled(false);
  Timer1->setEnabled(false);
  forms::unload(*this);
  forms::get<sharedwin::frmLogin>().showModeless();
}

}  // namespace fieldbook
