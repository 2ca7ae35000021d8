/*
 * Builds a report's text in memory, then writes it to a file named after the chainage range and
 * tells the user how it went. Failures end in a message box and a false result, so callers need
 * not catch a failed write.
 */
#include "roaddesign/quantities/csvreport.h"

#include "platform/forms/ui.h"
#include "roaddesign/quantities/reportname.h"

namespace road {

std::string csvReportText(const CsvReport& report) {
  std::string name;
  for (char c : report.projectName) {
    // A quote is doubled because the name stands inside quotes: 6" pipe becomes 6"" pipe.
    if (c == '"') name += '"';
    name += c;
  }
  std::string text = "\"Name of Work : " + name + "\"\r\n";
  if (report.title) text += *report.title + "\r\n";
  for (const auto& row : report.rows) appendCsvLine(text, row);
  return report.closingEmptyLine ? text + "\r\n" : text;
}

bool writeReportFile(const std::filesystem::path& file, std::string_view text) {
  try {
    writeWholeFile(file, text);
    return true;
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return false;
  }
}

bool writeCsvReport(const std::filesystem::path& folder, const std::string& prefix, const std::string& from,
                    const std::string& joint, const std::string& to, const CsvReport& report,
                    std::string_view note) {
  // The range texts are checked before a path is built from them.
  if (std::string refusal = rangeNameRefusal(from, to); !refusal.empty()) {
    forms::ui().msgBox(refusal);
    return false;
  }
  const std::filesystem::path file = rangeFile(folder, prefix, from, joint, to, ".csv");
  // writeReportFile has already shown its message here.
  if (!writeReportFile(file, csvReportText(report))) return false;
  forms::ui().msgBox("File " + file.string() + " is Generated" + std::string(note));
  return true;
}

}  // namespace road
