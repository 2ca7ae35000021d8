// genfont <font.jhf> <fnt.fnt>: writes the preview's stroke font from a Hershey font whose
// glyphs run in character order from the blank (code 32).
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/genfont/hershey.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: genfont <font.jhf> <fnt.fnt>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "genfont: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto glyphs = genfont::parseJhf(text.str());
  if (glyphs.empty()) {
    std::cerr << "genfont: no glyphs in " << argv[1] << "\n";
    return 1;
  }
  // Hershey's Roman faces stand on the line y = 9 (capitals reach up to y = -12).
  std::string font = genfont::fontFile(glyphs, 32, 9);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << font;
  if (!out.flush()) {
    std::cerr << "genfont: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
