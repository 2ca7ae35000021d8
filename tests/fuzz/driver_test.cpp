// The plain mutation driver: each kind of failure stops the run with a failing exit and keeps
// the input that caused it, also when a mutation made that input; a target without faults runs
// its corpus and mutations and passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

class Driver : public ::testing::Test {
 protected:
  // Runs the faulty target on a corpus of one input; returns its exit status (or the signal
  // that ended it, negated).
  int run(const std::string& input, const std::string& flags) {
    std::ofstream(folder() / "input", std::ios::binary) << input;
    const std::string command = std::string(ROAD_FUZZ_FAULTY) + " " + flags +
                                " -artifact_prefix=" + folder().string() + "/ " +
                                (folder() / "input").string() + " >" + (folder() / "log").string() + " 2>&1";
    const int status = std::system(command.c_str());
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
  }
  // The kept inputs, as kind -> content.
  std::map<std::string, std::string> kept() {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder())) {
      const std::string name = e.path().filename().string();
      const auto dash = name.find('-');
      if (dash == std::string::npos) continue;
      std::ifstream in(e.path(), std::ios::binary);
      out[name.substr(0, dash)] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }
  std::string log() {
    std::ifstream in(folder() / "log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path folder() const { return fs::path(dir_.path().toStdString()); }

  QTemporaryDir dir_;
};

TEST_F(Driver, EachFailureStopsTheRunAndKeepsItsInput) {
  // A timeout of one second for the hang; the others get time to spare, as a sanitizer's report
  // of a crash, with its stack, can take longer than that to print.
  const struct {
    const char* input;
    int timeout;
    const char* kind;
    const char* says;
  } cases[] = {
      {"crash", 60, "crash", "crash"},
      {"throw", 60, "crash", "an exception the target does not catch"},
      {"hang", 1, "timeout", "timeout"},
      // Without the address sanitizer the driver refuses the allocation; with it, the sanitizer.
      {"huge", 60, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    for (const auto& e : fs::directory_iterator(folder())) fs::remove(e.path());
    EXPECT_NE(run(c.input, "-runs=0 -timeout=" + std::to_string(c.timeout) + " -rss_limit_mb=2048"), 0)
        << log();
    const auto inputs = kept();
    ASSERT_EQ(inputs.size(), 1u) << log();
    if (*c.kind) {
      EXPECT_EQ(inputs.begin()->first, c.kind) << log();
    }
    EXPECT_EQ(inputs.begin()->second, c.input);
    EXPECT_NE(log().find(c.says), std::string::npos) << log();
  }
}

TEST_F(Driver, AFailureAMutationMadeKeepsTheMutatedInput) {
  // "crasi" is one flipped bit away from "crash".
  EXPECT_NE(run("crasi", "-runs=100000 -seed=7"), 0) << log();
  EXPECT_EQ(kept(), (std::map<std::string, std::string>{{"crash", "crash"}})) << log();
}

TEST_F(Driver, ATargetWithoutFaultsPasses) {
  EXPECT_EQ(run("fine", "-runs=2000 -seed=1"), 0) << log();
  EXPECT_NE(log().find("1 corpus inputs and 2000 mutations"), std::string::npos) << log();
  EXPECT_TRUE(kept().empty());
}

}  // namespace
