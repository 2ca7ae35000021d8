/*
 * Plays the user in a test: the answers are queued beforehand, and each message, input box, file,
 * folder or printer dialog the program opens takes the one at the front. What was shown is
 * recorded before the answer is looked up, so unexpected dialogs are in the records too. A
 * mismatch is reported as a test failure and the program gets a cancelling or neutral answer, so
 * it runs on. Modal windows stand outside the queue: a callback found by the window's type works
 * them.
 */
#include "platform/forms/testing/scripted_ui.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace forms {

// The demangled name loses everything up to its last "::", so forms::QuietUi becomes QuietUi.
// __cxa_demangle allocates its result with malloc, hence std::free as the deleter; if demangling
// fails, the raw type name is used instead.
std::string typeName(const std::type_info& t) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                           std::free);
  std::string n = (status == 0 && d) ? d.get() : t.name();
  auto colon = n.rfind("::");
  return colon == std::string::npos ? n : n.substr(colon + 2);
}

// The Ui that was installed before is kept and put back by the destructor, so nested instances
// must be destroyed in reverse order of creation.
ScriptedUi::ScriptedUi() : previous_(installUi(this)) {}

ScriptedUi::~ScriptedUi() {
  installUi(previous_);
  // take removes each reply it uses, so whatever is left was never asked for. ADD_FAILURE does not
  // stop the loop, and each leftover gets its own report.
  for (const auto& r : script_)
    ADD_FAILURE() << "scripted " << kindName(r.kind) << " never shown: \"" << r.text << "\"";
}

const char* ScriptedUi::kindName(Kind k) {
  switch (k) {
    case Kind::Message:
      return "message box";
    case Kind::Input:
      return "input box";
    case Kind::OpenFile:
      return "open-file dialog";
    case Kind::SaveFile:
      return "save-file dialog";
    case Kind::Folder:
      return "folder dialog";
    case Kind::Printer:
      return "printer dialog";
  }
  return "?";
}

// A '*' counts only as the last character and then makes the rest a prefix: "Save*" matches "Save
// changes?" but not "Sav". "*" alone compares two empty prefixes and so matches any text.
bool ScriptedUi::matches(const std::string& pattern, std::string_view text) {
  if (!pattern.empty() && pattern.back() == '*')
    return text.substr(0, pattern.size() - 1) == std::string_view(pattern).substr(0, pattern.size() - 1);
  return pattern == text;
}

// The true makes msgBox choose the first button of whatever box appears; the Answer::OK beside it
// is not used.
ScriptedUi& ScriptedUi::expect(std::string text) {
  script_.push_back({Kind::Message, std::move(text), true, Answer::OK, {}});
  return *this;
}
ScriptedUi& ScriptedUi::answer(std::string text, Answer a) {
  script_.push_back({Kind::Message, std::move(text), false, a, {}});
  return *this;
}
// No reply means the user cancels, while an empty string is a reply with empty text.
ScriptedUi& ScriptedUi::answerInput(std::string prompt, std::optional<std::string> reply) {
  script_.push_back({Kind::Input, std::move(prompt), false, Answer::OK, std::move(reply)});
  return *this;
}
// Paths travel in the same text field as input replies, and an absent path stays absent, which the
// dialogs return as a cancel.
static std::optional<std::string> pathText(const std::optional<std::filesystem::path>& p) {
  if (!p) return std::nullopt;
  return p->string();
}
// The "*" accepts any filter, so only the kind of dialog and its place in the script are checked;
// the save, folder and printer replies work the same way.
ScriptedUi& ScriptedUi::answerOpenFile(std::optional<std::filesystem::path> p) {
  script_.push_back({Kind::OpenFile, "*", false, Answer::OK, pathText(p)});
  return *this;
}
ScriptedUi& ScriptedUi::answerSaveFile(std::optional<std::filesystem::path> p) {
  script_.push_back({Kind::SaveFile, "*", false, Answer::OK, pathText(p)});
  return *this;
}
ScriptedUi& ScriptedUi::answerFolder(std::optional<std::filesystem::path> p) {
  script_.push_back({Kind::Folder, "*", false, Answer::OK, pathText(p)});
  return *this;
}
ScriptedUi& ScriptedUi::answerPrinter(std::optional<std::string> name, Orientation o) {
  script_.push_back({Kind::Printer, "*", false, Answer::OK, std::move(name), o});
  return *this;
}

std::vector<std::string> ScriptedUi::shown() const {
  std::vector<std::string> v;
  for (const auto& m : messages_) v.push_back(m.text);
  return v;
}

// Only the front reply is considered, so the script fixes the order as well as the texts. After a
// mismatch it stays in the queue: with "A" expected, a stray "X" fails, and a following "A" still
// finds its reply.
std::optional<ScriptedUi::Reply> ScriptedUi::take(Kind k, std::string_view text) {
  if (script_.empty() || script_.front().kind != k || !matches(script_.front().text, text)) {
    std::string next =
        script_.empty() ? std::string("nothing more")
                        : std::string(kindName(script_.front().kind)) + " \"" + script_.front().text + "\"";
    ADD_FAILURE() << "unexpected " << kindName(k) << ": \"" << text << "\" (the script expects " << next
                  << ")";
    return std::nullopt;
  }
  Reply r = std::move(script_.front());
  script_.pop_front();
  return r;
}

Answer ScriptedUi::msgBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title) {
  messages_.push_back(
      {std::string(text), std::string(title.empty() ? std::string_view(appTitle()) : title), buttons, icon});
  auto r = take(Kind::Message, text);
  if (!r) {
    // Without a reply the box gets its most cautious button: No where there is no Cancel, and OK
    // where that is the only one.
    switch (buttons) {
      case Buttons::OK:
        return Answer::OK;
      case Buttons::YesNo:
        return Answer::No;
      default:
        return Answer::Cancel;
    }
  }
  if (r->useFirstButton)
    return (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel) ? Answer::Yes : Answer::OK;
  // An answer the box has no button for could not come from a user, so it counts as a failure of
  // the test, yet it is still returned below.
  const bool fits = [&] {
    switch (buttons) {
      case Buttons::OK:
        return r->answer == Answer::OK;
      case Buttons::OKCancel:
        return r->answer == Answer::OK || r->answer == Answer::Cancel;
      case Buttons::YesNo:
        return r->answer == Answer::Yes || r->answer == Answer::No;
      case Buttons::YesNoCancel:
        return r->answer != Answer::OK;
    }
    return false;
  }();
  if (!fits)
    ADD_FAILURE() << "scripted answer " << toString(r->answer) << " is not a button of \"" << text << "\" ("
                  << toString(buttons) << ")";
  return r->answer;
}

std::optional<std::string> ScriptedUi::inputBox(std::string_view prompt, std::string_view title,
                                                std::string_view defaultText) {
  prompts_.emplace_back(prompt);
  inputs_.push_back({std::string(prompt), std::string(title), std::string(defaultText)});
  auto r = take(Kind::Input, prompt);
  // A scripted cancel and an unexpected box both return nullopt; only the failure reported by take
  // tells them apart.
  if (!r) return std::nullopt;
  return r->value;
}

// The same text is recorded and matched against the script. The callers prefix it with the kind of
// dialog, as in "open: " followed by the filter.
std::optional<std::string> ScriptedUi::dialog(Kind k, const std::string& what) {
  dialogs_.push_back(what);
  auto r = take(k, what);
  if (!r) return std::nullopt;
  return r->value;
}

std::optional<std::filesystem::path> ScriptedUi::openFile(std::string_view filter,
                                                          const std::filesystem::path& dir, std::string_view,
                                                          std::string_view) {
  dialogFolders_.push_back(dir);
  auto v = dialog(Kind::OpenFile, "open: " + std::string(filter));
  if (!v) return std::nullopt;
  return std::filesystem::path(*v);
}
std::optional<std::filesystem::path> ScriptedUi::saveFile(std::string_view filter,
                                                          const std::filesystem::path& dir, std::string_view,
                                                          std::string_view) {
  dialogFolders_.push_back(dir);
  auto v = dialog(Kind::SaveFile, "save: " + std::string(filter));
  if (!v) return std::nullopt;
  return std::filesystem::path(*v);
}
std::optional<std::filesystem::path> ScriptedUi::chooseFolder(std::string_view title,
                                                              const std::filesystem::path& start) {
  dialogFolders_.push_back(start);
  auto v = dialog(Kind::Folder, "folder: " + std::string(title));
  if (!v) return std::nullopt;
  return std::filesystem::path(*v);
}
std::optional<PrinterChoice> ScriptedUi::choosePrinter() {
  // No folder is recorded here, so once a printer dialog has been shown, equal positions in
  // dialogs_ and dialogFolders_ no longer belong to the same dialog.
  dialogs_.push_back("printer");
  auto r = take(Kind::Printer, "printer");
  if (!r || !r->value) return std::nullopt;
  return PrinterChoice{*r->value, r->orientation, {}};
}

void ScriptedUi::runModal(Window& w) {
  const std::string name = typeName(typeid(w));
  modals_.push_back(name);
  // typeid gives the window's actual class, so a callback registered for a base class does not
  // serve a derived one.
  auto it = modal_.find(typeid(w));
  if (it == modal_.end()) {
    ADD_FAILURE() << "unexpected modal window " << name << " (no onModal<" << name << "> in the script)";
    w.hide();
    return;
  }
  // The callback may destroy the window, and the QPointer then becomes null; after the callback
  // only p may be used, not w.
  QPointer<Window> p(&w);
  w.show();
  auto f = it->second;  // the callback may register others
  // The callback does the user's part while the window is shown, and the dialogs it causes take
  // their replies from the same script. Its entry stays in modal_ and serves later windows of this
  // type.
  f(w);
  // A window already unloading counts as closed even if still visible. One left open is reported
  // and hidden, so the caller goes on as after a modal window.
  if (p && p->isVisible() && !p->unloading()) {
    ADD_FAILURE() << "modal window " << name << " still open after its script";
    p->hide();
  }
}

void ScriptedUi::showModeless(Window& w) {
  modeless_.push_back(typeName(typeid(w)));
  w.show();
}

void ScriptedUi::bringToFront(Window& w) { w.raise(); }

}  // namespace forms
