// The open project: its folder, its database connection and the table cursors every window
// shares while the project is open. The main window fills them when it opens a project and
// clears them when it closes it.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"

namespace road {

// The project folder, with a trailing separator. Kept in memory for the whole time the project
// is open; nothing reads it back from a file.
extern std::string PrjPath;
// The one connection to the open project's database.
extern dao::Database DbRoad;
// Table cursors on LSect, CSect, dddd, FRL, Plan, NLay, VCur and Othr (no index set when opened;
// every user sets the index it needs before a seek).
extern dao::Recordset RsLSect, RsCSect, RsDddd, RsFRL, RsPlan, RsNLay, RsVCur, RsOthr;
// The cursor on HCur: opened by the horizontal-curve window (which makes the table in a project
// that lacks it) and left open until the project closes.
extern dao::Recordset RsHCur;
// The per-chainage median records (index "Chn"; fields MOn, LOF, ROF, crl, lHt, RHt) that the
// median check reads. Nothing in the program opens it, so as the program stands that check ends
// at its lookup; whoever provides a median table opens this cursor on it.
extern dao::Recordset RsMedian;
// The level range of the current section (lowest and highest level, whole metres).
extern std::int32_t LowLvl, HighLvl;

// Called once the main window has closed its project (Close, File > New/Open, its close box):
// the program goes back to the project chooser. Default: nothing.
extern std::function<void()> onMainWindowClosed;
// Called when the main window opens a project: clears the new-project flag of the chooser.
// Default: nothing.
extern std::function<void()> clearNewProjectFlag;
// File > Exit: ends the program at once, writing nothing. Default: forms::endProgram() (every
// window and the event loop end once the menu's action has returned).
extern std::function<void()> exitProgram;

// Opens the project database of `folder` (its "road.mdb", found without regard to letter case)
// into DbRoad and the eight cursors. A connection still open is closed first, so there is one
// connection per open project. Throws dao::Error or sys::FileError; on failure DbRoad and the
// cursors are left closed.
void connectProject(const std::string& folder);
// Closes the cursors and the connection (nothing happens when they are closed already).
void closeProject();

// Whether `e` is the project file's refusal of a read or a save: the file at the path is no longer
// the one opened (replaced, moved, a backup copied over it) or is damaged. Every later read and
// save of the open project meets the same refusal, so a run over many sections stops at it.
bool projectFileRefused(const std::exception& e);

// The error trap of a window at work on the open project: the description of `e` in a message
// box. A refusal of the project file shown while a ShownRefusals lasts is noted in it.
void showFailure(const std::exception& e);

// While it lasts, the refusals of the project file that showFailure shows are noted. Once the
// file is refused, every later step meets the same refusal: a step that follows a window on its
// own, not at the user's asking (the main window's reload after the record alterations window),
// need not say again what the window has just said. A refusal the user has not been shown is
// still said.
class ShownRefusals {
 public:
  ShownRefusals();
  ~ShownRefusals();
  ShownRefusals(const ShownRefusals&) = delete;
  ShownRefusals& operator=(const ShownRefusals&) = delete;
};
// Whether `e` is a refusal of the project file that showFailure has shown, word for word, while
// the ShownRefusals lasts.
bool refusalShown(const std::exception& e);

// The folder text as the main window shows it: with one trailing separator.
std::string withTrailingSeparator(std::string folder);

}  // namespace road
