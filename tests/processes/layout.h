// What the worker program and the tests that start it agree on: the folders of one run, the
// chainages of the fixture project, and the lines a worker reports on its standard output.
//
// A worker writes one line per event, each written whole and at once (never buffered), so a
// test that kills it knows how far it had come:
//   begin                 the write itself starts now (what came before was opening)
//   step <text>           a step of the write is done (a section saved, a percent stored)
//   message <text>        a message box the program showed (line breaks as "\n")
//   done                  the write has ended
//   fail <text>           the worker could not run the write
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace processes {

// The folders of one run: a program folder with the templates, a home folder whose Road folder
// is the projects root, and the road project "P" under it.
struct RunFolders {
  std::filesystem::path run;
  std::filesystem::path prog() const { return run / "prog"; }
  std::filesystem::path home() const { return run / "home"; }
  std::filesystem::path root() const { return home() / "Road"; }
  std::filesystem::path project() const { return root() / "P"; }
  std::filesystem::path projectDb() const { return project() / "Road.mdb"; }
  std::filesystem::path book() const { return home() / "Book.grl"; }
  std::filesystem::path survey() const { return home() / "Survey.csv"; }
};

// The chainage of section k of the fixture project: every 20 m from 00-000.
inline std::string chainageOf(int k) {
  const int m = 20 * k;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02d-%03d", m / 1000, m % 1000);
  return buf;
}

// The two-programs project: six groups of six sections, k / 6 giving the group. The road design
// program that saves sections writes groups A, AB and AC; the field book sends formation levels
// into AB, B and BC; the second road design program changes the formation levels of BC, C and
// AC, one range (sections 18 to 35).
enum Group { kA = 0, kAB, kB, kBC, kC, kAC };
inline constexpr int kGroupSize = 6, kGroups = 6, kSharedSections = kGroupSize * kGroups;
inline Group groupOf(int k) { return static_cast<Group>(k / kGroupSize); }
// The section whose chainage is `chn`; -1 for none.
inline int sectionOf(const std::string& chn) {
  for (int k = 0; k < kSharedSections; ++k)
    if (chainageOf(k) == chn) return k;
  return -1;
}
inline bool saverWrites(int k) { return groupOf(k) == kA || groupOf(k) == kAB || groupOf(k) == kAC; }
inline bool senderWrites(int k) { return groupOf(k) == kAB || groupOf(k) == kB || groupOf(k) == kBC; }
inline bool levellerWrites(int k) { return groupOf(k) >= kBC; }

// The levels each program writes, so that the stored level tells whose write it is: the
// sections start at ground 50 and formation 200; round r of the saving program stores ground
// 50 + r and formation 300 + r (in group AB it keeps the formation levels it loaded), round r
// of the field book sends 100 + r, and each change of the second program adds 0.125 (fewer than
// eight of them, so the whole metres stay those of the last absolute write).
inline constexpr float kStartGrl = 50, kStartFrl = 200, kSaverFrl = 300, kSenderFrl = 100,
                       kLevelStep = 0.125f;

}  // namespace processes
