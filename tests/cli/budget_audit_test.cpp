// Every command with an input that blows up, under a small budget and a small address space:
// the run must end with the budget's error line, never with the address space's (an abort,
// "not enough memory", a kill). Under AddressSanitizer, which reserves far more address
// space than the limit, the commands run under the budget alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace symdyn::testing_cli {
namespace {

// A DFA of 2^20 states over two letters (q -> 2q, 2q+1 mod n), whose drawing takes far more
// than its file.
std::string big_dfa() {
  const int n = 1 << 20;
  std::string text = "DFA\n" + std::to_string(n) + " 2\n1 1\n1\n";
  for (int a = 0; a < 2; ++a) {
    for (int q = 0; q < n; ++q) text += std::to_string((2 * q + a) % n + 1) + " ";
    text += "\n";
  }
  return text;
}

// An FA that agrees with big_dfa() on every word shorter than 25 letters (it counts the length
// and the trailing a's, up to 20) and rejects the longer ones: the inclusion and equivalence
// searches meet the difference only after every state of big_dfa().
std::string trailing_fa() {
  const auto cell = [](int length, int trail) { return length * 21 + trail + 1; };
  const int sink = 25 * 21 + 1;
  std::string transitions, ends;
  int finals = 0;
  for (int length = 0; length < 25; ++length) {
    for (int t = 0; t < 21; ++t) {
      const int a = length == 24 ? sink : cell(length + 1, std::min(t + 1, 20));
      const int b = length == 24 ? sink : cell(length + 1, 0);
      transitions += std::to_string(cell(length, t)) + " 1 " + std::to_string(a) + "\n";
      transitions += std::to_string(cell(length, t)) + " 2 " + std::to_string(b) + "\n";
      if ((length < 20 && t == length) || (length >= 20 && t == 20)) {
        ends += std::to_string(cell(length, t)) + " ";
        ++finals;
      }
    }
  }
  transitions += std::to_string(sink) + " 1 " + std::to_string(sink) + "\n";
  transitions += std::to_string(sink) + " 2 " + std::to_string(sink) + "\n";
  return "FA\n" + std::to_string(sink) + " 2\n1 " + std::to_string(finals) + "\n1\n" + ends + "\n" +
         transitions;
}

TEST(BudgetAudit, EveryBlowUpEndsWithTheBudgetsError) {
  const std::string machine = file_with("audit.sa", nth_from_end(22));
  const std::string dfa = file_with("audit.dfa", big_dfa());
  const std::string trailing = file_with("audit-trailing.fa", trailing_fa());
  const std::string out = scratch_path("audit-out.dfa");
  const std::string run = kSymdyn + " --max-memory 64M ";
  const std::vector<std::string> commands = {
      run + "determinize " + machine + " " + out,
      run + "minimize " + machine + " " + out,
      run + "fischer " + machine,
      run + "sync --shortest " + machine,
      run + "sync --exact " + machine,
      run + "dot " + dfa,
      run + "includes " + dfa + " " + trailing,
      run + "equivalent " + dfa + " " + trailing,
      run + "semigroup 8 3 1 2 3 4 5 6 7 0  1 0 2 3 4 5 6 7  0 0 2 3 4 5 6 7",
      run + "evolve 30 --len 67108864 --steps 1 --states 3",
      // Inputs without end: a seed pattern and a value file on standard input.
      "yes 0101010101 2>/dev/null | " + run + "period 30 1000 --seed @/dev/stdin",
      "yes 0101010101 2>/dev/null | " + run + "sweep --rules 30 --lengths 1000 --seed @/dev/stdin",
      "(yes 1 1 2 | (echo SA 3 2; cat)) 2>/dev/null | " + run + "dot -",
  };
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit = "";
#else
  const std::string limit = "ulimit -v 2000000; ";
#endif
  std::vector<std::string> scripts;
  for (const std::string& c : commands) scripts.push_back(limit + c + " >/dev/null");
  const std::vector<Result> results = run_scripts(scripts);
  for (size_t i = 0; i < commands.size(); ++i) {
    const Result& r = results[i];
    EXPECT_EQ(r.status, 1) << commands[i] << ": " << r.err;
    EXPECT_EQ(r.err.rfind("error: needs more than ", 0), 0u) << commands[i] << ": " << r.err;
    const std::string tail = " of memory (limit 64 MiB; set --max-memory)\n";
    EXPECT_TRUE(r.err.size() > tail.size() &&
                r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
        << commands[i] << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << commands[i] << ": " << r.err;
  }
}

}  // namespace
}  // namespace symdyn::testing_cli
