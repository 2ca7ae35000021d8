#include "platform/forms/window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/ui.h"

namespace forms {

namespace {
std::map<std::type_index, QPointer<Window>>& registry() {
  static std::map<std::type_index, QPointer<Window>> r;
  return r;
}
QPointer<Window> lastActive;
}  // namespace

QFont programFont() {
  QFont f("Liberation Sans");
  f.setPointSizeF(8);
  f.setStyleHint(QFont::SansSerif);
  return f;
}

namespace {
class ProgramStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
    switch (m) {
      case PM_LayoutHorizontalSpacing:
      case PM_LayoutVerticalSpacing:
        return 4;
      case PM_LayoutLeftMargin:
      case PM_LayoutTopMargin:
      case PM_LayoutRightMargin:
      case PM_LayoutBottomMargin:
        return 5;
      default:
        return QProxyStyle::pixelMetric(m, o, w);
    }
  }
};
}  // namespace

void useProgramLook() {
  static bool done = false;
  if (done || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  done = true;
  QApplication::setFont(programFont());
  QApplication::setStyle(new ProgramStyle(QStyleFactory::create(QApplication::style()->name())));
}

Window::Window(QWidget* parent) : QWidget(parent, Qt::Window) {
  useProgramLook();
  // The program ends through endProgram and once no window is loaded (see unload), never on Qt's
  // own rule (end once the last window it counts has closed): Qt does not count a window opened
  // from one that has hidden since, so a message box closing over such a window alone asked every
  // window to close, as the close box does, and a window that refused said so in a message box
  // whose closing asked again.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  outer_ = new QVBoxLayout(this);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);
  body_ = new QWidget(this);
  outer_->addWidget(body_);
  setFocusPolicy(Qt::StrongFocus);
}

Window::~Window() = default;

std::string Window::caption() const { return windowTitle().toStdString(); }
void Window::setCaption(std::string_view c) { setWindowTitle(qs(c)); }

void Window::showModal() { ui().runModal(*this); }
void Window::showModeless() { ui().showModeless(*this); }

void Window::setDefaultButton(CommandButton* b) { default_ = b; }
void Window::setCancelButton(CommandButton* b) { cancel_ = b; }

Menu* Window::addMenu(std::string_view caption) {
  if (!menuBar_) {
    menuBar_ = new QMenuBar(this);
    outer_->setMenuBar(menuBar_);
  }
  auto* m = new QMenu(qs(caption), menuBar_);
  menuBar_->addMenu(m);
  auto* menu = new Menu(m);
  // The Menu lives as long as its QMenu.
  QObject::connect(m, &QObject::destroyed, [menu] { delete menu; });
  return menu;
}

void Window::runLoad() {
  if (loaded_) return;
  loaded_ = true;
  formLoad();
}

void Window::keyPressEvent(QKeyEvent* e) {
  routeKeyPress(this, e, *this, false, [this](QKeyEvent* ev) { QWidget::keyPressEvent(ev); });
}
void Window::keyReleaseEvent(QKeyEvent* e) {
  routeKeyRelease(this, e, *this);
  QWidget::keyReleaseEvent(e);
}
void Window::mouseMoveEvent(QMouseEvent* e) {
  QWidget::mouseMoveEvent(e);
  if (onMouseMove)
    onMouseMove(mouseButtonOf(e->buttons()), shiftOf(e->modifiers()), e->position().x() * 15,
                e->position().y() * 15);
}

void Window::closeEvent(QCloseEvent* e) {
  // The close box unloads the window, unless a hook refuses.
  e->ignore();
  if (unloading_) return;
  unload(*this);
}

namespace {
// What a window's title bar and borders take beside its own area.
const QSize kFrameRoom(10, 35);
// The most a window opens at, title and borders included: what a 1366 x 768 screen leaves
// beside a taskbar. A user can still make it larger.
const QSize kLargestWindow(1280, 720);

QSize roomOnScreen(const QWidget& w) {
  QSize room = kLargestWindow;
  if (const QScreen* s = w.screen()) room = room.boundedTo(s->availableGeometry().size());
  return room - kFrameRoom;
}
}  // namespace

void Window::showEvent(QShowEvent* e) {
  // The first time a window shows: one its code did not size opens at its laid-out size as far
  // as a 1366 x 768 screen (and its own screen) has room (Qt's own first size stops at two
  // thirds of the screen, which left the main window's panels scrolling on such a screen).
  if (isWindow() && !property("formsPlaced").toBool()) {
    setProperty("formsPlaced", true);
    if (!testAttribute(Qt::WA_Resized))
      resize(sizeHint().boundedTo(roomOnScreen(*this)).expandedTo(minimumSizeHint()));
  }
  QWidget::showEvent(e);
  if (lastActive != this) {
    lastActive = this;
    formActivate();
  }
}

void Window::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && lastActive != this) {
    lastActive = this;
    formActivate();
  }
}

Window* windowOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* win = dynamic_cast<Window*>(p)) return win;
  return nullptr;
}

namespace detail {
Window* find(std::type_index t) {
  auto& r = registry();
  auto it = r.find(t);
  if (it == r.end()) return nullptr;
  if (!it->second) {
    r.erase(it);
    return nullptr;
  }
  return it->second.data();
}
void add(std::type_index t, Window* w) { registry()[t] = w; }
}  // namespace detail

static void forget(Window* w) {
  auto& r = registry();
  for (auto it = r.begin(); it != r.end(); ++it)
    if (it->second == w) {
      r.erase(it);
      return;
    }
}

// --- the end of a program left without a window -------------------------------------------------

namespace {

struct Ending {
  // While a program has no window loaded: waits for its outermost event loop to turn to wait.
  QMetaObject::Connection watch;
  bool aboutToQuitSeen = false;
  // endProgram has queued the end; `generation` tells it whether a test ended meanwhile.
  bool queued = false;
  unsigned generation = 0;
  // Windows shown modally through a loop of their caller's (see detail::ModalWait).
  int modalWaits = 0;
};
Ending& ending() {
  static Ending e;
  return e;
}

bool anyWindowLoaded() {
  for (const auto& entry : registry())
    if (entry.second) return true;
  return false;
}

void stopWatching() {
  Ending& e = ending();
  if (e.watch) QObject::disconnect(e.watch);
  e.watch = {};
}

// The outermost event loop runs, no loop runs nested in it (a message box's, a modal window's),
// and no window waits modally in a loop of its caller's: nothing is under way but the loop.
bool inOutermostLoop() { return QThread::currentThread()->loopLevel() == 1 && ending().modalWaits == 0; }

// The last window has gone: the program ends as its outermost event loop next turns to wait
// (every handler under way has returned) if no window is loaded then. A window unloaded outside
// any event loop (a test's own call) is not judged, and neither is one unloaded in a run of the
// loop that has ended since: that run is over, and the next one is another program's, or test's.
void watchForNoWindow() {
  Ending& e = ending();
  if (e.watch || e.queued || QThread::currentThread()->loopLevel() == 0) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  if (!e.aboutToQuitSeen) {
    e.aboutToQuitSeen = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { stopWatching(); });
  }
  e.watch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
    if (!inOutermostLoop()) return;
    stopWatching();
    if (!ending().queued && !anyWindowLoaded()) endProgram(0);
  });
}

}  // namespace

namespace detail {
ModalWait::ModalWait() { ++ending().modalWaits; }
ModalWait::~ModalWait() { --ending().modalWaits; }
}  // namespace detail

bool unload(Window& w) {
  if (w.unloading_ || w.unloaded_) return true;
  w.unloading_ = true;
  bool cancel = false;
  w.queryUnload(cancel);
  if (!cancel) w.formUnload(cancel);
  w.unloading_ = false;
  if (cancel) return false;
  w.unloaded_ = true;
  forget(&w);
  if (lastActive == &w) lastActive = nullptr;
  w.hide();
  w.deleteLater();
  if (!anyWindowLoaded()) watchForNoWindow();
  return true;
}

void unloadAll() {
  // The end of the program (or of a test): no hook runs and nothing can refuse. An end still to
  // come belongs to what has ended.
  Ending& e = ending();
  stopWatching();
  e.queued = false;
  ++e.generation;
  std::vector<QPointer<Window>> all;
  for (auto& [t, w] : registry())
    if (w) all.push_back(w);
  registry().clear();
  lastActive = nullptr;
  for (auto& w : all) {
    if (!w) continue;
    w->unloaded_ = true;
    w->hide();
    delete w.data();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void endProgram(int code) {
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  Ending& e = ending();
  stopWatching();
  auto* app = QCoreApplication::instance();
  if (e.queued || !app) return;
  e.queued = true;
  QTimer::singleShot(0, app, [code, generation = e.generation] {
    if (ending().generation != generation) return;
    unloadAll();
    QCoreApplication::exit(code);
  });
}

int runProgram() {
  // A start-up that showed no window (it refused, and said why in a message box) leaves the program
  // with nothing to wait for: the rule above ends it as the loop first turns to wait.
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    if (!anyWindowLoaded()) watchForNoWindow();
  });
  return QApplication::exec();
}

}  // namespace forms
