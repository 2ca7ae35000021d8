// Turns a Hershey font (the ".jhf" text form) into the stroke font file "fnt.fnt" that the
// preview loads (shared/font/fnttbl.h).
//
// A glyph of the preview's font is a list of points, each a displacement from the previous pen
// position with a pen flag (1 = draw, 0 = move); the text goes on from where the last point of
// a character leaves the pen. So each glyph here is: a pen-up move to the start of its first
// stroke, the strokes point by point, and a last pen-up move to the start of the next character
// on the base line. X runs along the text and Y upwards, in Hershey units.
//
// The preview strokes points 0 to 50 of a character only, so a glyph is kept to kMaxGlyphPoints
// (within the file format's 53): longer glyphs lose the stroke points that bend their line
// least until they fit.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace genfont {

inline constexpr int kMaxGlyphPoints = 51;

struct FontPoint {
  bool pen = false;
  float dx = 0;
  float dy = 0;
};

struct Glyph {
  int left = 0;
  int right = 0;
  std::vector<std::vector<std::pair<int, int>>> strokes;  // Hershey coordinates (y down)
};

// Reads the glyphs of a .jhf text (one glyph a record, records may wrap over lines).
std::vector<Glyph> parseJhf(const std::string& text);

// The preview font's points of a glyph, with Y up from the base line `baseline` (Hershey y).
std::vector<FontPoint> glyphPoints(const Glyph& glyph, int baseline, int maxPoints = kMaxGlyphPoints);

// One point as a line of fnt.fnt.
std::string pointLine(const FontPoint& p);

// The whole fnt.fnt text: glyph i of `glyphs` becomes character code firstCode + i.
std::string fontFile(const std::vector<Glyph>& glyphs, int firstCode, int baseline);

}  // namespace genfont
