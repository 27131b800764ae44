// write_atom followed by read_atom gives back an equal machine: the same transitions in the
// same order, the same state sets in the same insertion order, the same matrix and rule.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <symdyn/ioatom.h>
#include <symdyn/values.h>

#include "io_fixtures.h"

namespace symdyn {
namespace {

using io_test::list;
using io_test::printed;
using io_test::slurp;

// Each test builds a machine, sends it through the one scratch file with through_file and hands
// the result to an expect_same helper. The random_ methods all draw from rng_, so adding or
// removing a draw changes every later value in that test.
class RoundTrip : public io_test::ScratchDir {
 protected:
  // Written with a bare name (no labels) unless `labelsFlag` is given.
  UList through_file(const UList& value, int labelsFlag = 1) {
    // The name is the same on each call, so a later write has to replace the earlier contents, and
    // a test can inspect the last file written under path("value").
    const std::string file = path("value");
    // Flag 1 is passed as the bare name; any other value goes as a list of name and flag. The
    // tests use 0 to have the labels written.
    write_atom(value, labelsFlag == 1 ? UList(file) : list({UList(file), UList(labelsFlag)}));
    return read_atom(UList(file));
  }

  // Uniform over 0 .. n-1. n must be at least 1, since an empty range is undefined for the
  // distribution; callers guard n == 0 or add 1 to the bound.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::vector<Transition> random_transitions(int n, int k, int count) {
    std::vector<Transition> ts;
    if (n == 0) return ts;
    for (int i = 0; i < count; ++i) {
      // Now and then an empty-word move.
      const int symbol = below(k + 1) - 1;
      // With k = 3, below(4) - 1 gives -1 .. 2, where -1 is the empty-word move; without letters
      // that is the only possible symbol.
      ts.push_back({below(n), k == 0 ? EPSILON : symbol, below(n)});
    }
    return ts;
  }

  // Members inserted in random order, repeats included.
  IntSet random_set(int n, int tries) {
    IntSet s(n);
    // Testing n > 0 in the condition keeps below(0) from being called; a machine without states
    // gets an empty set.
    for (int i = 0; n > 0 && i < tries; ++i) s.insert(below(n));
    return s;
  }

  FA random_fa(int n, int k) {
    // Up to 3n transitions and up to 3 draws for the initial states, so having no initial state is
    // among the cases.
    return FA(n, k, random_transitions(n, k, below(3 * n + 1)), random_set(n, below(4)),
              random_set(n, below(n + 2)));
  }

  DFA random_dfa(int n, int k) {
    DFA d(n, k);
    // Every entry is filled, which makes the table complete. With n == 0 this relies on trmat
    // being empty, as below(0) is not allowed.
    for (int32_t& q : d.trmat) q = below(n);
    d.initial = n == 0 ? 0 : below(n);
    d.finst = random_set(n, below(n + 2));
    // Both values differ from the 2 that expect_same_dfa wants after reading, so flags carried
    // through the file would show.
    d.deterministic = 1;
    d.minimal = 0;
    return d;
  }

  CA random_ca() {
    // The first digit is never 0: mpz_class reads a string with a leading 0 as octal, and would
    // reject digits 8 and 9. The number has 1 to 40 digits.
    std::string digits = std::to_string(1 + below(9));
    const int length = below(40);
    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + below(10));
    // Reduced into the rules of the width and states: the reader refuses the others.
    CA ca(1 + below(7), 2 + below(4), mpz_class(digits));
    mpz_class rules;
    // There are k^(k^width) rules: width 3 with 2 states gives 2^8 = 256. The largest exponent
    // here is 5^7 = 78125, far below the cap.
    mpz_ui_pow_ui(rules.get_mpz_t(), ca.k, bounded_power(ca.k, ca.width, UINT32_MAX));
    ca.rule %= rules;
    return ca;
  }

  // A label of any kind the writer prints: ints, texts holding parentheses, commas, line
  // breaks and non-ASCII bytes, nested lists, library values.
  UList random_label(int depth = 0) {
    // The last three pieces can form texts such as "-7" or "nil", which look like an integer or an
    // empty list unless the writer marks them as text. The draw below(10) must match the number of
    // pieces.
    static const std::string pieces[] = {"(", ")",        ", ", " ", "\n",
                                         "q", "\xc3\xa9", "7",  "-", "nil"};
    // From depth 2 on only integers and texts are drawn, which ends the recursion: lists nest at
    // most two deep.
    switch (below(depth < 2 ? 5 : 3)) {
      case 0:
        return UList(below(2001) - 1000);
      case 1:
      case 2: {
        std::string text;
        for (int i = below(6); i >= 0; --i) text += pieces[below(10)];
        return UList(text);
      }
      case 3:
        return UList(new CAAtom(CA(3, 2, below(256))));
      default: {
        std::vector<UList> items;
        for (int i = below(4); i >= 0; --i) items.push_back(random_label(depth + 1));
        UList l;
        // cons adds at the front, so walking the items backwards keeps their order.
        for (auto it = items.rbegin(); it != items.rend(); ++it) l = cons(*it, l);
        return l;
      }
    }
  }

  UList random_labels(int n) {
    UList l;
    for (int i = 0; i < n; ++i) l = cons(random_label(), l);
    return l;
  }

  // The seed is fixed and gtest builds a new fixture for each test, so a test draws the same
  // values whichever tests ran before it.
  std::mt19937 rng_{20240611};
};

void expect_same_sa(const SA& got, const SA& want) {
  EXPECT_EQ(got.numStates(), want.numStates());
  EXPECT_EQ(got.numSymbols(), want.numSymbols());
  EXPECT_EQ(got.transitions, want.transitions);
  // epsFree is the one flag expected to be known after reading, and it must agree with the
  // transitions; the other three come back as 2. Labels must be nil even if want has some, so the
  // check serves both ways of writing.
  EXPECT_EQ(got.epsFree, want.isEpsFree() ? 1 : 0);
  EXPECT_EQ(got.accessible, 2);
  EXPECT_EQ(got.deterministic, 2);
  EXPECT_EQ(got.minimal, 2);
  EXPECT_TRUE(got.labels.is_nil());
}

void expect_same_fa(const FA& got, const FA& want) {
  expect_same_sa(got, want);
  EXPECT_TRUE(got == want);
  // Comparing members() makes the insertion order count, not just which states are in the set.
  EXPECT_EQ(got.initials.members(), want.initials.members());
  EXPECT_EQ(got.finals.members(), want.finals.members());
  EXPECT_EQ(got.initials.capacity(), static_cast<int32_t>(want._n));
  EXPECT_EQ(got.finals.capacity(), static_cast<int32_t>(want._n));
}

void expect_same_dfa(const DFA& got, const DFA& want) {
  EXPECT_TRUE(got == want);
  EXPECT_EQ(got.trmat, want.trmat);
  EXPECT_EQ(got.initial, want.initial);
  EXPECT_EQ(got.finst.members(), want.finst.members());
  EXPECT_EQ(got.finst.capacity(), static_cast<int32_t>(want._n));
  const MachineFlags flags = got.flags();
  // Four flags at 2 each.
  EXPECT_EQ(flags.epsFree + flags.accessible + flags.deterministic + flags.minimal, 8);
  EXPECT_TRUE(got.labels.is_nil());
}

TEST_F(RoundTrip, RandomSemiautomata) {
  for (int round = 0; round < 40; ++round) {
    const int n = below(12);
    const int k = below(4);
    const SA m(n, k, random_transitions(n, k, below(30)));
    const UList back = through_file(UList(new SAAtom(m)));
    // ASSERT leaves the test on a wrong type, before sa_value is applied to it.
    ASSERT_EQ(back.atom_type(), SAA) << round;
    expect_same_sa(sa_value(back), m);
  }
}

TEST_F(RoundTrip, RandomFiniteAutomata) {
  for (int round = 0; round < 40; ++round) {
    const FA m = random_fa(below(12), below(4));
    const UList back = through_file(UList(new FAAtom(m)));
    ASSERT_EQ(back.atom_type(), FAA) << round;
    expect_same_fa(fa_value(back), m);
  }
}

TEST_F(RoundTrip, RandomDfas) {
  for (int round = 0; round < 40; ++round) {
    const DFA d = random_dfa(below(12), below(4));
    const UList back = through_file(UList(new DFAAtom(d)));
    ASSERT_EQ(back.atom_type(), DFAA) << round;
    expect_same_dfa(dfa_value(back), d);
  }
}

TEST_F(RoundTrip, RandomCellularAutomataWithLongRules) {
  for (int round = 0; round < 40; ++round) {
    const CA ca = random_ca();
    const UList back = through_file(UList(new CAAtom(ca)));
    ASSERT_EQ(back.atom_type(), CAA) << round;
    EXPECT_EQ(ca_value(back), ca) << ca.rule;
  }
  const CA fortyDigits(5, 3, mpz_class("9876543210987654321098765432109876543210"));
  // Width 5 with 3 states allows 3^243 rules, a number of 116 digits, so this rule is in range
  // without reduction although it exceeds 64 bits.
  EXPECT_EQ(ca_value(through_file(UList(new CAAtom(fortyDigits)))), fortyDigits);
  EXPECT_EQ(ca_value(through_file(UList(new CAAtom()))), CA());
}

// The writer's output with labels reads back to the same machine, the labels dropped.
TEST_F(RoundTrip, RandomMachinesWithLabels) {
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + below(12);
    const int k = below(4);
    const UList labels = random_labels(n);
    UList value;
    FSMachine* m = nullptr;
    if (round % 3 == 0) {
      auto* a = new SAAtom(SA(n, k, random_transitions(n, k, below(30))));
      value = UList(a);
      m = &a->value();
    } else if (round % 3 == 1) {
      auto* a = new FAAtom(random_fa(n, k));
      value = UList(a);
      m = &a->value();
    } else {
      auto* a = new DFAAtom(random_dfa(n, k));
      value = UList(a);
      m = &a->value();
    }
    // m points into the atom that value holds, so the labels set here are the ones written.
    m->labels = labels;
    const UList back = through_file(value, 0);
    // The machine comes back without labels either way, so only the file's text can show that they
    // were written.
    EXPECT_NE(slurp(path("value")).find(printed(labels) + "\n"), std::string::npos) << round;
    ASSERT_EQ(back.atom_type(), value.atom_type()) << round << " " << printed(labels);
    if (round % 3 == 0) expect_same_sa(sa_value(back), sa_value(value));
    if (round % 3 == 1) expect_same_fa(fa_value(back), fa_value(value));
    if (round % 3 == 2) expect_same_dfa(dfa_value(back), dfa_value(value));
  }
}

TEST_F(RoundTrip, ThousandStateMachines) {
  const SA sa(1000, 3, random_transitions(1000, 3, 3000));
  expect_same_sa(sa_value(through_file(UList(new SAAtom(sa)))), sa);
  const FA fa = random_fa(1000, 2);
  expect_same_fa(fa_value(through_file(UList(new FAAtom(fa)))), fa);
  // More than 999 final states widens the state list as well.
  DFA d = random_dfa(1500, 2);
  // The random draws may miss some states; this adds the rest after them, giving 1500 members in
  // mixed order.
  for (int q = 0; q < 1500; ++q) d.finst.insert(q);
  expect_same_dfa(dfa_value(through_file(UList(new DFAAtom(d)))), d);
}

TEST_F(RoundTrip, EdgeMachines) {
  const FA noInitial(3, 1, {{0, 0, 1}, {2, EPSILON, 0}}, IntSet(3), io_test::set_of(3, {2}));
  expect_same_fa(fa_value(through_file(UList(new FAAtom(noInitial)))), noInitial);

  const DFA noLetters = random_dfa(5, 0);
  expect_same_dfa(dfa_value(through_file(UList(new DFAAtom(noLetters)))), noLetters);
  // No states but 3 letters: the alphabet size has to survive without any table entry to show it.
  const DFA noStates(0, 3);
  expect_same_dfa(dfa_value(through_file(UList(new DFAAtom(noStates)))), noStates);
  const SA empty;
  expect_same_sa(sa_value(through_file(UList(new SAAtom(empty)))), empty);
}

TEST_F(RoundTrip, LabelsAreWrittenButNotReadBack) {
  SA sa(2, 1, {{0, 0, 1}, {1, 0, 0}});
  sa.labels = list({UList(5), list({UList(1), UList(2)})});
  expect_same_sa(sa_value(through_file(UList(new SAAtom(sa)), 0)), sa);

  FA fa = random_fa(4, 2);
  fa.labels = list({UList("a"), UList("b"), UList("c"), UList("d")});
  expect_same_fa(fa_value(through_file(UList(new FAAtom(fa)), 0)), fa);

  DFA d = random_dfa(3, 2);
  d.labels = list({UList(7), UList(8), UList(9)});
  expect_same_dfa(dfa_value(through_file(UList(new DFAAtom(d)), 0)), d);
}

}  // namespace
}  // namespace symdyn
