/*
 * Answers pick requests from a queue filled beforehand, so code that asks for points or entities
 * runs without a user. Each request records its prompt and takes one answer, if any, off the
 * front; handles become entities only then, looked up in the document passed in.
 */
#include "platform/cad/scripted_picker.h"

namespace cad {

ScriptedPicker::ScriptedPicker() : previous_(application().installedPicker()) {
  application().setPicker(this);
}

// Pickers that overlap must go in the reverse order of their creation, since each puts back the
// one it found.
ScriptedPicker::~ScriptedPicker() { application().setPicker(previous_); }

ScriptedPicker& ScriptedPicker::point(double x, double y, double z) {
  queue_.push_back(Point3{x, y, z});
  return *this;
}

ScriptedPicker& ScriptedPicker::select(std::vector<std::string> handles) {
  queue_.push_back(std::move(handles));
  return *this;
}

ScriptedPicker& ScriptedPicker::select(const std::vector<Entity*>& entities) {
  std::vector<std::string> h;
  for (Entity* e : entities) h.push_back(e->handle());
  return select(std::move(h));
}

ScriptedPicker& ScriptedPicker::escape() {
  queue_.push_back(Esc{});
  return *this;
}

// An answer of the wrong kind, or none left, counts as Esc: a script that runs short cancels
// rather than hanging.
std::optional<Point3> ScriptedPicker::getPoint(Document&, std::string_view prompt) {
  prompts_.emplace_back(prompt);
  if (queue_.empty()) return std::nullopt;
  Answer a = std::move(queue_.front());
  queue_.pop_front();
  if (auto* p = std::get_if<Point3>(&a)) return *p;
  return std::nullopt;
}

std::optional<std::vector<Entity*>> ScriptedPicker::selectEntities(Document& doc, std::string_view prompt) {
  prompts_.emplace_back(prompt);
  if (queue_.empty()) return std::nullopt;
  Answer a = std::move(queue_.front());
  queue_.pop_front();
  auto* handles = std::get_if<std::vector<std::string>>(&a);
  // The answer of the wrong kind is already off the queue, so the next request gets the one after
  // it.
  if (!handles) return std::nullopt;
  std::vector<Entity*> out;
  for (const auto& h : *handles)
    if (Entity* e = doc.handleToObject(h)) out.push_back(e);
  return out;
}

}  // namespace cad
