// Run-time failures of the window layer. They carry a number and a description so that a
// window's error trap can show the description in a message box, as the programs do.
#pragma once

#include <stdexcept>
#include <string>

namespace forms {

class Error : public std::runtime_error {
 public:
  Error(int number, const std::string& description) : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }
  std::string description() const { return what(); }

 private:
  int number_;
};

// The description a window's error trap shows for a failure of any layer: the errors of the
// database, drawing, window and file layers each carry theirs as their message.
inline std::string describe(const std::exception& e) { return e.what(); }

// Numbers used by this layer.
inline constexpr int kErrInvalidRow = 30009;
inline constexpr int kErrInvalidCol = 30010;
inline constexpr int kErrInvalidValue = 380;

}  // namespace forms
