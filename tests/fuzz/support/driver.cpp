// A plain mutation driver for the fuzz targets, for builds without libFuzzer (the project's own
// compiler). It takes the same flags as libFuzzer for what both do:
//
//   fuzz_<target> [-runs=N] [-seed=S] [-max_len=B] [-timeout=S] [-rss_limit_mb=M]
//                 [-max_total_time=S] [-dict=FILE] [-artifact_prefix=P] CORPUS...
//
// Every CORPUS file (a folder gives its files, in name order) runs once as it is; then N inputs
// made by mutating them (flipped, set, inserted and deleted bytes, tokens of the dictionary,
// repeated pieces, splices of two inputs, cut-offs), drawn from the seed, until N have run or
// the total time is up. Without coverage feedback the corpus stays as given.
//
// The first failure stops the run: a crash (signal, sanitizer report, uncaught exception), an
// input that runs longer than the timeout, a single allocation or a resident size over the
// memory limit. Its input is kept as <artifact_prefix><kind>-<hash> and the run exits non-zero.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/under_asan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct Options {
  long long runs = -1;  // mutated inputs; -1 for no limit
  std::uint64_t seed = 1;
  std::size_t maxLen = 1 << 20;
  int timeout = 10;  // seconds per input
  long rssLimitMb = 2048;
  int maxTotalTime = 0;  // seconds; 0 for no limit
  std::string dict;
  std::string artifactPrefix = "./";
  std::vector<std::string> corpus;
};

// What the failure handlers need, set before each input runs. Plain globals: a signal handler
// may read them.
const std::uint8_t* gData = nullptr;
std::atomic<std::size_t> gSize{0};
std::atomic<bool> gRunning{false};
std::atomic<std::int64_t> gStartMs{0};
std::atomic<bool> gReported{false};
char gPrefix[4096];
std::size_t gMallocLimit = static_cast<std::size_t>(2048) << 20;
bool gLimitAllocations = false;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Async-signal-safe output.
void say(const char* s) {
  const std::size_t n = std::strlen(s);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(2, s + done, n - done);
    if (w <= 0) return;
    done += static_cast<std::size_t>(w);
  }
}

// Keeps the running input as <prefix><kind>-<hash>; safe inside a signal handler.
void keepInput(const char* kind) {
  if (gReported.exchange(true)) return;
  const std::size_t size = gSize.load();
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ gData[i]) * 1099511628211ull;
  char path[sizeof gPrefix + 64];
  std::size_t n = std::strlen(gPrefix);
  std::memcpy(path, gPrefix, n);
  for (const char* k = kind; *k;) path[n++] = *k++;
  path[n++] = '-';
  for (int shift = 60; shift >= 0; shift -= 4) path[n++] = "0123456789abcdef"[(h >> shift) & 15];
  path[n] = 0;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t w = ::write(fd, gData + done, size - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(fd);
  }
  say("==fuzz== the failing input is kept in ");
  say(path);
  say("\n");
}

void onSignal(int sig) {
  say("==fuzz== crash: ");
  say(strsignal(sig));
  say("\n");
  if (gRunning.load()) keepInput("crash");
  signal(sig, SIG_DFL);
  raise(sig);
}

void onSanitizerDeath() {
  if (gRunning.load()) keepInput("crash");
}

void onTerminate() {
  say("==fuzz== crash: an exception escaped the target\n");
  if (gRunning.load()) keepInput("crash");
  // The standard handler names the exception and aborts.
  signal(SIGABRT, SIG_DFL);
  __gnu_cxx::__verbose_terminate_handler();
}

long rssMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// Watches the running input: its time and the process's resident size.
void watchdog(const Options& o) {
  for (int tick = 0;; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!gRunning.load()) continue;
    const std::int64_t ms = nowMs() - gStartMs.load();
    if (o.timeout > 0 && ms > std::int64_t{o.timeout} * 1000) {
      std::fprintf(stderr, "==fuzz== timeout: one input has run for %" PRId64 " s (limit %d s)\n", ms / 1000,
                   o.timeout);
      keepInput("timeout");
      std::_Exit(70);
    }
    if (o.rssLimitMb > 0 && tick % 5 == 0) {
      const long rss = rssMb();
      if (rss > o.rssLimitMb) {
        std::fprintf(stderr, "==fuzz== out of memory: resident size %ld MB (limit %ld MB)\n", rss,
                     o.rssLimitMb);
        keepInput("oom");
        std::_Exit(71);
      }
    }
  }
}

bool flag(std::string_view arg, std::string_view name, std::string& value) {
  if (arg.size() < name.size() + 2 || arg[0] != '-' || arg.substr(1, name.size()) != name ||
      arg[name.size() + 1] != '=')
    return false;
  value = std::string(arg.substr(name.size() + 2));
  return true;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::string v;
    if (flag(a, "runs", v))
      o.runs = std::stoll(v);
    else if (flag(a, "seed", v))
      o.seed = std::stoull(v);
    else if (flag(a, "max_len", v))
      o.maxLen = std::stoull(v);
    else if (flag(a, "timeout", v))
      o.timeout = std::stoi(v);
    else if (flag(a, "rss_limit_mb", v))
      o.rssLimitMb = std::stol(v);
    else if (flag(a, "max_total_time", v))
      o.maxTotalTime = std::stoi(v);
    else if (flag(a, "dict", v))
      o.dict = v;
    else if (flag(a, "artifact_prefix", v))
      o.artifactPrefix = v;
    else if (!a.empty() && a[0] == '-')
      std::fprintf(stderr, "==fuzz== ignoring the flag %s\n", argv[i]);
    else
      o.corpus.emplace_back(a);
  }
  return o;
}

Bytes readFile(const fs::path& p, std::size_t maxLen) {
  std::ifstream in(p, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() > maxLen) b.resize(maxLen);
  return b;
}

std::vector<Bytes> loadCorpus(const Options& o) {
  std::vector<fs::path> files;
  for (const auto& c : o.corpus) {
    std::error_code ec;
    if (fs::is_directory(c, ec)) {
      std::vector<fs::path> inFolder;
      for (const auto& e : fs::recursive_directory_iterator(c))
        if (e.is_regular_file()) inFolder.push_back(e.path());
      std::sort(inFolder.begin(), inFolder.end());
      files.insert(files.end(), inFolder.begin(), inFolder.end());
    } else if (fs::is_regular_file(c, ec)) {
      files.emplace_back(c);
    } else {
      std::fprintf(stderr, "==fuzz== no such corpus file or folder: %s\n", c.c_str());
      std::exit(2);
    }
  }
  std::vector<Bytes> out;
  for (const auto& f : files) out.push_back(readFile(f, o.maxLen));
  return out;
}

// The dictionary in libFuzzer's form: one "token" a line (\\, \" and \xNN escapes), # comments.
std::vector<Bytes> loadDict(const std::string& file) {
  std::vector<Bytes> tokens;
  if (file.empty()) return tokens;
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "==fuzz== cannot read the dictionary %s\n", file.c_str());
    std::exit(2);
  }
  std::string line;
  while (std::getline(in, line)) {
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    Bytes t;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        if (line[i + 1] == 'x' && i + 3 < close) {
          t.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
          i += 3;
        } else {
          t.push_back(static_cast<std::uint8_t>(line[++i]));
        }
      } else {
        t.push_back(static_cast<std::uint8_t>(line[i]));
      }
    }
    if (!t.empty()) tokens.push_back(std::move(t));
  }
  return tokens;
}

class Mutator {
 public:
  Mutator(std::uint64_t seed, const std::vector<Bytes>& corpus, std::vector<Bytes> dict, std::size_t maxLen)
      : rng_(seed), corpus_(corpus), dict_(std::move(dict)), maxLen_(maxLen) {}

  Bytes next() {
    Bytes b = corpus_.empty() ? Bytes{} : corpus_[below(corpus_.size())];
    // Mostly one or two changes, now and then a pile of them.
    const std::size_t changes = 1 + (below(4) == 0 ? below(8) : below(2));
    for (std::size_t i = 0; i < changes; ++i) mutate(b);
    if (b.size() > maxLen_) b.resize(maxLen_);
    return b;
  }

 private:
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

  std::uint8_t someByte() {
    static constexpr std::uint8_t kSpecial[] = {0,   0xFF, 0x7F, 0x80, '0',  '1',  '9',  '-', '.',
                                                'e', 'E',  ',',  ' ',  '\t', '\r', '\n', '"', '\\'};
    return below(2) ? kSpecial[below(sizeof kSpecial)] : static_cast<std::uint8_t>(rng_());
  }

  Bytes token() {
    if (!dict_.empty() && below(4) != 0) return dict_[below(dict_.size())];
    Bytes t(1 + below(8));
    for (auto& c : t) c = someByte();
    return t;
  }

  void mutate(Bytes& b) {
    switch (below(9)) {
      case 0:  // flip a bit
        if (!b.empty()) b[below(b.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1:  // set a byte
        if (!b.empty()) b[below(b.size())] = someByte();
        break;
      case 2: {  // insert bytes or a token
        const Bytes t = token();
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(below(b.size() + 1)), t.begin(), t.end());
        break;
      }
      case 3: {  // a token in place of the bytes at some place
        const Bytes t = token();
        const std::size_t at = below(b.size() + 1);
        const std::size_t gone = std::min(b.size() - at, t.size());
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                b.begin() + static_cast<std::ptrdiff_t>(at + gone));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), t.begin(), t.end());
        break;
      }
      case 4: {  // delete a range
        if (b.empty()) break;
        const std::size_t at = below(b.size());
        const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - at, below(2) ? 8 : 256));
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
      case 5: {  // repeat a piece elsewhere
        if (b.empty()) break;
        const std::size_t at = below(b.size());
        const std::size_t n = 1 + below(std::min<std::size_t>(b.size() - at, 256));
        const Bytes piece(b.begin() + static_cast<std::ptrdiff_t>(at),
                          b.begin() + static_cast<std::ptrdiff_t>(at + n));
        const std::size_t times = below(8) == 0 ? 1 + below(64) : 1;
        const std::size_t to = below(b.size() + 1);
        for (std::size_t k = 0; k < times && b.size() + piece.size() <= maxLen_; ++k)
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(to), piece.begin(), piece.end());
        break;
      }
      case 6: {  // splice: a head of this input and a tail of another
        if (corpus_.empty()) break;
        const Bytes& other = corpus_[below(corpus_.size())];
        b.resize(below(b.size() + 1));
        const std::size_t from = below(other.size() + 1);
        b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
      case 7:  // cut off
        b.resize(below(b.size() + 1));
        break;
      case 8: {  // a number of the input becomes another
        if (b.empty()) break;
        std::size_t at = below(b.size());
        while (at < b.size() && !(b[at] >= '0' && b[at] <= '9')) ++at;
        if (at == b.size()) break;
        std::size_t end = at;
        while (end < b.size() && ((b[end] >= '0' && b[end] <= '9') || b[end] == '.')) ++end;
        static const char* const kNumbers[] = {
            "0",         "-0",         "1e300",       "-1e300",     "5e9",   "1e17",
            "-1e17",     "1e-300",     "nan",         "inf",        "-inf",  "1E+38",
            "3.4E+39",   "2147483648", "-2147483649", "4294967296", "65536", "99999999999999999999",
            "0.0000001", "-1"};
        const std::string_view n = kNumbers[below(std::size(kNumbers))];
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(end));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), n.begin(), n.end());
        break;
      }
    }
  }

  std::mt19937_64 rng_;
  const std::vector<Bytes>& corpus_;
  std::vector<Bytes> dict_;
  std::size_t maxLen_;
};

// Runs one input from a buffer of exactly its size, so that a read past its end is caught.
void runOne(const Bytes& input) {
  auto* copy = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(input.size(), 1)));
  if (!input.empty()) std::memcpy(copy, input.data(), input.size());
  gData = copy;
  gSize.store(input.size());
  gStartMs.store(nowMs());
  gRunning.store(true);
  gLimitAllocations = true;
  LLVMFuzzerTestOneInput(copy, input.size());
  gLimitAllocations = false;
  gRunning.store(false);
  std::free(copy);
}

}  // namespace

#if !defined(ROAD_UNDER_ASAN)
// Without the address sanitizer (which has its own limit) one allocation beyond the memory limit
// is a failure at once, not after it has filled the memory.
namespace {
void* limitedAllocation(std::size_t n) {
  if (gLimitAllocations && n > gMallocLimit) {
    char text[96];
    std::snprintf(text, sizeof text, "==fuzz== out of memory: one allocation of %zu MB (limit %zu MB)\n",
                  n >> 20, gMallocLimit >> 20);
    say(text);
    keepInput("oom");
    std::_Exit(71);
  }
  for (;;) {
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    if (std::new_handler h = std::get_new_handler())
      h();
    else
      throw std::bad_alloc();
  }
}
}  // namespace
void* operator new(std::size_t n) { return limitedAllocation(n); }
void* operator new[](std::size_t n) { return limitedAllocation(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#else
// The address sanitizer refuses one allocation beyond the memory limit with a report.
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=2048:allocator_may_return_null=0";
}
#endif

// A report of the undefined-behaviour sanitizer ends the run with an abort, which keeps the input
// (onSignal): with the project's compiler that sanitizer has a runtime of its own, which neither
// calls the death callback nor raises a signal when it stops the program.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  if (o.corpus.empty()) {
    std::fprintf(stderr,
                 "usage: %s [-runs=N] [-seed=S] [-max_len=B] [-timeout=S] [-rss_limit_mb=M] "
                 "[-max_total_time=S] [-dict=FILE] [-artifact_prefix=P] CORPUS...\n",
                 argv[0]);
    return 2;
  }
  std::snprintf(gPrefix, sizeof gPrefix, "%s", o.artifactPrefix.c_str());
  gMallocLimit = static_cast<std::size_t>(o.rssLimitMb > 0 ? o.rssLimitMb : 1 << 20) << 20;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, onSignal);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(onSanitizerDeath);
  std::set_terminate(onTerminate);
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);

  const std::vector<Bytes> corpus = loadCorpus(o);
  std::thread(watchdog, std::cref(o)).detach();
  const auto start = Clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };

  for (const Bytes& input : corpus) runOne(input);
  const double replayed = seconds();
  std::fprintf(stderr, "==fuzz== corpus of %zu inputs run in %.1f s\n", corpus.size(), replayed);

  Mutator m(o.seed, corpus, loadDict(o.dict), o.maxLen);
  long long done = 0;
  double lastReport = seconds();
  while (o.runs < 0 || done < o.runs) {
    if (o.maxTotalTime > 0 && seconds() >= o.maxTotalTime) break;
    runOne(m.next());
    ++done;
    if (seconds() - lastReport >= 60) {
      lastReport = seconds();
      std::fprintf(stderr, "==fuzz== %lld mutations in %.0f s, resident %ld MB\n", done, lastReport, rssMb());
    }
  }
  std::fprintf(stderr,
               "==fuzz== done: %zu corpus inputs and %lld mutations (seed %" PRIu64
               ") in %.1f s, resident %ld MB\n",
               corpus.size(), done, o.seed, seconds(), rssMb());
  return 0;
}
