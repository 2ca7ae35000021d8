#include "platform/forms/printing.h"

namespace forms {

namespace {
std::filesystem::path& printFile() {
  static std::filesystem::path p;
  return p;
}
}  // namespace

std::unique_ptr<QPrinter> printerFor(const std::string& name) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!printFile().empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(printFile().string()));
  } else if (!name.empty()) {
    printer->setPrinterName(QString::fromStdString(name));
  }
  return printer;
}

void setPrintToFile(const std::filesystem::path& pdf) { printFile() = pdf; }

}  // namespace forms
