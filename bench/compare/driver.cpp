// symdyn's side of the peer comparison: one run of one piece of work per invocation, timed
// inside the process around the library call only (reading the input is not timed).
//
//   driver sgroup FILE DETAIL   semigroup of the table in FILE ("n k" then n*k images)
//   driver dfa FILE             fa_to_dfa then minimize of the NFA in FILE
//   driver count FILE           subset_count of the NFA in FILE (used to pick inputs)
//   driver ca RULE FILE STEPS CYCLIC   orbit_ca of the 0/1 line in FILE
//
// Output: one line "seconds=S key=value ...", with peak_mib the process's peak resident set.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>
#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/minimize.h>
#include <symdyn/sgroup.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "driver: " << message << "\n";
  std::exit(2);
}

std::ifstream open(const char* path) {
  std::ifstream in(path);
  if (!in) fail(std::string("cannot open ") + path);
  return in;
}

int run_sgroup(const char* path, int detail) {
  std::ifstream in = open(path);
  int32_t n = 0, k = 0;
  in >> n >> k;
  symdyn::uvector table(static_cast<size_t>(n) * k);
  for (int32_t& x : table) in >> x;
  if (!in) fail("bad semigroup file");
  // Timed: the builder's construction and the walk. Releasing the results afterwards is not.
  const Clock::time_point start = Clock::now();
  symdyn::SGroupBuilder builder(n, k, table);
  symdyn::SGroup sg;
  const uint32_t size = symdyn::generate(builder, sg, detail);
  const double t = seconds_since(start);
  const size_t dclasses = sg.dclasses.size();
  std::printf("seconds=%.6f size=%u regular_dclasses=%zu peak_mib=%.1f\n", t, size, dclasses,
              peak_mib());
  return 0;
}

symdyn::FA read_nfa(const char* path) {
  std::ifstream in = open(path);
  uint32_t n = 0, k = 0;
  size_t initials = 0, finals = 0, transitions = 0;
  in >> n >> k >> initials;
  symdyn::FA M(n, k);
  for (size_t i = 0; i < initials; ++i) {
    int32_t s = 0;
    in >> s;
    M.initials.insert(s);
  }
  in >> finals;
  for (size_t i = 0; i < finals; ++i) {
    int32_t s = 0;
    in >> s;
    M.finals.insert(s);
  }
  in >> transitions;
  M.transitions.reserve(transitions);
  for (size_t i = 0; i < transitions; ++i) {
    int32_t p = 0, a = 0, q = 0;
    in >> p >> a >> q;
    M.addTransition(p, a, q);
  }
  if (!in) fail("bad NFA file");
  M.epsFree = 1;
  return M;
}

int run_dfa(const char* path) {
  const symdyn::FA M = read_nfa(path);
  // Timed: the two calls, without labels (the peers keep none); releasing the results is not.
  const Clock::time_point start = Clock::now();
  symdyn::DFA D;
  const uint32_t subsets = symdyn::fa_to_dfa(M, D, true);
  const double det = seconds_since(start);
  symdyn::DFA out;
  const uint32_t minimal = symdyn::minimize(D, out, true);
  const double t = seconds_since(start);
  std::printf(
      "seconds=%.6f det_seconds=%.6f min_seconds=%.6f dfa_states=%u minimal_states=%u "
      "peak_mib=%.1f\n",
      t, det, t - det, subsets, minimal, peak_mib());
  return 0;
}

int run_count(const char* path) {
  const symdyn::FA M = read_nfa(path);
  const Clock::time_point start = Clock::now();
  const uint32_t subsets = symdyn::subset_count(M);
  std::printf("seconds=%.6f dfa_states=%u\n", seconds_since(start), subsets);
  return 0;
}

int run_ca(int rule, const char* path, int32_t steps, int cyclic) {
  std::ifstream in = open(path);
  std::string line;
  std::getline(in, line);
  symdyn::uvector config;
  for (char c : line)
    if (c == '0' || c == '1') config.push_back(c - '0');
  const symdyn::CA ca(3, 2, rule);
  const Clock::time_point start = Clock::now();
  symdyn::uvector orbit;
  symdyn::orbit_ca(ca, config, steps, cyclic, orbit);
  const double t = seconds_since(start);
  int64_t population = 0;
  for (int32_t c : orbit) population += c;
  std::printf("seconds=%.6f cells=%zu population=%lld peak_mib=%.1f\n", t, config.size(),
              static_cast<long long>(population), peak_mib());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "sgroup" && argc == 4) return run_sgroup(argv[2], std::atoi(argv[3]));
  if (cmd == "dfa" && argc == 3) return run_dfa(argv[2]);
  if (cmd == "count" && argc == 3) return run_count(argv[2]);
  if (cmd == "ca" && argc == 6)
    return run_ca(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
  fail("usage: driver sgroup FILE DETAIL | dfa FILE | count FILE | ca RULE FILE STEPS CYCLIC");
}
