// The worker program of the process tests: one write of the programs, run as the program runs
// it, on a run folder a test prepared (see layout.h for what it reports).
//
//   process_worker <job> <run folder> [arguments]
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/ui.h"
#include "tests/processes/layout.h"

namespace processes {

// Writes one report line at once (see layout.h).
void say(std::string_view kind, std::string_view text = {});

// The Ui of a worker: every message box is reported and answered by `answer` (default: its
// first button), input boxes from `inputs` by prompt, the open dialog with `file`; modal
// windows return at once, modeless ones are shown.
class WorkerUi : public forms::Ui {
 public:
  WorkerUi() { previous_ = forms::installUi(this); }
  ~WorkerUi() override { forms::installUi(previous_); }

  std::function<forms::Answer(std::string_view text, forms::Buttons)> answer;
  std::map<std::string, std::string, std::less<>> inputs;
  std::optional<std::filesystem::path> file;

  forms::Answer msgBox(std::string_view text, forms::Buttons buttons, forms::Icon, std::string_view) override;
  std::optional<std::string> inputBox(std::string_view prompt, std::string_view, std::string_view) override;
  std::optional<std::filesystem::path> openFile(std::string_view, const std::filesystem::path&,
                                                std::string_view, std::string_view) override {
    return file;
  }
  std::optional<std::filesystem::path> saveFile(std::string_view, const std::filesystem::path&,
                                                std::string_view, std::string_view) override {
    return {};
  }
  std::optional<std::filesystem::path> chooseFolder(std::string_view, const std::filesystem::path&) override {
    return {};
  }
  std::optional<forms::PrinterChoice> choosePrinter() override { return {}; }
  void beep() override {}
  void runModal(forms::Window& w) override;
  void showModeless(forms::Window& w) override;
  void bringToFront(forms::Window&) override {}

 private:
  forms::Ui* previous_ = nullptr;
};

// The worker's Ui, for a job to set its answers.
WorkerUi& workerUi();

// A job: its run folder and the arguments after it.
struct JobArgs {
  RunFolders f;
  std::vector<std::string> args;
  int number(std::size_t i, int otherwise) const { return i < args.size() ? std::stoi(args[i]) : otherwise; }
};
using Job = std::function<void(const JobArgs&)>;

// The jobs of each program, by name.
void addRoadJobs(std::map<std::string, Job>& jobs);
void addFieldBookJobs(std::map<std::string, Job>& jobs);
void addConverterJobs(std::map<std::string, Job>& jobs);

}  // namespace processes
