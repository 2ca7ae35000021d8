// The median check of the main window (ChkDe) as an engine on plain data: a fit of the section in
// the grid that also looks the chainage up in a per-chainage median source.
//
// Its stages, in the order ChkDe runs them:
//   the slope checks (as the Check's: fill, cut and the two inner gutter slopes above 0, no
//   negative gutter value on a ticked side);
//   the clearing: the rows an earlier check inserted leave the grid (the section is marked as
//   corrected when any went);
//   the offset digits from cboDgOft (1 to 3);
//   the median record: the source's index "Chn" sought with the chainage text as it stands; with
//   MOn True its LOF, ROF, crl, lHt and RHt are read (median()). The fit does not use them. A
//   source that is not open, lacks the index or a field, or holds a Null that is read ends the
//   check with the failure's description, after the clearing and before any width message;
//   the width checks, the mirror of the existing width, the width boxes written back, the mirror
//   of the camber boxes, and the carriageway widths the template uses (read after that mirror);
//   then each pass: the carriageway against the formation, the working readings (the grid's
//   readings without the inserted ones: a row whose Offset cell carries the inserted colour is
//   passed over), the existing-carriageway edges, camber and shoulder, super-elevation, gutters,
//   a given meeting point beyond the formation edge, the opening states, and the fit of the left
//   and the right side with its corners and meeting points;
//   the grid write (the work table back into the grid, rounded to cboRound's step, which RndStp
//   keeps; the strips summed into the area totals as each row is written; the centre and the
//   readings on the existing carriageway show "--" as their area), the gutter areas and the nine
//   labels, the LSect seek (SeekSection), the datum from the level range, and the completion of
//   the sides: an open side extended by one reading at the same ground (chkSameGrl) sends the
//   check back to the pass (the carriageway against the formation); otherwise it is reported;
//   then, when chkGut is clear, the drains beyond a side in filling (drainrules.h: the right walk
//   runs to the last row whatever the rows' side words) and the area calculation (cmdcal) of the
//   grid as it then stands; last the focus goes to cmdDraw.
// The fitted readings of the last pass are in table(), and side(0) / side(1) hold each side's
// template, opening state, slope start and ended flag (`completed`).
//
// The rules where this check differs from the Check: the shoulder boxes are converted strictly in
// the shoulder step (an empty or non-numeric box ends the check with "Type mismatch"); in height
// mode a camber or shoulder of no width keeps its percent box; the right shoulder of the
// formation's own width has no slope; with the centre on the ground and no existing carriageway
// the left ground grade comes from the second reading whatever its side; there is no don't-take
// zone; "Invalid Offset" leaves the offending Offset cell current with the focus on the grid.
//
// Every run-time failure ends the check with its description; what was written stays, and once
// the grid write has begun the section is left marked as corrected (a half-written grid is never
// taken as checked).
#pragma once

#include <functional>
#include <string>

#include "platform/dao/fields.h"
#include "platform/dao/recordset.h"
#include "platform/forms/flexgrid.h"
#include "roaddesign/fitting/areas.h"
#include "roaddesign/fitting/fit.h"

namespace fittingvariants {

// The chainage's median record as the check reads it (offsets and heights in metres).
struct MedianRecord {
  bool found = false;  // the source holds the chainage
  bool on = false;     // its MOn is True, so the fields below were read
  float LOF = 0;       // offset of the median's left edge
  float ROF = 0;       // offset of its right edge
  float crl = 0;       // level of its top
  float lHt = 0;       // height on the left: the level crl - lHt lies below the top
  float RHt = 0;       // height on the right
};

// The layout of a median source as the check reads it: one record per chainage text, the unique
// index "Chn", and the Yes/No MOn with five Single fields. For whoever provides a median table.
dao::TableDef medianTableDef(const std::string& name = "Median");

// Positions the project's LSect cursor on a chainage text (for the completion of the sides).
using SeekSection = std::function<void(const std::string& chn)>;

class MedianFit : private fitting::Fit {
 public:
  MedianFit(forms::FlexGrid& grid, fitting::Panels& panels, fitting::FormVars& vars, fitting::FitMessages& ui,
            fitting::AreaLabels& labels, fitting::DatumHook fndDtm, dao::Recordset& median,
            SeekSection seekLSect);
  // The next section's grid, panels, labels and median source, keeping the work table's storage.
  void bind(forms::FlexGrid& grid, fitting::Panels& panels, fitting::AreaLabels& labels,
            dao::Recordset& median);

  // Checks the section of chainage text `chn`. True when the check ran to its end; false when it
  // ended early, its message (if any) shown.
  bool ChkDe(const std::string& chn);

  const fitting::WorkTable& table() const { return Fit::table(); }
  const fitting::SideTemplate& side(int i) const { return Fit::side(i); }
  const MedianRecord& median() const { return record_; }

 private:
  void clearInserted();
  void offsetDigits();
  void readMedian(const std::string& chn);
  bool widthsAndMirror();
  void centreDepth();
  void writeGrid();
  void gutterRows();
  void finish();

  bool carriagewayChecks() override;
  bool prepareReadings() override;
  void percentFromHeights() override;
  int groundGradeReading(int i) const override;
  double shoulderSlope(int i) const override;
  int firstFittedReading() const override;

  fitting::AreaLabels* labels_;
  fitting::DatumHook fndDtm_;
  SeekSection seekLSect_;
  bool levelCounted_ = false;  // the last grid write counted a level for the datum
  bool gridWritten_ = false;   // the grid write of this check has begun

  dao::Recordset* median_;
  MedianRecord record_;
};

}  // namespace fittingvariants
