// The range files of a project folder: tmp.tmp and tm1.tmp as the volumes read them, and tmp.tmp
// as the statement window opens with it, its range then read from a small project and made into a
// statement.
#include "platform/dao/error.h"
#include "platform/sys/sys.h"
#include "roaddesign/quantities/statement.h"
#include "roaddesign/section/volumes.h"
#include "shared/project/layout.h"
#include "tests/fuzz/support/fuzz.h"

namespace {
dao::Database& project() {
  static dao::Database db = [] {
    const auto file = fuzz::folder() / "Road.mdb";
    std::filesystem::copy_file(ROAD_FUZZ_CORPUS "/project_db/Road.mdb", file);
    return road::openProjectDb(file);
  }();
  return db;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeInput("tmp.tmp", data, size);
  try {
    road::readRange(file);
  } catch (const sys::FileError&) {
  }
  const road::StatementRange range = road::statementRange(sys::readLines(file));
  if (!range.to) return 0;
  const road::StatementInput in = road::readStatementInput(project(), *range.from, *range.to);
  for (bool imagine : {false, true}) {
    road::StatementOptions o;
    o.imagine = imagine;
    road::makeStatement(in, o);
  }
  return 0;
}
