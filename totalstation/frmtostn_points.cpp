// frmTostn: choosing and reading a point file.
#include <filesystem>

#include "platform/forms/ui.h"
#include "platform/sys/sys.h"
#include "shared/numbers/vb.h"
#include "shared/project/root.h"
#include "totalstation/frmtostn.h"
#include "totalstation/mdlstation.h"

namespace fs = std::filesystem;

namespace tostavi {

namespace {
constexpr const char* kPointFileFilter = "(*.txt)|*.txt|(*.csv)|*.csv";

}  // namespace

void frmTostn::btnFlselect_Click() {
  const fs::path last(diaopFileName);
  auto picked = forms::ui().openFile(kPointFileFilter,
                                     road::dialogFolder(last.parent_path(), road::defaultProjectsRoot()),
                                     last.filename().string());
  // When nothing is picked, the earlier path stays and that file is read again below.
  if (picked) diaopFileName = picked->string();
  if (!txtNp->visibleFlag()) txtNp->setVisible(true);
  std::string chosen;
  // A name that starts with * or a dot, such as *.txt, leaves chosen empty and is refused.
  if (!diaopFileName.empty() && diaopFileName[0] != '*' && diaopFileName[0] != '.') chosen = diaopFileName;
  if (vb::Trim(chosen).empty()) {
    forms::ui().msgBox("Not Valid File.Select File Again.");
    return;
  }
  pointFile_ = chosen;
  bool read = Filedata();
  // The controls are enabled whether or not the read worked. Only the label and the folder name
  // depend on it.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdCreate, btnAdd, txtChIn, txtNp, cboRem})
    w->setEnabled(true);
  if (!read) return;
  lblFN->setCaption(pointFile_);
  lblFN->setToolTipText(pointFile_);
  // The file's name less its folder and its last four characters (its extension).
  std::string name = fs::path(pointFile_).filename().string();
  if (name.size() >= 4) txtFName->setText(name.substr(0, name.size() - 4));
}

// Loads pointFile_ through loadPoints into the grid, Orgn and the station's points. Returns true
// only when all of that worked, and levelStep_ changes only then.
bool frmTostn::Filedata() {
  fs::path file = pointFile_;
  std::error_code ec;
  // Without such a file the remark list is filled from the rows already in Orgn. The error code
  // form keeps a failed lookup from throwing.
  if (!fs::is_regular_file(file, ec)) {
    remarksFromOrgn();
    return false;
  }
  std::string bytes;
  try {
    bytes = pointFileBytes(file);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
    return false;
  }
  forms::FlexGridView& grid = MSFG[0];
  grid.setVisible(false);
  lbll->setCaption("0");
  lbll->setVisible(true);
  auto shown = [this](int lines) {
    lbll->setCaption(std::to_string(lines));
    lbll->repaint();
  };
  // Every way out after the grid is hidden must call this, or the grid stays hidden.
  auto done = [&] {
    grid.setVisible(true);
    lbll->setVisible(false);
  };
  // Read from the caption of the chosen option, and 0 when none is chosen.
  float step = 0;
  for (forms::OptionButton* o : optLC)
    if (o->value()) step = static_cast<float>(vb::Val(o->caption()));
  try {
    PointLoad load = loadPoints(bytes, grid, shown);
    // A fault is found before the grid is filled or rows are committed, so the earlier points stay
    // in both.
    if (load.fault) {
      done();
      forms::ui().msgBox(faultMessage(*load.fault));
      return false;
    }
    fillRemarks(load.remarks);
  } catch (const std::exception& e) {
    done();
    forms::ui().msgBox(e.what());
    return false;
  }
  levelStep_ = step;
  done();
  return true;
}

void frmTostn::fillRemarks(const std::vector<std::string>& remarks) {
  cboRem->clear();
  for (const std::string& r : remarks) cboRem->addItem(r);
  // Nothing is selected at first, so cmdCreate_Click asks for a remark before it uses a remark
  // line.
  cboRem->setListIndex(-1);
}

void frmTostn::remarksFromOrgn() {
  try {
    dao::Recordset rs = station().DbMain.openQuery("Select Distinct rm From Orgn Order By rm");
    std::vector<std::string> remarks;
    for (; !rs.eof(); rs.moveNext()) remarks.push_back(rs.get(0).toText());
    rs.close();
    fillRemarks(remarks);
  } catch (const std::exception& e) {
    forms::ui().msgBox(e.what());
  }
}

}  // namespace tostavi
