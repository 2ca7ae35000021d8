// Plain data of the three layer windows of the record alterations: the chainages a layer range
// lists, the NLay fields one layer window's OK writes, the texts of the parameter sheet, the
// road-condition code rows (grid operations, the checked save plan) and the formation levels
// that the codes give (Attach).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dao/database.h"
#include "platform/forms/flexgrid.h"

namespace quantities {

using Fields = std::vector<std::pair<std::string, dao::Value>>;

// --- pavement layers over a range ---------------------------------------------------------

// The chainages a layer range lists, from `texts` (LSect in chainage order): from the first at
// or after `from` (every one with `all`), one entry per run of duplicates (its last member, as
// stored), up to and including the first entry after which the next chainage lies beyond `to`;
// the table's last chainage is always the last entry. Nothing when no chainage lies at or after
// `from` (the list then stays as it was).
std::optional<std::vector<std::string>> layerChainages(const std::vector<std::string>& texts, bool all,
                                                       std::string_view from, std::string_view to);

// One layer row of the window as shown.
struct LayerRow {
  bool ticked = false;
  std::string name, thickness, left, right, area, colour;
};
inline constexpr int kLayers = 10;
// The NLay fields OK writes for these rows: Lk always; for a ticked row its name when not
// empty, thickness, widths (not the tenth layer's) and area when their number is not 0, and the
// colour's whole part when the number is below 257. A ticked row's Height, Left, Right, Area
// and Color are read by the one rule: the first that is no number the field holds ("3,75",
// "&H1A", a run of pasted digits) is the refusal, named by the layer's row and box, and no
// field is given.
struct LayerFields {
  Fields fields;
  std::string refusal;
  int refusedLayer = -1;  // the refused box's layer row (0 to 9), and its heading ("Height" ...)
  std::string refusedBox;
};
LayerFields layerFields(const std::array<LayerRow, kLayers>& rows);
// Writes `fields` into the NLay row of every chainage of `chainages` (a new row where there is
// none), in one transaction.
void storeLayers(dao::Database& db, dao::Recordset& nlay, const std::vector<std::string>& chainages,
                 const Fields& fields);

// --- parameter sheet ----------------------------------------------------------------------

inline constexpr int kSheetCols = 23;
// The cells of one chainage's row of the parameter sheet from its LSect fields (`field` gives
// a field's value by name, Null without one). A field without a value shows an empty cell
// ("--" for super-elevation, "No" for work complete).
std::array<std::string, kSheetCols> parameterCells(const std::function<dao::Value(std::string_view)>& field);

// --- road-condition codes -----------------------------------------------------------------

// Code k (1 to 8): its "Perticular" text and its "Height" text given the case thicknesses A to G.
std::string codeParticular(int code);
std::string codeHeight(int code, const std::array<std::string, 7>& cases);

// Grid operations on the code grid (heading row 0, column 0 the row numbers, columns 1 to 4
// the texts): an empty row at the current row with the rows below moved down; the current row
// deleted (a single data row is only emptied).
void insertCodeRow(forms::FlexGrid& g);
void deleteCodeRow(forms::FlexGrid& g);

struct CodeRow {
  std::string chn;    // fixed-width chainage text
  int code = 0;       // 1 to 8
  std::string remk;   // road-condition text
  int thickness = 0;  // millimetres
  bool operator==(const CodeRow&) const = default;
};
// The code rows of the grid (rows with an empty chainage left out), or the message that
// refuses them, naming the row: a chainage that is not chainage text, a code that is not a
// number whose whole part is 1 to 8, a height beyond a 16-bit whole number.
struct CodePlan {
  std::vector<CodeRow> rows;
  std::string refusal;
};
CodePlan codePlan(const forms::FlexGrid& g);
// Replaces every code row of Othr (table number 1) by `rows`, numbered 1, 2, 3 ..., in one
// transaction; rows of other table numbers stay.
void storeCodes(dao::Database& db, const std::vector<CodeRow>& rows);

// --- formation levels from the codes ------------------------------------------------------

struct StoredCode {
  std::string chn;
  dao::Value thickness;  // RemNum as stored
};
struct SectionLevel {
  std::string chn;
  std::optional<float> grl;        // LSect
  std::optional<float> centreGrl;  // the centre reading's, when the chainage has one
  bool hasCentre = false;
};
struct AttachedLevel {
  std::string chn;
  std::optional<float> frl;  // LSect and centre reading formation levels
  std::optional<float> centreFrl;
  bool hasCentre = false;
  int lyr = 0;
  bool operator==(const AttachedLevel&) const = default;
};
// Each code (in chainage order; later ones win at one chainage) applies from its chainage up to
// the next code's, the last one to the end of the road: formation level = ground level + the
// thickness (RemNum rounded half to even, a 16-bit whole number) in metres to three decimals,
// Lyr = the thickness. Chainages before the first code are left out. Throws vb::Overflow for a
// thickness beyond 16 bits.
std::vector<AttachedLevel> attachLevels(const std::vector<StoredCode>& codes,
                                        const std::vector<SectionLevel>& sections);

struct AttachResult {
  bool codes = false;   // there is a code row: without a refusal, its levels are stored
  std::string refusal;  // why nothing was written, or empty
};
// Reads the code rows (Tno 1) and the sections, works out the levels and stores them in one
// transaction. Nothing is written when there is no code row, nor when a level worked out lies
// beyond the level range (road::Field::Level): the refusal then names the chainage and the level.
AttachResult attachCodes(dao::Database& db, dao::Recordset& lsect, dao::Recordset& csect);

}  // namespace quantities
