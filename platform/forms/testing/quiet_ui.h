// A Ui for unattended runs (benchmarks, batch timing): every message box gets one fixed answer
// and is counted, input boxes and dialogs are cancelled, modal windows return at once and
// modeless ones are shown.
#pragma once

#include <string>

#include "platform/forms/ui.h"
#include "platform/forms/window.h"

namespace forms {

class QuietUi : public Ui {
 public:
  explicit QuietUi(Answer answer = Answer::OK) : answer_(answer) {}

  int messages = 0;
  std::string last;

  Answer msgBox(std::string_view text, Buttons, Icon, std::string_view) override {
    ++messages;
    last = text;
    return answer_;
  }
  std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
    return {};
  }
  std::optional<std::filesystem::path> openFile(std::string_view, const std::filesystem::path&,
                                                std::string_view, std::string_view) override {
    return {};
  }
  std::optional<std::filesystem::path> saveFile(std::string_view, const std::filesystem::path&,
                                                std::string_view, std::string_view) override {
    return {};
  }
  std::optional<std::filesystem::path> chooseFolder(std::string_view, const std::filesystem::path&) override {
    return {};
  }
  std::optional<PrinterChoice> choosePrinter() override { return {}; }
  void beep() override {}
  void runModal(Window&) override {}
  void showModeless(Window& w) override { w.show(); }
  void bringToFront(Window&) override {}

 private:
  Answer answer_;
};

}  // namespace forms
