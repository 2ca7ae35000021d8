#include "platform/forms/ui.h"

#include <stdexcept>

namespace forms {

namespace {

class NoUi final : public Ui {
  // Being noreturn, it lets the overrides that promise a value end without a return statement.
  [[noreturn]] static void fail() { throw std::logic_error("no forms::Ui installed"); }

 public:
  Answer msgBox(std::string_view, Buttons, Icon, std::string_view) override { fail(); }
  std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
    fail();
  }
  std::optional<std::filesystem::path> openFile(std::string_view, const std::filesystem::path&,
                                                std::string_view, std::string_view) override {
    fail();
  }
  std::optional<std::filesystem::path> saveFile(std::string_view, const std::filesystem::path&,
                                                std::string_view, std::string_view) override {
    fail();
  }
  std::optional<std::filesystem::path> chooseFolder(std::string_view, const std::filesystem::path&) override {
    fail();
  }
  std::optional<PrinterChoice> choosePrinter() override { fail(); }
  void beep() override { fail(); }
  void runModal(Window&) override { fail(); }
  void showModeless(Window&) override { fail(); }
  void bringToFront(Window&) override { fail(); }
};

NoUi noUi;
Ui* installed = nullptr;
std::string title = "Road";

}  // namespace

Ui& ui() { return installed ? *installed : noUi; }

// Only the pointer is stored, so the caller keeps ownership and must install something else before
// u dies. Handing the returned pointer back later restores the earlier Ui, which lets
// installations nest.
Ui* installUi(Ui* u) {
  Ui* old = installed;
  installed = u;
  return old;
}

const std::string& appTitle() { return title; }
void setAppTitle(std::string_view t) { title.assign(t); }

const char* toString(Buttons b) {
  switch (b) {
    case Buttons::OK:
      return "OK";
    case Buttons::OKCancel:
      return "OKCancel";
    case Buttons::YesNo:
      return "YesNo";
    case Buttons::YesNoCancel:
      return "YesNoCancel";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

const char* toString(Answer a) {
  switch (a) {
    case Answer::OK:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
  }
  return "?";
}

std::vector<FilterEntry> parseFilter(std::string_view filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets a trailing bar yield a last empty part: "a|" gives "a" and "". An empty filter
  // gives one empty part.
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string_view::npos) bar = filter.size();
    parts.emplace_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FilterEntry> out;
  // Parts are taken in pairs, so a description left without its pattern part is dropped:
  // "Text|*.txt|All" gives one entry.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    FilterEntry e{parts[i], {}};
    std::string_view pats = parts[i + 1];
    size_t s = 0;
    while (s <= pats.size()) {
      size_t semi = pats.find(';', s);
      if (semi == std::string_view::npos) semi = pats.size();
      std::string_view p = pats.substr(s, semi - s);
      while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
      while (!p.empty() && p.back() == ' ') p.remove_suffix(1);
      // Skips the empty pieces that doubled or trailing semicolons leave: "*.a; *.b;" gives two
      // patterns.
      if (!p.empty()) e.patterns.emplace_back(p);
      s = semi + 1;
    }
    if (!e.description.empty() || !e.patterns.empty()) out.push_back(std::move(e));
  }
  // A lone pattern list without a description ("*.txt") still filters.
  if (parts.size() == 1 && !parts[0].empty()) out.push_back({parts[0], {parts[0]}});
  return out;
}

}  // namespace forms
