#include "tests/fuzz/support/fuzz.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fuzz {

namespace fs = std::filesystem;

namespace {

struct Folder {
  fs::path path;
  Folder() {
    // A file system in memory where there is one: each input is written as a file, and a disk
    // file system makes that a hundred times slower than the reading.
    std::error_code ec;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                       : tmp && *tmp                                                     ? tmp
                                                                                         : "/tmp";
    std::string pattern = base + "/road-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the fuzz target");
    path = pattern;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const fs::path& folder() {
  static Folder f;
  return f.path;
}

fs::path writeInput(const fs::path& file, std::string_view text) {
  const fs::path p = file.is_absolute() ? file : folder() / file;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + p.string());
  return p;
}

fs::path writeInput(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  return writeInput(file, text(data, size));
}

std::pair<std::string_view, std::string_view> splitAtNul(std::string_view input) {
  const auto nul = input.find('\0');
  if (nul == std::string_view::npos) return {input, {}};
  return {input.substr(0, nul), input.substr(nul + 1)};
}

}  // namespace fuzz
