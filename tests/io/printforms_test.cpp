/*
 * Compares the text written by the machine, graph and sequence printers with literal strings.
 * `form` runs one printer on a string stream and returns the result, and the tests collect such
 * results in tables of got and want. States and symbols are stored from 0 but printed from 1, so
 * the literals are one higher than the values built here.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <symdyn/printforms.h>

#include "io_fixtures.h"

namespace symdyn {
namespace {

using io_test::set_of;

template <class T>
std::string form(std::ostream& (*printer)(std::ostream&, const T&), const T& x) {
  std::ostringstream os;
  printer(os, x);
  return os.str();
}

// The empty word follows the same shift: EPSILON prints as 0, so {1, EPSILON, 0} comes out as
// (2,0,1).
const std::vector<Transition> kLoopAndEps = {{0, 0, 0}, {0, 0, 1}, {1, EPSILON, 0}};

DFA swap_and_fix() {
  DFA d(2, 2);
  // One row of targets per letter: the first swaps states 0 and 1, the second fixes both.
  d.trmat = {1, 0, 0, 1};
  d.initial = 0;
  d.finst.insert(1);
  return d;
}

TEST(PrintedForms, TheTableOfMachines) {
  Graph g(3);
  g.add_edge(0, 1);
  g.add_edge(0, 2);
  g.add_edge(1, 2);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {form(print_sa, SA(2, 1, kLoopAndEps)), "SA[ 2, 1, ((1,1,1), (1,1,2), (2,0,1))]"},
      {form(print_fa, FA(2, 1, kLoopAndEps, set_of(2, {0}), set_of(2, {1}))),
       "FA[ 2, 1, ((1,1,1), (1,1,2), (2,0,1)), (1), (2)]"},
      {form(print_dfa, swap_and_fix()), "DFA[ 2, 2, ((2, 1), (1, 2)), 1, (2)]"},
      {form(print_ca, CA(3, 2, 110)), "CA[ 110, 3, 2]"},
      {form(print_sa, SA()), "SA[ 0, 0, ()]"},
      {form(print_graph, g), "Graph[3, 3, 4, ((2, 3), (3), ())]"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(PrintedForms, EdgeShapes) {
  // State sets print in insertion order, not sorted.
  const FA fa(3, 1, {}, set_of(3, {2, 0}), set_of(3, {}));
  DFA noLetters(2, 0);
  noLetters.initial = 1;
  Graph labelled(2, 3);
  // Parallel edges are both listed, as (1, 1), and their labels 2 and 1 are not printed.
  labelled.add_edge(1, 0, 2);
  labelled.add_edge(1, 0, 1);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {form(print_fa, fa), "FA[ 3, 1, (), (3, 1), ()]"},
      {form(print_dfa, DFA()), "DFA[ 0, 0, (), 1, ()]"},
      {form(print_dfa, noLetters), "DFA[ 2, 0, (), 2, ()]"},
      {form(print_graph, Graph()), "Graph[0, 0, 4, ()]"},
      {form(print_graph, labelled), "Graph[2, 2, 4, ((), (1, 1))]"},
      {form(print_ca, CA(5, 3, mpz_class("-98765432109876543210"))),
       "CA[ -98765432109876543210, 5, 3]"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(PrintedForms, PrintSeqFramesWithTheLibraryDelimiters) {
  EXPECT_STREQ(seq_open, "(");
  EXPECT_STREQ(seq_close, ")");
  EXPECT_STREQ(seq_sep, ", ");
  std::ostringstream os;
  // The last argument of print_seq is added to each number, so 2147483647 must print as 2147483648
  // and the sum cannot be done in int32_t.
  const int32_t xs[] = {0, 5, -1, 2147483647};
  print_seq(os, xs, 4, 1);
  print_seq(os, xs, 0, 1);
  print_seq(os, uvector{3}, 0);
  EXPECT_EQ(os.str(), "(1, 6, 0, 2147483648)()(3)");
}

}  // namespace
}  // namespace symdyn
