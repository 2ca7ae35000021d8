#include "shared/dbkeys/dbkeys.h"

#include <string_view>

#include "platform/sys/sys.h"

namespace dbkeys {

namespace {

const char* settingName(Key key) {
  switch (key) {
    case Key::Project:
      return "Project";
    case Key::LoginStore:
      return "LoginStore";
    case Key::FieldBook:
      return "FieldBook";
    case Key::Converter:
      return "Converter";
  }
  return "";
}

// The values the databases were made with; a settings file may replace them.
std::string builtIn(Key key) {
  switch (key) {
    case Key::Project:
      return "TelaVor";
    case Key::LoginStore:
      return "mubzel";
    case Key::FieldBook:
      return "PamoKix";
    case Key::Converter:
      return "HulmoxT";
  }
  return {};
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string password(Key key, const std::filesystem::path& settingsFile) {
  std::error_code ec;
  if (std::filesystem::exists(settingsFile, ec)) {
    try {
      for (const auto& line : sys::readLines(settingsFile)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string_view name = trim(std::string_view(line).substr(0, eq));
        if (!sameNoCase(name, settingName(key))) continue;
        std::string_view value = trim(std::string_view(line).substr(eq + 1));
        if (!value.empty()) return std::string(value);
      }
    } catch (const sys::FileError&) {
      // An unreadable settings file counts as none.
    }
  }
  return builtIn(key);
}

std::string password(Key key) {
  auto file = sys::findFile(sys::programFolder(), kFileName);
  return file ? password(key, *file) : builtIn(key);
}

}  // namespace dbkeys
