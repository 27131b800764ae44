// Regular expressions in: a parser into postfix order with an explicit stack of open groups,
// then Thompson's construction over the postfix sequence with a stack of fragments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/fa.h>
#include <symdyn/minimize.h>
#include <symdyn/regex.h>

namespace symdyn {

namespace {

// set and empty_word push an operand; the others take theirs from the top of the builder's stack,
// so the order of the steps alone carries the grouping.
enum class Op : uint8_t { set, empty_word, concat, alt, star, plus, opt, repeat };

// One step of the postfix sequence: a letter set (bit a for letter a), or an operator; a
// repetition carries its bounds (max -1: no upper bound), a union its number of alternatives
// (in min).
struct Step {
  Op op;
  uint32_t letters = 0;
  int64_t min = 0;
  int64_t max = 0;
};

// The limit is tested after each digit, so value * 10 + 9 stays far inside int64_t.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

class Parser {
 public:
  Parser(const std::string& text, int32_t k) : s_(text), k_(k) {}

  // On failure error holds the column and message, and out may already hold the steps read before
  // the bad position.
  bool parse(std::vector<Step>& out, RegexError& error) {
    out_ = &out;
    error_ = &error;
    try {
      run();
    } catch (const Refused&) {
      return false;
    }
    return true;
  }

 private:
  // Carries nothing, because fail() has filled the caller's error before throwing; it just unwinds
  // to parse().
  struct Refused {};
  // An open group: the column of its '(' (0 for the whole expression), the factors of the
  // current alternative and the alternatives finished before it.
  struct Group {
    // Zero-based position; messages add 1 to it.
    size_t column;
    // Back to 0 after each '|'. Zero means an atom is still owed, and above zero the next atom
    // needs a concat.
    int64_t terms;
    int64_t alts;
  };

  [[noreturn]] void fail(size_t pos, const std::string& what) {
    // Positions count from 0 and reported columns from 1, so a fault at the first character is
    // column 1.
    error_->column = static_cast<int32_t>(pos + 1);
    error_->message = "column " + std::to_string(pos + 1) + ": " + what;
    throw Refused{};
  }
  std::string found(size_t pos) const {
    if (pos >= s_.size()) return "the end";
    // Taken as unsigned so that bytes from 0x80 up do not turn negative; they are then shown in
    // hex, as byte 0xE9, instead of being printed raw.
    const auto c = static_cast<unsigned char>(s_[pos]);
    if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    char hex[16];
    std::snprintf(hex, sizeof hex, "byte 0x%02X", c);
    return hex;
  }
  [[noreturn]] void expected(size_t pos, const std::string& what) {
    fail(pos, "expected " + what + ", found " + found(pos));
  }
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void skip() {
    while (pos_ < s_.size() && blank(s_[pos_])) ++pos_;
  }
  bool at_end() {
    skip();
    return pos_ >= s_.size();
  }
  int32_t letter(size_t pos) {
    // Callers have already checked is_letter, so a is not negative. With k_ = 3, 'd' gives 3 and
    // is refused with the alphabet shown as a-c.
    const int32_t a = s_[pos] - 'a';
    if (a >= k_) {
      fail(pos, std::string("letter '") + s_[pos] + "' is outside the alphabet a" +
                    (k_ > 1 ? std::string("-") + static_cast<char>('a' + k_ - 1) : ""));
    }
    return a;
  }
  static bool is_letter(char c) { return c >= 'a' && c <= 'z'; }
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. For k_ = 3 the result is
  // 7, bits 0 to 2.
  uint32_t all() const { return k_ >= 32 ? ~0u : (1u << k_) - 1; }

  void emit(Op op, uint32_t letters = 0, int64_t min = 0, int64_t max = 0) {
    out_->push_back(Step{op, letters, min, max});
  }

  void run() {
    // The bottom group is the whole expression. It is not popped, since a ')' met with one group
    // left is refused.
    std::vector<Group> groups{{0, 0, 0}};
    static const char* const kAtom = "a letter, '.', '[' or '('";
    while (!at_end()) {
      const char c = s_[pos_];
      // This reference is good only until groups is pushed to or popped, so each branch finishes
      // with g before doing either.
      Group& g = groups.back();
      if (is_letter(c)) {
        emit(Op::set, 1u << letter(pos_));
        ++pos_;
        after_atom(groups);
      } else if (c == '.') {
        emit(Op::set, all());
        ++pos_;
        after_atom(groups);
      } else if (c == '[') {
        emit(Op::set, parse_class());
        after_atom(groups);
      } else if (c == '(') {
        const size_t open = pos_++;
        // "()" is recognised here, blanks inside included, so an empty group is not pushed and its
        // ')' does not reach the branch below.
        if (!at_end() && s_[pos_] == ')') {
          ++pos_;
          emit(Op::empty_word);
          after_atom(groups);
        } else {
          groups.push_back(Group{open, 0, 0});
        }
      } else if (c == ')') {
        if (groups.size() == 1) fail(pos_, "')' without a matching '('");
        // Since "()" was taken at the '(', no terms here means that the ')' follows a '|', as in
        // "(a|)".
        if (g.terms == 0) expected(pos_, kAtom);
        // A union is written once, when its group closes, with the count of its alternatives:
        // (a|b|c) gives a, b, c, alt 3.
        if (g.alts > 0) emit(Op::alt, 0, g.alts + 1);
        groups.pop_back();
        ++pos_;
        after_atom(groups);
      } else if (c == '|') {
        // Refuses an empty alternative, as in "|a" or "a||b"; the empty word has to be written
        // "()".
        if (g.terms == 0) expected(pos_, kAtom);
        ++g.alts;
        g.terms = 0;
        ++pos_;
      } else if (g.terms == 0) {
        // An operator with nothing before it, as in "*a", ends up here, because after_atom
        // consumes the operators that do follow an atom.
        expected(pos_, kAtom);
      } else {
        expected(pos_, groups.size() == 1 ? "a letter, '.', '[', '(', '|', an operator or the end"
                                          : "a letter, '.', '[', '(', '|', ')' or an operator");
      }
    }
    if (groups.size() > 1) {
      // The fault is placed at the end of the text, but the message names the innermost '(' still
      // open.
      expected(pos_, "')' to close the '(' of column " + std::to_string(groups.back().column + 1));
    }
    // Catches both an empty expression and one ending in '|'.
    if (groups.back().terms == 0) expected(pos_, kAtom);
    if (groups.back().alts > 0) emit(Op::alt, 0, groups.back().alts + 1);
  }

  // The postfix operators after an atom, then the atom joins its group's alternative.
  void after_atom(std::vector<Group>& groups) {
    while (!at_end()) {
      const char c = s_[pos_];
      if (c == '*') {
        emit(Op::star);
      } else if (c == '+') {
        emit(Op::plus);
      } else if (c == '?') {
        emit(Op::opt);
      } else if (c == '{') {
        parse_repeat();
        // parse_repeat has already moved past the '}', so the step below must be skipped.
        continue;
      } else {
        break;
      }
      ++pos_;
    }
    Group& g = groups.back();
    // Written after the postfix operators so that these bind to the last atom alone: "ab*" becomes
    // a, b, star, concat.
    if (g.terms > 0) emit(Op::concat);
    ++g.terms;
  }

  int64_t number() {
    skip();
    if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9') expected(pos_, "a number");
    const size_t start = pos_;
    int64_t value = 0;
    while (true) {
      // Blanks are skipped between digits too, so "1 2" is read as 12.
      skip();
      if (pos_ >= s_.size() || s_[pos_] < '0' || s_[pos_] > '9') break;
      value = value * 10 + (s_[pos_] - '0');
      if (value > kMaxCount) {
        fail(start, "repetition count too large (at most " + std::to_string(kMaxCount) + ")");
      }
      ++pos_;
    }
    return value;
  }

  void parse_repeat() {
    const size_t open = pos_++;
    const int64_t min = number();
    // A single bound means exactly that many: {3} gives min = max = 3, while {3,} sets max to -1
    // below.
    int64_t max = min;
    bool comma = false;
    skip();
    if (pos_ < s_.size() && s_[pos_] == ',') {
      comma = true;
      ++pos_;
      skip();
      if (pos_ < s_.size() && s_[pos_] == '}') {
        max = -1;
      } else if (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
        max = number();
      } else {
        expected(pos_, "a number or '}'");
      }
      skip();
    }
    if (pos_ >= s_.size() || s_[pos_] != '}') {
      expected(pos_, comma ? "'}'" : "',' or '}'");
    }
    ++pos_;
    // The max >= 0 test keeps the open form {3,} out, whose -1 would otherwise look like a bound
    // below 3.
    if (max >= 0 && max < min) {
      fail(open, "repetition {" + std::to_string(min) + "," + std::to_string(max) +
                     "} has its upper bound below its lower bound");
    }
    emit(Op::repeat, 0, min, max);
  }

  uint32_t parse_class() {
    ++pos_;  // '['
    bool negate = false;
    skip();
    if (pos_ < s_.size() && s_[pos_] == '^') {
      negate = true;
      ++pos_;
    }
    uint32_t mask = 0;
    while (true) {
      skip();
      // A ']' straight after the '[' is accepted: "[]" gives an empty mask, which matches no word
      // at all, and "[^]" gives the whole alphabet.
      if (pos_ >= s_.size() || (!is_letter(s_[pos_]) && s_[pos_] != ']')) {
        expected(pos_, "a letter or ']'");
      }
      if (s_[pos_] == ']') break;
      const size_t first_pos = pos_;
      const int32_t first = letter(pos_++);
      skip();
      int32_t last = first;
      if (pos_ < s_.size() && s_[pos_] == '-') {
        ++pos_;
        skip();
        if (pos_ >= s_.size() || !is_letter(s_[pos_])) expected(pos_, "a letter after '-'");
        // The order is compared before the second letter is checked against the alphabet, so
        // "[c-a]" is reported as an empty range.
        if (s_[pos_] < s_[first_pos]) {
          fail(first_pos, std::string("empty range ") + s_[first_pos] + "-" + s_[pos_]);
        }
        last = letter(pos_++);
      }
      // Ranges and single letters add up, and repeats do no harm: "[a-cb]" sets bits 0, 1 and 2,
      // mask 7.
      for (int32_t a = first; a <= last; ++a) mask |= 1u << a;
    }
    ++pos_;  // ']'
    // The complement is cut to the alphabet: for k_ = 3, "[^b]" is 7 & ~2 = 5, the letters a and
    // c.
    return negate ? all() & ~mask : mask;
  }

  // A reference, so the text must outlive the parser.
  const std::string& s_;
  int32_t k_;
  size_t pos_ = 0;
  std::vector<Step>* out_ = nullptr;
  RegexError* error_ = nullptr;
};

// Thompson's construction. A fragment owns a contiguous range of states and of transitions,
// the ones built for it, so a repetition copies its operand by offsetting that range.
class Builder {
 public:
  explicit Builder(int32_t k) : k_(k) {}

  void build(const std::vector<Step>& steps, FA& M) {
    for (const Step& step : steps) {
      check_cancel();
      apply(step);
    }
    // A sequence from a successful parse leaves one fragment on the stack, the whole expression.
    // An empty sequence would leave none, so build() must not be given one.
    const Fragment f = stack_.back();
    M.assign(static_cast<uint32_t>(states_), static_cast<uint32_t>(k_), trans_, IntSet(states_),
             IntSet(states_), 2, 2, 2, 2, UList());
    M.initials.insert(f.start);
    M.finals.insert(f.end);
  }

 private:
  struct Fragment {
    // The ranges begin here and at first_trans. They end where the next fragment on the stack
    // begins or, for the top one, at the current totals.
    int32_t first_state;
    size_t first_trans;
    int32_t start;
    int32_t end;
  };

  // Makes room for `states` more states and `trans` more transitions within the budget.
  void grow(uint64_t states, uint64_t trans) {
    // Totals are formed in 64 bits before anything is built, so a huge repetition is refused here
    // and does not wrap the 32-bit state numbers.
    const uint64_t total_states = static_cast<uint64_t>(states_) + states;
    const uint64_t total_trans = trans_.size() + trans;
    // Determinisation copies the transitions again; budget for that copy too.
    const uint64_t bytes = total_trans * sizeof(Transition) * 2 + total_states * 16;
    if (total_states > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        total_trans > (uint64_t{1} << 40)) {
      throw MemoryBudgetError(std::max(bytes, memory_limit() + 1), memory_limit());
    }
    if (bytes > charge_.bytes()) {
      // The charge is raised before the reserve, so the budget is consulted before the memory is
      // taken.
      charge_.set(bytes);
      trans_.reserve(total_trans);
    }
  }
  int32_t state() { return states_++; }
  void edge(int32_t p, int32_t a, int32_t q) { trans_.push_back(Transition{p, a, q}); }

  // A copy of fragment f, whose states end at `state_end` and transitions at `trans_end`,
  // appended with its states renumbered past the current ones.
  Fragment copy(const Fragment& f, int32_t state_end, size_t trans_end) {
    // The operand's inner moves all stay inside its range, so one offset renumbers them. With
    // first_state 2 and states_ 5 the offset is 3, and 3 -a-> 4 becomes 6 -a-> 7.
    const int32_t offset = states_ - f.first_state;
    Fragment c{states_, trans_.size(), f.start + offset, f.end + offset};
    states_ += state_end - f.first_state;
    for (size_t i = f.first_trans; i < trans_end; ++i) {
      // Copied by value because push_back may move the vector's storage.
      const Transition t = trans_[i];
      trans_.push_back(Transition{t.source + offset, t.symbol, t.target + offset});
    }
    return c;
  }

  void apply(const Step& step) {
    switch (step.op) {
      case Op::set: {
        grow(2, static_cast<uint64_t>(k_));
        const size_t first = trans_.size();
        const int32_t p = state(), q = state();
        // An empty set adds no move, so q cannot be reached from p and the fragment accepts
        // nothing.
        for (int32_t a = 0; a < k_; ++a)
          if (step.letters >> a & 1u) edge(p, a, q);
        stack_.push_back(Fragment{p, first, p, q});
        break;
      }
      case Op::empty_word: {
        grow(1, 0);
        const int32_t p = state();
        stack_.push_back(Fragment{p, trans_.size(), p, p});
        break;
      }
      case Op::concat: {
        grow(0, 1);
        // b was pushed last and is the right operand. Its ranges directly follow those of a, so a
        // keeps its beginnings and the joined fragment stays contiguous.
        const Fragment b = stack_.back();
        stack_.pop_back();
        Fragment& a = stack_.back();
        edge(a.end, EPSILON, b.start);
        a.end = b.end;
        break;
      }
      case Op::alt: {  // one new start and end around all `min` alternatives
        const size_t count = static_cast<size_t>(step.min);
        grow(2, 2 * count);
        const size_t first = stack_.size() - count;
        const int32_t s = state(), t = state();
        for (size_t i = first; i < stack_.size(); ++i) {
          edge(s, EPSILON, stack_[i].start);
          edge(stack_[i].end, EPSILON, t);
        }
        // Begins where the first alternative did, so its range covers all of them and the two new
        // states. "a|b|c" has states 0 to 5 for the letters, s = 6 and t = 7. It must be formed
        // before the stack is cut.
        Fragment whole{stack_[first].first_state, stack_[first].first_trans, s, t};
        stack_.resize(first);
        stack_.push_back(whole);
        break;
      }
      case Op::star: {
        grow(1, 2);
        Fragment& a = stack_.back();
        // One state serves as start and end: going straight through is the empty word, and each
        // pass over the operand returns to it.
        const int32_t s = state();
        edge(s, EPSILON, a.start);
        edge(a.end, EPSILON, s);
        a.start = a.end = s;
        break;
      }
      case Op::plus: {
        grow(0, 1);
        Fragment& a = stack_.back();
        edge(a.end, EPSILON, a.start);
        break;
      }
      case Op::opt: {
        grow(2, 3);
        Fragment& a = stack_.back();
        // Both ends are new because the operand may loop at its own. In "(a*b)?" a bypass from the
        // old start to the old end would also accept "a", as a* returns to that start.
        const int32_t s = state(), t = state();
        edge(s, EPSILON, a.start);
        edge(s, EPSILON, t);
        edge(a.end, EPSILON, t);
        a.start = s;
        a.end = t;
        break;
      }
      case Op::repeat:
        repeat(step.min, step.max);
        break;
    }
  }

  void repeat(int64_t min, int64_t max) {
    Fragment a = stack_.back();
    stack_.pop_back();
    const uint64_t copies =
        max < 0 ? static_cast<uint64_t>(std::max<int64_t>(min, 1)) : static_cast<uint64_t>(max);
    if (copies == 0) {  // E{0} and E{0,0}: the empty word; E's states are dropped
      // The operand is the top fragment, so its states and transitions are the last ones and can
      // simply be cut off.
      states_ = a.first_state;
      trans_.resize(a.first_trans);
      apply(Step{Op::empty_word});
      return;
    }
    const uint64_t size_states = static_cast<uint64_t>(states_ - a.first_state);
    const uint64_t size_trans = trans_.size() - a.first_trans;
    grow(size_states * (copies - 1) + 2, size_trans * (copies - 1) + 2 * copies + 2);
    // The mandatory copies, chained; the operand itself is the first.
    const Fragment original = a;
    // Both ends are fixed before any state or linking move is added, so a copy holds the operand
    // and none of the chain around it.
    const int32_t state_end = states_;
    const size_t trans_end = trans_.size();
    Fragment whole = a;
    if (min == 0) {  // nothing mandatory: start from an empty-word state
      // Keeps the operand's beginnings, since its states still belong to the result, but starts at
      // s so that zero copies can be accepted.
      const int32_t s = state();
      whole = Fragment{a.first_state, a.first_trans, s, s};
    }
    uint64_t made = 1;
    auto next_copy = [&]() {
      // The first call hands out the operand itself and later calls append copies, so the operand
      // is not left unused.
      return made++ == 1 ? original : copy(original, state_end, trans_end);
    };
    for (int64_t i = 0; i < min; ++i) {
      const Fragment c = next_copy();
      if (i > 0) edge(whole.end, EPSILON, c.start);
      whole.end = c.end;
    }
    if (max < 0) {  // then any number of further copies: one copy under a star
      const Fragment c = next_copy();
      const int32_t s = state();
      edge(whole.end, EPSILON, s);
      edge(s, EPSILON, c.start);
      edge(c.end, EPSILON, s);
      // s is entered after the mandatory copies and is the end, so taking no further copy is
      // accepted as well.
      whole.end = s;
    } else if (max > min) {  // up to max - min optional copies, each a way out
      // For a{2,4} two copies are chained, and t is reached after the second, third and fourth.
      // Leaving straight for t keeps an early exit from passing through the copies that remain.
      const int32_t t = state();
      int32_t prev = whole.end;
      for (int64_t i = min; i < max; ++i) {
        const Fragment c = next_copy();
        edge(prev, EPSILON, t);
        edge(prev, EPSILON, c.start);
        prev = c.end;
      }
      edge(prev, EPSILON, t);
      whole.end = t;
    }
    stack_.push_back(whole);
  }

  int32_t k_;
  int32_t states_ = 0;
  std::vector<Transition> trans_;
  std::vector<Fragment> stack_;
  MemoryCharge charge_;
};

// The epsilon-free automaton of a Thompson automaton T, with its growth charged to the
// budget (an expression such as a?a?...a? has a quadratic one). Its states are T's initial
// state and the targets of T's letter moves, numbered in order of discovery; p -a-> r for
// every letter move q -a-> r from a state q in the epsilon closure of p, and p is final when
// its closure holds a final state.
void epsilon_free(const FA& T, FA& out) {
  const int32_t n = static_cast<int32_t>(T.numStates());
  std::vector<int32_t> eps_start(n + 1, 0), sym_start(n + 1, 0);
  // Counting sort by source: counts go one place to the right, and the running sums below turn
  // them into offsets. The moves of p then lie from start[p] up to start[p + 1].
  for (const Transition& t : T.transitions)
    ++(t.symbol == EPSILON ? eps_start : sym_start)[t.source + 1];
  for (int32_t p = 0; p < n; ++p) {
    eps_start[p + 1] += eps_start[p];
    sym_start[p + 1] += sym_start[p];
  }
  // The fill cursors are copies, because the offsets themselves are needed again for the closures.
  std::vector<int32_t> eps(eps_start[n]), fill_e(eps_start.begin(), eps_start.end() - 1);
  std::vector<std::pair<int32_t, int32_t>> sym(sym_start[n]);
  std::vector<int32_t> fill_s(sym_start.begin(), sym_start.end() - 1);
  for (const Transition& t : T.transitions) {
    if (t.symbol == EPSILON) {
      eps[fill_e[t.source]++] = t.target;
    } else {
      sym[fill_s[t.source]++] = {t.symbol, t.target};
    }
  }
  // stamp[q] is the last round that reached q. Comparing it with the current round replaces
  // clearing a visited array for each state.
  std::vector<int32_t> number(n, -1), order, stamp(n, -1), stack;
  std::vector<Transition> trans;
  std::vector<int32_t> finals;
  MemoryCharge charge(static_cast<uint64_t>(n) * 24);
  number[T.initials[0]] = 0;
  // For "ab", T has 0 -a-> 1, 1 -epsilon-> 2 and 2 -b-> 3. The order becomes 0, 1, 3, the result 0
  // -a-> 1 -b-> 2, and 2 is final.
  order.push_back(T.initials[0]);
  // order grows while it is scanned; the loop ends when no letter move leads to a state without a
  // number.
  for (size_t i = 0; i < order.size(); ++i) {
    check_cancel();
    const int32_t from = static_cast<int32_t>(i);
    bool final = false;
    stack.assign(1, order[i]);
    stamp[order[i]] = from;
    while (!stack.empty()) {
      const int32_t q = stack.back();
      stack.pop_back();
      final = final || T.finals.contains(q);
      for (int32_t j = sym_start[q]; j < sym_start[q + 1]; ++j) {
        const auto [a, r] = sym[j];
        if (number[r] < 0) {
          number[r] = static_cast<int32_t>(order.size());
          order.push_back(r);
        }
        if (trans.size() == trans.capacity()) {
          // The new size is charged before it is reserved. Requests go 16, 48, 112 and so on, so
          // the budget is consulted on growth and not for each move.
          charge.set(static_cast<uint64_t>(n) * 24 +
                     (trans.size() * 2 + 16) * sizeof(Transition) * 2);
          trans.reserve(trans.size() * 2 + 16);
        }
        trans.push_back(Transition{from, a, number[r]});
      }
      for (int32_t j = eps_start[q]; j < eps_start[q + 1]; ++j) {
        if (stamp[eps[j]] != from) {
          // Marked when pushed, so epsilon cycles such as those of a star end.
          stamp[eps[j]] = from;
          stack.push_back(eps[j]);
        }
      }
    }
    if (final) finals.push_back(from);
  }
  const int32_t m = static_cast<int32_t>(order.size());
  out.assign(static_cast<uint32_t>(m), T.numSymbols(), trans, IntSet(m), IntSet(m), 1, 2, 2, 2,
             UList());
  out.initials.insert(0);
  for (const int32_t f : finals) out.finals.insert(f);
}

}  // namespace

int32_t regex_letters(const std::string& expr) {
  // At least one letter, even for "()"; otherwise up to the highest letter used, so "ac" gives 3.
  int32_t k = 1;
  for (const char c : expr)
    if (c >= 'a' && c <= 'z') k = std::max(k, c - 'a' + 1);
  return k;
}

bool regex_to_fa(const std::string& expr, int32_t letters, FA& M, RegexError& error) {
  // A count of zero or less means the alphabet is taken from the expression; larger requests are
  // cut to the maximum.
  const int32_t k = letters > 0 ? std::min(letters, kRegexMaxLetters) : regex_letters(expr);
  std::vector<Step> steps;
  Parser parser(expr, k);
  // Two steps per character are enough: a letter gives at most a set and a concat, a ')' at most
  // an alt and a concat.
  MemoryCharge charge(expr.size() * sizeof(Step) * 2);
  if (!parser.parse(steps, error)) return false;
  Builder builder(k);
  builder.build(steps, M);
  return true;
}

bool regex_to_dfa(const std::string& expr, int32_t letters, DFA& D, RegexError& error) {
  FA M;
  if (!regex_to_fa(expr, letters, M, error)) return false;
  FA direct;
  epsilon_free(M, direct);
  // Each intermediate automaton is dropped once the next one exists, which lowers the peak memory
  // of the steps to come.
  M = FA();
  DFA subsets, minimal;
  fa_to_dfa(direct, subsets, true);
  direct = FA();
  minimize(subsets, minimal, true);
  canonical_dfa(minimal, D);
  D.minimal = 1;
  D.deterministic = 1;
  D.epsFree = 1;
  return true;
}

}  // namespace symdyn
