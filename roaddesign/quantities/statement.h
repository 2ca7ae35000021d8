// The earthwork statement of a chainage range by average end areas: levels, heights, distances,
// cutting, filling and gutter areas with their means and quantities, the gutter-bottom levels
// and, on request, imaginary zero sections where the centre changes between bank and cutting.
//
// Computed on plain rows (the LSect rows of the range in chainage order, each with its CSect
// readings in index order), in single precision as the statement always was. Every area enters
// the means as stored, rounded to 0.001 m², at both ends of a strip, so the quantities do not
// depend on the digits shown. An imaginary row shows its own part-strip quantities, but the
// totals count only the chainage rows, whose distances run from chainage row to chainage row.
//
//   road::StatementInput in = road::readStatementInput(road::DbRoad, "00-000", "01-000");
//   road::Statement s = road::makeStatement(in, {2, false, true, 2});
//   road::fillStatementGrid(*MSFGS, s);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"
#include "platform/sys/text.h"
#include "roaddesign/section/storednumber.h"

namespace road {

inline constexpr int kStatementCols = 21;
// Back colour of an imaginary row's cells (red 250, green 200, blue 200).
inline constexpr forms::Color kImaginaryColor = 13158650;
// Back colour of a cutting area that the gutters make negative (yellow).
inline constexpr forms::Color kNegativeCutColor = 65535;

// Statement columns.
namespace stmtcol {
inline constexpr int Chn = 1, Grl = 2, Frl = 3, HtEmb = 4, DtCut = 5, Dist = 6, CtArea = 7, CtMean = 8,
                     CtQty = 9, FlArea = 10, FlMean = 11, FlQty = 12, GutLRL = 13, GutRRL = 14, LGut = 15,
                     RGut = 16, TotGut = 17, GMean = 18, GutQty = 19, Layer = 20;
}

// One reading of a cross-section, as the CSect index orders them (side, then offset).
struct StatementReading {
  char side = 'C';  // 'L', 'C' or 'R'
  float oft = 0;    // metres from the centre line, unsigned
  float grl = 0;    // metres; 0 when not stored
  float frl = 0;    // metres; 0 when the reading has no formation level
};

// One LSect row. Areas in m² and widths in metres; a field without a value counts 0, but a
// centre level without one shows as an empty cell.
struct StatementSection {
  std::string chn;
  std::optional<float> grl, frl;
  float lca = 0, rca = 0, lfa = 0, rfa = 0, lga = 0, rga = 0;
  float lrw = 0, drnDep = 0, drnTWid = 0;  // left formation width, gutter depth, inner slope
  float rrw = 0, rgd = 0, rgis = 0;        // the same on the right
  std::vector<StatementReading> readings;  // in index order
};

using StatementInput = std::vector<StatementSection>;

struct StatementOptions {
  int digits = 2;                 // decimals of the areas shown, 0 to 3
  bool cutWithoutGutter = false;  // the cutting areas leave out the gutters
  bool imagine = false;           // imaginary zero sections
  int kmDigits = 2;               // kilometre digits of an imaginary row's chainage
};

struct StatementRow {
  std::array<std::string, kStatementCols> cells;
  std::array<std::optional<forms::Color>, kStatementCols> back;  // set back colours
  bool imaginary = false;
};

struct Statement {
  std::vector<StatementRow> rows;       // grid rows 1 .. n
  std::string totCut, totFill, totGut;  // "#0.00", m³
  // The totals' columns need widening (950 twips) to show a total above 9999.
  bool wideCut = false, wideFill = false, wideGut = false;
};

// The statement of `sections` (chainage order). `progress` hears the percent of the sections
// done after each one.
Statement makeStatement(const StatementInput& sections, const StatementOptions& options,
                        const std::function<void(int percent)>& progress = {});

// The range the statement window opens with, from the lines of tmp.tmp of the project folder: the
// first line is its first chainage and the second its last, each when the file has it.
struct StatementRange {
  std::optional<std::string> from, to;
};
StatementRange statementRange(const std::vector<std::string>& lines);

// The LSect rows from `from` to `to` (text order) with their readings: one range query and one
// ordered read of the range's readings; the chainages are bound as parameters. Throws dao::Error.
StatementInput readStatementInput(dao::Database& db, const std::string& from, const std::string& to);

// The CSect readings of the chainages from `from` to `to` (text order), in index order, in one
// ordered read: each chainage's readings go to the list `readingsOf` gives for its chainage
// upper-cased, or are passed over when it gives none. Throws dao::Error.
void readRangeReadings(
    dao::Database& db, const std::string& from, const std::string& to,
    const std::function<std::vector<StatementReading>*(const std::string& key)>& readingsOf);

// Gives every section of `sections` (read in chainage order, each with `chn` and `readings`) its
// readings from one ordered read of the range; a chainage stored twice keeps its first section.
template <class Section>
void attachRangeReadings(dao::Database& db, const std::string& from, const std::string& to,
                         std::vector<Section>& sections) {
  std::unordered_map<std::string, size_t> byChn;
  for (size_t i = 0; i < sections.size(); ++i) byChn.emplace(sys::toUpper(sections[i].chn), i);
  readRangeReadings(db, from, to, [&](const std::string& key) -> std::vector<StatementReading>* {
    auto it = byChn.find(key);
    return it == byChn.end() ? nullptr : &sections[it->second].readings;
  });
}

// The 21 headings and widths (twips) of the statement grid, bold and centred heading row, "1" in
// row 1 column 0, current cell row 1 column 1.
void layOutStatementGrid(forms::FlexGrid& grid);

// Writes the statement below the heading row of a grid laid out by layOutStatementGrid: the old
// rows go with their texts and colours, then the rows and the totals row last.
void fillStatementGrid(forms::FlexGrid& grid, const Statement& s);

// The haulage grid's rows from the statement grid: rows − 1 rows; for each chainage or imaginary
// row its index, the chainage in kilometres (plain text of a double), columns 2–5 from the
// statement's 6–9 and 9–11 from 10–12 as they stand. The totals row is not passed; the haulage
// grid's other columns are not written. `progress` hears the percent after each row.
void copyStatementToHaulage(const forms::FlexGrid& statement, forms::FlexGrid& haulage,
                            const std::function<void(int percent)>& progress = {});

}  // namespace road
