// Window: the base of every window of the programs, and the window registry.
//
//   class frmMain : public forms::Window {
//    public:
//     frmMain();                       // builds the controls (members under their names)
//     forms::TextBox* txtChn;
//     forms::FlexGridView* MSFG;
//     void formLoad() override;        // runs once, when the window is first referred to
//     void queryUnload(bool& cancel) override;
//   };
//
//   forms::get<frmMain>().txtChn->setText("02-540");   // loads the window on first use
//   forms::get<frmOpen>().showModal();                 // through forms::ui()
//   forms::unload<frmMain>();                          // the next get<> makes a fresh one
//
// Each window type exists at most once. A window is loaded from the get<> that makes it until it
// is unloaded; hidden, it stays loaded. unload() runs queryUnload and formUnload (either can
// cancel), hides the window, takes it out of the registry at once and deletes it when control
// returns to the event loop, so a handler that unloads its own window can still finish.
#pragma once

#include <QFont>
#include <QWidget>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/forms/events.h"

class QMenuBar;
class QVBoxLayout;

namespace forms {

class CommandButton;
class Menu;

class Window : public QWidget, public KeyHandlers, public MouseHandlers {
 public:
  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  std::string caption() const;
  void setCaption(std::string_view caption);

  // When on, the window's key handlers see every key before the control that has the focus.
  bool keyPreview = false;

  // Lifecycle hooks.
  virtual void formLoad() {}
  virtual void formActivate() {}
  virtual void queryUnload(bool& cancel) { (void)cancel; }
  virtual void formUnload(bool& cancel) { (void)cancel; }

  void showModal();     // forms::ui().runModal(*this)
  void showModeless();  // forms::ui().showModeless(*this)

  // The Enter and Esc buttons (set by CommandButton::setDefault / setCancel).
  CommandButton* defaultButton() const { return default_; }
  CommandButton* cancelButton() const { return cancel_; }
  void setDefaultButton(CommandButton* b);
  void setCancelButton(CommandButton* b);

  // The window's menu bar (made on first use) and the area under it for the controls.
  Menu* addMenu(std::string_view caption);
  QWidget* body() const { return body_; }

  bool unloading() const { return unloading_; }
  // Runs the load hook once; the registry calls it right after construction.
  void runLoad();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  friend bool unload(Window& w);
  friend void unloadAll();
  CommandButton* default_ = nullptr;
  CommandButton* cancel_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QVBoxLayout* outer_ = nullptr;
  QWidget* body_ = nullptr;
  bool loaded_ = false;
  bool unloading_ = false;
  bool unloaded_ = false;
};

// The window that `w` lives in, if it is a forms::Window.
Window* windowOf(QWidget* w);

// The programs' look. Their windows were laid out in twips for a small sans font and close
// spacing, so the desktop's larger font would cut their texts and its wider spacing push them
// off a 1366 x 768 screen. Liberation Sans (installed with the build's packages) has the widths
// of the font the layouts were made for: at 8 points their captions fit. Layouts keep 4 pixels
// between controls and 5 inside a window or frame. The first window and the Qt Ui set both for
// the application.
QFont programFont();
void useProgramLook();

// --- registry ------------------------------------------------------------------------------
namespace detail {
Window* find(std::type_index t);
void add(std::type_index t, Window* w);
}  // namespace detail

template <class T>
T& get() {
  if (Window* w = detail::find(typeid(T))) return static_cast<T&>(*w);
  T* t = new T();
  detail::add(typeid(T), t);
  t->runLoad();
  return *t;
}

template <class T>
bool isLoaded() {
  return detail::find(typeid(T)) != nullptr;
}

// Unloads w; false when one of its hooks cancelled. Unloading a window that is already being
// unloaded (a hook that unloads its own window) does nothing and reports true.
//
// A program ends once no window of it is loaded and control is back in its outermost event loop,
// whatever unloaded its last window (its close box or Alt+F4 included): the end comes as the
// outermost loop next turns to wait, with no handler under way and no loop nested in it (a message
// box, a window shown modally), and is judged then, not at the unload, the same way endProgram
// ends. So a handler that unloads its own window and shows the next one runs on, whichever it does
// first, and with a message box between. A window hidden but loaded counts; a message box, a
// dialog of the toolkit and a widget that is no forms::Window (the drawing window) do not. Only an
// unload made while an event loop runs is judged so: a test's own calls outside one are not.
bool unload(Window& w);

template <class T>
bool unload() {
  if (Window* w = detail::find(typeid(T))) return unload(*w);
  return true;
}

// Ends every window at once, without running their hooks (the end of a test, or the queued
// end of the program). Never call it from a window's own menu, button or key: use endProgram.
// Nothing ends because of it, and an end not yet come (queued by endProgram, or awaited by the
// rule above) is dropped, so that no later event loop (a later test's) is ended by it.
void unloadAll();

// Ends the program from anywhere, a window's own menu, button or key included: every window
// hides at once; once control is back in the event loop (the event that asked has finished
// with its widgets) every window is unloaded, without its hooks, and the event loop is left
// with `code`. Besides, only the rule above ends a program: no message box closing ends it, and
// Qt's own ending on its last window closed stays off.
void endProgram(int code = 0);

// Runs the program's outermost event loop until the program ends, and gives its code. A program
// whose start-up loaded no window ends at once, under the rule above, as it would once its last
// window went: a start-up that refused never leaves it waiting with no window.
int runProgram();

namespace detail {
// Held while a window is shown modally through a loop of its caller's that processes events
// without an event loop of its own (QtUi::runModal): control is not back in the outermost event
// loop meanwhile.
class ModalWait {
 public:
  ModalWait();
  ~ModalWait();
  ModalWait(const ModalWait&) = delete;
  ModalWait& operator=(const ModalWait&) = delete;
};
}  // namespace detail

}  // namespace forms
