#pragma once
// A picker that answers from a queue, for tests: points, selections (entities, handles) and Esc.
// It installs itself on the application for its lifetime and records every prompt.

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "platform/cad/application.h"

namespace cad {

class ScriptedPicker : public Picker {
 public:
  ScriptedPicker();
  ~ScriptedPicker() override;

  ScriptedPicker& point(double x, double y, double z = 0);
  // Entities picked, by handle, in the order given.
  ScriptedPicker& select(std::vector<std::string> handles);
  ScriptedPicker& select(const std::vector<Entity*>& entities);
  ScriptedPicker& escape();

  std::optional<Point3> getPoint(Document& doc, std::string_view prompt) override;
  std::optional<std::vector<Entity*>> selectEntities(Document& doc, std::string_view prompt) override;

  const std::vector<std::string>& prompts() const { return prompts_; }
  size_t pending() const { return queue_.size(); }

 private:
  struct Esc {};
  using Answer = std::variant<Point3, std::vector<std::string>, Esc>;
  std::deque<Answer> queue_;
  std::vector<std::string> prompts_;
  Picker* previous_;
};

}  // namespace cad
