/*
 * Looks up a database password by key, first in the settings file and then among the built-in
 * values. A missing or unreadable file, a missing name and an empty value all lead to the built-in
 * one.
 */
#include "shared/dbkeys/dbkeys.h"

#include <string_view>

#include "platform/sys/sys.h"
#include "platform/sys/text.h"

namespace dbkeys {

namespace {

// These names are matched without regard to letter case, so they must agree with the names
// existing settings files use.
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

}  // namespace

std::string password(Key key, const std::filesystem::path& settingsFile) {
  std::error_code ec;
  if (std::filesystem::exists(settingsFile, ec)) {
    try {
      for (const auto& line : sys::readLines(settingsFile)) {
        auto eq = line.find('=');
        // Lines without "=" are passed over.
        if (eq == std::string::npos) continue;
        std::string_view name = sys::trimBlanks(std::string_view(line).substr(0, eq));
        if (!sys::equalsNoCase(name, settingName(key))) continue;
        std::string_view value = sys::trimBlanks(std::string_view(line).substr(eq + 1));
        // The first non-empty value wins; an empty one lets the search go on to a later line of
        // the same name.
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
