// Opening a project folder: the chooser's OK.
//
// The folder must hold the project database before anything is written into it. Then the two
// project drawings are copied from their templates when missing, the folder becomes the current
// folder, the database is opened, a "Start" record is appended to dddd, NLay and VCur are made
// when missing, and only then is Pelorin.tmp written.
#pragma once

#include <filesystem>
#include <string>

#include "platform/dao/database.h"

namespace road {

struct OpenedProject {
  std::string folder;  // with one trailing "/"
  dao::Database db;    // the connection the opening used, still open
  dao::Recordset log;  // cursor on dddd through which the "Start" record went
};

enum class OpenResult {
  Opened,
  NotAProject,  // no project database: the message was shown, nothing written
  Failed,       // the error's description was shown; `out` holds what had been opened
};

OpenResult openProjectFolder(const std::filesystem::path& folder, OpenedProject& out);

}  // namespace road
