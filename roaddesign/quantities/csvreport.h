// The comma-separated reports of the project folder (layer quantities, haulage, laying chart):
// a line "Name of Work : " and the project name in double quotes, an optional title line, then
// the rows, every cell followed by ",", lines ended by CR LF, and a last empty line.
//
// A cell holding a comma, a double quote or a line break is quoted (its quotes doubled), so it
// stays one cell; other cells, numbers among them, are written as they are. The file is written
// beside its final name and renamed over the old one, so a failed write keeps the earlier file.
//
//   road::CsvReport r{projectName, "Layers Quantity", rows};
//   road::writeCsvReport(road::PrjPath, "LayersQty", from, "to", to, r);   // LayersQty<from>to<to>.csv
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/csv/csv.h"

namespace road {

struct CsvReport {
  std::string projectName;
  std::optional<std::string> title;
  std::vector<std::vector<std::string>> rows;
  bool closingEmptyLine = true;  // a report whose every line ends with "," goes without it
};

// The whole text of the report.
std::string csvReportText(const CsvReport& report);

// Writes `text` as `file`: beside it first, then renamed over the old one, so a failed write keeps
// the earlier file and leaves no part behind. A failure is reported ("The file ... could not be
// written."); true when the file was written.
bool writeReportFile(const std::filesystem::path& file, std::string_view text);

// Writes the report as folder / (prefix + from + joint + to + ".csv") and says so in a message
// naming the file ("File ... is Generated", then `note`); a range text that cannot be part of a
// file name, or a failed write, is reported instead and nothing is written. True when the file
// was written.
bool writeCsvReport(const std::filesystem::path& folder, const std::string& prefix, const std::string& from,
                    const std::string& joint, const std::string& to, const CsvReport& report,
                    std::string_view note = {});

}  // namespace road
