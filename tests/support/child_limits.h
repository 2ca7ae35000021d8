// A step that must end at once on a slip (a scale, a count or an interval typed far too small or
// too large), run in a child process held to a time limit and, in a build without the address
// sanitizer, to a limit of memory: a step that hangs or runs the memory out then fails its test
// instead of holding the suite or the machine. The limits are generous, for a loaded machine: no
// test asserts a tight timing.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/platform/dao/other_program.h"
#include "tests/support/under_asan.h"

namespace testsupport {

// The address space this process has mapped, bytes (0 when it cannot be read).
inline std::size_t mappedBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;  // in kB
  return 0;
}

// What `body` returns, run in a child process within `time`; "(still running after N s)" when
// it has not ended by then (it is killed), "(threw)" when it threw. Without the address sanitizer
// the child may map `memoryMb` more than it was born with: an allocation beyond that fails (the
// child then throws or ends). Under the sanitizer, whose shadow memory a limit of the address
// space would starve at every allocation, the time limit and the sanitizer's own allocator limits
// serve.
inline std::string withinLimits(const std::function<std::string()>& body,
                                std::chrono::seconds time = std::chrono::seconds(60),
                                std::size_t memoryMb = 2048) {
  const std::optional<std::string> said = otherprogram::textWithin(time, [&] {
#if !defined(ROAD_UNDER_ASAN)
    if (const std::size_t now = mappedBytes(); now > 0) {
      const rlimit limit{now + (memoryMb << 20), now + (memoryMb << 20)};
      setrlimit(RLIMIT_AS, &limit);
    }
#else
    (void)memoryMb;
#endif
    return body();
  });
  return said.value_or("(still running after " + std::to_string(time.count()) + " s)");
}

}  // namespace testsupport
