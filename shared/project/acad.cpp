#include "shared/project/acad.h"

#include <algorithm>
#include <cctype>

#include "platform/cad/entities.h"
#include "platform/forms/ui.h"
#include "platform/sys/sys.h"

namespace fs = std::filesystem;

namespace road {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void setSdi(cad::Application& app, cad::Document& doc, long v) {
  if (app.versionNumber() >= 15) doc.setVariable("SDI", v);
}

// The message of a drawing that cannot be bound; `missing` is the one for a drawing not found.
void refuse(const cad::Error& e, const std::string& missing) {
  if (e.number() == cad::kErrFileNotFound)
    forms::ui().msgBox(missing);
  else if (e.number() == cad::kErrBadFile)
    // The detail names the file and what is wrong with it; nothing is opened, so nothing is
    // later saved over the damaged file.
    forms::ui().msgBox("The drawing file cannot be read and is left as it is: " + e.detail());
  else
    forms::ui().msgBox(e.description());
}

void link(cad::Application& app, cad::Document& doc) {
  app.setVisible(true);
  AcadApp = &app;
  AcadDoc = &doc;
  AcadMS = &doc.modelSpace();
}

}  // namespace

bool ConAcad(std::string_view drawingName, const fs::path& projectFolder) {
  std::string name = std::string(drawingName) + ".dxf";
  try {
    cad::Application& app = cad::application();
    cad::Document* doc = &app.activeDocument();
    setSdi(app, *doc, 1);
    auto found = sys::findFile(projectFolder, name);
    fs::path wanted = found ? *found : projectFolder / name;
    if (lower(doc->fullName().lexically_normal().string()) != lower(wanted.lexically_normal().string())) {
      setSdi(app, *doc, 0);
      doc = &app.open(wanted);
    } else {
      // Already current: what another program saved over it since is read, not lost.
      doc->reloadIfChanged();
    }
    setSdi(app, *doc, 0);
    link(app, *doc);
    return true;
  } catch (const cad::Error& e) {
    refuse(e, name + " drawing file is not found in the specific project directory");
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
  return false;
}

bool ConAcad() {
  std::string name;
  try {
    cad::Application& app = cad::application();
    cad::Document& doc = app.activeDocument();
    name = doc.fullName().string();
    doc.reloadIfChanged();
    link(app, doc);
    return true;
  } catch (const cad::Error& e) {
    refuse(e, name + " is not found: it was moved or removed since it was opened");
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
  return false;
}

}  // namespace road
