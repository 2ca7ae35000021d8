// The start of the field-book program: the column list, the version and information screens,
// the login shared with the road design program, then the field-book window.
#include "fieldbook/frmgrl.h"
#include "fieldbook/frmsplash.h"
#include "fieldbook/mdltools.h"
#include "platform/forms/ui.h"
#include "shared/helpwin/helpwin.h"
#include "shared/project/newproject.h"
#include "shared/windows/login_window.h"

namespace fieldbook {

void Main() {
  road::removeStaleWorkAtStart();
  IniFld();
  frmHelp::helpFile() = "VarnokGrl.htm";
  frmHelp::missingMessage() = "Sorry, Help File not available ...";
  sharedwin::frmLogin::drawingNote() = false;
  sharedwin::frmLogin::onAccepted() = [] {
    frmGrl& w = forms::get<frmGrl>();
    w.showModeless();
    w.cmdOpen->setFocus();
  };
  forms::get<frmSplash>().showModeless();
}

}  // namespace fieldbook
