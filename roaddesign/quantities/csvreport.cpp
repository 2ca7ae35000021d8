#include "roaddesign/quantities/csvreport.h"

#include <fstream>
#include <system_error>

#include "platform/forms/ui.h"
#include "roaddesign/quantities/reportname.h"

namespace road {

std::string csvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvReportText(const CsvReport& report) {
  std::string name;
  for (char c : report.projectName) {
    if (c == '"') name += '"';
    name += c;
  }
  std::string text = "\"Name of Work : " + name + "\"\r\n";
  if (report.title) text += *report.title + "\r\n";
  for (const auto& row : report.rows) {
    for (const std::string& cell : row) text += csvCell(cell) + ",";
    text += "\r\n";
  }
  return report.closingEmptyLine ? text + "\r\n" : text;
}

bool writeReportFile(const std::filesystem::path& file, std::string_view text) {
  std::filesystem::path part = file;
  part += ".part";
  std::error_code ec;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) ec = std::make_error_code(std::errc::io_error);
  }
  if (!ec) std::filesystem::rename(part, file, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    forms::ui().msgBox("The file " + file.string() + " could not be written.");
    return false;
  }
  return true;
}

bool writeCsvReport(const std::filesystem::path& folder, const std::string& prefix, const std::string& from,
                    const std::string& joint, const std::string& to, const CsvReport& report) {
  if (std::string refusal = rangeNameRefusal(from, to); !refusal.empty()) {
    forms::ui().msgBox(refusal);
    return false;
  }
  const std::filesystem::path file = rangeFile(folder, prefix, from, joint, to, ".csv");
  if (!writeReportFile(file, csvReportText(report))) return false;
  forms::ui().msgBox("File " + file.string() + " is Generated");
  return true;
}

}  // namespace road
