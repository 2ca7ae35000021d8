// The batch run's plain rules: which entries of the chainage list a run over a range processes,
// its progress within the range, and the closing message that names the sections it could not
// process. The window (frmMain) drives the loads, checks and saves.
#pragma once

#include <string>
#include <vector>

namespace fitting {

// The positions in `list` (a snapshot of the chainage list, in its order) that a run from `from`
// to `to` processes: the first entry that equals `from` and each following entry as long as the
// entry before it sorts before `to` (character codes). Entries and range texts compare without
// their trailing "X" marks. The run never goes past the list; when no entry equals `from`, or
// the start does not sort before `to`, nothing is processed.
std::vector<int> batchRange(const std::vector<std::string>& list, const std::string& from,
                            const std::string& to);

// The progress bar's value while the pos-th section (from 0) of a range of `count` is processed:
// the share of the range done once it is, 1 to 100.
int batchProgress(int pos, int count);

// The closing message of a run or a whole-project key: `done` when nothing failed, otherwise the
// number of sections not processed and their chainages, one a line; then the `notes` of its
// drawing, one a line. A run that a failure stopped says so first (`stop`), in place of `done`.
// The chainages and notes are named as far as the message fits on the screen, the rest counted
// (road::closingMessage).
std::string batchSummary(const std::string& done, const std::vector<std::string>& failed,
                         const std::vector<std::string>& notes = {}, const std::string& stop = {});

}  // namespace fitting
