// What the fuzz targets share: a private folder for the files a reader takes by path, and the
// input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace fuzz {

// A folder of this process, made on first use and removed when the process ends normally.
const std::filesystem::path& folder();

// Writes the input to `file` (under folder() when relative), replacing it; returns its path.
std::filesystem::path writeInput(const std::filesystem::path& file, const std::uint8_t* data,
                                 std::size_t size);
std::filesystem::path writeInput(const std::filesystem::path& file, std::string_view text);

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input split at its first NUL byte, for a target that reads two files: the part before it
// and the part after it (all of it and nothing when there is none).
std::pair<std::string_view, std::string_view> splitAtNul(std::string_view input);

}  // namespace fuzz
