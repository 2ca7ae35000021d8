// The file for a contouring program: Contour.cnt with its header line.
#pragma once

#include <filesystem>
#include <string>

namespace road {

// The header line (without its line ending).
const std::string& contourHeader();
// The line of offsets -8 to 8 the export shows on the window.
std::string contourOffsetsLine();

// Writes `file` anew with the header line and CR LF. The file is written beside its place and
// then put there, so an existing file (or a link) of that name is replaced, never written
// through. Throws sys::FileError.
void writeContourFile(const std::filesystem::path& file);

}  // namespace road
