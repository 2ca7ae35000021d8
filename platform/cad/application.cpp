/*
 * Owns the open drawings and tracks which one is active, telling the listeners when that changes.
 * Opening, creating and activating a drawing all end in activate, while close and closeAll send
 * the notice themselves. References handed out here stay valid only until their document is
 * closed.
 */
#include "platform/cad/application.h"

#include <algorithm>

namespace cad {

namespace {
// With no window and no script there is nobody to pick: every pick is cancelled.
class NoScreenPicker : public Picker {
 public:
  std::optional<Point3> getPoint(Document&, std::string_view) override { return std::nullopt; }
  std::optional<std::vector<Entity*>> selectEntities(Document&, std::string_view) override {
    return std::nullopt;
  }
};

// Brings different spellings of one path to a single key for comparison; when the canonical form
// cannot be had, the normalized absolute path stands in.
std::string folded(const std::filesystem::path& p) {
  std::error_code ec;
  auto c = std::filesystem::weakly_canonical(std::filesystem::absolute(p), ec);
  return foldName((ec ? std::filesystem::absolute(p).lexically_normal() : c).string());
}
}  // namespace

Application::Application() = default;
Application::~Application() = default;

Application& application() {
  static Application app;
  return app;
}

// Views follow the visibility only when it changes: a drawing command makes the application
// visible every time it binds it, and a view rebuilding its picture each time would cost a run
// of thousands of sections dearly.
void Application::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  // The loop runs over a copy, so a listener may add or remove itself during the call; one removed
  // meanwhile is still called in this round.
  for (auto* l : std::vector(listeners_)) l->visibleChanged(v);
}

std::string Application::caption() const {
  return active_ ? "Drawing - [" + active_->name() + "]" : "Drawing";
}

Document& Application::activeDocument() {
  // With nothing active a new drawing is made, so callers get a document even at the start.
  if (!active_) return newDocument();
  return *active_;
}

void Application::activate(Document& d) {
  active_ = &d;
  for (auto* l : std::vector(listeners_)) l->activeDocumentChanged(active_);
}

Document& Application::open(const std::filesystem::path& file) {
  std::string key = folded(file);
  for (auto& d : docs_) {
    // A document without a path has no file that could match the one asked for.
    if (d->path().empty()) continue;
    if (folded(d->fullName()) == key) {
      d->reloadIfChanged();
      activate(*d);
      return *d;
    }
  }
  // The load comes before the list is touched, so if it throws, the open drawings and the active
  // one stay unchanged.
  docs_.push_back(Document::load(file));
  activate(*docs_.back());
  return *docs_.back();
}

Document& Application::newDocument() {
  auto d = std::make_unique<Document>();
  d->setFullName("Drawing" + std::to_string(++untitled_) + ".dxf");
  docs_.push_back(std::move(d));
  activate(*docs_.back());
  return *docs_.back();
}

void Application::close(Document& d) {
  // Noted before the erase, which destroys d.
  bool wasActive = active_ == &d;
  std::erase_if(docs_, [&](const auto& p) { return p.get() == &d; });
  if (wasActive) {
    active_ = nullptr;
    if (!docs_.empty()) active_ = docs_.back().get();
    for (auto* l : std::vector(listeners_)) l->activeDocumentChanged(active_);
  }
}

void Application::closeAll() {
  docs_.clear();
  active_ = nullptr;
  // The next unnamed drawing is Drawing1.dxf again.
  untitled_ = 0;
  for (auto* l : std::vector(listeners_)) l->activeDocumentChanged(nullptr);
}

Picker& Application::picker() {
  static NoScreenPicker none;
  return picker_ ? *picker_ : none;
}

void Application::addListener(ApplicationListener* l) {
  // A listener added twice is kept once, so it hears each notice once.
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void Application::removeListener(ApplicationListener* l) { std::erase(listeners_, l); }

void Application::notifyRegen(Document& d) {
  for (auto* l : std::vector(listeners_)) l->regenerated(d);
}

}  // namespace cad
