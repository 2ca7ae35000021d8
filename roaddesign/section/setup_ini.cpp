/*
 * Turns the settings into text lines and back. Both directions rely on keys exactly four
 * characters long, so the reader cuts each line there without looking for a separator. Except for
 * the gutter slope, taken as it stands, a value has to pass its key's own test before it replaces
 * the one held, so one bad line is dropped while the rest still apply. Lines act in order: a later
 * usable one overrides an earlier one.
 */
#include "roaddesign/section/setup_ini.h"

#include "platform/sys/text.h"
#include "roaddesign/sectiondraw/draw.h"
#include "shared/numbers/vb.h"

namespace road {

namespace {

// A check box state written as a number: 0, 1 or 2; nothing else is usable.
bool checkState(const std::string& value, int& out) {
  std::string t = vb::Trim(value);
  // Val reads just a leading number, so text such as "1x" has to be turned away first. On failure
  // `out` keeps its value, which lets callers pass a setting directly.
  if (!vb::IsNumeric(t)) return false;
  double d = vb::Val(t);
  if (d != 0 && d != 1 && d != 2) return false;
  out = static_cast<int>(d);
  return true;
}

constexpr FieldRange kSetupColourRange{0, 256, true, "a colour number (from 0 to 256)"};

}  // namespace

Checked checkColourText(std::string_view text, std::string_view box) {
  const std::string word = sys::toLower(vb::Trim(text));
  if (word == "bylayer" || word == "byblock") return {};
  // No box name is passed because the refusal text is replaced below.
  Checked c = checkNumber(text, kSetupColourRange, {});
  if (!c.ok())
    c.refusal = std::string(box) + ": " + quoteForRefusal(text) +
                " is not a colour. Color Number is Between 0 to 256 Only!!";
  return c;
}

std::vector<std::string> setupLines(const SetupValues& v) {
  std::vector<std::string> lines;
  for (int k = 0; k < 7; ++k) lines.push_back("c0" + std::to_string(k) + "-" + v.colours[k]);
  lines.push_back("Incr" + v.incr);
  if (v.area >= 0 && v.area <= 3) lines.push_back("Area" + std::to_string(v.area));
  lines.push_back("FRLD" + std::to_string(v.dashedFormation ? 1 : 0));
  lines.push_back("GRLD" + std::to_string(v.dashedGround ? 1 : 0));
  lines.push_back("GSlp" + vb::Trim(v.gutterSlope));
  lines.push_back("Digt" + vb::Trim(v.digits));
  lines.push_back("Tmpl" + vb::Trim(v.tmpl));
  lines.push_back("NilQ" + std::to_string(v.nilQty));
  lines.push_back("SmeG" + std::to_string(v.sameGrl));
  return lines;
}

int applySetupLines(const std::vector<std::string>& lines, SetupValues& v) {
  int skipped = 0;
  for (const std::string& line : lines) {
    if (line.size() < 4) {
      if (!vb::Trim(line).empty()) ++skipped;
      continue;
    }
    const std::string key = line.substr(0, 4), value = line.substr(4);
    bool ok = true;
    // The digit test also keeps the index into colours within 0 to 6.
    if (key.size() == 4 && key[0] == 'c' && key[1] == '0' && key[2] >= '0' && key[2] <= '6' &&
        key[3] == '-') {
      ok = checkColourText(value, {}).ok();
      if (ok) v.colours[key[2] - '0'] = value;
    } else if (key == "Area") {
      // The last character of the whole line decides: "Area2" gives 2, "Area7" is skipped, and a
      // bare "Area" ends in a letter and gives 0.
      char last = line.back();
      if (last >= '0' && last <= '3')
        v.area = last - '0';
      else if (last >= '4' && last <= '9')
        ok = false;
      else
        v.area = 0;
    } else if (key == "FRLD" || key == "GRLD") {
      // Without a value the line itself means ticked (the older form of the file).
      int on = 1;
      // checkState lets 2 through, but these two boxes take just 0 or 1.
      if (!vb::Trim(value).empty()) ok = checkState(value, on) && on != 2;
      if (ok) {
        int& mine = key == "FRLD" ? v.dashedFormation : v.dashedGround;
        int& other = key == "FRLD" ? v.dashedGround : v.dashedFormation;
        mine = on;
        // "FRLD1" followed by "GRLD1" therefore leaves just the ground line dashed, while a 0 does
        // not touch the other box.
        if (on) other = 0;  // the two dashed lines exclude each other
      }
    } else if (key == "GSlp") {
      v.gutterSlope = value;
    } else if (key == "Incr") {
      ok = checkChainageIncrement(value).ok();
      if (ok) v.incr = value;
    } else if (key == "Digt") {
      std::string t = vb::Trim(value);
      ok = t.size() == 1 && t[0] >= '0' && t[0] <= '3';
      if (ok) v.digits = t;
    } else if (key == "Tmpl") {
      // A centre X the settings would refuse keeps the one the window has.
      const std::string t = vb::Trim(value);
      ok = sectiondraw::checkTemplateX(t).ok();
      if (ok) v.tmpl = t;
    } else if (key == "NilQ") {
      ok = checkState(value, v.nilQty);
    } else if (key == "SmeG") {
      ok = checkState(value, v.sameGrl);
    }
    if (!ok) ++skipped;
  }
  return skipped;
}

}  // namespace road
