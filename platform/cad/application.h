#pragma once
// The drawing application: one process-wide instance holding the open documents, the active
// document, its visibility and caption; and the picker through which the user points at the
// drawing (the drawing window implements it; tests install a scripted one).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/document.h"

namespace cad {

// Where points and entities are picked. A cancelled pick (Esc) gives nullopt.
class Picker {
 public:
  virtual ~Picker() = default;
  virtual std::optional<Point3> getPoint(Document& doc, std::string_view prompt) = 0;
  virtual std::optional<std::vector<Entity*>> selectEntities(Document& doc, std::string_view prompt) = 0;
};

// Told when what a view shows may have changed.
class ApplicationListener {
 public:
  virtual ~ApplicationListener() = default;
  virtual void visibleChanged(bool visible) = 0;
  virtual void activeDocumentChanged(Document* doc) = 0;
  virtual void regenerated(Document& doc) = 0;
};

class Application {
 public:
  Application();
  ~Application();

  std::string version() const { return "16.0"; }
  double versionNumber() const { return 16.0; }
  bool visible() const { return visible_; }
  void setVisible(bool v);
  // The main window's title: "Drawing - [" and the active document's name and "]".
  std::string caption() const;

  // The active document; made (a new empty drawing) when none is open.
  Document& activeDocument();
  Document* activeDocumentOrNull() const { return active_; }
  void activate(Document& d);

  // Opens a drawing file and makes it active; a file already open is made active and returned
  // (paths compare without regard to case), read again first when it changed on disk and holds
  // no unsaved change (Document::reloadIfChanged). A missing file raises kErrFileNotFound, a
  // damaged one kErrBadFile; the active document then stays as it was.
  Document& open(const std::filesystem::path& file);
  Document& newDocument();
  void close(Document& d);
  void closeAll();
  const std::vector<std::unique_ptr<Document>>& documents() const { return docs_; }

  // The picker used for point picks and on-screen selection; a picker that cancels every pick
  // when none is installed.
  Picker& picker();
  void setPicker(Picker* p) { picker_ = p; }
  Picker* installedPicker() const { return picker_; }

  void addListener(ApplicationListener* l);
  void removeListener(ApplicationListener* l);
  void notifyRegen(Document& d);

 private:
  std::vector<std::unique_ptr<Document>> docs_;
  Document* active_ = nullptr;
  bool visible_ = false;
  int untitled_ = 0;
  Picker* picker_ = nullptr;
  std::vector<ApplicationListener*> listeners_;
};

// The running instance, made on first use: "a running instance, else a new one" always succeeds.
Application& application();

}  // namespace cad
