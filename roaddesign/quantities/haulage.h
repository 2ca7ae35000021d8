// The lead statement (haulage): for every interval between two cross-sections of an earthwork
// statement, the cutting split into hard and soft strata, the useable part of the soft strata
// against the filling, and then, lead distance by lead distance, the need of each interval met
// from the spare material lying within that distance along the road; what no lead covers comes
// from the borrow pit. A total row closes the statement.
//
// The statement is worked on its cell texts, as the window's grid holds them: every step reads
// the texts the step before wrote, in single precision where the statement always was. The
// first data row (the first chainage) is never computed.
//
//   quantities::HaulageTable t = ...;                    // the grid's texts, row 0 the headings
//   quantities::calculateHaulage(t, useInputs, {80, 90, {50, 300, 500, 1000}});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/flexgrid.h"
#include "platform/sheet/reader.h"

namespace quantities {

// The lead distances the window starts with, kilometres as the list shows them.
inline const std::vector<std::string> kDefaultLeadEntries{"0.05", "0.30", "0.50", "1.00"};
// The lead distance that cannot be deleted from the list, kilometres.
inline constexpr double kFirstLeadKm = 0.05;
inline constexpr int kMaxLeads = 10;

// Columns of the lead statement; lead k (from 1) has its need in 2k + 11 and its quantity in
// 2k + 12, and the borrow pit is the last column, 2n + 13.
namespace haulcol {
inline constexpr int SrNo = 0, Chan = 1, Dist = 2, CtArea = 3, CtMean = 4, CtQty = 5, HardSt = 6, SoftSt = 7,
                     Useable = 8, FlArea = 9, FlMean = 10, FlQty = 11, Dif = 12, FirstReq = 13;
}
constexpr int haulageCols(int leads) { return 2 * leads + 14; }

// Back colours of the lead passes (0xBBGGRR).
inline constexpr forms::Color kSpareLeftBehindColor = forms::rgb(240, 200, 200);
inline constexpr forms::Color kMetBehindColor = forms::rgb(200, 200, 160);
inline constexpr forms::Color kSpareLeftAheadColor = forms::rgb(200, 240, 200);
inline constexpr forms::Color kMetAheadColor = forms::rgb(200, 200, 240);
inline constexpr forms::Color kNeedOpenColor = forms::rgb(200, 200, 200);
inline constexpr forms::Color kMetInPartColor = forms::rgb(200, 200, 180);

// A list entry in kilometres as whole metres (halves to even).
int leadMetres(const std::string& entryKm);

struct HaulageHeading {
  std::string text;
  int width;  // twips
};
std::vector<HaulageHeading> haulageHeadings(const std::vector<int>& leadsMetres);

// Lays the grid out for the leads: columns, headings and widths, row 0 bold and centred, "1" in
// row 1 column 0, current cell row 1 column 1. Data rows keep their texts.
void layOutHaulageGrid(forms::FlexGrid& grid, const std::vector<int>& leadsMetres);

// The grid's texts and the back colours a run sets; rows[0] is the heading row.
struct HaulageTable {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<std::optional<forms::Color>>> back;  // same shape; set by a run
};

HaulageTable haulageTableOf(const forms::FlexGrid& grid);
// Writes the table into the grid: rows and texts, and no colour but the table's.
void fillHaulageGrid(forms::FlexGrid& grid, const HaulageTable& table);

struct HaulageSettings {
  double softPercent = 80;                     // soft strata, percent of the cutting
  double usePercent = 90;                      // useable, percent of the soft strata
  std::vector<int> leads{50, 300, 500, 1000};  // metres, in list order; at least one
};

// Calculates the statement in place: an earlier total row goes, colours of an earlier run are
// cleared, columns 5 onwards of rows 2 .. are written, then the total row. `useInputs[r]` is the
// "Useable" text of row r as the user typed it (empty or missing: the useable percent; "75%": a
// percent of the soft strata; else a quantity). `progress` hears percents as rows are done.
void calculateHaulage(HaulageTable& table, const std::vector<std::string>& useInputs,
                      const HaulageSettings& settings, const std::function<void(int percent)>& progress = {});

// A lead statement kept in a sheet (row 1 its headings) as a table of `cols` columns: one data
// row for each sheet row from row 2 down to the row before the first whose column A is empty,
// holding its row number, the chainage in kilometres of column A as the sheet gives it, and the
// cutting area, mean and quantity and the filling area, mean and quantity of columns C to H
// ("#0.000" when they are numbers, else as they stand). The other columns are left empty, for
// the distances to be typed and the statement calculated. Row 0 is left empty: the grid keeps
// its headings.
HaulageTable haulageTableFromSheet(const sheet::SheetData& sheet, int cols);

// The rows of the Lead export: every row of the grid, columns 1 to 11, the lead columns and the
// borrow pit.
std::vector<std::vector<std::string>> haulageReportRows(const forms::FlexGrid& grid);

// Typing into a cell of the statement: `cell` of column `col` after the character `key`; true
// when the text changed. Backspace shortens any cell and Enter puts "0" before a leading ".";
// only "Dist." and "Useable" take digits and one "."; "p" writes "%" in "Useable".
bool haulageKeyPress(std::string& cell, int col, int key);

}  // namespace quantities
