// Saving a workbook as .xlsx through libxlsxwriter.
#include <xlsxwriter.h>

#include <cctype>
#include <map>
#include <system_error>
#include <tuple>

#include "platform/sheet/workbook.h"
#include "platform/sys/sys.h"

namespace sheet {

namespace {

// The formula as the file stores it: without its "=", and with function names in capitals, the
// way a spreadsheet writes them ("=Sum(E5:E9)" is stored as SUM(E5:E9)). Quoted texts and quoted
// sheet names are left alone.
std::string fileFormula(std::string_view formula) {
  std::string out(formula.substr(1));
  char quote = 0;
  std::size_t word = std::string::npos;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char ch = out[i];
    if (quote) {
      // A doubled quote inside a text needs no case of its own: in "a""b" the second mark closes
      // the text and the third opens it again, so b stays protected.
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '"' || ch == '\'') {
      quote = ch;
      word = std::string::npos;
      continue;
    }
    const bool wordChar = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.';
    if (wordChar) {
      if (word == std::string::npos) word = i;
      continue;
    }
    // Only a word with the bracket directly after it is a function name: in Sum(a1) the run from 0
    // to 2 becomes SUM, while a1 ends at ")" and keeps its letters. A blank before the bracket
    // ends the word too.
    if (ch == '(' && word != std::string::npos)
      for (std::size_t j = word; j < i; ++j)
        out[j] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[j])));
    word = std::string::npos;
  }
  return out;
}

lxw_color_t lxwColor(const Color& c) {
  const lxw_color_t rgb = (lxw_color_t(c.red) << 16) | (lxw_color_t(c.green) << 8) | lxw_color_t(c.blue);
  // libxlsxwriter reads 0 as "no colour"; black has its own value.
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// One libxlsxwriter workbook: written by close(), freed without writing on any other path.
class LxwBook {
 public:
  explicit LxwBook(const std::string& file) : book_(workbook_new(file.c_str())) {}
  ~LxwBook() {
    if (book_) lxw_workbook_free(book_);
  }
  LxwBook(const LxwBook&) = delete;
  LxwBook& operator=(const LxwBook&) = delete;
  lxw_workbook* get() const { return book_; }
  lxw_error close() {
    // workbook_close() frees the workbook even when it fails, so the pointer is given up first;
    // otherwise the destructor would free it a second time. Call close() once at most.
    lxw_workbook* b = book_;
    book_ = nullptr;
    return workbook_close(b);
  }

 private:
  lxw_workbook* book_;
};

std::string failure(const std::string& what, lxw_error err) { return what + ": " + lxw_strerror(err); }

}  // namespace

SaveResult Workbook::saveAs(const std::filesystem::path& file) const {
  SaveResult result;
  result.file = workbookFile(file);
  // Checked before partFile(), which builds its name from this one.
  if (result.file.filename().empty()) {
    result.error = "No file name given";
    return result;
  }
  // Written beside the target and renamed over it once complete.
  const std::filesystem::path part = sys::partFile(result.file);
  std::error_code ec;

  // Every failure from here on leaves through this, so no part file stays behind. Removing one
  // that was never created does nothing. It reuses ec, so a message taken from ec must be built
  // before the call, as an argument is.
  auto fail = [&](std::string why) {
    std::filesystem::remove(part, ec);
    SaveResult failed;
    failed.file = result.file;
    failed.error = std::move(why);
    return failed;
  };

  // A bare file name has an empty parent, which is_directory() would refuse; "." stands for the
  // current folder.
  const std::filesystem::path folder = result.file.has_parent_path() ? result.file.parent_path() : ".";
  if (!std::filesystem::is_directory(folder, ec))
    return fail("The folder " + folder.string() + " does not exist");

  {
    LxwBook book(part.string());
    if (!book.get()) return fail("Cannot start the workbook file " + result.file.string());

    lxw_doc_properties props{};
    // Copies, because in this const method the members would give only const character pointers.
    // An empty text becomes null, which leaves the property out.
    std::string title = title_, subject = subject_;
    props.title = title.empty() ? nullptr : title.data();
    props.subject = subject.empty() ? nullptr : subject.data();
    if (lxw_error err = workbook_set_properties(book.get(), &props); err != LXW_NO_ERROR)
      return fail(failure("Cannot set the workbook properties", err));

    // One format for each distinct look, shared by all sheets: a hundred bold cells without a
    // colour add a single format. The book owns the formats, so these pointers are good only
    // inside this block.
    std::map<std::tuple<bool, bool, std::uint32_t>, lxw_format*> formats;
    auto formatOf = [&](const Cell& c) -> lxw_format* {
      // A null format means the default look.
      if (!c.bold() && !c.color()) return nullptr;
      const auto key =
          std::make_tuple(c.bold(), c.color().has_value(), c.color() ? lxwColor(*c.color()) : 0u);
      auto it = formats.find(key);
      if (it != formats.end()) return it->second;
      lxw_format* f = workbook_add_format(book.get());
      if (c.bold()) format_set_bold(f);
      if (c.color()) format_set_font_color(f, lxwColor(*c.color()));
      formats.emplace(key, f);
      return f;
    };

    for (const Worksheet& ws : sheets_) {
      // The library refuses a name that is already used or is longer than 31 characters.
      lxw_worksheet* out = workbook_add_worksheet(book.get(), ws.name().c_str());
      if (!out) return fail("Cannot add the worksheet " + ws.name());
      for (const auto& [column, width] : ws.columnWidths()) {
        // Columns and rows count from 1 here and from 0 in libxlsxwriter: column 3 goes out as 2.
        const auto c = static_cast<lxw_col_t>(column - 1);
        worksheet_set_column(out, c, c, width, nullptr);
      }
      for (const auto& [ref, cell] : ws.cells()) {
        if (cell.isBlank()) continue;
        const auto row = static_cast<lxw_row_t>(ref.row - 1);
        const auto col = static_cast<lxw_col_t>(ref.column - 1);
        lxw_format* format = formatOf(cell);
        lxw_error err = LXW_NO_ERROR;
        switch (cell.kind()) {
          case CellKind::Empty:
            // The library stores a blank cell only for its format and ignores one without.
            err = worksheet_write_blank(out, row, col, format);
            break;
          case CellKind::Number:
            err = worksheet_write_number(out, row, col, cell.number(), format);
            break;
          case CellKind::Text:
            err = worksheet_write_string(out, row, col, cell.value().c_str(), format);
            break;
          case CellKind::Formula:
            // The result is stored beside the formula for readers that do not recalculate; 0
            // stands in when there is none.
            err = worksheet_write_formula_num(out, row, col, fileFormula(cell.value()).c_str(), format,
                                              cell.result().value_or(0.0));
            break;
        }
        if (err != LXW_NO_ERROR)
          return fail(failure("Cannot write cell " + cellName(ref.row, ref.column), err));
      }
    }
    // The file is put together and written here, so a full disk shows up now and not at the cells.
    if (lxw_error err = book.close(); err != LXW_NO_ERROR)
      return fail(failure("Cannot write " + result.file.string(), err));
  }

  // Both names lie in one folder, so the rename replaces the target in one step; if it fails, the
  // earlier file is still there.
  std::filesystem::rename(part, result.file, ec);
  if (ec) return fail("Cannot write " + result.file.string() + ": " + ec.message());
  result.saved = true;
  return result;
}

}  // namespace sheet
