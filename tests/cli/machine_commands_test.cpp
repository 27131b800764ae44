// The value-file subcommands (dot, determinize, minimize, fischer, sync) and semigroup, run as
// programs, alone and chained through stdin and stdout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::scratch_path;
using symdyn::testing_cli::symdyn;

using symdyn::testing_cli::slurp;

// Words over a, b that end in ab: three states, 1 initial, 3 final.
const char kEndsInAb[] = "FA\n3 2\n1 1\n1\n3\n1 1 1\n1 2 1\n1 1 2\n2 2 3\n";
// The de Bruijn semiautomaton of rule 110.
const char kDeBruijn110[] = "SA\n4 2\n1 1 1\n1 2 2\n2 2 3\n2 2 4\n3 1 1\n3 2 2\n4 1 4\n4 2 3\n";
// Four states: a turns them around the cycle, b moves state 1 to 2 and fixes the others.
const char kCerny4[] = "DFA\n4 2\n1 0\n\n2 3 4 1\n2 2 3 4\n";

TEST(Dot, DrawsEveryKindOfMachine) {
  struct Case {
    std::string file;
    std::string dot;
  };
  // Parallel transitions share one arrow with a joined label, such as a,b on the loop of state 1,
  // and a move on letter 0 is labelled epsilon. An SA has no start arrow. For the CA the nodes are
  // blocks of two cells, and the arrow from xy to yz carries what the rule gives for xyz: 110
  // gives 1, so 11 goes to 10 with label 1.
  const std::vector<Case> cases = {
      {"SA\n2 1\n1 1 1\n1 1 2\n2 0 1\n",
       "digraph SA {\n  rankdir=LR;\n  node [shape=circle];\n  1;\n  2;\n"
       "  1 -> 1 [label=\"a\"];\n  1 -> 2 [label=\"a\"];\n  2 -> 1 [label=\"&epsilon;\"];\n}\n"},
      {kEndsInAb,
       "digraph FA {\n  rankdir=LR;\n  node [shape=circle];\n  1;\n  2;\n"
       "  3 [shape=doublecircle];\n  start [shape=point];\n  start -> 1;\n"
       "  1 -> 1 [label=\"a,b\"];\n  1 -> 2 [label=\"a\"];\n  2 -> 3 [label=\"b\"];\n}\n"},
      {"DFA\n2 1\n2 1\n1\n2 1\n",
       "digraph DFA {\n  rankdir=LR;\n  node [shape=circle];\n  1 [shape=doublecircle];\n  2;\n"
       "  start [shape=point];\n  start -> 2;\n  1 -> 2 [label=\"a\"];\n  2 -> 1 "
       "[label=\"a\"];\n}\n"},
      {"CA\n3 2\n110\n",
       "digraph CA {\n  rankdir=LR;\n  node [shape=circle];\n  \"00\";\n  \"01\";\n  \"10\";\n"
       "  \"11\";\n  \"00\" -> \"00\" [label=\"0\"];\n  \"00\" -> \"01\" [label=\"1\"];\n"
       "  \"01\" -> \"10\" [label=\"1\"];\n  \"01\" -> \"11\" [label=\"1\"];\n"
       "  \"10\" -> \"00\" [label=\"0\"];\n  \"10\" -> \"01\" [label=\"1\"];\n"
       "  \"11\" -> \"11\" [label=\"0\"];\n  \"11\" -> \"10\" [label=\"1\"];\n}\n"},
  };
  // A machine is drawn once from a named file and once from stdin, and both must give the same
  // bytes. The file is overwritten in each turn, after the command that read it has ended.
  for (const Case& c : cases) {
    const Result from_file = symdyn({"dot", file_with("dot.txt", c.file)});
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, c.dot);
    EXPECT_EQ(symdyn({"dot", "-"}, c.file).out, c.dot);
  }
}

TEST(Pipeline, DeterminizeThenMinimizeThroughStdin) {
  const std::string fa = file_with("ends_in_ab.txt", kEndsInAb);
  const Result det = symdyn({"determinize", fa});
  ASSERT_EQ(det.status, 0) << det.err;
  // The subsets are {1}, {1,2} and {1,3}, numbered in the order they are found from the initial
  // one. The one with state 3 is final.
  EXPECT_EQ(det.out, "DFA\n   3   2\n   1   1\n   3\n   2   2   2\n   1   3   1\n");
  const Result min = symdyn({"minimize", "-"}, det.out);
  ASSERT_EQ(min.status, 0) << min.err;
  // The DFA was already minimal, so this is a mere renumbering: 1, 2, 3 become 3, 1, 2, and the
  // initial state is now 3. Whoever reads the result must take the initial state from the header
  // and not assume 1.
  EXPECT_EQ(min.out, "DFA\n   3   2\n   3   1\n   2\n   1   1   1\n   2   3   3\n");
  // The FA minimised directly, written to a named file, is the same automaton.
  const std::string out = scratch_path("min.txt");
  // A second operand names the output file, and stdout then stays empty.
  const Result direct = symdyn({"minimize", fa, out});
  EXPECT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(direct.out, "");
  EXPECT_EQ(slurp(out), min.out);
  // A DFA passes determinize unchanged.
  EXPECT_EQ(symdyn({"determinize", "-", "-"}, det.out).out, det.out);
  std::remove(out.c_str());
}

TEST(Fischer, WritesTheAutomatonAndOptionallyItsSizes) {
  // The sizes go to stderr, so stdout holds just the automaton and can still be piped into another
  // command.
  const Result r = symdyn({"fischer", "-", "--sizes"}, kDeBruijn110);
  ASSERT_EQ(r.status, 0) << r.err;
  // An SA is written as a list of transitions and not as a table, so missing moves are simply
  // absent: state 1 has no line for letter 1.
  EXPECT_EQ(r.out,
            "SA\n   5   2\n   1   2   5\n   2   1   3\n   2   2   4\n   3   1   3\n   3   2   1\n"
            "   4   1   5\n   4   2   4\n   5   1   5\n   5   2   2\n");
  EXPECT_EQ(r.err, "fischer: subset automaton 8 states, minimal 6, Fischer automaton 5\n");
  EXPECT_EQ(symdyn({"fischer", "-"}, kDeBruijn110).err, "");
}

TEST(Sync, WordAndStateOrNotSynchronizing) {
  struct Case {
    std::string file;
    std::string out;
  };
  // The output is a word and the state it leads to. In the four-state machine b leaves {2,3,4},
  // aaab then {2,3}, and aaab again {2}. For the de Bruijn machine aba goes through {1,4} and
  // {2,3} to {1}: state 2 has no move on a and drops out.
  const std::vector<Case> cases = {
      {kCerny4, "baaabaaab,2\n"},
      {kDeBruijn110, "aba,1\n"},
      {"DFA\n1 1\n1 0\n\n1\n", ",1\n"},  // one state: the empty word
      {"DFA\n2 1\n1 0\n\n2 1\n", "not synchronizing\n"},
  };
  for (const Case& c : cases) {
    const Result r = symdyn({"sync", file_with("sync.txt", c.file)});
    // Without --exact or --shortest, a machine that is not synchronizing still ends with status 0,
    // so the answer has to be read from the text.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.file;
  }
}

TEST(Sync, ExactAndShortestDecide) {
  struct Case {
    std::string file;
    std::string option;
    std::string out;
    // Here the status carries the answer: 0 with a word, 3 if there is none.
    int status;
  };
  // 1 -a-> {1, 2}, 2 -b-> 2: partial and nondeterministic.
  const std::string partial = "SA\n2 2\n1 1 1\n1 1 2\n2 2 2\n";
  // In a partial machine a state without a move leaves the set, and the word must end with exactly
  // one state left. So b suffices for the partial one: state 1 has no b, and 2 stays. Two states
  // that a fixes separately are never merged or dropped, which gives status 3.
  const std::vector<Case> cases = {
      {kCerny4, "--exact", "baaabaaab,2\n", 0},  // complete: the greedy word
      {kCerny4, "--shortest", "baaabaaab,2\n", 0},
      {partial, "--exact", "b,2\n", 0},
      {partial, "--shortest", "b,2\n", 0},
      {"DFA\n1 1\n1 0\n\n1\n", "--shortest", ",1\n", 0},
      {"DFA\n2 1\n1 0\n\n2 1\n", "--exact", "not synchronizing\n", 3},
      {"SA\n2 1\n1 1 2\n", "--shortest", "a,2\n", 0},  // state 2 drops out
      {"SA\n2 1\n1 1 1\n2 1 2\n", "--shortest", "not synchronizing\n", 3},
  };
  for (const Case& c : cases) {
    const Result r = symdyn({"sync", c.option, file_with("sync.txt", c.file)});
    EXPECT_EQ(r.status, c.status) << c.file << r.err;
    EXPECT_EQ(r.out, c.out) << c.file << c.option;
  }
}

TEST(Minimize, MethodsNumberCanonicallyOrAsRefinementDoes) {
  const std::string file = file_with("ends_in_ab.txt", kEndsInAb);
  const std::string canonical = "DFA\n   3   2\n   1   1\n   3\n   2   2   2\n   1   3   1\n";
  // The default numbers the states as hopcroft does, with the initial state at 3, while brzozowski
  // and auto start at 1. A change of the default or of the choice made by auto would alter the
  // output for the same language.
  EXPECT_EQ(symdyn({"minimize", file}).out,
            "DFA\n   3   2\n   3   1\n   2\n   1   1   1\n   2   3   3\n");
  EXPECT_EQ(symdyn({"minimize", "--method", "hopcroft", file}).out, symdyn({"minimize", file}).out);
  EXPECT_EQ(symdyn({"minimize", "--method", "brzozowski", file}).out, canonical);
  EXPECT_EQ(symdyn({"minimize", "--method=auto", file}).out, canonical);
  // An unknown method is a usage error, reported without printing an automaton.
  const Result bad = symdyn({"minimize", "--method", "fast", file});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
}

TEST(Languages, IncludesAndEquivalentAnswerByStatusAndWord) {
  const std::string ab = file_with("lang_ab.txt", kEndsInAb);
  // An SA names no initial or final states: a word belongs to its language if it labels some path.
  // One state with both loops therefore gives all words, including the empty one.
  const std::string all = file_with("lang_all.txt", "SA\n1 2\n1 1 1\n1 2 1\n");
  // Its paths switch between a and b, and may start in either state. The empty word, a and b are
  // thus present, and aa is the first word missing.
  const std::string alternating = file_with("lang_alt.txt", "SA\n2 2\n1 1 2\n2 2 1\n");
  const std::string min = file_with("lang_min.txt", symdyn({"minimize", ab}).out);
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  // For equivalent the witness may lie in either language: the alternating machine has the empty
  // word and the FA does not. The rows with --shortest ask for a shortest one, hence aa and not a
  // longer word.
  const std::vector<Case> cases = {
      {{"includes", ab, all}, "", 0},
      {{"includes", all, ab}, "0\n", 3},  // the empty word
      {{"includes", all, alternating, "--shortest"}, "aa\n", 3},
      {{"includes", alternating, all}, "", 0},
      {{"equivalent", ab, min}, "", 0},
      {{"equivalent", min, ab, "--shortest"}, "", 0},
      {{"equivalent", alternating, ab, "--shortest"}, "0\n", 3},
      {{"equivalent", min, file_with("lang_min2.txt", symdyn({"minimize", alternating}).out)},
       "0\n",
       3},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, "");
  }
  // One letter against two is a mismatch of the data, so it ends with status 1, while the calls
  // below fail on their arguments with 2.
  const Result mismatch = symdyn({"includes", ab, file_with("lang_one.txt", "SA\n1 1\n1 1 1\n")});
  EXPECT_EQ(mismatch.status, 1);
  // rfind from position 0 can match just at the start, so this asks whether the text begins with
  // the prefix.
  EXPECT_EQ(mismatch.err.rfind("error: ", 0), 0u) << mismatch.err;
  // One operand, three operands, and stdin named twice, though it can be read once.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"includes", ab},
                                               {"equivalent", ab, ab, ab},
                                               {"includes", "-", "-"}}) {
    EXPECT_EQ(symdyn(args).status, 2) << args.size();
  }
}

TEST(MemoryBudget, ExponentialConstructionsEndWithOneErrorLine) {
  // "The 30th letter from the end is b" has 2^30 subsets.
  std::string file = "FA\n31 2\n1 1\n1\n31\n1 1 1\n1 2 1\n1 2 2\n";
  // States 2 to 30 step forward on either letter. State 1 guesses the b, and 29 more letters lead
  // from 2 to 31, which makes it the 30th from the end. A deterministic machine has to remember
  // which of the last 30 letters were b.
  for (int i = 2; i <= 30; ++i)
    for (int a = 1; a <= 2; ++a)
      file += std::to_string(i) + " " + std::to_string(a) + " " + std::to_string(i + 1) + "\n";
  const std::string path = file_with("last30.txt", file);
  // The programs run as children and inherit the limit from the environment. It is removed before
  // the checks, so the tests that follow in this process run without it.
  setenv("SYMDYN_MAX_MEMORY", "16M", 1);
  const Result det = symdyn({"determinize", path});
  const Result shortest = symdyn({"sync", "--shortest", path});
  unsetenv("SYMDYN_MAX_MEMORY");
  // Running out of budget must look like other errors: status 1, no partial automaton on stdout,
  // and a single line. The amount in the message is left open.
  for (const Result& r : {det, shortest}) {
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("error: needs more than ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  }
}

TEST(ValueFiles, UnreadableOrWrongInputIsAnErrorWithStatus1) {
  const std::string missing = scratch_path("no_such_file.txt");
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  // The failure can lie in opening, in parsing, in the kind of value or, in the last row, in
  // writing: its input is valid, but the directory of the output does not exist.
  const std::vector<Case> cases = {
      {{"dot", missing}, ""},
      {{"minimize", missing}, ""},
      {{"determinize", missing, "-"}, ""},
      {{"fischer", missing}, ""},
      {{"sync", missing}, ""},
      {{"dot", ::testing::TempDir()}, ""},         // a directory
      {{"dot", "-"}, "SGroup\n2 2 1\n"},           // no machine keyword
      {{"dot", "-"}, ""},                          // empty input
      {{"minimize", "-"}, "DFA\n2 1\n1 1\n"},      // the input ends inside the DFA
      {{"minimize", "-"}, "SA\n2 1\n1 1 3\n"},     // a state beyond n
      {{"minimize", "-"}, "CA\n3 2\n110\n"},       // not an automaton
      {{"sync", "-"}, "SA\n2 1\n1 0 2\n2 1 1\n"},  // empty-word move
      {{"minimize", "-", "/nonexistent-dir/out.txt"}, kEndsInAb},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args, c.input);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1] << " / " << c.input;
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    // Counting newlines makes sure that the message is one line, with no usage text after it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Wrong usage is found before the operands are opened: a, b and c name no prepared files, yet
  // the status is 2 and not 1.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"dot"},
                                             {"dot", "a", "b"},
                                             {"minimize"},
                                             {"minimize", "a", "b", "c"},
                                             {"sync", "--x", "a"}}) {
    const Result r = symdyn(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("usage: symdyn " + args[0]), std::string::npos) << r.err;
  }
}

TEST(ValueFiles, AMalformedFileIsOneErrorLineThatNamesIt) {
  const std::string truncated = file_with("truncated.txt", "DFA\n2 1\n1 1\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"minimize", truncated},
       "",
       "error: " + truncated + ":3: DFA: the final states stop after 0 of 1 numbers\n"},
      {{"dot", "-"},
       "SA\n2 1\n1 1 3\n",
       "error: standard input:3: SA: a state or symbol is out of range (0 < q && q <= n): the "
       "state 3 is not one of 1 .. 2 (states count from 1)\n"},
      {{"sync", "-"},
       "CA\n3 2\n1x\n",
       "error: standard input:3: CA: the rule 1x is not a decimal number\n"},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args, c.input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(ValueFiles, HeaderSizesThatNoDataBacksAreRefusedBeforeAnyWork) {
  // A few bytes must not make a command build machines of gigabytes.
  const std::vector<std::string> files = {
      "SA\n268435456 1\n",
      "SA\n268435456 0\n",
      "SA\n2 268435456\n1 1 2\n",
      "FA\n1048576 1024\n1 0\n1\n\n",
  };
  // The headers claim 2^28 states or letters, or 2^20 states with 2^10 letters, which would be a
  // table of 2^30 entries, while at most one transition follows.
  for (const std::string& file : files) {
    for (const char* command : {"dot", "minimize", "determinize", "fischer"}) {
      const Result r = symdyn({command, "-"}, file);
      EXPECT_EQ(r.status, 1) << command << " " << file;
      // No line number follows the source here, unlike in the messages for malformed values, since
      // the sizes are refused as a whole.
      EXPECT_EQ(r.err.rfind("error: standard input: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find("too large"), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

TEST(Dot, ManyEdgesAreDrawnWithoutAQuadraticSearch) {
  // 300000 transitions, letters a and c of each state parallel: merging them by a scan over
  // all edges drawn so far would take minutes; the CPU limit turns that into a failure.
  constexpr int kStates = 100000;
  std::string sa = "SA\n" + std::to_string(kStates) + " 3\n";
  for (int q = 0; q < kStates; ++q) {
    for (int a = 0; a < 3; ++a) {
      // Letters 0 and 2 have the same a % 2 and so the same target, letter 1 goes to the next
      // state. State 1 goes to 1 on a and c and to 2 on b; state 2 goes to 8 and 9.
      sa += std::to_string(q + 1) + " " + std::to_string(a + 1) + " " +
            std::to_string((q * 7 + a % 2) % kStates + 1) + "\n";
    }
  }
  const std::string in = file_with("many_edges.txt", sa);
  const std::string out = scratch_path("many_edges.dot");
  // The shell sets a limit of 20 seconds of CPU time, and exec then replaces it by the command,
  // which keeps the limit. If the time runs out the command is killed and the status is not 0. The
  // drawing goes to a file and is read back afterwards.
  const Result r =
      symdyn::testing_cli::run_scripts({"ulimit -t 20; exec '" + symdyn::testing_cli::kSymdyn +
                                        "' dot '" + in + "' > '" + out + "'"})[0];
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dot = slurp(out);
  // Three header lines, one per state, two arrows per state since a and c are merged, and the
  // closing brace: 300004 lines.
  EXPECT_EQ(std::count(dot.begin(), dot.end(), '\n'), 3 + kStates + 2 * kStates + 1);
  EXPECT_NE(dot.find("\n  1 -> 1 [label=\"a,c\"];\n  1 -> 2 [label=\"b\"];\n  2 -> 8 "),
            std::string::npos);
  std::remove(in.c_str());
  std::remove(out.c_str());
}

TEST(Semigroup, SummaryAndListings) {
  // The arguments are the number of points, the number of generators and then their images,
  // counted from 0: 1 0 swaps two points. The listing counts from 1 and shows it as 2 1.
  const Result swap = symdyn(
      {"semigroup", "2", "1", "1", "0", "--elements", "--names", "--equations", "--dclasses"});
  ASSERT_EQ(swap.status, 0) << swap.err;
  // The swap and its square, the identity, are the two elements, so aaa reduces to a. The line by
  // rank counts idempotents and not elements: just the identity, of rank 2.
  EXPECT_EQ(swap.out,
            "SGroup  \n2   2  1\n#idem:   1\nby rank: 0  1  \nD-classes: 1\n({1,1,2})\n"
            "   1:  2 1   a\n   2:  1 2   aa\n"
            "   1: a\n   2: aa\n"
            "\n# equations: 1\naaa -> a\n\n"
            "\n------------ D-class 1: {1,1,2}\n---- H-class 0:0\n 2 1\n 1 2\n");
  // Level 1 by default: no D-class line.
  EXPECT_EQ(symdyn({"semigroup", "3", "1", "1", "2", "2", "--elements"}).out,
            "SGroup  \n2   3  0\n#idem:   1\nby rank: 1  0  0  \n"
            "   1:  2 3 3   a\n   2:  3 3 3   aa\n");
  // Both generators are the same constant map, so there is one element, named after the first of
  // them. With --equations the second generator appears as b -> a.
  EXPECT_EQ(symdyn({"semigroup", "2", "2", "0", "0", "0", "0", "--level", "0", "--names"}).out,
            "SGroup  \n1   2  0\n#idem:   1\nby rank: 1  0  \n   1: a\n");
  EXPECT_EQ(symdyn({"semigroup", "2", "2", "0", "0", "0", "0", "--equations"}).out,
            "SGroup  \n1   2  0\n#idem:   1\nby rank: 1  0  \n"
            "\n# equations: 2\nb -> a\naa -> a\n\n");
}

}  // namespace
