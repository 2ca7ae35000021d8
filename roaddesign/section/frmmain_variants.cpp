// frmMain: the fits that stand beside the Check as public operations of the window. No command,
// menu or key runs them; whoever calls one gets the section on screen fitted by its rules.
#include <string>

#include "roaddesign/fittingvariants/medianfit.h"
#include "roaddesign/fittingvariants/uncheckedfit.h"
#include "roaddesign/section/frmmain.h"
#include "roaddesign/section/frmmain_checkstate.h"
#include "roaddesign/section/project.h"

// The median check: the whole check of the section on screen (fit, grid write, areas and labels,
// datum, completion of the sides, drains and the area calculation) that also reads the
// chainage's median record from road::RsMedian. Nothing in the program opens that source, so as
// the program stands the check ends at that lookup with the failure's description. The
// completion positions road::RsLSect on the chainage; nothing reads that position.
void frmMain::ChkDe() {
  checkpanels::runOnWindow(*this, [this](CheckState& st) {
    fittingvariants::MedianFit fit(*MSFG, st.panels, st.vars, st, st.labels, CheckState::datumHook(*this),
                                   road::RsMedian, [](const std::string& chn) {
                                     road::RsLSect.setIndex("Chn");
                                     road::RsLSect.seek({dao::Value(chn)});
                                   });
    return fit.ChkDe(txtChn->text());
  });
}

// The unchecked fit of the section on screen, the whole routine (fit, grid write, areas and
// labels, datum, completion of the sides with its restarts, drains and the finish): the window's
// boxes go in and what it rewrites comes back (labels, datum, level range, extension counts,
// corrections, rounding step); "Invalid Offset" leaves the offending cell current with the focus
// on the grid.
void frmMain::OmGan() {
  checkpanels::runOnWindow(*this, [this](CheckState& st) {
    fittingvariants::UncheckedFit fit(*MSFG, st.panels, st.vars, st, st.labels, CheckState::datumHook(*this));
    return fit.OmGan();
  });
}
