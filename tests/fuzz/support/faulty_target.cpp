// A target with every kind of failure, for the driver's own test: the input names the failure.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input == "crash") {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  } else if (input == "throw") {
    throw std::runtime_error("an exception the target does not catch");
  } else if (input == "hang") {
    volatile bool forever = true;
    while (forever) {
    }
  } else if (input == "huge") {
    std::vector<char> memory(std::size_t{3} << 30);
    memory[memory.size() - 1] = 1;
    return memory.back();
  }
  return 0;
}
