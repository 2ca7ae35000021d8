// ConAcad: binds the program to the drawing application and makes a named drawing of the open
// project its current drawing. Every drawing and picking command calls it first and draws only
// when it succeeded; the title and clear-drawing commands work on the links the last successful
// call left.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/cad/application.h"

namespace road {

// The program-wide links: the application, its current document and that document's model space.
inline cad::Application* AcadApp = nullptr;
inline cad::Document* AcadDoc = nullptr;
inline cad::ModelSpace* AcadMS = nullptr;

// Makes `projectFolder`/`drawingName` + ".dxf" ("Road", "LRod"; found without regard to letter
// case) the current drawing, opening it unless it already is, and sets the links. A drawing
// already open with no unsaved change is read again when its file changed on disk since it was
// read or written (cad::Document::reloadIfChanged), so that what another program did to it is
// kept. A missing drawing shows "<name>.dxf drawing file is not found in the specific project
// directory", a damaged one (at its first open or read again) a message naming the file and the
// damage, any other failure its description; the links then stay as they were, nothing is saved
// over the file, and false is returned: the command ends.
bool ConAcad(std::string_view drawingName, const std::filesystem::path& projectFolder);

// Binds the application and its current drawing, whatever that is (no project drawing), read
// again first when its file changed on disk, as above.
bool ConAcad();

}  // namespace road
