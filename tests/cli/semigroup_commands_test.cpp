// The semigroup command's structure, machine input and GAP and JSON output, run as a program.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_cli.h"

namespace {

using symdyn::testing_cli::file_with;
using symdyn::testing_cli::Result;
using symdyn::testing_cli::run_scripts;
using symdyn::testing_cli::symdyn;

// Runs the semigroup command on generator tables and machine files and compares its text, JSON and
// GAP answers with known values or with a second run that must agree. Command lines are written as
// one string and split at white space, so an argument given this way cannot contain a space. For
// GAP the output is parsed back into maps and relations, which are then multiplied out and counted
// independently of the program. Points count from 0 on the command line and in the parsed maps,
// but from 1 in the program's output and in generator words.
std::vector<std::string> args_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// T_3 from the transposition, the cycle and the map sending 0 to 1.
const char kT3[] = "semigroup 3 3 1 0 2 1 2 0 1 1 2";

// The figures can be checked by hand: a D-class has R-classes * L-classes * H-size elements, so
// rank 2 gives 3 * 3 * 2 = 18. The sizes 3 + 18 + 6 add up to 3^3 = 27, and the idempotents 3 + 6
// + 1 to 10.
TEST(SemigroupStructure, OneLinePerDClassThenTheTotals) {
  const Result r = symdyn(args_of(std::string(kT3) + " --structure"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "rank 1  R-classes 1  L-classes 3  H-size 1  size 3  regular  idempotents 3  rep 2 2 2\n"
      "rank 2  R-classes 3  L-classes 3  H-size 2  size 18  regular  idempotents 6  rep 2 2 3\n"
      "rank 3  R-classes 1  L-classes 1  H-size 6  size 6  regular  idempotents 1  rep 2 1 3\n"
      "total: size 27  D-classes 3  regular 3  idempotents 10  R-classes 5  L-classes 7\n");
  // With a listing the summary comes first and the structure last.
  const Result both = symdyn(args_of(std::string(kT3) + " --structure --level 0"));
  EXPECT_EQ(both.out.rfind("SGroup  \n27   3  1\n", 0), 0u) << both.out;
  EXPECT_NE(both.out.find("\ntotal: size 27 "), std::string::npos);
}

// A DFA whose letters are a = (1 4 4 1) and b = (1 1 2 2) in 1-based images.
const char kDfa[] = "DFA\n4 2\n3 3\n2 3 4\n1 4 4 1\n1 1 2 2\n";

TEST(SemigroupOfMachine, LettersAreTheGeneratorsAndMonoidAddsTheIdentity) {
  const std::string dfa = file_with("letters.dfa", kDfa);
  const Result plain = symdyn({"semigroup", "--dfa", dfa, "--elements", "--level", "0"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // The table is the DFA's letters shifted to count from 0: 1 4 4 1 becomes 0 3 3 0, and 1 1 2 2
  // becomes 0 0 1 1.
  EXPECT_EQ(plain.out, symdyn(args_of("semigroup 4 2 0 3 3 0 0 0 1 1 --elements --level 0")).out);
  const Result monoid = symdyn({"semigroup", "--dfa", dfa, "--monoid", "--names", "--level", "0"});
  // The identity 0 1 2 3 joins as a third generator, so the count rises from 2 to 3 and the
  // listing names it c.
  EXPECT_EQ(monoid.out,
            symdyn(args_of("semigroup 4 3 0 3 3 0 0 0 1 1 0 1 2 3 --names --level 0")).out);
  EXPECT_NE(monoid.out.find("   3: c\n"), std::string::npos) << monoid.out;
  // The same machine from standard input, and an SA through its subset DFA.
  EXPECT_EQ(symdyn({"semigroup", "--dfa", "-", "--elements", "--level", "0"}, kDfa).out, plain.out);
  const Result sa = symdyn({"semigroup", "--dfa", "-", "--structure"}, "SA\n2 2\n1 1 2\n2 2 1\n");
  EXPECT_EQ(sa.status, 0) << sa.err;
  EXPECT_NE(sa.out.find("total: "), std::string::npos);
}

TEST(SemigroupOfMachine, BadInputIsAnErrorLineOrAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // the start of standard error
  };
  // Input that cannot be used ends with status 1 and "error:", a wrong combination of arguments
  // with status 2 and the command's name. Only the start of the text is compared, which leaves
  // room for details that follow, such as the system's reason for a failed open.
  const std::vector<Case> cases = {
      {{"semigroup", "--dfa", "-"},
       "CA 3 2 110\n",
       1,
       "error: standard input: not a machine file (expected SA, FA or DFA)\n"},
      {{"semigroup", "--dfa", "-"},
       "SA\n2 1\n1 1 5\n",
       1,
       "error: standard input:3: SA: a state or symbol is out of range (0 < q && q <= n): the "
       "state "
       "5 is not one of 1 .. 2 (states count from 1)\n"},
      {{"semigroup", "--dfa", "/nonexistent/m.dfa"},
       "",
       1,
       "error: cannot open /nonexistent/m.dfa"},
      {{"semigroup", "--dfa", "-"},
       "DFA\n0 2\n1 0\n\n",
       1,
       "error: standard input: the machine has no states\n"},
      {{"semigroup", "--monoid", "2", "1", "1", "0"}, "", 2, "symdyn semigroup: --monoid needs"},
      {{"semigroup", "--dfa", "-", "2", "1", "1", "0"},
       kDfa,
       2,
       "symdyn semigroup: --dfa FILE takes no generator table"},
      {{"semigroup", "2", "1", "1", "0", "--format", "gap", "--elements"},
       "",
       2,
       "symdyn semigroup: --format gap writes the generators and the presentation only"},
      {{"semigroup", "2", "1", "1", "0", "--format", "gap", "--level", "0"},
       "",
       2,
       "symdyn semigroup: --format gap needs --level 1 or 2"},
  };
  for (const Case& c : cases) {
    const Result r = symdyn(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args[2] << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(SemigroupBudget, ARunPastTheLimitEndsWithOneErrorLine) {
  // T_9: 387420489 elements to enumerate, but only 21147 R-classes for the structure.
  const std::string t9 = " semigroup 9 3 1 0 2 3 4 5 6 7 8 1 2 3 4 5 6 7 8 0 1 1 2 3 4 5 6 7 8";
  // The limit goes through the environment, so both runs get it without a change to their
  // arguments. 387420489 elements could not fit into 64M even at one byte each, while the
  // structure run must finish within it.
  const std::string limited = "SYMDYN_MAX_MEMORY=64M " + symdyn::testing_cli::kSymdyn + t9;
  const std::vector<Result> r = run_scripts({limited + " --level 0", limited + " --structure"});
  EXPECT_EQ(r[0].status, 1);
  EXPECT_EQ(r[0].out, "");
  EXPECT_EQ(r[0].err.rfind("error: needs more than ", 0), 0u) << r[0].err;
  EXPECT_EQ(r[0].err.find('\n'), r[0].err.size() - 1) << r[0].err;  // one line
  EXPECT_EQ(r[1].status, 0) << r[1].err;
  EXPECT_NE(r[1].out.find("total: size 387420489  D-classes 9  regular 9  idempotents 293608"),
            std::string::npos)
      << r[1].out;
}

// ---- GAP output read back ----------------------------------------------------------------------

using Transformation = std::vector<int>;
using Word = std::vector<int>;  // generator numbers counted from 1

// Maps hold images counted from 0, whereas words hold generator numbers counted from 1, so a
// word's letter w refers to generators[w - 1]. A free of 0 means that no free semigroup was found
// in the text.
struct GapInput {
  std::vector<Transformation> generators;
  int free = 0;
  std::vector<std::pair<Word, Word>> relations;
};

// "F.1*F.2*..." -> {1, 2, ...}
Word parse_word(const std::string& text) {
  Word w;
  std::istringstream in(text);
  // The number after the dot is taken from each factor. Without a dot, npos + 1 wraps to 0 and the
  // whole factor is read as the number.
  for (std::string factor; std::getline(in, factor, '*');)
    w.push_back(std::stoi(factor.substr(factor.find('.') + 1)));
  return w;
}

// The text between `open` (found from `from`) and the next `close`; npos-safe.
std::string between(const std::string& text, const std::string& open, const std::string& close,
                    size_t& from) {
  // The position from is both input and output, which lets a caller step through repeated items:
  // in "[ab][c]" the first call returns "ab" and sets it to 4, the second returns "c" and sets it
  // to 7, and the third sets it to npos. Callers that loop must test for npos, because an empty
  // result can also be an empty item.
  const size_t a = text.find(open, from);
  if (a == std::string::npos) {
    from = a;
    return "";
  }
  const size_t b = text.find(close, a + open.size());
  from = b == std::string::npos ? b : b + close.size();
  return text.substr(a + open.size(), b - a - open.size());
}

// The three sections are searched from separate positions that start at 0, so their order in the
// text does not matter.
GapInput parse_gap(const std::string& text) {
  GapInput g;
  size_t at = 0;
  const std::string gens = between(text, "S := Semigroup(", ");\n", at);
  for (size_t from = 0;;) {
    std::string images = between(gens, "Transformation([", "])", from);
    if (from == std::string::npos) break;
    // With the commas turned into spaces, stream extraction reads the images; "2,1,3" becomes {1,
    // 0, 2} after the shift to 0.
    std::replace(images.begin(), images.end(), ',', ' ');
    std::istringstream in(images);
    Transformation t;
    for (int v; in >> v;) t.push_back(v - 1);
    g.generators.push_back(t);
  }
  size_t free = 0;
  const std::string count = between(text, "F := FreeSemigroup(", ");\n", free);
  if (!count.empty()) g.free = std::stoi(count);
  size_t r = 0;
  const std::string rels = between(text, "R := [", "];\n", r);
  for (size_t from = 0;;) {
    const std::string pair = between(rels, "[", "]", from);
    if (from == std::string::npos) break;
    const size_t comma = pair.find(", ");
    g.relations.push_back({parse_word(pair.substr(0, comma)), parse_word(pair.substr(comma + 2))});
  }
  return g;
}

// The leftmost letter acts first, and each later map is applied to the images so far. The swap {1,
// 0, 2} followed by the cycle {1, 2, 0} gives {2, 1, 0}. An empty word has no value here, and at()
// throws for it.
Transformation evaluate(const GapInput& g, const Word& w) {
  Transformation t = g.generators.at(w.at(0) - 1);
  for (size_t i = 1; i < w.size(); ++i) {
    const Transformation& s = g.generators.at(w[i] - 1);
    for (int& v : t) v = s[v];
  }
  return t;
}

// A factor is an unbroken run of letters: {2, 3} occurs in {1, 2, 3} but not in {2, 1, 3}.
bool contains_factor(const Word& w, const Word& f) {
  return std::search(w.begin(), w.end(), f.begin(), f.end()) != w.end();
}

// The relations hold in the generated semigroup, and as a rewriting system their irreducible
// words are exactly its elements, one each.
TEST(SemigroupGap, GeneratorsAndPresentationReadBack) {
  // The third case gives the same constant map twice, so the relations must also remove a
  // redundant generator.
  const std::vector<std::string> cases = {kT3, "semigroup 2 1 1 0", "semigroup 2 2 0 0 0 0",
                                          "semigroup 4 2 1 2 3 0 0 0 2 3"};
  for (const std::string& c : cases) {
    const Result r = symdyn(args_of(c + " --format gap"));
    ASSERT_EQ(r.status, 0) << r.err;
    const GapInput g = parse_gap(r.out);
    const std::vector<std::string> a = args_of(c);
    const int n = std::stoi(a[1]), k = std::stoi(a[2]);
    // The loops below index by k, so a wrong count has to end the test here.
    ASSERT_EQ(g.generators.size(), static_cast<size_t>(k)) << r.out;
    EXPECT_EQ(g.free, k);
    for (int j = 0; j < k; ++j)
      for (int p = 0; p < n; ++p) EXPECT_EQ(g.generators[j][p], std::stoi(a[3 + j * n + p]));
    for (const auto& [left, right] : g.relations) EXPECT_EQ(evaluate(g, left), evaluate(g, right));
    // Irreducible words, shortest first: each extends an irreducible word by one letter.
    std::set<Transformation> seen;
    // The search starts from the empty word, which is neither counted nor evaluated, as the
    // semigroup's elements need at least one letter.
    std::vector<Word> level = {{}};
    size_t irreducible = 0;
    while (!level.empty()) {
      std::vector<Word> next;
      for (const Word& w : level)
        for (int j = 1; j <= k; ++j) {
          Word v = w;
          v.push_back(j);
          bool reducible = false;
          for (const auto& rel : g.relations)
            reducible = reducible || contains_factor(v, rel.first);
          // A word that contains a left side stays reducible however it is extended, so dropping
          // it here loses no irreducible word.
          if (reducible) continue;
          ++irreducible;
          // The insertion fails if another irreducible word already gave this map. Distinct maps
          // and a count equal to the size together show one word for each element; for the single
          // swap, a and aa remain and aaa is reducible, which makes 2.
          EXPECT_TRUE(seen.insert(evaluate(g, v)).second) << c;
          next.push_back(v);
        }
      level.swap(next);
    }
    const Result summary = symdyn(args_of(c + " --level 0"));
    // The first word of the summary is its heading, so the size is the second.
    const std::string size = args_of(summary.out)[1];
    EXPECT_EQ(std::to_string(irreducible), size) << c;
  }
}

TEST(SemigroupJson, SummaryListingsAndStructure) {
  const Result r =
      symdyn(args_of("semigroup 2 1 1 0 --format json --elements --equations --structure"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "{\n"
      "  \"degree\": 2,\n"
      "  \"generators\": [[2,1]],\n"
      "  \"summary\": {\"size\": 2, \"identity\": true, \"idempotents\": 1, "
      "\"idempotentsByRank\": [0,1]},\n"
      "  \"elements\": [\n"
      "    {\"images\": [2,1], \"name\": \"a\"},\n"
      "    {\"images\": [1,2], \"name\": \"aa\"}],\n"
      "  \"equations\": [[\"aaa\", \"a\"]],\n"
      "  \"structure\": {\"size\": 2, \"dclassCount\": 1, \"regular\": 1, \"idempotents\": 1, "
      "\"rclasses\": 1, \"lclasses\": 1, \"dclasses\": [\n"
      "    {\"rank\": 2, \"rclasses\": 1, \"lclasses\": 1, \"hsize\": 2, \"size\": 2, "
      "\"regular\": true, \"idempotents\": 1, \"representative\": [2,1]}]}\n"
      "}\n");
  // Names past the ASCII letters are escaped.
  std::string many = "semigroup 1 40";
  for (int j = 0; j < 40; ++j) many += " 0";
  const Result escaped = symdyn(args_of(many + " --format json --equations"));
  EXPECT_NE(escaped.out.find("[\"\\u007f\", \"a\"]"), std::string::npos) << escaped.out;
}

}  // namespace
