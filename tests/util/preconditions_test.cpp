// The preconditions answer a problem exactly when the algorithm they guard would stop the
// process: each case runs the algorithm, in a death test when a problem is answered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <symdyn/caevol.h>
#include <symdyn/debruijn.h>
#include <symdyn/preconditions.h>
#include <symdyn/sgroup.h>

namespace symdyn {
namespace {

// One agreement check: `problem` asks the precondition and `run` makes the guarded call with the
// same arguments. Both are closures, so expect_agreement decides whether the call happens in this
// process or in a death test.
struct Case {
  const char* what;
  std::function<std::string()> problem;
  std::function<void()> run;
};

// An empty answer means no problem was found, and it alone decides how the case is run. The cases
// don't say which answer is expected, so a precondition and its algorithm that change in the same
// way still agree.
void expect_agreement(const std::vector<Case>& cases) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  for (const Case& c : cases) {
    const std::string problem = c.problem();
    if (problem.empty()) {
      // Runs in this process, so a precondition that misses a problem takes the whole test program
      // down instead of passing unnoticed.
      c.run();  // must come back
    } else {
      // The empty pattern matches any output: only the stop is checked, not its message. A call
      // that returns fails the test, which catches a precondition that is too strict.
      EXPECT_DEATH(c.run(), "") << c.what << ": " << problem;
    }
  }
}

TEST(Preconditions, CellularAutomataStopExactlyWhenAProblemIsAnswered) {
  const CA rule90(3, 2, 90), three(2, 3, 21), narrow(0, 2, 0);
  // rule90 has the symbols 0 and 1, so the 2 in bad_cells is outside its alphabet.
  const uvector cells{0, 1, 0}, bad_cells{0, 2, 0};
  uvector orbit;
  int32_t t = 0, p = 0;
  CA out;
  // The closures capture by reference, which holds because they run before this function returns
  // and its locals go away.
  expect_agreement({
      {"orbit", [&] { return orbit_problem(rule90, cells, 3); },
       [&] { orbit_ca(rule90, cells, 3, 0, orbit); }},
      {"orbit of a bad cell", [&] { return orbit_problem(rule90, bad_cells, 3); },
       [&] { orbit_ca(rule90, bad_cells, 3, 0, orbit); }},
      {"orbit without a step", [&] { return orbit_problem(rule90, bad_cells, 0); },
       [&] { orbit_ca(rule90, bad_cells, 0, 0, orbit); }},
      {"period of 3 states", [&] { return transient_periodic_problem(three, cells, 10); },
       [&] { transient_periodic_ca(t, p, three, cells, 10, 1); }},
      {"period", [&] { return transient_periodic_problem(rule90, cells, 10); },
       [&] { transient_periodic_ca(t, p, rule90, cells, 10, 1); }},
      {"compose", [&] { return compose_problem(rule90, rule90); },
       [&] { compose_ca(rule90, rule90, out); }},
      {"compose across k", [&] { return compose_problem(rule90, three); },
       [&] { compose_ca(rule90, three, out); }},
      {"balance", [&] { return balanced_problem(rule90, 4); }, [&] { balanced_ca(rule90, 4); }},
      {"balance past 32 bits", [&] { return balanced_problem(rule90, 40); },
       [&] { balanced_ca(rule90, 40); }},
      {"width 0", [&] { return ca_problem(narrow); }, [&] { classify_ca(narrow); }},
  });
}

TEST(Preconditions, GeneratorTablesStopExactlyWhenAProblemIsAnswered) {
  struct Table {
    int32_t n, k;
    uvector entries;
  };
  std::vector<Case> cases;
  // With n = 2 the entries must be 0 or 1, so {1, 2} has a bad entry, while {2, 2, {1, 0}} has two
  // entries where n * k is four.
  for (const Table& t : std::vector<Table>{{2, 1, {1, 0}},
                                           {2, 1, {1, 2}},
                                           {2, 2, {1, 0}},
                                           {0, 0, {}},
                                           {SGroupBuilder::kMaxDegree + 1, 0, {}}}) {
    // Each closure copies `t`: the vector the loop walks is a temporary that is gone by the time
    // expect_agreement calls them.
    cases.push_back({"table", [t] { return generator_table_problem(t.n, t.k, t.entries); },
                     [t] { SGroupBuilder builder(t.n, t.k, t.entries); }});
  }
  expect_agreement(cases);
}

TEST(Preconditions, WordsAndStatesNameTheFirstBadOne) {
  EXPECT_EQ(word_problem("abz", 3, "imageSA"),
            "imageSA: the letter 'z' is not one of the 3 symbols (a, b, ...)");
  EXPECT_EQ(word_problem("a\xff", 3, "traceSA"),
            "traceSA: the letter '\\xff' is not one of the 3 symbols (a, b, ...)");
  // An empty word has no letter that could be wrong, so it passes even with 0 symbols.
  EXPECT_EQ(word_problem("", 0, "imageSA"), "");
  // States are 1-based here: both 4 and 0 are outside 1 to 3, but only the first in list order is
  // named.
  EXPECT_EQ(start_states_problem({1, 4, 0}, 3, "imageSA"),
            "imageSA: the state 4 is not one of the 3 states");
  EXPECT_EQ(start_states_problem({1, 3}, 3, "imageSA"), "");
}

}  // namespace
}  // namespace symdyn
