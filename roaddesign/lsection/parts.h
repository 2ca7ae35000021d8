// The part-wise drawing's plain rules: how many parts a run over a range makes, and the bounds
// a run must keep before it starts. The window (frmlsect.h) moves its boxes part by part, fills
// the table and draws each part.
#pragma once

#include <string>
#include <string_view>

namespace lsection {

// The most parts one part-wise run draws. The largest run let through, 1,000 parts of 100 m with
// a lap of 100 m over a road of 100 km (5,000 chainages every 20 m, 30 readings each), takes 1.3
// to 2.2 s offscreen, 2.5 s with a stored vertical-curve design of 500 curves (lsection_bench,
// BM_LSectPartWise). A part length slipped to 1 m would draw 30,001 parts of a 30 km road: it
// once held the window for nearly five minutes and wrote a drawing of 313 MB.
inline constexpr double kMostParts = 1'000;

// The parts a run from `from` to `to` (metres) in parts of `part` metres (1 or more) makes,
// stepped as the run steps: from, from + part, ... while not past `to`; none when `from` lies
// after `to`.
double partCount(double from, double to, double part);

// Why a part-wise run cannot start, and the box that says it.
struct PartsRefusal {
  enum class Box { None, Part, Lap };
  Box box = Box::None;
  std::string message;
};

// A run from `from` to `to` (metres, `to` held to the project's last chainage) in parts of
// `part` metres overlapping by `lap` metres, as the boxes read `partText` and `lapText`: more
// than kMostParts parts is refused by the part length's box, naming the count and the range; a
// lap longer than a part by the lap's box (parts would then overlap by more than their own
// length). Box::None when it may start.
PartsRefusal partsRefusal(double from, double to, double part, double lap, std::string_view partText,
                          std::string_view lapText);

}  // namespace lsection
