// frmInfosis: the project information. In new-project mode (NewPrj) OK creates the project
// folder from the templates; in information mode it shows and edits the open project's
// description.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/dao/recordset.h"
#include "platform/forms/controls.h"
#include "platform/forms/window.h"
#include "shared/project/newproject.h"

namespace road {

// The folder a typed project path names: a relative text must be one folder name and goes
// under the projects root; an absolute path is taken as it stands, its last part being the new
// folder's name. Nothing (and the message to show in `why`) when the text names no new folder.
std::optional<std::filesystem::path> newProjectFolder(const std::string& typed, const std::string& root,
                                                      std::string& why);

// Makes the project folder `folder` (its parent must exist) from the templates, empties the
// copied LSect, CSect, Plan and dddd and writes the four description lines. The folder is built
// hidden beside its place and appears whole or not at all: a failure leaves nothing and is
// raised (sys::FileError 75 when the name is taken, 76 when the parent does not exist).
void createProject(const std::filesystem::path& folder, const ProjectLines& lines);

class frmInfosis : public forms::Window {
 public:
  frmInfosis();

  forms::ControlArray<forms::Label> lbl;
  forms::TextBox* txtPath;
  forms::TextBox* txtDiv;
  forms::TextBox* txtSubDiv;
  forms::TextBox* txtPName;
  forms::Label* lblStart;
  forms::Label* lblEnd;
  forms::Label* lblLen;
  forms::Label* lblNos;
  forms::TextBox* txtSurvey;
  forms::CommandButton* cmdOK;
  forms::CommandButton* cmdClose;

  void formLoad() override;
  void formActivate() override;
  // Fills the window from the open project: its folder, its dddd and LSect cursors. The
  // cursors are kept for OK in information mode.
  void ExPro(const std::string& prjPath, dao::Recordset RsDddd, dao::Recordset RsLSect);
  void NwPro();
  void cmdOK_Click();
  void cmdClose_Click();

 private:
  dao::Recordset dddd_;
};

}  // namespace road
