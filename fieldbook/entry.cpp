/*
 * Turns one key into cell writes and cursor moves, keeping nothing itself between keys: the
 * current side, the carried height of instrument and the last reading live in the EntryState.
 * Enter acts by the cursor's column; a B.S. or I.S. confirmed on the last row runs levelStep and
 * then prepareNextRow, which can end in nextChainage, the step behind "c" and "*". Because the
 * height of instrument is carried from key to key, row 1 has to be confirmed before the rows that
 * build on it.
 */
#include "fieldbook/entry.h"

#include "fieldbook/chainage.h"
#include "fieldbook/grlfile.h"
#include "shared/numbers/vb.h"

namespace fieldbook {

namespace {

// The chainage cell reads CP, in either letter case.
bool readsCP(const std::string& chn) { return vb::UCase(chn) == "CP"; }

class Entry {
 public:
  Entry(forms::FlexGrid& g, const EntryState& s, const EntryContext& cx) : g(g), s(s), cx(cx) {}

  void key(char k) {
    switch (k) {
      case '\r':
        enter();
        break;
      case 'l':
      case 'r':
        s.CurSd = k == 'l' ? "L" : "R";
        g.setCol(k == 'l' ? cLeft : cRight);
        break;
      case 'p':
        // A change point has no offset and no I.S., so those cells are emptied. Enter on its F.S.
        // moves to B.S., and Enter there lets levelStep use both sights.
        put(g.row(), cChn, "CP");
        for (int c : {cLeft, cCenter, cRight, cIS}) put(g.row(), c, "");
        g.setCol(cFS);
        break;
      case 'c':
      case '*':
        nextChainage();
        break;
      default:
        break;
    }
  }

 private:
  Level value(int r, int c) const { return Level::fromText(g.textMatrix(r, c)); }
  void put(int r, int c, const std::string& text) { putCell(g, s, r, c, text); }
  void go(int r, int c) {
    g.setRow(r);
    g.setCol(c);
  }
  void failed(int r, int c) { g.setCellBackColor(r, c, kFailedReading); }
  int sideColumn() const { return s.CurSd == "L" ? cLeft : cRight; }
  // Leaves the centre for the starting side.
  void leaveCentre() {
    if (s.CurSd != "C") return;
    s.CurSd = std::string(1, cx.settings.start());
    g.setCol(sideColumn());
  }

  void enter() {
    const int r = g.row(), c = g.col();
    // The remainder tests for whole 5 mm steps: 1.235 is 1,235,000 micrometres and passes, 1.237
    // leaves 2,000 and is coloured. The colour is only a mark; the entry goes on.
    if (cx.settings.dumpyCheck && (c == cBS || c == cIS || c == cFS) && value(r, c).micrometres() % 5000 != 0)
      failed(r, c);
    switch (c) {
      case cBS:
      case cIS:
        levelStep(r, c);
        break;
      case cFS:
      case cRL:
        g.setCol(cBS);
        break;
      case cChn:
        if (s.CurSd != "C") g.setCol(sideColumn());
        leaveCentre();
        break;
      case cLeft:
      case cRight:
        offsetEnter(r, c);
        break;
      default:
        break;
    }
  }

  // The level step of a confirmed B.S. or I.S., then the next row.
  void levelStep(int r, int c) {
    if (value(r, c) > Level::fromMicrometres(9'000'000)) failed(r, c);
    if (r < g.rows() - 1) {
      cx.reduceBook();
      go(r + 1, c);
      return;
    }
    // On row 1 the R.Level. is given, not worked out: 100 with a B.S. of 1.5 gives a height of
    // instrument of 101.5. Moving the cursor to cHI keeps both branches below, which test g.col(),
    // from overwriting that level.
    if (r == 1) {
      s.CurHI = value(1, cRL) + value(1, cBS);
      put(1, cHI, s.CurHI.shortest());
      g.setCol(cHI);
    }
    s.LastRd = value(r, g.col());
    if (g.col() == cIS) {
      put(r, cRL, (s.CurHI - s.LastRd).shortest());
    } else if (g.col() == cBS) {  // a change point
      // CurHI holds the reduced level for a moment: from 101.5, an F.S. of 2 gives 99.5, and a
      // B.S. of 1.2 then lifts it to the new height of 100.7. The level must be written before the
      // B.S. is added.
      s.CurHI -= value(r, cFS);
      put(r, cRL, s.CurHI.shortest());
      s.CurHI = s.LastRd + s.CurHI;
      put(r, cHI, s.CurHI.shortest());
    }
    prepareNextRow(r);
  }

  void prepareNextRow(int r) {
    g.setRows(g.rows() + 1);
    const int n = g.rows() - 1;
    int from = r;
    // "CP" is no chainage to carry on, so the search climbs past change points, at most to row 1.
    std::string chn = g.textMatrix(from, cChn);
    while (readsCP(chn) && from > 1) chn = g.textMatrix(--from, cChn);
    if (chn.empty()) chn = "00-000";
    go(n, cChn);
    put(n, cChn, chn);
    leaveCentre();
    if (s.CurSd == "L") {
      g.setCol(cLeft);
      if (cx.settings.fixedOffsets) {
        propose(n, cLeft, cx.tables.left);
        if (cx.settings.finalList) {
          if (g.textMatrix(n, cLeft).empty())
            s.CurSd = "R";  // the left list is used up
          else
            g.setCol(cIS);
        }
      }
    }
    // Not an else: a left list used up above has just switched the side to "R", and the same new
    // row must then get its right offset.
    if (s.CurSd == "R") {
      g.setCol(cRight);
      if (cx.settings.fixedOffsets) {
        propose(n, cRight, cx.tables.right);
        if (cx.settings.finalList) {
          // With both sides used up, the row just added becomes the centre row of the next
          // chainage.
          if (g.textMatrix(n, cRight).empty()) {
            nextChainage();
            return;
          }
          g.setCol(cIS);
        }
      }
    }
    if (n == 2) {
      put(n, cCenter, "0");
      g.setCol(cIS);
    }
  }

  // The first fixed offset of the side beyond the one of the row above.
  void propose(int r, int c, const std::vector<Level>& table) {
    // The first larger entry in list order wins, so it is the nearest one only in a rising list.
    // With 5, 10, 15 and 5 in the row above, 10 is proposed. When none is larger the cell is left
    // alone, and prepareNextRow takes its emptiness as the end of the list.
    const Level p = value(r - 1, c);
    for (Level o : table)
      if (o > p) {
        put(r, c, o.shortest());
        return;
      }
  }

  void offsetEnter(int r, int c) {
    if (cx.settings.addReading) put(r, c, offsetText(value(r, c)));
    const Level prev = value(r - 1, c), cur = value(r, c);
    const bool left = c == cLeft;
    // Offsets grow away from the centre, so one not beyond the row above means the other side has
    // begun: starting on the left, 5 typed under 10 moves to Right. Only the starting side
    // switches this way.
    if (cx.settings.autoLeftToRight && cur <= prev && cx.settings.start() == (left ? 'L' : 'R')) {
      const int other = left ? cRight : cLeft;
      put(r, c, "");
      g.setCol(other);
      // A 0 stands for the first fixed offset: the first of the side just left, as the
      // surveyor sees it proposed and can correct.
      const auto& table = left ? cx.tables.left : cx.tables.right;
      Level moved = cur;
      if (cx.settings.fixedOffsets && cur.isZero() && !table.empty()) moved = table.front();
      put(r, other, moved.shortest());
      s.CurSd = left ? "R" : "L";
      if (cx.beep) cx.beep();
      // From left to right the cursor stays on the moved offset, to be confirmed by another Enter;
      // from right to left it goes straight on to I.S.
      if (left) return;
    }
    g.setCol(cIS);
  }

  // The next chainage on the cursor's row: Center "0", the chainage one increment on from the
  // last one above that is no change point.
  void nextChainage() {
    s.CurSd = "C";
    const int r0 = g.row();
    put(r0, cCenter, "0");
    int r = r0;
    std::string chn;
    // Reaching row 1 leaves no chainage to count from, so the cursor goes to its B.S. and the
    // chainage cell stays as it was.
    do {
      if (r == 1) {
        go(1, cBS);
        return;
      }
      chn = g.textMatrix(--r, cChn);
    } while (readsCP(chn));
    if (chn.empty()) chn = "0";
    put(r0, cChn, StrToFig(chn, cx.settings.increment));
    put(r0, cLeft, "");
    put(r0, cRight, "");
    go(r0, cIS);
  }

  forms::FlexGrid& g;
  const EntryState& s;
  const EntryContext& cx;
};

}  // namespace

void entryKey(forms::FlexGrid& g, const EntryState& s, char key, const EntryContext& cx) {
  Entry(g, s, cx).key(key);
}

}  // namespace fieldbook
