// The line reader every settings file goes through.
#include <stdexcept>

#include "platform/sys/sys.h"
#include "tests/fuzz/support/fuzz.h"

// Reads the input back as lines and checks that they hold no line ends and add no text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeInput("lines.txt", data, size);
  std::size_t bytes = 0;
  for (const std::string& line : sys::readLines(file)) {
    if (line.find_first_of("\r\n") != std::string::npos) throw std::logic_error("a line holds a line end");
    bytes += line.size();
  }
  // Less is normal, since line ends are not counted: "a\r\nb" has 4 bytes but 2 of text.
  if (bytes > size) throw std::logic_error("more text than the file holds");
  return 0;
}
