// Bulk changes of the stored records over a chainage range, on plain data: which rows a range
// takes, the level changes, the chainage shift and the design fields. Each change is planned and
// checked in full before anything is written, and then stored in one transaction, so a range is
// never left half changed.
//
//   auto texts = levelbooks::chainageTexts(road::RsLSect);
//   auto rows = levelbooks::rangeRows(texts, all, "00-020", "00-100");
//   auto plan = levelbooks::readLevels(road::RsLSect, road::RsCSect, texts, rows);
//   if (auto bad = levelbooks::changeLevels(LevelChange::AddToFrl, 0.5f, plan)) ... refuse ...
//   levelbooks::storeLevels(road::DbRoad, road::RsLSect, road::RsCSect, plan, progress);
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dao/database.h"
#include "shared/conv/fieldrange.h"

namespace levelbooks {

// --- the range ---------------------------------------------------------------------------

// The Chn texts of LSect in the order of its index Chn (a row without a chainage gives "").
std::vector<std::string> chainageTexts(dao::Recordset& lsect);

// Positions in `texts` (index order) of the rows a range takes: every row with `all`, else the
// rows whose text is neither below `from` nor above `to`, compared by character codes (so a
// duplicate "02-540X" sorts right after "02-540"). A `to` below `from` takes nothing.
std::vector<std::size_t> rangeRows(const std::vector<std::string>& texts, bool all, std::string_view from,
                                   std::string_view to);
// False when a walk from `from` would find no row to start on (a from-text beyond every chainage,
// or no chainage at all); with `all` only an empty table.
bool rangeStarts(const std::vector<std::string>& texts, bool all, std::string_view from);

// A number typed into a question or a box of the panel, as its leading number held in single
// precision (a blank answer is 0); refused, naming `where`, when it does not fit a Single, holds
// no number ("abc" would be 0) or holds a comma ("1,5" would be 1).
road::Checked singleAnswer(std::string_view answer, std::string_view where);

// Progress of a store, as the percent position of the row in hand in the whole table (0 to 100).
using Progress = std::function<void(double percent)>;

// --- level changes ---------------------------------------------------------------------------

enum class LevelChange {
  AddToFrl,    // formation levels + X
  AddToGrl,    // ground levels + X
  FrlToGrl,    // ground level = formation level
  FrlFromGrl,  // formation level = ground level + X
};

// A level as stored: nothing for a field without a value.
using Level = std::optional<float>;
struct Levels {
  Level grl, frl;
  bool operator==(const Levels&) const = default;
};
struct ChainageLevels {
  std::string chn;
  double percent = 0;            // position of its LSect row in the whole table
  Levels centre;                 // the LSect row
  std::vector<Levels> readings;  // every CSect row of the chainage, in index order
};

// The LSect rows at `rows` of `texts` with all their readings (found by chainage, so readings of
// a chainage without a centre reading are there too).
std::vector<ChainageLevels> readLevels(dao::Recordset& lsect, dao::Recordset& csect,
                                       const std::vector<std::string>& texts,
                                       const std::vector<std::size_t>& rows);

// Changes one set of levels. A level stored as 0 or without a value is no level: it is neither
// raised nor lowered, never copied into the ground level, and a row without a ground level keeps
// its formation level. Sums are worked in single precision. False when a level the change would
// store (a sum, or a formation level copied into the ground level) lies beyond the level range
// (road::Field::Level) or every number: the levels are then left as they were, and `beyond`, when
// given, holds that level.
bool changeLevels(LevelChange op, float x, Levels& l, float* beyond = nullptr);
// Changes every row and reading of `plan`; on a level beyond the range the refusal comes back,
// naming the chainage and the level ("A level of chainage 00-020 would be out of range: ..."),
// and `plan` is partly changed (the caller then stores nothing).
std::optional<std::string> changeLevels(LevelChange op, float x, std::vector<ChainageLevels>& plan);

// Stores the levels of `plan` (read by readLevels and nothing written since) in one transaction.
void storeLevels(dao::Database& db, dao::Recordset& lsect, dao::Recordset& csect,
                 const std::vector<ChainageLevels>& plan, const Progress& progress = {});

// --- chainage shift -----------------------------------------------------------------------

// The text of chainage `t` moved by `shift` metres: the metres in single precision as chainage
// text (below zero the zero chainage), with as many upper-case "X"s as `t` ends in.
std::string shiftedText(std::string t, float shift);

struct Rename {
  std::string from, to;
  bool operator==(const Rename&) const = default;
};
struct ShiftPlan {
  std::vector<Rename> renames;  // in the order of work
  std::string clash;            // a text two chainages would share; nothing is to be done then
  std::string refusal;          // a chainage moved beyond the road's chainages; nothing to be done
};
// The renames of the rows at `rows` of `texts`: a negative shift works upward from the first
// chainage of the range, a positive one downward from the last, so no chainage of the range
// meets one that has not moved yet. Texts compare without regard to letter case, as the
// chainage index does; a text that stays the same is no rename. A chainage moved to 10,000 km or
// beyond is refused by the chainage rule (road::checkChainage), naming it.
ShiftPlan planShift(const std::vector<std::string>& texts, const std::vector<std::size_t>& rows, float shift);

// Renames every chainage of `renames` in order (its LSect row, readings and layers), all in one
// transaction.
void storeShift(dao::Database& db, const std::vector<Rename>& renames, const Progress& progress = {});

// --- design fields ------------------------------------------------------------------------

struct DesignField {
  const char* caption;  // of its check box
  const char* side;     // "Left", "Right" or "" for both sides
  const char* field;    // of LSect
};
// The 24 design fields of the panel, by check-box index: an even index is the left side of the
// road, the odd index after it the right side.
extern const std::array<DesignField, 24> kDesignFields;

// What the panel shows when OK is pressed.
struct DesignPanel {
  std::array<bool, 24> marked{};
  std::array<std::string, 24> text{};  // the value control's text (slopes and boxes)
  std::array<bool, 24> on{};           // gutters (4, 5): "ON" selected
  bool camber = true;                  // "Camber" marked
  bool percent = true;                 // camber given as percentages ("% ge")
  bool camberClicked = false;          // "Camber" or the camber mode clicked in this opening
  bool existing = false;               // "Existing Carriageway(Camber)" marked
  bool existingClicked = false;        // ... clicked in this opening
};

// The fields one OK writes into every row of the range, each with its value (a Single or a
// Yes/No), in the order they are written.
struct DesignUpdate {
  std::vector<std::pair<std::string, dao::Value>> fields;
};
// The update of `panel`, or the message that refuses it (a marked box left empty or a number
// beyond a Single, naming the field).
struct DesignResult {
  std::optional<DesignUpdate> update;
  std::string refusal;
};
DesignResult designUpdate(const DesignPanel& panel);

// Writes `update` into the LSect rows at `rows` of `texts`, and "N" into each SElev that has no
// value, in one transaction.
void storeDesignFields(dao::Database& db, dao::Recordset& lsect, const std::vector<std::string>& texts,
                       const std::vector<std::size_t>& rows, const DesignUpdate& update,
                       const Progress& progress = {});

}  // namespace levelbooks
