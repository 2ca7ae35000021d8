/*
 * Turns the texts and grids of the layer windows into checked values and stores them through the
 * database layer. Checking is kept apart from writing: layerFields and codePlan build a plan that
 * a refusal empties, and attachCodes tests its levels before it opens a transaction. The code rows
 * join two steps, as storeCodes replaces them under Tno 1 and attachCodes reads them back to work
 * out formation levels. Chainages are compared as text when a range is listed, but in metres when
 * codes are matched with sections.
 */
#include "roaddesign/quantities/layerdata.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/sys/text.h"
#include "roaddesign/section/layers.h"
#include "roaddesign/section/sectionio.h"
#include "shared/conv/fieldrange.h"
#include "shared/conv/isn.h"
#include "shared/conv/varnok.h"
#include "shared/numbers/vb.h"

namespace quantities {

namespace {

// Indexed by the code less one. codeParticular cuts the first two characters, so code 1 gives "
// Case - A" with its leading blank; an entry must therefore keep one digit and a dot in front.
const char* const kCaseNames[8] = {"1. Case - A", "2. Case - B", "3. Case - C", "4. Case - D",
                                   "5. Case - E", "6. Case - F", "7. Case - G", "8. New Alignment"};

std::string cell(const dao::Value& v) { return v.isNull() ? std::string() : v.toText(); }

double metres(const std::string& chn) {
  std::string c = road::objG2().RemvX(chn);
  return road::objG2().StoF(c);
}

// Adds in double and narrows once at the end. A missing level stays missing, so no formation level
// arises from a thickness alone.
std::optional<float> plus(const std::optional<float>& level, double step) {
  if (!level) return std::nullopt;
  return static_cast<float>(static_cast<double>(*level) + step);
}

}  // namespace

// --- pavement layers over a range ---------------------------------------------------------

std::optional<std::vector<std::string>> layerChainages(const std::vector<std::string>& texts, bool all,
                                                       std::string_view from, std::string_view to) {
  // The range tests compare texts, so `from` and `to` must be written in the same form as the
  // stored chainages.
  std::size_t i = 0;
  if (!all)
    while (i < texts.size() && std::string_view(texts[i]) < from) ++i;
  if (i >= texts.size()) return std::nullopt;
  std::vector<std::string> out;
  const auto& G2 = road::objG2();
  for (;;) {
    // From here i points at the successor of s, which the duplicate test and the end test below
    // both need; the last text has none and closes the list.
    const std::string& s = texts[i++];
    if (i == texts.size()) {
      out.push_back(s);
      break;
    }
    if (G2.RemvX(s) == G2.RemvX(texts[i])) continue;
    out.push_back(s);
    // The limit is tested on the successor after s is listed, so the first entry is in the list
    // even when it lies beyond `to`. With 10, 20 and 30 stored and a range of 10 to 20, 10 is
    // listed, then 20, and the 30 behind it ends the loop.
    if (!all && std::string_view(texts[i]) > to) break;
  }
  return out;
}

// Field names count layers from 0 and messages from 1, so the third row writes L2, L2n and L2h but
// is refused as Layer 3. After a refusal the rest of that row is still read, yet the first message
// stands and no further row is begun.
LayerFields layerFields(const std::array<LayerRow, kLayers>& rows) {
  LayerFields out;
  Fields& f = out.fields;
  for (int k = 0; k < kLayers && out.refusal.empty(); ++k) {
    const LayerRow& r = rows[k];
    const std::string L = "L" + std::to_string(k);
    // Comes before the tick test, so that unticking a layer is stored too, while the layer's other
    // fields are left alone.
    f.emplace_back(L, r.ticked);
    if (!r.ticked) continue;
    // The number of a box, refused by the layer's row and the box's heading.
    auto read = [&](const std::string& text, road::Field kind, const char* box) {
      road::Checked c = road::checkNumber(text, kind, "Layer " + std::to_string(k + 1) + ", " + box);
      if (!c.ok() && out.refusal.empty()) {
        out.refusal = std::move(c.refusal);
        out.refusedLayer = k;
        out.refusedBox = box;
      }
      return c.value;
    };
    auto number = [&](const std::string& field, const std::string& text, road::Field kind, const char* box) {
      // A zero is left out of the list, and as storeLayers sets just the fields it is given, an
      // existing row keeps its number.
      if (double v = read(text, kind, box); v != 0) f.emplace_back(field, v);
    };
    if (!r.name.empty()) f.emplace_back(L + "n", r.name);
    number(L + "h", r.thickness, road::Field::DepthHeight, "Height");
    if (k < road::kFullWidthLayer) {
      number(L + "wl", r.left, road::Field::Single, "Left");
      number(L + "wr", r.right, road::Field::Single, "Right");
    }
    number(L + "a", r.area, road::Field::Single, "Area");
    // Colours end at 256 ("ByLayer"); a larger number leaves the stored colour as it was.
    if (const double colour = read(r.colour, road::Field::Single, "Color"); colour < 257)
      f.emplace_back(L + "Cr", static_cast<std::int64_t>(vb::Int(colour)));
  }
  if (!out.refusal.empty()) out.fields.clear();
  return out;
}

// Chn is set in both branches: a new row needs its key, and an existing one gets back the key it
// was found by. The commit waits for the last chainage, so the range is changed as a whole.
void storeLayers(dao::Database& db, dao::Recordset& nlay, const std::vector<std::string>& chainages,
                 const Fields& fields) {
  dao::Transaction t(db);
  nlay.setIndex("Chn");
  for (const std::string& chn : chainages) {
    nlay.seek({chn});
    if (nlay.noMatch())
      nlay.addNew();
    else
      nlay.edit();
    nlay.set("Chn", chn);
    for (const auto& [name, value] : fields) nlay.set(name, value);
    nlay.update();
  }
  t.commit();
}

// --- parameter sheet ----------------------------------------------------------------------

std::array<std::string, kSheetCols> parameterCells(const std::function<dao::Value(std::string_view)>& field) {
  std::array<std::string, kSheetCols> c;
  // Subtracts the carriageway width from the formation width of the same side, 5.5 less 3.5 giving
  // 2. If either is Null the cell is empty, as a difference would then mean nothing.
  auto shoulder = [&](const char* formation, const char* carriage) {
    dao::Value f = field(formation), w = field(carriage);
    if (f.isNull() || w.isNull()) return std::string();
    return dao::Value(f.toFloat() - w.toFloat()).toText();
  };
  c[0] = cell(field("Chn"));
  c[1] = cell(field("LCamW"));
  c[2] = cell(field("RCamW"));
  c[3] = shoulder("LRW", "LCamW");
  c[4] = shoulder("RRW", "RCamW");
  c[5] = cell(field("LRW"));
  c[6] = cell(field("RRW"));
  c[7] = c[8] = cell(field("CamPer"));
  const std::string se = field("SElev").isNull() ? std::string() : field("SElev").toText();
  c[9] = se == "L" ? "Left" : se == "R" ? "Right" : "--";
  c[10] = cell(field("LG"));
  c[11] = cell(field("RG"));
  const char* gutters[] = {"DrnWid", "RGW", "DrnDep", "RGD", "DrnTWid", "RGIS", "LGOS", "RGOS"};
  // The names fill cells 12 to 19 in turn, so their order here is the order of the sheet's
  // columns.
  for (int k = 0; k < 8; ++k) c[12 + k] = cell(field(gutters[k]));
  c[20] = field("Wc").toBool() ? "Yes" : "No";
  c[21] = cell(field("FSlp"));
  c[22] = cell(field("CSlp"));
  return c;
}

// --- road-condition codes -----------------------------------------------------------------

std::string codeParticular(int code) { return std::string(kCaseNames[code - 1]).substr(2); }

// Expects a code of 1 to 8. Code 8 is answered before `cases` is read, because that array ends at
// index 6, the entry of code 7.
std::string codeHeight(int code, const std::array<std::string, 7>& cases) {
  return code == 8 ? "New Alignment" : cases[code - 1];
}

// Copies from the bottom up, so that each row is read before it is overwritten. With data rows 1
// to 3 and the cursor on 2, row 4 takes row 3, row 3 takes row 2, and row 2 is emptied. Column 0
// does not move, so just the new last row needs a number.
void insertCodeRow(forms::FlexGrid& g) {
  const int r = g.row();
  g.setRows(g.rows() + 1);
  for (int i = g.rows() - 1; i > r; --i)
    for (int c = 1; c <= 4; ++c) g.setTextMatrix(i, c, g.textMatrix(i - 1, c));
  g.setTextMatrix(g.rows() - 1, 0, std::to_string(g.rows() - 1));
  for (int c = 1; c <= 4; ++c) g.setTextMatrix(r, c, "");
  g.setRow(r);
  g.setCol(1);
}

// Copies upwards from the row below the current one and then drops the last row, whose texts have
// moved up by then. The numbers in column 0 stay in sequence because they are not copied.
void deleteCodeRow(forms::FlexGrid& g) {
  if (g.rows() <= 2) {
    for (int c = 1; c <= 4; ++c) g.setTextMatrix(1, c, "");
    return;
  }
  for (int i = g.row() + 1; i < g.rows(); ++i)
    for (int c = 1; c <= 4; ++c) g.setTextMatrix(i - 1, c, g.textMatrix(i, c));
  g.setRows(g.rows() - 1);
}

// Stops at the first refused row and gives up the rows gathered so far. A refusal thus never comes
// with half a grid, which matters because storeCodes deletes the old rows before it inserts.
CodePlan codePlan(const forms::FlexGrid& g) {
  CodePlan p;
  for (int r = 1; r < g.rows(); ++r) {
    const std::string chn = vb::Trim(g.textMatrix(r, 1));
    // The chainage alone decides whether a row counts: a code or height beside an empty one is
    // passed over unread.
    if (chn.empty()) continue;
    const std::string row = "Row " + std::to_string(r) + ": ", cellOf = "Row " + std::to_string(r) + ", ";
    if (road::Checked c = road::checkChainage(chn, "Row " + std::to_string(r)); !c.ok()) {
      p.refusal = c.refusal + " Nothing has been saved.";
      break;
    }
    // The code and the height are numbers by the one rule ("&H5" is no code 5, "40mm" no height
    // of 40); the height the list writes for a new alignment is 0, as a blank one is.
    const road::Checked codeCell =
        road::checkNumber(g.textMatrix(r, 2), road::Field::Single, cellOf + "Code");
    // A code that is no number becomes 0 and falls to the range test, which words the refusal for
    // both cases. 3.7 counts as code 3.
    const double code = codeCell.ok() ? vb::Int(codeCell.value) : 0;
    if (code < 1 || code > 8) {
      p.refusal = row + "the code must be 1 to 8. Nothing has been saved.";
      break;
    }
    const std::string& heightText = g.textMatrix(r, 4);
    road::Checked height{};
    if (vb::Trim(heightText) != codeHeight(8, {}))
      height = road::checkNumber(heightText, road::Field::Single, cellOf + "Height");
    double beyond = 0;
    // Asked only after a failed check, to tell text that is no number from digits too large to
    // hold. The first keeps the checker's message, the second goes on to the range message.
    if (!height.ok() && sys::readDecimal(heightText, beyond) != sys::DecimalText::OutOfRange) {
      p.refusal = height.refusal + " Nothing has been saved.";
      break;
    }
    // A height beyond every number (a run of digits) lies beyond the range too.
    if (!height.ok() || height.value < -32768 || height.value > 32767) {
      p.refusal = row + "the height must lie within -32768 to 32767. Nothing has been saved.";
      break;
    }
    std::string s = chn;
    float m = static_cast<float>(road::objG2().StoF(s));
    // The chainage goes through metres and back, which gives the stored text one form however it
    // was typed. The cast cuts the height toward zero, 40.9 to 40, and relies on the range test
    // above.
    p.rows.push_back(
        {road::objG2().FToS(m), static_cast<int>(code), g.textMatrix(r, 3), static_cast<int>(height.value)});
  }
  if (!p.refusal.empty()) p.rows.clear();
  return p;
}

// The delete and the inserts share one transaction, so the old codes do not go without the new
// ones arriving. With no rows the table is left without codes, and attachCodes then writes
// nothing.
void storeCodes(dao::Database& db, const std::vector<CodeRow>& rows) {
  dao::Transaction t(db);
  db.execute("DELETE FROM Othr WHERE Tno = 1");
  long sno = 1;
  for (const CodeRow& r : rows)
    db.execute("INSERT INTO Othr (Tno, Sno, Chn, Code, Remk, RemNum) VALUES (1, ?, ?, ?, ?, ?)",
               {sno++, r.chn, r.code, r.remk, r.thickness});
  t.commit();
}

// --- formation levels from the codes ------------------------------------------------------

std::vector<AttachedLevel> attachLevels(const std::vector<StoredCode>& stored,
                                        const std::vector<SectionLevel>& sections) {
  struct Code {
    double at;
    int t;
  };
  std::vector<Code> codes;
  for (const StoredCode& s : stored) codes.push_back({metres(s.chn), vb::CInt(s.thickness.toDouble())});
  // The stable sort keeps the given order at equal chainages, and the search below takes the last
  // match; together they let the later code win.
  std::stable_sort(codes.begin(), codes.end(), [](const Code& a, const Code& b) { return a.at < b.at; });
  std::vector<AttachedLevel> out;
  for (const SectionLevel& s : sections) {
    const double c = metres(s.chn);
    const Code* in = nullptr;
    // Ends on the last code at or before the section. With 200 at 0 and 150 at 100, a section at
    // 50 takes 200 and one at 100 takes 150.
    for (const Code& k : codes) {
      if (k.at > c) break;
      in = &k;
    }
    if (!in) continue;  // before the first code
    // From millimetres to metres, 150 giving 0.15. A section without a ground level is still
    // listed, with its thickness but no formation level.
    const double step = vb::Round(static_cast<double>(in->t) / 1000, 3);
    out.push_back({s.chn, plus(s.grl, step), plus(s.centreGrl, step), s.hasCentre, in->t});
  }
  return out;
}

// Reads codes and sections, plans and tests the levels in memory, then finds the rows again by key
// to write them. Without code rows it returns early and stored levels stay as they are. `codes` is
// set before the range test, so a caller must look at `refusal` as well.
AttachResult attachCodes(dao::Database& db, dao::Recordset& lsect, dao::Recordset& csect) {
  AttachResult out;
  std::vector<StoredCode> codes;
  {
    dao::Recordset q = db.openQuery("SELECT Chn, RemNum FROM Othr WHERE Tno = 1 ORDER BY Chn");
    for (; !q.eof(); q.moveNext()) codes.push_back({cell(q.get("Chn")), q.get("RemNum")});
  }
  if (codes.empty()) return out;
  out.codes = true;
  auto level = [](const dao::Value& v) {
    return v.isNull() ? std::nullopt : std::optional<float>(v.toFloat());
  };
  std::vector<SectionLevel> sections;
  lsect.setIndex("Chn");
  csect.setIndex("CSO");
  if (lsect.recordCount() > 0)
    for (lsect.moveFirst(); !lsect.eof(); lsect.moveNext()) {
      SectionLevel s;
      s.chn = road::IsN(lsect, "Chn").toText();
      if (s.chn.empty()) continue;
      s.grl = level(lsect.get("Grl"));
      sections.push_back(std::move(s));
    }
  for (SectionLevel& s : sections) {
    csect.seek({s.chn, "C", 0});
    if (csect.noMatch()) continue;
    s.hasCentre = true;
    s.centreGrl = level(csect.get("Grl"));
  }
  std::vector<AttachedLevel> plan = attachLevels(codes, sections);
  // A crust on a ground level at the edge of the level range would give a formation level the
  // program then refuses everywhere: every level is held to the range before any is stored.
  for (const AttachedLevel& a : plan)
    for (const auto& [level, at] :
         {std::pair{a.frl, ", F.R.L."}, std::pair{a.centreFrl, ", F.R.L. at Center"}})
      if (level && !road::inRange(*level, road::Field::Level)) {
        out.refusal = road::checkSingle(*level, road::Field::Level, "Chainage " + a.chn + at).refusal;
        return out;
      }
  // A missing level is written as an empty value, so an earlier formation level does not outlive
  // its ground level.
  auto value = [](const std::optional<float>& v) { return v ? dao::Value(*v) : dao::Value(); };
  dao::Transaction t(db);
  for (const AttachedLevel& a : plan) {
    lsect.seek({a.chn});
    if (lsect.noMatch()) continue;
    lsect.edit();
    lsect.set("Frl", value(a.frl));
    lsect.set("Lyr", a.lyr);
    lsect.update();
    if (!a.hasCentre) continue;
    csect.seek({a.chn, "C", 0});
    if (csect.noMatch()) continue;
    csect.edit();
    csect.set("Frl", value(a.centreFrl));
    csect.update();
  }
  t.commit();
  return out;
}

}  // namespace quantities
