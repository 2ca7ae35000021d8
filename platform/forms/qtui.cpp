#include "platform/forms/qtui.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include <xcb/xcb.h>

#include "platform/forms/controls.h"
#include "platform/forms/window.h"

namespace forms {

namespace {

// The window that waits for the user now: the innermost window shown modally, or a message over
// it (the toolkit's modal window, which blocks every other window of the program but those
// opened from it).
QWidget* waitingWindow() { return QApplication::activeModalWidget(); }

// Whether the waiting window blocks the window `w`: `w` is neither the waiting window nor one
// opened from it or working beside it (the drawing window), as the toolkit itself decides.
bool blockedByWaiting(const QWidget& w, const QWidget& waiting) {
  if (&w == &waiting) return false;
  const QWindow* mine = w.windowHandle();
  const QWindow* theirs = waiting.windowHandle();
  return mine && theirs && !theirs->isAncestorOf(mine);
}

void toFront(QWidget& w) {
  if (w.isMinimized()) w.showNormal();
  w.raise();
  w.activateWindow();
}

bool onScreen(const QWidget& w) { return w.isVisible() && !w.isMinimized(); }

// The windows shown modally now (runModal), outermost first: the windows that wait, each opened
// from the one before it.
std::vector<QPointer<QWidget>>& shownModally() {
  static std::vector<QPointer<QWidget>> windows;
  return windows;
}

// The windows that wait under `waiting` (those it was opened from, outer first) raised in their
// order, those on screen: an outer one the user minimised stays so (it is blocked, as the main
// window is). The window manager keeps no order among them (they are not its transient windows),
// and raises a clicked blocked window over all but the one with the keys.
void raiseOuterWaiting(const QWidget& waiting) {
  for (const QPointer<QWidget>& outer : shownModally()) {
    if (outer == &waiting) break;
    if (outer && onScreen(*outer)) outer->raise();
  }
}
// The windows that wait come forward in their order, above the windows they block, and the
// innermost (`waiting`) is shown again should it be minimised and gets the keys.
void waitingToFront(QWidget& waiting) {
  raiseOuterWaiting(waiting);
  toFront(waiting);
}

// Once `closed` (a window shown modally) has gone: back to the window that waits now (the one it
// was opened from, when windows wait one over the other), else to the window it was opened from
// (`opener`, the main window), in front of whatever came over it meanwhile, with the keys on the
// control that had them. As a window goes, the window manager hands the keys to a window of its
// own choice (the drawing, which may lie behind it). On X11 the keys must go back through the
// window manager: asked while the closed window still counts as opened from the window they go
// back to, the toolkit hands them over behind the window manager's back, and the window manager's
// own choice wins.
void backAfterClosing(QWidget* closed, QWidget* opener) {
  QWidget* waiting = waitingWindow();
  QWidget* back = waiting ? waiting : opener;
  if (!back || back == closed || !back->isVisible()) return;
  // A window the user minimised stays so; a minimised window that waits does not.
  if (!waiting && back->isMinimized()) return;
  QWindow* gone = closed ? closed->windowHandle() : nullptr;
  QWindow* from = gone ? gone->transientParent() : nullptr;
  if (from) gone->setTransientParent(nullptr);
  if (waiting)
    waitingToFront(*waiting);
  else
    toFront(*back);
  if (from) gone->setTransientParent(from);
}

// The window system gave `w` the keys: see the header. Each window that gets them comes to the
// front, so that whichever got them last (the window manager hands them to a window of its own
// choice as a window goes, and to the waiting window as the toolkit asks) is the one in view.
void keysCameTo(QWidget* w) {
  if (!w || !w->isWindow()) return;
  QWidget* waiting = waitingWindow();
  if (waiting && !waiting->isVisible()) waiting = nullptr;
  if (waiting && blockedByWaiting(*w, *waiting)) {
    waitingToFront(*waiting);
    return;
  }
  // X11 hands the keys on from a clicked blocked window without raising the waiting window.
  if (w == waiting) raiseOuterWaiting(*w);
  w->raise();
}

// The top-level widget of the window system's window `id`, if any.
QWidget* topLevelWithId(WId id) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QWindow* handle = w->windowHandle();
    if (handle && handle->handle() && handle->winId() == id) return w;
  }
  return nullptr;
}

// See the header: the keys never rest with a window the user cannot see. The toolkit itself keeps
// the window system's clicks, keys and shortcuts from a blocked window; what it leaves is which
// window has the keys and stands in front.
//
// On X11 the toolkit tells nothing when the window manager gives a blocked window the keys (a
// click on it, Alt+Tab, the window list, or the window manager's own choice as the waiting window
// is minimised): it passes them straight on to the waiting window, which, were it minimised,
// cannot take them and stays so, while the blocked window takes the user's clicks and keys with
// nothing happening; and which, already active, is not told either, leaving the outer waiting
// windows under the blocked window just raised. The window system's own focus event tells.
class WaitingWindowKeeper : public QObject, public QAbstractNativeEventFilter {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) keysCameTo(qobject_cast<QWidget*>(o));
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_FOCUS_IN) return false;
    const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
    // Told to the window under the pointer when the keys are with no window in particular.
    if (focus->detail == XCB_NOTIFY_DETAIL_POINTER) return false;
    // After the toolkit has handled the event (and passed the keys on to the waiting window).
    if (QWidget* w = topLevelWithId(focus->event)) QTimer::singleShot(0, w, [w] { keysCameTo(w); });
    return false;
  }
};

}  // namespace

QtUi::QtUi() : previous_(installUi(this)) {
  useProgramLook();
  if (QCoreApplication* app = QCoreApplication::instance()) {
    auto keeper = std::make_unique<WaitingWindowKeeper>();
    app->installEventFilter(keeper.get());
    app->installNativeEventFilter(keeper.get());
    keeper_ = std::move(keeper);
  }
}
QtUi::~QtUi() { installUi(previous_); }

std::string qtFilter(std::string_view filter) {
  std::string out;
  for (const auto& e : parseFilter(filter)) {
    if (!out.empty()) out += ";;";
    std::string pats;
    for (const auto& p : e.patterns) pats += (pats.empty() ? "" : " ") + p;
    out += e.description;
    // Descriptions often already name their patterns ("Text (*.txt)").
    if (e.description.find('(') == std::string::npos) out += " (" + pats + ")";
  }
  return out;
}

static QWidget* activeParent() { return QApplication::activeWindow(); }

// A window opens centred over the window it was opened from (over the screen when there is
// none), inside the screen, and stays above that window. A window that works beside this one
// (the drawing, which made itself this modal window's transient child as it showed) is not made
// its transient parent too: the toolkit walks such a loop for ever.
static void placeOver(Window& w, QWidget* parent) {
  if (parent == &w || (parent && !parent->isVisible())) parent = nullptr;
  w.winId();
  if (parent && parent->windowHandle() && w.windowHandle() &&
      !w.windowHandle()->isAncestorOf(parent->windowHandle()))
    w.windowHandle()->setTransientParent(parent->windowHandle());
  const QScreen* screen = parent ? parent->screen() : w.screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  QRect r(QPoint(0, 0), w.frameGeometry().size());
  r.moveCenter(parent ? parent->frameGeometry().center() : room.center());
  r.moveLeft(std::clamp(r.left(), room.left(), std::max(room.left(), room.right() - r.width() + 1)));
  r.moveTop(std::clamp(r.top(), room.top(), std::max(room.top(), room.bottom() - r.height() + 1)));
  w.move(r.topLeft());
}

// Long words of a message (a path has no spaces) may break after their "/": the message box
// wraps them instead of running off.
static QString breakableText(std::string_view text) {
  QString out;
  for (const QString& word : qs(text).split(' ')) {
    if (!out.isEmpty()) out += ' ';
    out += word.size() > 40 ? QString(word).replace('/', QStringLiteral("/\u200B")) : word;
  }
  return out;
}

static QString titleOr(std::string_view t) { return qs(t.empty() ? std::string_view(appTitle()) : t); }

int titleBarWidth(const QString& title) {
  QFont f = QApplication::font();
  f.setPointSizeF(f.pointSizeF() * 1.25);
  f.setBold(true);
  // The window's icon at the left, minimise, maximise and close at the right, with their gaps.
  constexpr int kIconAndButtons = 4 * 28 + 16;
  return QFontMetrics(f).horizontalAdvance(title) + kIconAndButtons;
}

std::unique_ptr<QMessageBox> makeMessageBox(std::string_view text, Buttons buttons, Icon icon,
                                            std::string_view title, QWidget* parent) {
  auto made = std::make_unique<QMessageBox>(parent);
  QMessageBox& box = *made;
  box.setWindowTitle(titleOr(title));
  box.setText(breakableText(text));
  switch (icon) {
    case Icon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case Icon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Icon::None:
      break;
  }
  QMessageBox::StandardButtons b;
  switch (buttons) {
    case Buttons::OK:
      b = QMessageBox::Ok;
      break;
    case Buttons::OKCancel:
      b = QMessageBox::Ok | QMessageBox::Cancel;
      break;
    case Buttons::YesNo:
      b = QMessageBox::Yes | QMessageBox::No;
      break;
    case Buttons::YesNoCancel:
      b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(b);
  // Closing the box answers its cancel button, or No / OK when it has none.
  if (buttons == Buttons::YesNo) box.setEscapeButton(QMessageBox::No);
  // The box takes the width of its layout: a row as wide as the title bar needs.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(
        new QSpacerItem(titleBarWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
  return made;
}

Answer QtUi::msgBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title) {
  const std::unique_ptr<QMessageBox> box = makeMessageBox(text, buttons, icon, title, activeParent());
  const int r = box->exec();
  switch (r) {
    case QMessageBox::Ok:
      return Answer::OK;
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    default:
      return buttons == Buttons::OK ? Answer::OK : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
  }
}

std::optional<std::string> QtUi::inputBox(std::string_view prompt, std::string_view title,
                                          std::string_view defaultText) {
  bool ok = false;
  QString s = QInputDialog::getText(activeParent(), titleOr(title), qs(prompt), QLineEdit::Normal,
                                    qs(defaultText), &ok);
  if (!ok) return std::nullopt;
  return s.toStdString();
}

static QString startPath(const std::filesystem::path& dir, std::string_view fileName) {
  std::filesystem::path p = dir;
  if (!fileName.empty()) p /= std::string(fileName);
  return QString::fromStdString(p.string());
}

std::optional<std::filesystem::path> QtUi::openFile(std::string_view filter, const std::filesystem::path& dir,
                                                    std::string_view fileName, std::string_view title) {
  QString f =
      QFileDialog::getOpenFileName(activeParent(), title.empty() ? QString("Open") : qs(title),
                                   startPath(dir, fileName), QString::fromStdString(qtFilter(filter)));
  if (f.isEmpty()) return std::nullopt;
  return std::filesystem::path(f.toStdString());
}

std::optional<std::filesystem::path> QtUi::saveFile(std::string_view filter, const std::filesystem::path& dir,
                                                    std::string_view fileName, std::string_view title) {
  QString f = QFileDialog::getSaveFileName(
      activeParent(), title.empty() ? QString("Save As") : qs(title), startPath(dir, fileName),
      QString::fromStdString(qtFilter(filter)), nullptr,
      confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
  if (f.isEmpty()) return std::nullopt;
  return std::filesystem::path(f.toStdString());
}

std::optional<std::filesystem::path> QtUi::chooseFolder(std::string_view title,
                                                        const std::filesystem::path& start) {
  QString f =
      QFileDialog::getExistingDirectory(activeParent(), qs(title), QString::fromStdString(start.string()));
  if (f.isEmpty()) return std::nullopt;
  return std::filesystem::path(f.toStdString());
}

std::optional<PrinterChoice> QtUi::choosePrinter() {
  QPrinter printer;
  QPrintDialog d(&printer, activeParent());
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  PrinterChoice choice{printer.printerName().toStdString(),
                       printer.pageLayout().orientation() == QPageLayout::Landscape ? Orientation::Landscape
                                                                                    : Orientation::Portrait,
                       {}};
  // "Print to File" leaves no printer's name, only the file.
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
    choice.name.clear();
    choice.file = std::filesystem::path(printer.outputFileName().toStdString());
  }
  return choice;
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::runModal(Window& w) {
  QPointer<Window> p(&w);
  const Qt::WindowModality before = w.windowModality();
  w.setWindowModality(Qt::ApplicationModal);
  QWidget* parent = activeParent();
  const QPointer<QWidget> opener(parent);
  shownModally().emplace_back(&w);
  const bool placed = w.isVisible();
  w.show();
  if (!placed) placeOver(w, parent);
  w.raise();
  w.activateWindow();
  {
    const detail::ModalWait waiting;
    QEventLoop loop;
    // The loop ends when the window is hidden or unloaded.
    while (p && p->isVisible() && !p->unloading()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
  std::erase_if(shownModally(), [&](const QPointer<QWidget>& m) { return !m || m == p; });
  if (p) p->setWindowModality(before);
  backAfterClosing(p, opener);
}

void QtUi::showModeless(Window& w) {
  QWidget* parent = activeParent();
  const bool placed = w.isVisible();
  w.show();
  if (!placed) placeOver(w, parent);
  w.raise();
  w.activateWindow();
}

void QtUi::bringToFront(Window& w) { toFront(w); }

}  // namespace forms
