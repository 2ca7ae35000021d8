/*
 * Sets up a QPrinter from a choice, with one program-wide path that overrides it.
 */
#include "platform/forms/printing.h"

namespace forms {

namespace {
std::filesystem::path& printFile() {
  static std::filesystem::path p;
  return p;
}
}  // namespace

std::unique_ptr<QPrinter> printerFor(const PrinterChoice& choice) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  const std::filesystem::path& file = printFile().empty() ? choice.file : printFile();
  // A file wins over a printer name; with neither, the printer stays as QPrinter made it.
  if (!file.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(file.string()));
  } else if (!choice.name.empty()) {
    printer->setPrinterName(QString::fromStdString(choice.name));
  }
  return printer;
}

// Affects only printers made afterwards.
void setPrintToFile(const std::filesystem::path& pdf) { printFile() = pdf; }

}  // namespace forms
