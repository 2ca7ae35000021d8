// ScriptedUi: the Ui of tests. It installs itself for its scope, records every message box,
// input box, dialog and window shown, answers from a script in order, and fails the running
// test (GoogleTest) on anything unscripted, naming it.
//
//   forms::ScriptedUi s;
//   s.expect("Current C/S is not saved, 1st save it");          // answered OK (or Yes)
//   s.answer("Do you want to Save the changes you made to this file", forms::Answer::No);
//   s.answerInput("Enter Number to Add:", "0.5");                // or std::nullopt: Cancel
//   s.onModal<frmPrview>([](frmPrview& w) { w.cmdClose->press(); });
//   ... run the handler ...
//   EXPECT_EQ(s.shown(), (std::vector<std::string>{"...", "..."}));
//
// A scripted text ending in "*" matches every text that begins with what comes before it.
// Replies are used in order; a message whose text does not match the next reply is unexpected:
// it fails the test and is answered Cancel (No for Yes/No boxes, OK for OK boxes). Replies left
// over when the ScriptedUi ends fail the test too.
//
// Modal windows run through the callback registered for their type (kept for the whole scope,
// so a window opened again runs it again); the callback sets controls and presses buttons.
// runModal returns when the callback returns; a window still open then fails the test and is
// hidden. A modal window without a callback fails the test.
#pragma once

#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/forms/ui.h"
#include "platform/forms/window.h"

namespace forms {

class ScriptedUi : public Ui {
 public:
  struct Message {
    std::string text, title;
    Buttons buttons;
    Icon icon;
  };
  struct Input {
    std::string prompt, title, defaultText;
    friend bool operator==(const Input&, const Input&) = default;
  };

  ScriptedUi();
  ~ScriptedUi() override;
  ScriptedUi(const ScriptedUi&) = delete;
  ScriptedUi& operator=(const ScriptedUi&) = delete;

  // --- the script ---
  ScriptedUi& expect(std::string text);  // answered with the box's first button (OK or Yes)
  ScriptedUi& answer(std::string text, Answer a);
  ScriptedUi& answerInput(std::string prompt, std::optional<std::string> reply);
  ScriptedUi& answerOpenFile(std::optional<std::filesystem::path> p);
  ScriptedUi& answerSaveFile(std::optional<std::filesystem::path> p);
  ScriptedUi& answerFolder(std::optional<std::filesystem::path> p);
  // The printer dialog: the printer's name and orientation, or nothing (Cancel).
  ScriptedUi& answerPrinter(std::optional<std::string> name, Orientation o = Orientation::Portrait);
  template <class T>
  void onModal(std::function<void(T&)> f) {
    modal_[typeid(T)] = [f](Window& w) { f(static_cast<T&>(w)); };
  }

  // --- the record ---
  const std::vector<Message>& messages() const { return messages_; }
  std::vector<std::string> shown() const;                               // message texts in order
  const std::vector<std::string>& prompts() const { return prompts_; }  // input-box prompts
  const std::vector<Input>& inputs() const { return inputs_; }          // the same, whole
  const std::vector<std::string>& modals() const { return modals_; }    // window types run modally
  const std::vector<std::string>& modeless() const { return modeless_; }
  const std::vector<std::string>& dialogs() const { return dialogs_; }  // "open: filter" ...
  // The folder each file or folder dialog opened in, in order.
  const std::vector<std::filesystem::path>& dialogFolders() const { return dialogFolders_; }
  int beeps() const { return beeps_; }
  bool scriptDone() const { return script_.empty(); }

  // --- Ui ---
  Answer msgBox(std::string_view text, Buttons buttons, Icon icon, std::string_view title) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view defaultText) override;
  std::optional<std::filesystem::path> openFile(std::string_view filter, const std::filesystem::path& dir,
                                                std::string_view fileName, std::string_view title) override;
  std::optional<std::filesystem::path> saveFile(std::string_view filter, const std::filesystem::path& dir,
                                                std::string_view fileName, std::string_view title) override;
  std::optional<std::filesystem::path> chooseFolder(std::string_view title,
                                                    const std::filesystem::path& start) override;
  std::optional<PrinterChoice> choosePrinter() override;
  void beep() override { ++beeps_; }
  void runModal(Window& w) override;
  void showModeless(Window& w) override;
  void bringToFront(Window& w) override;

 private:
  enum class Kind { Message, Input, OpenFile, SaveFile, Folder, Printer };
  struct Reply {
    Kind kind;
    std::string text;  // message text or prompt
    bool useFirstButton = false;
    Answer answer = Answer::OK;
    std::optional<std::string> value;
    Orientation orientation = Orientation::Portrait;
  };
  static const char* kindName(Kind k);
  static bool matches(const std::string& pattern, std::string_view text);
  std::optional<Reply> take(Kind k, std::string_view text);
  std::optional<std::string> dialog(Kind k, const std::string& what);

  Ui* previous_;
  std::deque<Reply> script_;
  std::map<std::type_index, std::function<void(Window&)>> modal_;
  std::vector<Message> messages_;
  std::vector<std::string> prompts_, modals_, modeless_, dialogs_;
  std::vector<Input> inputs_;
  std::vector<std::filesystem::path> dialogFolders_;
  int beeps_ = 0;
};

// The readable name of a window's type ("frmMain").
std::string typeName(const std::type_info& t);

}  // namespace forms
