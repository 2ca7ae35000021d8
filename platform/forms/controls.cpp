/*
 * Puts a forms-style interface over Qt widgets: text comes in as std::string_view, bad arguments
 * raise Error, and user actions reach the program through callback members such as onClick and
 * onChange. The constructors join Qt's signals to those callbacks, and a callback that is not set
 * is skipped. Where a change made in code should not be heard, the signals are blocked, and
 * whatever the signal handler would have recorded is then set by hand. Captions are kept as given,
 * apart from the wrapped or shortened text a widget shows, so each resize can lay them out afresh.
 */
#include "platform/forms/controls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QtMath>
#include <algorithm>
#include <deque>

#include "platform/forms/gridview.h"
#include "platform/forms/keys.h"
#include "platform/forms/qtcolor.h"
#include "platform/forms/ui.h"
#include "platform/forms/window.h"

namespace forms {

// --- TextBox -----------------------------------------------------------------------------

TextBox::TextBox(QWidget* parent) : Control<QLineEdit>(parent) {
  // 32767 stands for "no limit": maxLength() reports it as 0, and setMaxLength() turns 0 or less
  // back into it.
  QLineEdit::setMaxLength(32767);
  // textChanged fires for assignments from code as well as for typing, so onChange runs for both.
  QObject::connect(this, &QLineEdit::textChanged, [this] {
    if (onChange) onChange();
  });
}
namespace {
// Assigning a line the text it holds already changes no text and raises no change event; all
// it does is put the caret at the end. Laying the text out again costs more than the rest of a
// section's load in a batch over thousands of sections, so that is all that is done then.
bool keepsText(QLineEdit& line, const QString& text) {
  // On a difference nothing is touched and the caller must assign the text itself; true means
  // there is nothing left to do.
  if (line.text() != text) return false;
  line.deselect();
  line.setCursorPosition(static_cast<int>(text.size()));
  return true;
}
}  // namespace

void TextBox::setText(std::string_view s) {
  const QString text = qs(s);
  if (!keepsText(*this, text)) QLineEdit::setText(text);
}
// QLineEdit's own paste would put text in without showing it to onKeyPress, so with a filter set
// the paste shortcut goes through filteredPaste() instead.
void TextBox::defaultKeyPress(QKeyEvent* e) {
  if (onKeyPress && e->matches(QKeySequence::Paste)) {
    filteredPaste();
    return;
  }
  Control<QLineEdit>::defaultKeyPress(e);
}
void TextBox::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  if (onKeyPress) {
    // The Paste entry is found by its object name. Disconnecting with a null receiver removes
    // every slot on its triggered signal, QLineEdit's paste included, before the filtered one is
    // joined; otherwise both would run.
    for (QAction* a : menu->actions()) {
      if (a->objectName() != "edit-paste") continue;
      QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
      QObject::connect(a, &QAction::triggered, this, [this] { filteredPaste(); });
    }
  }
  // popup() returns at once, while the menu is still open, so the menu has to delete itself on
  // closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}
// A trial run: true only if onKeyPress leaves every character of the text unchanged. With "2." in
// the box and a filter that allows one point, "1.5" gets its "1" in, has its "." refused and gives
// false, and the box reads "2." again. A negative position keeps the caret and selection, so the
// first character replaces the selection as typing would.
bool TextBox::typingBringsIn(const QString& text, int at) {
  // The filters read the box as the typing has left it so far ("." once only), so the text is
  // typed into the box itself, unheard by the change handlers, and the box put back after.
  const QString before = QLineEdit::text();
  const int caret = cursorPosition();
  const bool selected = hasSelectedText();
  const int selFrom = selectionStart(), selLength = selected ? static_cast<int>(selectedText().size()) : 0;
  // Tells a selection made from right to left, whose caret stands at its start, so that it can be
  // restored in the same direction.
  const bool caretAtStart = selected && caret == selFrom;
  bool brought = true;
  {
    const QSignalBlocker quiet(this);
    if (at >= 0) setCursorPosition(at);
    // Goes by code point, so a character outside the basic plane is shown to the filter once and
    // not as two surrogate halves.
    for (char32_t c : text.toUcs4()) {
      // A control character (a line break, a tab) is a key, never a character typed in.
      if (c < 32 || c == 127) {
        brought = false;
        break;
      }
      int k = static_cast<int>(c);
      if (onKeyPress) onKeyPress(k);
      // A filter may set the key to 0 to refuse it or to another key to replace it; either one
      // counts as a refusal of the whole text.
      if (k != static_cast<int>(c)) {
        brought = false;
        break;
      }
      // A character that finds no room under the maximum length is simply not added and does not
      // count as refused.
      insert(QString::fromUcs4(&c, 1));
    }
    QLineEdit::setText(before);
    // A negative length puts the caret at the start. For a selection of 3 from position 2 with the
    // caret at 2, setSelection(5, -3) anchors at 5 and brings the caret back to 2.
    if (selected)
      setSelection(caretAtStart ? selFrom + selLength : selFrom, caretAtStart ? -selLength : selLength);
    else
      setCursorPosition(caret);
  }
  return brought;
}

namespace {
// A spreadsheet's cell comes to the clipboard with the line end that closes it ("7.5\n", or
// "7.5\r\n"): that one line end is no part of the cell.
QString pastedCellWithoutLineEnd(QString text) {
  // The pair has to be tested first: taking only the "\n" off "7.5\r\n" would leave a "\r", which
  // typingBringsIn() refuses as a control character.
  if (text.endsWith(QStringLiteral("\r\n")))
    text.chop(2);
  else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
    text.chop(1);
  return text;
}
}  // namespace

// Takes the text whole or not at all: the trial comes first, and only then is everything inserted
// in one step, so onChange runs once for the paste. An empty clipboard or a read-only box ends
// quietly, refused text with a beep.
void TextBox::filteredPaste(bool selection) {
  if (isReadOnly()) return;
  const QString pasted = pastedCellWithoutLineEnd(
      QGuiApplication::clipboard()->text(selection ? QClipboard::Selection : QClipboard::Clipboard));
  if (pasted.isEmpty()) return;
  if (!typingBringsIn(pasted)) {
    ui().beep();
    return;
  }
  insert(pasted);
}

void TextBox::mouseReleaseEvent(QMouseEvent* e) {
  // Where the platform has a mouse selection, a middle click pastes it. That paste has to be
  // filtered too, so the base handler is not called on this path and onMouseUp is raised here in
  // its place.
  if (onKeyPress && e->button() == Qt::MiddleButton && !isReadOnly() &&
      QGuiApplication::clipboard()->supportsSelection()) {
    // Without this the pasted text would replace the text selected in the box.
    deselect();
    filteredPaste(true);
    if (onMouseUp) onMouseUp(mouseButtonOf(e->button()), shiftOf(e->modifiers()), twipsX(e), twipsY(e));
    return;
  }
  Control<QLineEdit>::mouseReleaseEvent(e);
}

void TextBox::dropEvent(QDropEvent* e) {
  // A move within the box brings in nothing new.
  if (!onKeyPress || isReadOnly() || e->source() == this || !e->mimeData()->hasText()) {
    Control<QLineEdit>::dropEvent(e);
    return;
  }
  // The trial runs at the place of the drop and not at the caret. Dropped text keeps its closing
  // line end, unlike pasted text, so a drop that ends in "\n" is refused.
  if (!typingBringsIn(e->mimeData()->text(), cursorPositionAt(e->position().toPoint()))) {
    e->ignore();
    ui().beep();
    return;
  }
  Control<QLineEdit>::dropEvent(e);
}
// selectionStart() is -1 when nothing is selected, so the caret's position is given then.
int TextBox::selStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }
void TextBox::setSelStart(int n) {
  setCursorPosition(std::clamp(n, 0, static_cast<int>(QLineEdit::text().size())));
}
int TextBox::selLength() const { return hasSelectedText() ? static_cast<int>(selectedText().size()) : 0; }
void TextBox::setSelLength(int n) {
  int start = selStart();
  // Cuts the length at the end of the text: with 10 characters and a start of 7, asking for 5
  // selects 3.
  int len = std::clamp(n, 0, static_cast<int>(QLineEdit::text().size()) - start);
  if (len == 0) {
    setCursorPosition(start);
    return;
  }
  setSelection(start, len);
}
// insert() replaces the selection, or adds at the caret when there is none.
void TextBox::setSelText(std::string_view s) { insert(qs(s)); }
int TextBox::maxLength() const {
  int n = QLineEdit::maxLength();
  return n >= 32767 ? 0 : n;
}
void TextBox::setMaxLength(int n) { QLineEdit::setMaxLength(n <= 0 ? 32767 : n); }

// --- Label -------------------------------------------------------------------------------

static QString withoutAccessMark(std::string_view s) {
  QString out;
  QString in = qs(s);
  for (qsizetype i = 0; i < in.size(); ++i) {
    // Drops a mark and keeps the character after it: "&Name" becomes "Name" and "A && B" becomes
    // "A & B". A single "&" at the very end has nothing to mark and stays.
    if (in[i] == '&' && i + 1 < in.size()) ++i;
    out += in[i];
  }
  return out;
}

Label::Label(std::string_view caption, QWidget* parent) : Control<QLabel>(parent) { setCaption(caption); }
void Label::setCaption(std::string_view s) {
  caption_.assign(s);
  showCaption();
}
void Label::setElided(Qt::TextElideMode mode) {
  elide_ = mode;
  QSizePolicy p = sizePolicy();
  // With Ignored, a layout may make the label narrower than its text, which is what gives the
  // elision something to do; with Preferred, the text's own width would count.
  p.setHorizontalPolicy(mode == Qt::ElideNone ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  setSizePolicy(p);
  showCaption();
}
// Starts from caption_ each time, never from the text on show, so a label that grows wider gets
// back the words it had lost.
void Label::showCaption() {
  QString text = withoutAccessMark(caption_);
  if (elide_ != Qt::ElideNone) text = fontMetrics().elidedText(text, elide_, contentsRect().width());
  QLabel::setText(text);
}
void Label::resizeEvent(QResizeEvent* e) {
  Control<QLabel>::resizeEvent(e);
  if (elide_ != Qt::ElideNone) showCaption();
}
void Label::mouseReleaseEvent(QMouseEvent* e) {
  Control<QLabel>::mouseReleaseEvent(e);
  // QLabel has no click signal, so the release of the left button stands for one.
  if (e->button() == Qt::LeftButton && onClick) onClick();
}

// --- captions that wrap ------------------------------------------------------------------------

namespace {
// `caption` broken at spaces into lines no wider than `width` (a word wider than that stays
// whole on its line).
QString wrapped(const QFontMetrics& fm, const QString& caption, int width) {
  // A control not yet laid out can have no width, and its caption is then left whole. Measuring
  // with TextShowMnemonic leaves the access mark "&" out of the width.
  if (width <= 0 || fm.size(Qt::TextShowMnemonic, caption).width() <= width) return caption;
  QString out, line;
  // Fills each line as far as it goes: if "Save all" fits and "Save all files" does not, the
  // result is "Save all\nfiles". Once a caption has to be wrapped, runs of spaces in it shrink to
  // one.
  for (const QString& word : caption.split(' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && fm.size(Qt::TextShowMnemonic, longer).width() > width) {
      out += (out.isEmpty() ? "" : "\n") + line;
      line = word;
    } else {
      line = longer;
    }
  }
  return out.isEmpty() ? line : out + '\n' + line;
}

// Shows the control's caption wrapped to the room its style gives the text.
void showWrapped(QAbstractButton& b, const std::string& caption, QStyle::SubElement room) {
  // Works from the caption without its added breaks, so a control that grows wider joins its lines
  // again. The style option carries the control's current size, which is why this is called after
  // every resize.
  QStyleOptionButton o;
  o.initFrom(&b);
  o.text = qs(caption);
  const int width = b.style()->subElementRect(room, &o, &b).width();
  const QString text = wrapped(b.fontMetrics(), qs(caption), width);
  if (text != b.text()) b.setText(text);
}

// The size the control asks for with its caption on one line.
QSize oneLineHint(const QAbstractButton& b, const std::string& caption, QStyle::ContentsType type) {
  // Measures the stored caption and not b.text(), which may hold line breaks already; otherwise
  // the hint would depend on the control's present width.
  QStyleOptionButton o;
  o.initFrom(&b);
  o.text = qs(caption);
  // A push button without a caption is measured as if it read "XXXX", so that it keeps a usable
  // size. Check boxes and option buttons get a text width of 0 further down and keep only the
  // line's height.
  QSize text = b.fontMetrics().size(Qt::TextShowMnemonic, caption.empty() ? QString("XXXX") : qs(caption));
  if (type == QStyle::CT_PushButton) {
    o.features = QStyleOptionButton::None;
    // A style may leave extra room around a button that can become the default, so the option has
    // to say so before the style is asked for the size.
    if (auto* p = qobject_cast<const QPushButton*>(&b); p && (p->isDefault() || p->autoDefault()))
      o.features |= QStyleOptionButton::AutoDefaultButton;
  } else if (caption.empty()) {
    text = {0, text.height()};
  }
  return b.style()->sizeFromContents(type, &o, text, &b);
}
}  // namespace

// --- CommandButton -------------------------------------------------------------------------

CommandButton::CommandButton(std::string_view caption, QWidget* parent) : Control<QPushButton>(parent) {
  setCaption(caption);
  // Qt turns this on for buttons in a dialog, where the one with the focus then acts as the
  // default. Here the default is named through setDefault().
  setAutoDefault(false);
  QObject::connect(this, &QPushButton::clicked, [this] {
    if (onClick) onClick();
  });
}
void CommandButton::setCaption(std::string_view s) {
  caption_.assign(s);
  QPushButton::setText(qs(s));
  showWrapped(*this, caption_, QStyle::SE_PushButtonContents);
  // sizeHint() is worked out from caption_, so the layout has to ask for it again.
  updateGeometry();
}
QSize CommandButton::sizeHint() const { return oneLineHint(*this, caption_, QStyle::CT_PushButton); }
void CommandButton::resizeEvent(QResizeEvent* e) {
  Control<QPushButton>::resizeEvent(e);
  showWrapped(*this, caption_, QStyle::SE_PushButtonContents);
}
// The window holds one default button. Switching this one off clears that place only if this
// button has it, so another button's role is not lost.
void CommandButton::setDefault(bool on) {
  if (Window* w = windowOf(this)) {
    if (on)
      w->setDefaultButton(this);
    else if (w->defaultButton() == this)
      w->setDefaultButton(nullptr);
  }
  QPushButton::setDefault(on);
}
void CommandButton::setCancel(bool on) {
  // The cancel role is recorded in the window alone, so the button must already be in one; before
  // that the call does nothing.
  if (Window* w = windowOf(this)) {
    if (on)
      w->setCancelButton(this);
    else if (w->cancelButton() == this)
      w->setCancelButton(nullptr);
  }
}

// --- CheckBox ------------------------------------------------------------------------------

CheckBox::CheckBox(std::string_view caption, QWidget* parent) : Control<QCheckBox>(parent) {
  setCaption(caption);
  // Fires for every change of state, from a click or from setValue(), so onClick runs for both;
  // setting the state it already has raises nothing.
  QObject::connect(this, &QCheckBox::stateChanged, [this] {
    if (onClick) onClick();
  });
}
void CheckBox::setCaption(std::string_view s) {
  caption_.assign(s);
  QCheckBox::setText(qs(s));
  showWrapped(*this, caption_, QStyle::SE_CheckBoxContents);
  updateGeometry();
}
QSize CheckBox::sizeHint() const { return oneLineHint(*this, caption_, QStyle::CT_CheckBox); }
void CheckBox::resizeEvent(QResizeEvent* e) {
  Control<QCheckBox>::resizeEvent(e);
  showWrapped(*this, caption_, QStyle::SE_CheckBoxContents);
}
int CheckBox::value() const {
  switch (checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}
void CheckBox::setValue(int v) {
  if (v < 0 || v > 2) throw Error(kErrInvalidValue, "Invalid property value");
  // The third state stays available afterwards, so the user's later clicks step through it too.
  if (v == 2) setTristate(true);
  setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// --- OptionButton --------------------------------------------------------------------------

OptionButton::OptionButton(std::string_view caption, QWidget* parent) : Control<QRadioButton>(parent) {
  setCaption(caption);
  QObject::connect(this, &QRadioButton::toggled, [this](bool on) {
    // Choosing an option also toggles the one it replaces; testing "on" lets only the newly chosen
    // one raise onClick.
    if (on && onClick) onClick();
  });
}
void OptionButton::setCaption(std::string_view s) {
  caption_.assign(s);
  QRadioButton::setText(qs(s));
  showWrapped(*this, caption_, QStyle::SE_RadioButtonContents);
  updateGeometry();
}
QSize OptionButton::sizeHint() const { return oneLineHint(*this, caption_, QStyle::CT_RadioButton); }
void OptionButton::resizeEvent(QResizeEvent* e) {
  Control<QRadioButton>::resizeEvent(e);
  showWrapped(*this, caption_, QStyle::SE_RadioButtonContents);
}
void OptionButton::setValue(bool v) {
  // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
  // this one call and restored after it.
  if (!v && isChecked()) {
    // Clearing one option of a group leaves the group without a choice.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
    return;
  }
  setChecked(v);
}

// --- ComboBox --------------------------------------------------------------------------------

namespace {

// The widest of `texts` as QFontMetrics::boundingRect measures them in `font` (-1 for none). The
// last lists measured are kept with their font, so that the boxes of one range (From and To, with
// the same entries) and both size hints of a box measure a list once; a text equal to the one
// before it is not measured again.
int widestText(const QFont& font, const QStringList& texts) {
  struct Measured {
    QFont font;
    qreal dpi;
    QStringList texts;
    int width;
  };
  // Shared by all combo boxes and kept without a lock, so it may be used from the GUI thread only,
  // as widgets are.
  static std::deque<Measured> kept;
  const QFontMetrics fm(font);
  // The same font measures differently on screens of different density, so the density is part of
  // the match.
  const qreal dpi = fm.fontDpi();
  for (const Measured& m : kept)
    if (m.dpi == dpi && m.font == font && m.texts == texts) return m.width;
  int width = -1;
  for (qsizetype i = 0; i < texts.size(); ++i)
    if (i == 0 || texts[i] != texts[i - 1]) width = std::max(width, fm.boundingRect(texts[i]).width());
  kept.push_front({font, dpi, texts, width});
  // Two lists at most are kept. The newest goes in front and the oldest drops out; finding a list
  // again does not move it.
  if (kept.size() > 2) kept.pop_back();
  return width;
}

}  // namespace

// The model the box was made with is remembered so that sizedByQt() can tell when another has been
// put in its place. NoInsert keeps Enter in the edit field from adding the typed text as an entry.
ComboBox::ComboBox(Style style, QWidget* parent)
    : Control<QComboBox>(parent), style_(style), ownModel_(QComboBox::model()) {
  setEditable(style != DropDownList);
  setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(this, &QComboBox::currentIndexChanged, [this](int i) {
    // Methods that change the index with signals blocked set lastIndex_ themselves, so a signal
    // that brings the same index again is no new choice. The index is recorded before onClick
    // runs, so a handler that picks another entry is compared with the right one.
    if (i == lastIndex_) return;
    lastIndex_ = i;
    if (i >= 0 && onClick) onClick();
  });
  QObject::connect(this, &QComboBox::editTextChanged, [this] {
    if (onChange) onChange();
  });
}
std::string ComboBox::text() const { return ss(currentText()); }
void ComboBox::setText(std::string_view s) {
  // A list-only box can show nothing but its entries, so the text must match one exactly, case
  // included. That entry is then chosen, which raises onClick if the index changes.
  if (style_ == DropDownList) {
    int i = findText(qs(s), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (i < 0) throw Error(383, "'Text' property is read-only");
    setListIndex(i);
    return;
  }
  const QString text = qs(s);
  if (!lineEdit() || !keepsText(*lineEdit(), text)) setEditText(text);
}
void ComboBox::setListIndex(int i) {
  if (i < -1 || i >= count()) throw Error(kErrInvalidValue, "Invalid property value");
  setCurrentIndex(i);
}
// An index out of range reads as an empty string, where setListIndex() and removeItem() throw.
std::string ComboBox::list(int i) const {
  if (i < 0 || i >= count()) return {};
  return ss(itemText(i));
}
void ComboBox::addItem(std::string_view s, int index) {
  // Adding entries never changes what an editable combo shows.
  const QString keep = currentText();
  const bool editable = style_ != DropDownList;
  const QSignalBlocker block(this);
  // Any index outside the present entries appends, without an error.
  if (index < 0 || index >= count())
    QComboBox::addItem(qs(s));
  else
    insertItem(index, qs(s));
  // Qt may choose the first entry put into an empty box and show it in the edit field. Clearing
  // the index and writing the old text back undoes that, so an editable box has no chosen entry
  // after an add.
  if (editable) {
    setCurrentIndex(-1);
    setEditText(keep);
  }
  // The signal that would have recorded the index was blocked; with an old value here, the next
  // real choice could be taken for no change.
  lastIndex_ = currentIndex();
}
void ComboBox::addItems(const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  const QString keep = currentText();
  const bool editable = style_ != DropDownList;
  const QSignalBlocker block(this);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& e : entries) texts.push_back(qs(e));
  // Inserting all the texts in one call lets the model announce them once, where addItem() would
  // save and restore the box for each entry.
  insertItems(count(), texts);
  if (editable) {
    setCurrentIndex(-1);
    setEditText(keep);
  }
  lastIndex_ = currentIndex();
}
void ComboBox::removeItem(int i) {
  if (i < 0 || i >= count()) throw Error(kErrInvalidValue, "Invalid argument");
  // Signals stay on here: if the removal moves the current index, the connected handler records
  // the new one and raises onClick when it is 0 or more.
  QComboBox::removeItem(i);
}
void ComboBox::clear() {
  const QSignalBlocker block(this);
  QComboBox::clear();
  lastIndex_ = -1;
  // The blocked signals cannot report the change of text, so an editable box raises onChange here,
  // once, even if it was empty before.
  if (onChange && style_ != DropDownList) onChange();
}
// An entry that has no number stored gives 0.
long ComboBox::itemData(int i) const { return QComboBox::itemData(i).toLongLong(); }
void ComboBox::setItemData(int i, long v) { QComboBox::setItemData(i, QVariant::fromValue<qlonglong>(v)); }

// QComboBox keeps its size once measured: the size hint until the box is first shown (a box that
// adjusts to its contents on first show) or its font or style changes, the minimum size until its
// style changes. The same moments are kept here; only the measuring differs.
bool ComboBox::sizedByQt() const {
  // fittedSize() covers only a box with these settings as they were at the start. The first
  // departure hands the measuring to Qt for good: the flag is never set back, even if the setting
  // is.
  if (!sizedByQt_ && (sizeAdjustPolicy() != AdjustToContentsOnFirstShow || minimumContentsLength() != 0 ||
                      view()->iconSize().isValid() || QComboBox::model() != ownModel_))
    sizedByQt_ = true;
  return sizedByQt_;
}
QSize ComboBox::sizeHint() const {
  if (sizedByQt()) return QComboBox::sizeHint();
  // An invalid size means "not measured yet"; showEvent() and changeEvent() put it back to that,
  // and the next request measures again.
  if (!sizeHint_.isValid()) sizeHint_ = fittedSize();
  return sizeHint_;
}
QSize ComboBox::minimumSizeHint() const {
  // Only a change of style renews the minimum size, whoever measured it.
  if (!minimumSizeHint_.isValid())
    minimumSizeHint_ = sizedByQt() ? QComboBox::minimumSizeHint() : fittedSize();
  return minimumSizeHint_;
}
void ComboBox::showEvent(QShowEvent* e) {
  // Entries added before the first show still count in the next hint; those added later do not
  // alter the kept one.
  if (!shownOnce_) sizeHint_ = QSize();
  shownOnce_ = true;
  QComboBox::showEvent(e);
}
void ComboBox::changeEvent(QEvent* e) {
  if (e->type() == QEvent::StyleChange) sizeHint_ = minimumSizeHint_ = QSize();
  if (e->type() == QEvent::FontChange) sizeHint_ = QSize();
  QComboBox::changeEvent(e);
}
// The size QComboBox gives a box that fits its entries: the widest entry (with its icon, if it
// has one), the placeholder, the font's height, then the style's frame and arrow around them.
QSize ComboBox::fittedSize() const {
  const QFontMetrics fm = fontMetrics();
  const QSize icon = iconSize();
  bool hasIcon = false;
  int width = -1;
  if (count() == 0) {
    // A box without entries is given room for seven letters x.
    width = 7 * fm.horizontalAdvance(u'x');
  } else {
    QStringList plain;
    plain.reserve(count());
    for (int i = 0; i < count(); ++i) {
      QString text = itemText(i);
      if (itemIcon(i).isNull()) {
        plain.push_back(std::move(text));
      } else {
        hasIcon = true;
        // An entry with an icon needs the icon's width and 4 pixels between the two, so it is
        // measured here and kept out of the shared list of plain texts.
        width = std::max(width, fm.boundingRect(text).width() + icon.width() + 4);
      }
    }
    width = std::max(width, widestText(font(), plain));
  }
  if (!placeholderText().isEmpty()) width = std::max(width, fm.boundingRect(placeholderText()).width());
  // The height is rounded up, is at least 14 and gains 2: a font 12.3 high gives 13, then 14, then
  // 16; one 17.2 high gives 18, then 20.
  QSize size(width, std::max(qCeil(QFontMetricsF(fm).height()), 14) + 2);
  if (hasIcon) size.setHeight(std::max(size.height(), icon.height() + 2));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  return QWidget::style()->sizeFromContents(QStyle::CT_ComboBox, &opt, size, this);
}

// --- ListBox ---------------------------------------------------------------------------------

ListBox::ListBox(QWidget* parent) : Control<QListWidget>(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Follows the current row however it moves, by mouse, keyboard or setListIndex(), so onClick
  // runs for each of them.
  QObject::connect(this, &QListWidget::currentRowChanged, [this](int) {
    if (onClick) onClick();
  });
}
void ListBox::setMultiSelect(MultiSelect m) {
  multi_ = m;
  setSelectionMode(m == None     ? QAbstractItemView::SingleSelection
                   : m == Simple ? QAbstractItemView::MultiSelection
                                 : QAbstractItemView::ExtendedSelection);
}
void ListBox::checkIndex(int i) const {
  if (i < 0 || i >= count()) throw Error(381, "Invalid property array index");
}
void ListBox::addItem(std::string_view s, int index) {
  const QString t = qs(s);
  int at = count();
  if (sorted_) {
    // After every entry that does not sort after t.
    int lo = 0, hi = count();
    // Binary search, which needs the entries to be in order already, case aside. Adding "PEAR" to
    // "apple", "Pear", "pear" looks at rows 1 and 2, moves lo to 2 and then 3, and puts it last. A
    // sorted list pays no heed to the index it is given.
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (QString::compare(item(mid)->text(), t, Qt::CaseInsensitive) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    at = lo;
  } else if (index >= 0) {
    // An index equal to the count is allowed and appends, as a negative one does.
    if (index > count()) throw Error(5, "Invalid procedure call or argument");
    at = index;
  }
  const QSignalBlocker block(this);  // inserting moves no selection the user can see
  insertItem(at, t);
  newIndex_ = at;
}
void ListBox::addItems(const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  auto before = [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  };
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& e : entries) texts.push_back(qs(e));
  // A sorted list that is empty takes the entries stably sorted, as one by one each goes after
  // the entries equal to it; a list that holds entries already takes them one by one.
  if (sorted_ && count() > 0) {
    for (const std::string& e : entries) addItem(e);
    return;
  }
  // Copied before the sort moves it, because newIndex_ must tell where this entry ended up.
  const QString last = texts.back();
  if (sorted_ && !std::is_sorted(texts.begin(), texts.end(), before))
    std::stable_sort(texts.begin(), texts.end(), before);
  const QSignalBlocker block(this);
  const int start = count();
  insertItems(start, texts);
  // The list was empty, so positions in texts are row numbers. For "b", "A", "b", "a" the order
  // becomes "A", "a", "b", "b"; the search for "a" stops at 2, so newIndex_ is 1.
  if (sorted_) {
    // Where the last entry given went: after every entry that does not sort after it.
    newIndex_ =
        static_cast<int>(std::upper_bound(texts.begin(), texts.end(), last, before) - texts.begin()) - 1;
  } else {
    newIndex_ = count() - 1;
  }
}
void ListBox::removeItem(int i) {
  checkIndex(i);
  int before = currentRow();
  {
    // Taking out a row can shift the current one, which Qt would report as a change. With that
    // blocked, onClick runs only when the current row itself was removed. takeItem() hands the
    // item over, so it has to be deleted here.
    const QSignalBlocker block(this);
    delete takeItem(i);
  }
  if (before == i && onClick) onClick();
}
void ListBox::clear() {
  const QSignalBlocker block(this);
  QListWidget::clear();
  newIndex_ = -1;
}
std::string ListBox::list(int i) const {
  if (i < 0 || i >= count()) return {};
  return ss(item(i)->text());
}
void ListBox::setList(int i, std::string_view s) {
  checkIndex(i);
  item(i)->setText(qs(s));
}
int ListBox::indexOf(std::string_view s, int from) const {
  const QString text = qs(s);
  const int n = count();
  // The search goes once round the list: with 4 rows and a start of 2 it looks at 2, 3, 0, 1. A
  // start out of range counts as 0, and an empty list skips the loop, so the remainder is never
  // taken by zero.
  if (from < 0 || from >= n) from = 0;
  for (int k = 0; k < n; ++k) {
    const int i = (from + k) % n;
    if (item(i)->text() == text) return i;
  }
  return -1;
}
void ListBox::setListIndex(int i) {
  if (i < -1 || i >= count()) throw Error(kErrInvalidValue, "Invalid property value");
  if (i == -1) {
    setCurrentRow(-1);
    // Dropping the current row is not enough in a list with several entries selected, as those
    // marks are separate from it.
    clearSelection();
    return;
  }
  // Choosing an entry from code in an extended list acts as a plain click does: it alone is
  // selected afterwards, so a later "delete the selected entries" never takes earlier ones too.
  setCurrentRow(i, multi_ == Simple ? QItemSelectionModel::Current : QItemSelectionModel::ClearAndSelect);
  // Current moves only the current row and selects nothing, so the entry is selected here and
  // joins those already selected.
  if (multi_ == Simple) item(i)->setSelected(true);
}
bool ListBox::selected(int i) const {
  checkIndex(i);
  return item(i)->isSelected();
}
void ListBox::setSelected(int i, bool b) {
  checkIndex(i);
  item(i)->setSelected(b);
}
int ListBox::selCount() const { return static_cast<int>(selectedItems().size()); }
long ListBox::itemData(int i) const {
  checkIndex(i);
  return item(i)->data(Qt::UserRole).toLongLong();
}
void ListBox::setItemData(int i, long v) {
  checkIndex(i);
  item(i)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(v));
}
int ListBox::topIndex() const {
  QListWidgetItem* it = itemAt(0, 0);
  // No item lies at the top corner of an empty list; 0 is given then.
  return it ? row(it) : 0;
}
void ListBox::setTopIndex(int i) {
  checkIndex(i);
  // Near the end of the list the view cannot scroll that far, so topIndex() may report an earlier
  // row afterwards.
  scrollToItem(item(i), QAbstractItemView::PositionAtTop);
}

// --- Frame, ProgressBar --------------------------------------------------------------------------

Frame::Frame(std::string_view caption, QWidget* parent) : Control<QGroupBox>(parent) {
  setCaption(caption);
  // A frame can lie over other controls, such as a grid; filling its background keeps them from
  // showing through.
  setAutoFillBackground(true);
}

// Repaints the grids beside this frame that its present or former rectangle touches; the former
// one matters because moving away uncovers part of a grid. The grid draws in its viewport, so that
// is what gets the update.
void Frame::updateGridsUnder(const QRect& was) {
  QWidget* parent = parentWidget();
  if (!parent || isWindow()) return;
  for (QObject* o : parent->children())
    if (auto* grid = dynamic_cast<FlexGridView*>(o))
      if (grid->geometry().intersects(geometry()) || grid->geometry().intersects(was))
        grid->viewport()->update();
}

void Frame::moveEvent(QMoveEvent* e) {
  Control<QGroupBox>::moveEvent(e);
  // A move changes only the position, so the old rectangle is the old position with the present
  // size; resizeEvent() pairs the present position with the old size.
  updateGridsUnder(QRect(e->oldPos(), size()));
}

void Frame::resizeEvent(QResizeEvent* e) {
  Control<QGroupBox>::resizeEvent(e);
  updateGridsUnder(QRect(pos(), e->oldSize()));
}

void Frame::showEvent(QShowEvent* e) {
  Control<QGroupBox>::showEvent(e);
  updateGridsUnder(geometry());
  QWidget* focus = window()->focusWidget();
  // Remembered so that hideEvent() can give the focus back. A focus already inside the frame is no
  // place to return to, so the earlier note stays.
  if (focus && !isAncestorOf(focus)) focusBefore_ = focus;
}

bool Frame::canTakeFocus(const QWidget* w) const {
  return w && w->window() == window() && !isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
         w->focusPolicy() != Qt::NoFocus;
}

// Looks for a new home for the focus in this order: the control that had it before the frame
// showed, then, once the running handler is done, that control again, then a grid in the window.
// If none can take it, the window keeps it.
void Frame::hideEvent(QHideEvent* e) {
  Control<QGroupBox>::hideEvent(e);
  updateGridsUnder(geometry());
  QWidget* win = window();
  QWidget* focus = win->focusWidget();
  // Only a frame closed on its own (not hidden with its window) that holds the focus.
  if (!isHidden() || !focus || !isAncestorOf(focus)) return;
  if (canTakeFocus(focusBefore_)) {
    focusBefore_->setFocus(Qt::OtherFocusReason);
    return;
  }
  // The control may show again once the handler that closed the frame has finished (a frame
  // that stood in for the grid): the window holds the focus until then.
  win->setFocus(Qt::OtherFocusReason);
  // A zero delay runs this when control is back in the event loop. The frame is given as the
  // context, so the call is dropped if the frame is destroyed first.
  QTimer::singleShot(0, this, [this, win, before = focusBefore_] {
    if (win->focusWidget() != win) return;  // the handler gave the focus a place of its own
    if (canTakeFocus(before)) {
      before->setFocus(Qt::OtherFocusReason);
      return;
    }
    for (QWidget* w : win->findChildren<QWidget*>())
      if (auto* grid = dynamic_cast<FlexGridView*>(w); grid && canTakeFocus(grid)) {
        static_cast<QWidget*>(grid)->setFocus(Qt::OtherFocusReason);
        return;
      }
  });
}

Shape::Shape(QWidget* parent) : Control<QWidget>(parent) {
  // Only an outline is drawn, so clicks pass to the widget beneath and the background is left as
  // it is.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}
void Shape::setBorderColor(Color c) {
  border_ = c;
  update();
}
void Shape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(toQColor(border_));
  // A one-pixel outline reaches one pixel past the width and height it is given: for a widget of
  // 100 by 20 this keeps it within columns 0 to 99 and rows 0 to 19.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

ProgressBar::ProgressBar(QWidget* parent) : Control<QProgressBar>(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(false);
}

// --- UpDown ---------------------------------------------------------------------------------------

UpDown::UpDown(QWidget* parent) : Control<QWidget>(parent) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  // A button held down sends clicked again and again, so the value keeps stepping.
  up_->setAutoRepeat(true);
  down_->setAutoRepeat(true);
  for (auto* b : {up_, down_}) {
    b->setFixedSize(16, 11);
    // Clicking an arrow leaves the focus where it was, for instance in the text box beside it.
    b->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(b);
  }
  QObject::connect(up_, &QToolButton::clicked, [this] { stepUp(); });
  QObject::connect(down_, &QToolButton::clicked, [this] { stepDown(); });
  setFixedWidth(16);
}
void UpDown::setValue(int v) {
  // Wrapping goes to the opposite end and does not carry the excess over: in a range of 0 to 9,
  // both 10 and 12 become 0, and -1 becomes 9. Without it the value stops at the limit, and a step
  // beyond changes nothing and raises no onChange.
  if (wrap_) {
    if (v > max_) v = min_;
    if (v < min_) v = max_;
  }
  v = std::clamp(v, min_, max_);
  if (v == value_) return;
  value_ = v;
  // Written before onChange runs, so a handler that reads the text box finds the new number there.
  if (buddy_) buddy_->setText(std::to_string(v));
  if (onChange) onChange();
}
void UpDown::setRange(int min, int max) {
  min_ = min;
  // A maximum below the minimum is raised to it, because std::clamp needs its limits in order.
  max_ = std::max(min, max);
  // Clamped before setValue() sees it, so wrapping does not come in: a value of 15 in a new range
  // of 0 to 10 becomes 10, not 0.
  int v = std::clamp(value_, min_, max_);
  if (v != value_) setValue(v);
}
void UpDown::setBuddy(TextBox* t) {
  // Only the pointer is kept, so the text box must outlive this control or be taken off with a
  // null.
  buddy_ = t;
  if (t) t->setText(std::to_string(value_));
}

// --- TabStrip --------------------------------------------------------------------------------------

TabStrip::TabStrip(QWidget* parent) : Control<QTabWidget>(parent) {
  QObject::connect(this, &QTabWidget::currentChanged, [this](int i) {
    // onClick is given the tab that was left, not the new one. last_ moves on first, so a handler
    // that switches tabs again sees the right predecessor; at the very first tab there is none and
    // nothing is raised.
    int prev = last_;
    last_ = i;
    if (prev >= 0 && prev != i && onClick) onClick(prev);
  });
}
QWidget* TabStrip::addTab(std::string_view caption) {
  auto* page = new QWidget(this);
  QTabWidget::addTab(page, qs(caption));
  // The first page becomes current by being added; it is recorded as the starting tab, so that the
  // first real switch has a tab to report.
  if (last_ < 0) last_ = currentIndex();
  return page;
}
void TabStrip::setTab(int i) {
  if (i < 0 || i >= count()) throw Error(kErrInvalidValue, "Invalid property value");
  setCurrentIndex(i);
}
void TabStrip::setTabShown(int i, bool shown) {
  if (i < 0 || i >= count()) throw Error(kErrInvalidValue, "Invalid property value");
  setTabVisible(i, shown);
}

// --- RichTextBox -------------------------------------------------------------------------------------

RichTextBox::RichTextBox(QWidget* parent) : Control<QTextEdit>(parent) { setReadOnly(true); }

void RichTextBox::loadFile(const std::filesystem::path& p) {
  QFile f(QString::fromStdString(p.string()));
  // Thrown before the text is touched, so the box keeps what it showed when a file cannot be
  // opened.
  if (!f.open(QIODevice::ReadOnly)) throw Error(75, "Path/File access error");
  const QByteArray data = f.readAll();
  std::string_view sv(data.constData(), static_cast<size_t>(data.size()));
  // The content decides, not the file's name. The view points into data, which lives until the
  // text has been set.
  if (sv.starts_with("{\\rtf"))
    setText(rtfToText(sv));
  else
    setText(sv);
}

std::string rtfToText(std::string_view rtf) {
  std::string out;
  // The bottom entry stands for text outside any group, and each "{" adds a copy of the flag above
  // it, so groups inside a dropped one are dropped too. For "{\rtf1{\fonttbl Arial;}Hi\par}" the
  // inner group sets its own flag, "Arial;" is lost, "}" brings back the outer flag, and the
  // result is "Hi\n".
  std::vector<bool> skip{false};  // per group: is it a destination we drop?
  size_t i = 0;
  auto put = [&](char c) {
    if (!skip.back()) out += c;
  };
  while (i < rtf.size()) {
    char c = rtf[i];
    if (c == '{') {
      skip.push_back(skip.back());
      ++i;
    } else if (c == '}') {
      // The bottom entry is never removed, so a surplus "}" cannot leave skip empty and
      // skip.back() without an element.
      if (skip.size() > 1) skip.pop_back();
      ++i;
    } else if (c == '\\') {
      ++i;
      if (i >= rtf.size()) break;
      char d = rtf[i];
      if (d == '\\' || d == '{' || d == '}') {
        put(d);
        ++i;
      } else if (d == '*') {
        // "\*" marks a destination that a reader may ignore if it does not know it; the rest of
        // the group is dropped.
        skip.back() = true;
        ++i;
      } else if (d == '\'') {
        // \'hh: a character of the document's code page, taken as Latin-1. A bad escape ("\'zz",
        // or one cut short) is skipped whole; a brace or backslash in it keeps its meaning.
        ++i;
        int v = 0;
        bool hex = true;
        for (int k = 0; k < 2; ++k, ++i) {
          if (i >= rtf.size() || rtf[i] == '\\' || rtf[i] == '{' || rtf[i] == '}') {
            hex = false;
            break;
          }
          const unsigned char h = static_cast<unsigned char>(rtf[i]);
          hex = hex && std::isxdigit(h);
          // Setting bit 0x20 makes a letter lower case. For "\'e9", "e" gives 14 and "9" gives 14
          // * 16 + 9 = 233, which is "é". What a character that is no hex digit adds does not
          // matter, as hex is false by then.
          v = v * 16 + (std::isdigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        // Written as UTF-8, where a character above 127 takes two bytes, so it cannot go through
        // put(), which takes a single char.
        if (hex && !skip.back()) out += QString(QChar(v)).toStdString();
      } else if (std::isalpha(static_cast<unsigned char>(d))) {
        size_t s = i;
        while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
        std::string word(rtf.substr(s, i - s));
        // A number belonging to the word, as in "\fs24" or "\li-360", is read past and not used.
        if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i])))) {
          ++i;
          while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) ++i;
        }
        // One space after a control word only ends it; a second one is text.
        if (i < rtf.size() && rtf[i] == ' ') ++i;
        if (word == "par" || word == "line")
          put('\n');
        else if (word == "tab")
          put('\t');
        else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
                 word == "pict")
          skip.back() = true;
      } else {
        ++i;  // other control symbols
      }
    } else if (c == '\r' || c == '\n') {
      // Line breaks in the source are only layout; "\par" and "\line" make the real ones.
      ++i;
    } else {
      put(c);
      ++i;
    }
  }
  return out;
}

// --- Timer -------------------------------------------------------------------------------------------

Timer::Timer(QObject* parent) : QObject(parent) {
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (onTimer) onTimer();
  });
}
void Timer::setInterval(int ms) {
  // A negative interval counts as 0, and apply() keeps a timer with 0 stopped even when it is
  // enabled, where a bare QTimer would fire without pause.
  interval_ = std::max(ms, 0);
  apply();
}
void Timer::setEnabled(bool on) {
  enabled_ = on;
  apply();
}
void Timer::apply() {
  if (enabled_ && interval_ > 0)
    timer_.start(interval_);
  else
    timer_.stop();
}

// --- Menus ---------------------------------------------------------------------------------------------

std::string MenuItem::caption() const { return ss(action_->text()); }
void MenuItem::setCaption(std::string_view s) { action_->setText(qs(s)); }
bool MenuItem::enabled() const { return action_->isEnabled(); }
void MenuItem::setEnabled(bool b) { action_->setEnabled(b); }
bool MenuItem::visible() const { return action_->isVisible(); }
void MenuItem::setVisible(bool b) { action_->setVisible(b); }
bool MenuItem::checked() const { return action_->isChecked(); }
void MenuItem::setChecked(bool b) {
  // An action shows a mark only if it is checkable, so the first use makes it so.
  action_->setCheckable(true);
  action_->setChecked(b);
}
void MenuItem::setShortcut(std::string_view keys) { action_->setShortcut(QKeySequence(qs(keys))); }
void MenuItem::trigger() {
  if (action_->isEnabled()) action_->trigger();
}

// The base class gets the action that stands for the menu in its parent, so caption, enabled and
// visible apply to the menu's title.
Menu::Menu(QMenu* m) : MenuItem(m->menuAction()), menu_(m) {
  // A menu's own click is its opening.
  QObject::connect(m, &QMenu::aboutToShow, [this] {
    if (onClick) onClick();
  });
}
Menu::~Menu() {
  // The wrappers belong to this menu, so callers must not delete what addItem(), addMenu() and
  // addSeparator() return. The actions themselves are children of the QMenu.
  for (MenuItem* i : items_) delete i;
}
MenuItem* Menu::addItem(std::string_view caption, std::string_view shortcut) {
  QAction* a = menu_->addAction(qs(caption));
  auto* item = new MenuItem(a);
  if (!shortcut.empty()) item->setShortcut(shortcut);
  // The handler is looked up at each trigger, so onClick can be set or replaced after the entry
  // has been added.
  QObject::connect(a, &QAction::triggered, [item] {
    if (item->onClick) item->onClick();
  });
  items_.push_back(item);
  return item;
}
Menu* Menu::addMenu(std::string_view caption) {
  QMenu* sub = menu_->addMenu(qs(caption));
  auto* m = new Menu(sub);
  items_.push_back(m);
  return m;
}
MenuItem* Menu::addSeparator() {
  // Wrapped like an entry so that it can be hidden, but nothing is joined to its triggered signal.
  auto* item = new MenuItem(menu_->addSeparator());
  items_.push_back(item);
  return item;
}

}  // namespace forms
