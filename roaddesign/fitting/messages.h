// How the check talks to the user. The window shell connects this to the program's message
// boxes; tests record it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fitting {

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Answer { OK, Cancel, Yes, No };

class FitMessages {
 public:
  virtual ~FitMessages() = default;
  // A message box; every message of the check is a plain one with an OK button.
  virtual Answer msgBox(std::string_view text, Buttons buttons = Buttons::OK,
                        std::string_view title = {}) = 0;
  // Moves the focus to a control of the main window, named as the window names it ("cboFill",
  // "txtGSlp(0)", "txtLW"). A move that cannot happen must do nothing.
  virtual void setFocus(std::string_view control) = 0;
};

// Keeps every message and focus move in order; answers OK. For tests and batch runs.
class RecordedMessages : public FitMessages {
 public:
  Answer msgBox(std::string_view text, Buttons, std::string_view) override {
    messages.emplace_back(text);
    return Answer::OK;
  }
  void setFocus(std::string_view control) override { focus.emplace_back(control); }
  void clear() {
    messages.clear();
    focus.clear();
  }
  std::vector<std::string> messages;
  std::vector<std::string> focus;
};

}  // namespace fitting
