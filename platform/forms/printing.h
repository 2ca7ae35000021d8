// The printer behind a printer choice, for painting with QPainter.
//
//   auto printer = forms::printerFor(choice);
//   QPainter p;
//   if (!p.begin(printer.get())) ... the printer could not be started ...
//
// Tests send every job to a PDF file instead of a printer: forms::setPrintToFile(path), and an
// empty path to end that.
#pragma once

#include <QPrinter>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/forms/ui.h"

namespace forms {

// A printer for the choice: its PDF file, or the printer of its name (the system's default when
// empty, or when no such printer exists); the PDF file that tests set comes before either.
std::unique_ptr<QPrinter> printerFor(const PrinterChoice& choice);
void setPrintToFile(const std::filesystem::path& pdf);

}  // namespace forms
