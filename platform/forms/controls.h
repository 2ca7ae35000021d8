// Controls: thin helpers over Qt widgets with the properties and events window code uses.
//
// Setting a value from code runs the same handler as a user's change: setText runs onChange,
// CheckBox::setValue and OptionButton::setValue run onClick, setting a list's index runs its
// onClick, and so on (each only when the value actually changes).
// Texts are std::string (UTF-8). A caption's "&" marks its access key ("&&" is a plain "&").
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/error.h"

class QAction;
class QMenu;
class QToolButton;

namespace forms {

inline QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string ss(const QString& s) { return s.toStdString(); }

// --- TextBox -----------------------------------------------------------------------------
class TextBox : public Control<QLineEdit> {
 public:
  explicit TextBox(QWidget* parent = nullptr);
  std::string text() const { return ss(QLineEdit::text()); }
  void setText(std::string_view s);  // runs onChange when the text changes
  int selStart() const;              // characters before the selection (or the caret)
  void setSelStart(int n);           // moves the caret, no selection
  int selLength() const;
  void setSelLength(int n);  // selects n characters from selStart()
  std::string selText() const { return ss(selectedText()); }
  void setSelText(std::string_view s);  // replaces the selection
  bool locked() const { return isReadOnly(); }
  void setLocked(bool b) { setReadOnly(b); }
  int maxLength() const;  // 0: no limit
  void setMaxLength(int n);
  // A non-empty password character masks the text.
  void setPasswordChar(std::string_view c) { setEchoMode(c.empty() ? Normal : Password); }

  std::function<void()> onChange;

 protected:
  // A box with a key filter (onKeyPress) takes a pasted or dropped text only when typing could
  // bring in each of its characters, in turn: then it is taken as it is; otherwise it is refused
  // whole, with a beep, and the box keeps its text (a paste of "1O0.5" into a box of digits is
  // not 10.5). A paste's one closing line end (a spreadsheet cell's "7.5\r\n") is left out.
  void defaultKeyPress(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;  // the middle button pastes the selection

 private:
  void filteredPaste(bool selection = false);
  // Whether typing at the caret (at `at`, when given) brings in each character of `text`, as the
  // filter answers for each in turn; the box is left as it was.
  bool typingBringsIn(const QString& text, int at = -1);
};

// --- Label -------------------------------------------------------------------------------
class Label : public Control<QLabel> {
 public:
  explicit Label(std::string_view caption = {}, QWidget* parent = nullptr);
  std::string caption() const { return caption_; }
  void setCaption(std::string_view s);
  // A label whose caption may be longer than the room the layout gives it (a folder path): it
  // no longer asks for the caption's width, and shows the caption elided where `mode` says
  // (Qt::ElideLeft keeps the end). The caption itself stays whole.
  void setElided(Qt::TextElideMode mode);
  Qt::TextElideMode elided() const { return elide_; }
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void showCaption();
  std::string caption_;
  Qt::TextElideMode elide_ = Qt::ElideNone;
};

// --- CommandButton -------------------------------------------------------------------------
// Buttons, check boxes and options with captions: a caption wider than a control placed at a
// fixed size wraps at its spaces onto more lines, as on the desktop; layouts still give the
// control its caption's whole width on one line when they can.
class CommandButton : public Control<QPushButton> {
 public:
  explicit CommandButton(std::string_view caption = {}, QWidget* parent = nullptr);
  std::string caption() const { return caption_; }
  void setCaption(std::string_view s);
  QSize sizeHint() const override;
  // Enter anywhere in the window (but on another button) presses the default button; Esc
  // presses the cancel button. Both only while the button is visible and enabled.
  void setDefault(bool on);
  void setCancel(bool on);
  // Presses the button as the user would: runs onClick when it is enabled.
  void press() { QAbstractButton::click(); }

  std::function<void()> onClick;

 protected:
  bool isButton() const override { return true; }
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::string caption_;
};

// --- CheckBox ------------------------------------------------------------------------------
class CheckBox : public Control<QCheckBox> {
 public:
  explicit CheckBox(std::string_view caption = {}, QWidget* parent = nullptr);
  int value() const;     // 0 unchecked, 1 checked, 2 grayed
  void setValue(int v);  // runs onClick when the value changes
  std::string caption() const { return caption_; }
  void setCaption(std::string_view s);
  QSize sizeHint() const override;
  std::function<void()> onClick;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::string caption_;
};

// --- OptionButton --------------------------------------------------------------------------
// Option buttons with the same parent (a Frame or the window) form one group.
class OptionButton : public Control<QRadioButton> {
 public:
  explicit OptionButton(std::string_view caption = {}, QWidget* parent = nullptr);
  bool value() const { return isChecked(); }
  void setValue(bool v);  // true selects it (the others of its group clear) and runs onClick
  std::string caption() const { return caption_; }
  void setCaption(std::string_view s);
  QSize sizeHint() const override;
  std::function<void()> onClick;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  std::string caption_;
};

// --- ComboBox --------------------------------------------------------------------------------
class ComboBox : public Control<QComboBox> {
 public:
  enum Style { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };
  explicit ComboBox(Style style = DropDownCombo, QWidget* parent = nullptr);
  Style style() const { return style_; }
  std::string text() const;
  // An editable combo takes any text; a drop-down list selects the entry with that text and
  // fails (Error 383) when there is none.
  void setText(std::string_view s);
  int listIndex() const { return currentIndex(); }
  void setListIndex(int i);  // -1 clears; runs onClick when it changes; out of range: Error 380
  int listCount() const { return count(); }
  std::string list(int i) const;
  void addItem(std::string_view s, int index = -1);
  // Adds every entry as addItem would, one after the other, in one insertion into the view: the
  // list of a long road fills without the view placing each entry on its own.
  void addItems(const std::vector<std::string>& entries);
  void removeItem(int i);
  void clear();
  long itemData(int i) const;
  void setItemData(int i, long v);

  std::function<void()> onClick;   // the selected entry changed
  std::function<void()> onChange;  // the text of an editable combo changed

  // The box fits its entries as a QComboBox does (the widest entry's text measured with the box's
  // font, the sizes kept and renewed at the same moments), but a list of entries is measured once
  // for both sizes and for every box showing the same list in the same font: a window with a
  // From and a To box over a long road's chainages opens without measuring each entry four times.
  // A box given another size policy, a minimum contents length, an icon size or another model is
  // sized by QComboBox itself from then on (its size measured afresh when next asked).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  bool sizedByQt() const;
  QSize fittedSize() const;

  Style style_;
  int lastIndex_ = -1;
  const QAbstractItemModel* ownModel_ = nullptr;
  mutable bool sizedByQt_ = false;
  bool shownOnce_ = false;
  mutable QSize sizeHint_, minimumSizeHint_;  // invalid: to be measured when next asked
};

// --- ListBox ---------------------------------------------------------------------------------
class ListBox : public Control<QListWidget> {
 public:
  enum MultiSelect { None = 0, Simple = 1, Extended = 2 };
  explicit ListBox(QWidget* parent = nullptr);
  // A sorted list places each added entry by its text, ignoring letter case; an entry equal to
  // others goes after them.
  bool sorted() const { return sorted_; }
  void setSorted(bool b) { sorted_ = b; }
  MultiSelect multiSelect() const { return multi_; }
  void setMultiSelect(MultiSelect m);

  void addItem(std::string_view s, int index = -1);
  // Adds every entry as addItem would, one after the other, in one insertion into the view: the
  // list of a long road fills without the view placing each entry on its own.
  void addItems(const std::vector<std::string>& entries);
  void removeItem(int i);
  void clear();
  int listCount() const { return count(); }
  std::string list(int i) const;
  void setList(int i, std::string_view s);
  // The index of the first entry equal to `s` (letter case counts), looking from `from` onwards
  // and then from the top; -1 when there is none. A caller that walks the list in order passes
  // where it stands, so finding the next entry costs nothing however long the list.
  int indexOf(std::string_view s, int from = 0) const;
  int newIndex() const { return newIndex_; }  // where the last addItem placed its entry
  int listIndex() const { return currentRow(); }
  void setListIndex(int i);  // -1 clears; runs onClick when it changes; out of range: Error 380
  bool selected(int i) const;
  void setSelected(int i, bool b);
  int selCount() const;
  long itemData(int i) const;
  void setItemData(int i, long v);
  int topIndex() const;
  void setTopIndex(int i);

  std::function<void()> onClick;  // the current entry changed (by code or user)

 private:
  void checkIndex(int i) const;
  bool sorted_ = false;
  MultiSelect multi_ = None;
  int newIndex_ = -1;
};

// --- Frame -----------------------------------------------------------------------------------
// Hiding or disabling a frame hides or disables everything in it. A frame paints its background,
// so one that stands over other controls (a panel over a grid) hides them.
// A frame that closes while the focus is in it gives the focus back to where it was before the
// frame opened, or else to the window's grid: never on to the next box in the tab order, which
// would select that box's text for the next key to replace. Over a grid, an opened frame leaves
// no reading cut in half beside it (see FlexGridView).
class Frame : public Control<QGroupBox> {
 public:
  explicit Frame(std::string_view caption = {}, QWidget* parent = nullptr);
  std::string caption() const { return ss(title()); }
  void setCaption(std::string_view s) { setTitle(qs(s)); }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  bool canTakeFocus(const QWidget* w) const;
  // A grid beside the frame draws the cells the frame covers in part without their texts: it
  // draws them again as the frame opens, closes or moves.
  void updateGridsUnder(const QRect& was);
  QPointer<QWidget> focusBefore_;
};

// --- Shape -------------------------------------------------------------------------------------
// A rectangle drawn by its border, as a marker over other controls; mouse events pass through it.
class Shape : public Control<QWidget> {
 public:
  explicit Shape(QWidget* parent = nullptr);
  Color borderColor() const { return border_; }
  void setBorderColor(Color c);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  Color border_ = 0;
};

// --- ProgressBar -------------------------------------------------------------------------------
class ProgressBar : public Control<QProgressBar> {
 public:
  explicit ProgressBar(QWidget* parent = nullptr);
  // value() / setValue(), minimum() / setMinimum(), maximum() / setMaximum() from Qt.
};

// --- UpDown ------------------------------------------------------------------------------------
// Two arrow buttons stepping a value between min and max; an optional buddy text box shows it.
class UpDown : public Control<QWidget> {
 public:
  explicit UpDown(QWidget* parent = nullptr);
  int value() const { return value_; }
  void setValue(int v);  // clamped to [min, max] (wraps when wrap() is on); runs onChange
  int min() const { return min_; }
  int max() const { return max_; }
  void setRange(int min, int max);
  int increment() const { return increment_; }
  void setIncrement(int n) { increment_ = n; }
  bool wrap() const { return wrap_; }
  void setWrap(bool b) { wrap_ = b; }
  void setBuddy(TextBox* t);
  void stepUp() { setValue(value_ + increment_); }
  void stepDown() { setValue(value_ - increment_); }
  std::function<void()> onChange;

 private:
  int value_ = 0, min_ = 0, max_ = 10, increment_ = 1;
  bool wrap_ = false;
  TextBox* buddy_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
};

// --- TabStrip ------------------------------------------------------------------------------------
// Tabbed pages; each page is a container for controls.
class TabStrip : public Control<QTabWidget> {
 public:
  explicit TabStrip(QWidget* parent = nullptr);
  QWidget* addTab(std::string_view caption);  // the new page
  QWidget* page(int i) const { return widget(i); }
  int tabs() const { return count(); }
  int tab() const { return currentIndex(); }
  void setTab(int i);  // runs onClick(previous tab) when it changes
  std::string tabCaption(int i) const { return ss(tabText(i)); }
  // Hides or shows page i; a hidden current page hands over to the next shown one.
  void setTabShown(int i, bool shown);
  bool tabShown(int i) const { return isTabVisible(i); }
  void setTabCaption(int i, std::string_view s) { setTabText(i, qs(s)); }
  std::function<void(int previousTab)> onClick;

 private:
  int last_ = -1;
};

// --- RichTextBox -----------------------------------------------------------------------------------
// A read-only text area for help texts; loadFile reads plain text or the text of an RTF file.
class RichTextBox : public Control<QTextEdit> {
 public:
  explicit RichTextBox(QWidget* parent = nullptr);
  void loadFile(const std::filesystem::path& p);  // Error 75 when it cannot be read
  std::string text() const { return ss(toPlainText()); }
  void setText(std::string_view s) { setPlainText(qs(s)); }
};
// The text of an RTF document (control words and groups dropped, \par as a line break).
std::string rtfToText(std::string_view rtf);

// --- Timer ------------------------------------------------------------------------------------------
class Timer : public QObject {
 public:
  explicit Timer(QObject* parent = nullptr);
  int interval() const { return interval_; }  // milliseconds; 0 stops it
  void setInterval(int ms);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  std::function<void()> onTimer;

 private:
  void apply();
  QTimer timer_;
  int interval_ = 0;
  bool enabled_ = true;
};

// --- Menus ------------------------------------------------------------------------------------------
class MenuItem {
 public:
  explicit MenuItem(QAction* a) : action_(a) {}
  std::string caption() const;
  void setCaption(std::string_view s);
  bool enabled() const;
  void setEnabled(bool b);
  bool visible() const;
  void setVisible(bool b);
  bool checked() const;
  void setChecked(bool b);
  void setShortcut(std::string_view keys);  // "Ctrl+Q", "F4"
  void trigger();                           // as the user choosing it (when enabled)
  QAction* action() const { return action_; }
  std::function<void()> onClick;

 private:
  QAction* action_;
};

// A menu of the window's menu bar (or a sub-menu); it is itself an item of its parent.
class Menu : public MenuItem {
 public:
  explicit Menu(QMenu* m);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  MenuItem* addItem(std::string_view caption, std::string_view shortcut = {});
  Menu* addMenu(std::string_view caption);
  MenuItem* addSeparator();
  QMenu* menu() const { return menu_; }

 private:
  QMenu* menu_;
  std::vector<MenuItem*> items_;
};

// --- Control arrays ----------------------------------------------------------------------------------
// Controls under one name, reached by index: left/right pairs use 0 and 1, numbered arrays
// start where they were made (0 unless told). An index with no control is Error 340.
template <class T>
class ControlArray {
 public:
  explicit ControlArray(int lbound = 0) : lbound_(lbound) {}
  T* add(T* c) {
    c->index = lbound_ + static_cast<int>(items_.size());
    items_.push_back(c);
    return c;
  }
  T& operator[](int i) const {
    int k = i - lbound_;
    if (k < 0 || k >= static_cast<int>(items_.size()))
      throw Error(340, "Control array element '" + std::to_string(i) + "' doesn't exist");
    return *items_[k];
  }
  T* at(int i) const { return &(*this)[i]; }
  int lbound() const { return lbound_; }
  int ubound() const { return lbound_ + static_cast<int>(items_.size()) - 1; }
  int count() const { return static_cast<int>(items_.size()); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  // Binds one handler of every element to f, which receives the element's index first:
  //   arr.bind(&CheckBox::onClick, [this](int Index) { chkLayer_Click(Index); });
  template <class M, class H>
  void bind(M handler, H f) {
    for (T* c : items_) {
      int i = c->index;
      c->*handler = [f, i](auto&&... args) { f(i, args...); };
    }
  }

 private:
  int lbound_;
  std::vector<T*> items_;
};

}  // namespace forms
