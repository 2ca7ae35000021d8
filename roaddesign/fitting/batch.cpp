/*
 * Pure functions that pick a run's list positions, scale its progress and word its closing
 * message; they keep no state between calls.
 */
#include "roaddesign/fitting/batch.h"

#include "shared/conv/varnok.h"
#include "shared/messages/closingmessage.h"

namespace fitting {

std::vector<int> batchRange(const std::vector<std::string>& list, const std::string& from,
                            const std::string& to) {
  const auto& g2 = road::objG2();
  const std::string start = g2.RemvX(from), end = g2.RemvX(to);
  std::vector<int> out;
  const int n = static_cast<int>(list.size());
  int i = 0;
  while (i < n && g2.RemvX(list[static_cast<size_t>(i)]) != start) ++i;
  // `prev` trails `i` by one, so the entry equal to `to` is still taken: from "10" to "20" in
  // "10", "20", "30" gives positions 0 and 1.
  for (int prev = i; i < n && g2.RemvX(list[static_cast<size_t>(prev)]) < end; prev = i++) out.push_back(i);
  return out;
}

int batchProgress(int pos, int count) { return count <= 0 ? 100 : (pos + 1) * 100 / count; }

std::string batchSummary(const std::string& done, const std::vector<std::string>& failed,
                         const std::vector<std::string>& notes, const std::string& stop) {
  std::string head = stop.empty() ? done : stop;
  // Failures replace `done` with their count, but a `stop` text stays on the line above.
  if (!failed.empty())
    head = (stop.empty() ? "" : stop + "\n") + std::to_string(failed.size()) +
           " chainage(s) not checked or not saved:";
  std::vector<std::string> items = failed;
  items.insert(items.end(), notes.begin(), notes.end());
  return road::closingMessage(head, items);
}

}  // namespace fitting
