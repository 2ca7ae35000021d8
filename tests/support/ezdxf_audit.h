// The audit of saved drawings by another DXF library (ezdxf, Debian's python3-ezdxf): what it
// reports as an error or would mend is what another CAD program would stumble over.
//
//   if (!testsupport::haveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not available";
//   EXPECT_EQ(testsupport::ezdxfAudit({file}), "") << "the drawing passes the audit";
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline bool haveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0; }

// Empty when ezdxf reads every file and its audit finds nothing to report or mend; else the
// report, each line naming its file. One run of the library for all the files.
inline std::string ezdxfAudit(const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return {};
  const std::filesystem::path dir = files.front().parent_path();
  const std::filesystem::path script = dir / "ezdxf_audit.py", out = dir / "ezdxf_audit.txt";
  std::ofstream(script) << "import sys, ezdxf\n"
                           "bad = False\n"
                           "for f in sys.argv[1:]:\n"
                           "    a = ezdxf.readfile(f).audit()\n"
                           "    for e in a.errors: print(f, 'ERROR', e.message)\n"
                           "    for x in a.fixes: print(f, 'FIX', x.message)\n"
                           "    bad = bad or a.has_errors or a.has_fixes\n"
                           "sys.exit(1 if bad else 0)\n";
  std::string cmd = "/usr/bin/python3 '" + script.string() + "'";
  for (const auto& f : files) cmd += " '" + f.string() + "'";
  cmd += " > '" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::stringstream report;
  report << std::ifstream(out).rdbuf();
  std::filesystem::remove(script);
  std::filesystem::remove(out);
  if (rc == 0) return {};
  return report.str().empty() ? "the audit failed" : report.str();
}

}  // namespace testsupport
