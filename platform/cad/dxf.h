#pragma once
// DXF (AutoCAD 2000 text format) reading and writing of a drawing document.

#include <filesystem>

#include "platform/cad/document.h"

namespace cad {

// Replaces nothing: adds the file's tables, blocks and model space to `doc` (a fresh document).
// Raises kErrFileNotFound for a missing file and kErrBadFile for one that is not DXF or is damaged
// (a group code that is not a number, a value that is not a finite number where its group code
// needs one, a section or block that never closes, no closing EOF); the error's detail then names
// the file and what is wrong. A damaged file is refused whole.
void readDxf(Document& doc, const std::filesystem::path& file);
// Raises kErrWriteFailed when the file cannot be written; the old file is then left as it was.
void writeDxf(const Document& doc, const std::filesystem::path& file);

}  // namespace cad
