/*
 * Gives the workbook tests their files: a temporary folder that removes itself, zip packages
 * written from name and content pairs, and single entries read back out. minimalWorkbook only
 * builds the parts in memory, and writeZip turns such a list into a file. zipEntry goes the other
 * way and shows the raw XML of a saved workbook. Writing reports failure by throwing, while
 * reading an entry returns an empty optional.
 */
#include "tests/platform/sheet/zip_fixture.h"

#include <unzip.h>
#include <zip.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace sheet_test {

TempDir::TempDir() {
  // Two random numbers in the name keep test programs that run at the same time out of each
  // other's folders.
  std::random_device rd;
  path_ =
      std::filesystem::temp_directory_path() / ("sheet_test_" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload does not report a failed removal by throwing, which would end the
  // program from inside a destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void writeZip(const std::filesystem::path& file, const Parts& parts) {
  zipFile z = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  if (!z) throw std::runtime_error("cannot create " + file.string());
  for (const auto& [name, content] : parts) {
    // Zeroed entry details are enough here, as the tests look at names and contents.
    zip_fileinfo info{};
    // An entry is opened, filled and closed before the next one starts. The chain stops at the
    // first step that fails.
    if (zipOpenNewFileInZip(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(z, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
        zipCloseFileInZip(z) != ZIP_OK)
      throw std::runtime_error("cannot write " + name);
  }
  zipClose(z, nullptr);
}

std::optional<std::string> zipEntry(const std::filesystem::path& file, const std::string& name) {
  unzFile z = unzOpen64(file.c_str());
  if (!z) return std::nullopt;
  std::optional<std::string> out;
  // The 1 asks for a case-sensitive match, so "XL/styles.xml" does not find "xl/styles.xml".
  if (unzLocateFile(z, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    std::string data;
    char buf[8192];
    int n;
    while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
    unzCloseCurrentFile(z);
    // Set only once the entry was found and opened. An entry with no content therefore gives an
    // empty string, while a missing one gives no value.
    out = data;
  }
  unzClose(z);
  return out;
}

// Names, cell XML and shared items are pasted in as they are, so the caller has to pass text that
// is already escaped.
Parts minimalWorkbook(const std::vector<std::pair<std::string, std::string>>& sheets,
                      const std::string& sharedItems, int activeTab) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  Parts parts;
  parts.emplace_back("_rels/.rels",
                     "<?xml version=\"1.0\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" +
                         rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  // activeTab counts from 0, so 1 marks the second sheet. It is not checked against the number of
  // sheets.
  std::string book = "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                     "\"><bookViews><workbookView activeTab=\"" + std::to_string(activeTab) +
                     "\"/></bookViews><sheets>";
  std::string rels =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // One number ties three places together. The first sheet gets sheetId 1, relationship rId1 and
    // the part sheet1.xml, and a mismatch would leave the sheet without its cells.
    const std::string n = std::to_string(i + 1);
    book += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n +
            ".xml\"/>";
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns +
                                                               "\"><sheetData>" + sheets[i].second +
                                                               "</sheetData></worksheet>");
  }
  book += "</sheets></workbook>";
  if (!sharedItems.empty()) {
    // The id "rIdS" cannot clash with the numbered sheet ids. Without shared items, neither the
    // relationship nor the part is written.
    rels += "<Relationship Id=\"rIdS\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    parts.emplace_back("xl/sharedStrings.xml",
                       "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">" + sharedItems + "</sst>");
  }
  rels += "</Relationships>";
  // These two parts come last because their text grows with each sheet and is complete only now.
  parts.emplace_back("xl/workbook.xml", book);
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
  return parts;
}

std::string readText(const std::filesystem::path& file) {
  // Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
  // empty string.
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace sheet_test
