// The printer behind a printer choice, for painting with QPainter.
//
//   auto printer = forms::printerFor(choice.name);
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

namespace forms {

// A printer for the printer named `name` (the system's default when empty, or when no such
// printer exists), or for the PDF file that tests set.
std::unique_ptr<QPrinter> printerFor(const std::string& name);
void setPrintToFile(const std::filesystem::path& pdf);

}  // namespace forms
