/*
 * Runs one named job in a process of its own and reports its events on standard output. main sets
 * the program and home folders and installs a WorkerUi before the job starts, so the job's message
 * boxes are reported through say() and answered without a person. The exit status is 2 for a wrong
 * call, 1 for a job that threw, else 0.
 */
#include "tests/processes/worker.h"

#include <unistd.h>

#include <QApplication>
#include <exception>

#include "platform/forms/window.h"
#include "platform/sheet/show.h"
#include "platform/sys/sys.h"

namespace processes {

void say(std::string_view kind, std::string_view text) {
  std::string line(kind);
  if (!text.empty()) {
    line += ' ';
    // Line breaks are escaped and carriage returns dropped, so one event stays one line: "a\r\nb"
    // is written as "a\nb" with a literal backslash.
    for (char c : text) {
      if (c == '\n')
        line += "\\n";
      else if (c != '\r')
        line += c;
    }
  }
  line += '\n';
  for (std::size_t at = 0; at < line.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, line.data() + at, line.size() - at);
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

namespace {
// Null until main has made its WorkerUi, so workerUi() may be called only from then on.
WorkerUi* current = nullptr;
}

WorkerUi& workerUi() { return *current; }

forms::Answer WorkerUi::msgBox(std::string_view text, forms::Buttons buttons, forms::Icon, std::string_view) {
  say("message", text);
  if (answer) return answer(text, buttons);
  return buttons == forms::Buttons::YesNo || buttons == forms::Buttons::YesNoCancel ? forms::Answer::Yes
                                                                                    : forms::Answer::OK;
}

std::optional<std::string> WorkerUi::inputBox(std::string_view prompt, std::string_view, std::string_view) {
  auto it = inputs.find(prompt);
  if (it == inputs.end()) return std::nullopt;
  return it->second;
}

// Nobody is there to close a modal window, so it is hidden and control returns at once.
void WorkerUi::runModal(forms::Window& w) { w.hide(); }

void WorkerUi::showModeless(forms::Window& w) { w.show(); }

}  // namespace processes

int main(int argc, char** argv) {
  using namespace processes;
  QApplication app(argc, argv);
  // QApplication removes the options it knows from argc and argv, so the count is checked after
  // it.
  if (argc < 3) {
    say("fail", "usage: process_worker <job> <run folder> [arguments]");
    return 2;
  }
  std::map<std::string, Job> jobs;
  addRoadJobs(jobs);
  addFieldBookJobs(jobs);
  addConverterJobs(jobs);
  auto job = jobs.find(argv[1]);
  if (job == jobs.end()) {
    say("fail", std::string("no job ") + argv[1]);
    return 2;
  }
  JobArgs a{RunFolders{argv[2]}, {}};
  for (int i = 3; i < argc; ++i) a.args.emplace_back(argv[i]);
  sys::setProgramFolder(a.f.prog());
  sys::setHomeFolder(a.f.home());
  // Workbooks are written, never opened in a spreadsheet program.
  sheet::setLauncher([](const std::filesystem::path&) { return true; });
  WorkerUi ui;
  current = &ui;
  try {
    job->second(a);
  } catch (const std::exception& e) {
    say("fail", e.what());
    forms::unloadAll();
    return 1;
  }
  forms::unloadAll();
  return 0;
}
