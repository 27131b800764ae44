// The preconditions of the algorithms, worded once. The texts name the algorithm that needs
// them and, where the library's own stop quotes a condition, quote the same condition.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <symdyn/debruijn.h>
#include <symdyn/preconditions.h>
#include <symdyn/sgroup.h>
#include <symdyn/values.h>

namespace symdyn {

namespace {

// The limit is held as a signed 64-bit number, so comparing it with a uint32_t count or an int64_t
// size widens the other side instead of wrapping it.
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// States and symbols are stored from 0 but shown from 1, as users write them in value lists.
// Source 0, symbol 1 and target 2 print as (1,2,3).
std::string triple(const Transition& t) {
  std::string text = "(";
  text += std::to_string(t.source + 1);
  text += ',';
  text += std::to_string(t.symbol + 1);
  text += ',';
  text += std::to_string(t.target + 1);
  text += ')';
  return text;
}

// As in the other checks here, an empty string means that the condition holds and any other text
// is the message. This check comes first in its callers, since states and symbols are held as
// int32_t elsewhere.
std::string sizes_problem(const FSMachine& m, const char* what) {
  if (m._n > kMaxCount || m._k > kMaxCount)
    return std::string(what) + ": " + std::to_string(m._n) + " states and " + std::to_string(m._k) +
           " symbols are more than 32-bit counts allow";
  return "";
}

// The capacity must equal the state count exactly. Even an empty set fails when it was made for
// another number of states.
std::string set_problem(const IntSet& set, uint32_t n, const char* what, const char* which) {
  if (static_cast<int64_t>(set.capacity()) != static_cast<int64_t>(n))
    return std::string(what) + ": the " + which + " set has capacity " +
           std::to_string(set.capacity()) + ", not the number of states " + std::to_string(n);
  return "";
}

// Only the first bad cell is reported. k is widened to a signed type so that it compares correctly
// with the signed cell value.
std::string cells_problem(const uvector& config, uint32_t k) {
  for (int32_t c : config)
    if (c < 0 || static_cast<int64_t>(c) >= static_cast<int64_t>(k))
      return "step_ca: cell value " + std::to_string(c) + " outside 0 .. " + std::to_string(k - 1) +
             " (0 <= c && c < states)";
  return "";
}

// A byte of a word as a message shows it: itself when printable ASCII, else \xNN, so that
// the message stays UTF-8.
std::string shown_byte(char c) {
  // Without the unsigned cast a byte above 0x7f could be negative where char is signed, and the
  // shift would index outside hex. Byte 0xe9 has the halves 14 and 9 and is shown as \xe9.
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) return std::string(1, c);
  const char* hex = "0123456789abcdef";
  return std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
}

}  // namespace

std::string sa_problem(const SA& m) {
  std::string problem = sizes_problem(m, "SA");
  if (!problem.empty()) return problem;
  // Signed 64-bit copies keep the comparisons below honest: against a uint32_t, a source of -1
  // would turn into 4294967295. The symbol's lower bound is EPSILON rather than 0, because these
  // machines may have epsilon moves.
  const int64_t n = m._n;
  const int64_t k = m._k;
  for (const Transition& t : m.transitions) {
    if (t.source < 0 || t.source >= n || t.target < 0 || t.target >= n || t.symbol < EPSILON ||
        t.symbol >= k)
      return "SA: the transition " + triple(t) + " does not fit " + std::to_string(n) +
             " states and " + std::to_string(k) + " symbols";
  }
  return "";
}

// The checks run in order and the first message wins. The transitions are checked by treating the
// FA as its SA part, then the two state sets are compared with the same state count.
std::string fa_problem(const FA& m) {
  std::string problem = sa_problem(m);
  if (problem.empty()) problem = set_problem(m.initials, m._n, "FA", "initial");
  if (problem.empty()) problem = set_problem(m.finals, m._n, "FA", "final");
  return problem;
}

std::string dfa_problem(const DFA& d) {
  std::string problem = sizes_problem(d, "DFA");
  if (!problem.empty()) return problem;
  const int64_t n = d._n;
  // The matrix needs one target for each state and symbol: 3 states and 2 symbols take exactly 6
  // entries. A DFA without states must have an empty matrix.
  if (static_cast<int64_t>(d.trmat.size()) != n * static_cast<int64_t>(d._k))
    return "DFA: the matrix has " + std::to_string(d.trmat.size()) +
           " entries, not n*k = " + std::to_string(n * d._k);
  for (int32_t q : d.trmat)
    if (q < 0 || q >= n)
      return "DFA: the target " + std::to_string(q + 1) + " is not one of the " +
             std::to_string(n) + " states";
  // With no states there is no valid initial state to ask for, so the field is checked only when n
  // is positive.
  if (n > 0 && (d.initial < 0 || d.initial >= n))
    return "DFA: the initial state " + std::to_string(d.initial + 1) + " is not one of the " +
           std::to_string(n) + " states";
  return set_problem(d.finst, d._n, "DFA", "final");
}

std::string graph_problem(const Graph& g) {
  const int64_t n = g.nvertices;
  // The list count must match before the loop below uses each vertex as an index into succ, and
  // the next test does the same for label.
  if (n > kMaxCount || static_cast<int64_t>(g.succ.size()) != n)
    return "Graph: the successor lists do not match the vertex count";
  if (g.nlabels != 0 && static_cast<int64_t>(g.label.size()) != n)
    return "Graph: the label lists do not match the vertex count";
  for (int64_t u = 0; u < n; ++u) {
    const auto& succ = g.succ[static_cast<size_t>(u)];
    for (int32_t v : succ)
      if (v < 0 || v >= n)
        return "Graph: the edge " + std::to_string(u + 1) + " -> " + std::to_string(v + 1) +
               " leaves the " + std::to_string(n) + " vertices";
    // Labels run parallel to the edges, one for each successor. With nlabels at 0 the label lists
    // are not read, so they may be empty.
    if (g.nlabels != 0 && g.label[static_cast<size_t>(u)].size() != succ.size())
      return "Graph: the labels of vertex " + std::to_string(u + 1) + " do not match its edges";
  }
  return "";
}

// A value of another class yields the empty string too, so an empty answer does not prove that the
// value is a machine. The caller has to check the class itself.
std::string machine_problem(const UList& value) {
  switch (value.atom_type()) {
    case SAA:
      return sa_problem(sa_value(value));
    case FAA:
      return fa_problem(fa_value(value));
    case DFAA:
      return dfa_problem(dfa_value(value));
    default:
      return "";
  }
}

std::string orbit_problem(const CA& ca, const uvector& config, int32_t steps) {
  if (steps < 0 || config.empty()) return "";  // the empty orbit; the automaton is not read
  std::string problem = ca_problem(ca);
  if (!problem.empty()) return problem;
  // The orbit has a row for the start and one for each step: 99 steps on 100 cells make 100 * 100
  // = 10000 cells. Widening before the addition keeps steps + 1 from overflowing at the largest
  // int32_t.
  const uint64_t cells = (static_cast<uint64_t>(steps) + 1) * config.size();
  if (cells > static_cast<uint64_t>(kMaxCount))
    return "orbit_ca: (steps+1)*n = " + std::to_string(cells) + " cells do not fit in 32 bits";
  if (steps == 0) return "";  // no step is taken, so no cell is read
  return cells_problem(config, ca.k);
}

std::string transient_periodic_problem(const CA& ca, const uvector& config, int32_t bound) {
  // This test comes before the early return, so an automaton with 3 states is refused even for a
  // bound of 0 or an empty configuration. orbit_problem, by contrast, accepts an empty
  // configuration without looking at the automaton.
  if (ca.k != 2)
    return "transient_periodic_ca: the automaton must have 2 states (k==2), not " +
           std::to_string(ca.k);
  if (bound <= 0 || config.empty()) return "";
  std::string problem = ca_problem(ca);
  return problem.empty() ? cells_problem(config, 2) : problem;
}

std::string classify_problem(const CA& ca) {
  std::string problem = ca_problem(ca);
  if (!problem.empty()) return problem;
  uint64_t states = 1;
  // The loop multiplies width - 1 times, giving k^(width-1): width 3 over 2 states yields 4, which
  // makes 4*5/2 = 10 pairs.
  for (uint32_t i = 1; i < ca.width; ++i) states *= ca.k;
  // The result is only held here. It is reported if the balance test below also answers 1, and
  // when the pair count fits, the costly test is skipped altogether.
  problem = pair_count_problem(states, "pair_automaton");
  // Only a balanced automaton goes on to the pair automaton of its de Bruijn semiautomaton;
  // the balance test is the costly part, so it comes last.
  if (problem.empty() || balanced_ca(ca, 1) != 1) return "";
  return problem;
}

// The formula counts unordered pairs, with each state also paired with itself. 65535 states give
// 2147450880 pairs and pass; 65536 give 2147516416, which is over the 32-bit limit.
std::string pair_count_problem(uint64_t states, const char* caller) {
  if (states * (states + 1) / 2 > static_cast<uint64_t>(kMaxCount))
    return std::string(caller) + ": too many states for a pair automaton";
  return "";
}

std::string product_problem(const SA& a, const SA& b) {
  // Widening one factor makes the multiplication 64-bit; two uint32_t factors could wrap to a
  // small number and pass.
  if (static_cast<uint64_t>(a._n) * b._n > static_cast<uint64_t>(kMaxCount))
    return "product: too many states";
  return "";
}

// The condition is one-sided: the second automaton may have extra letters, but it must have all
// those of the first. Swapping the arguments can change the answer.
std::string dfa_letters_problem(const DFA& a, const DFA& b) {
  if (b.numSymbols() < a.numSymbols())
    return "ProductExplorer: the second automaton lacks letters of the first "
           "(B.numSymbols() >= A.numSymbols())";
  return "";
}

std::string synchronize_problem(const SA& m) {
  // Without states, or with more letters than a word can spell, no pair automaton is built.
  if (m._n == 0 || m._k > 31) return "";
  return pair_count_problem(m._n, "sync_pair_automaton");
}

// These states are numbered from 1 to n, unlike the targets in a DFA's matrix, which run from 0.
// State 0 is therefore an error here.
std::string start_states_problem(const uvector& states, uint32_t n, const char* op) {
  for (int32_t q : states)
    if (q < 1 || static_cast<int64_t>(q) > static_cast<int64_t>(n))
      return std::string(op) + ": the state " + std::to_string(q) + " is not one of the " +
             std::to_string(n) + " states";
  return "";
}

std::string word_problem(const std::string& word, uint32_t k, const char* op) {
  for (char c : word) {
    // 97 is the code of 'a'. Going through signed char makes bytes from 0x80 up negative on every
    // platform, so they fail the first test below. With k = 2 the word "abc" is refused at 'c',
    // whose symbol is 2.
    const int32_t symbol = static_cast<int32_t>(static_cast<signed char>(c)) - 97;
    if (symbol < 0 || static_cast<int64_t>(symbol) >= static_cast<int64_t>(k))
      return std::string(op) + ": the letter '" + shown_byte(c) + "' is not one of the " +
             std::to_string(k) + " symbols (a, b, ...)";
  }
  return "";
}

// The symbols stay 64-bit up to the comparison, so a number too large for int32_t is reported as
// it was given instead of being cut down to one that fits.
std::string symbols_problem(const std::vector<int64_t>& symbols, uint32_t k, const char* op) {
  for (int64_t s : symbols)
    if (s < 1 || s > static_cast<int64_t>(k))
      return std::string(op) + ": the symbol " + std::to_string(s) + " is not one of the " +
             std::to_string(k) + " symbols (1 .. " + std::to_string(k) + ")";
  return "";
}

// Only the message is made here; the caller has already decided that the number is out of range.
// The number comes as text, so it can be shown even if no integer type could hold it.
std::string number_range_problem(const std::string& what, const std::string& text, int64_t lo,
                                 int64_t hi) {
  return what + ": " + text + " is out of range (from " + std::to_string(lo) + " to " +
         std::to_string(hi) + ")";
}

std::string value_file_problem(const UList& value, const std::string& name) {
  // The sizes of an SA or FA file are not backed by data (a machine of n states may list no
  // transition at all), yet the commands build tables of n and of n*k entries from them: a few
  // bytes must not ask for gigabytes. A DFA file lists its n*k targets, so it needs no limit.
  constexpr uint64_t kMaxUnbackedStates = uint64_t{1} << 20;
  // Both limits apply at once. They are 1048576 states and 4194304 cells, so 1000000 states pass
  // with 4 letters but not with 5.
  constexpr uint64_t kMaxUnbackedCells = uint64_t{1} << 22;
  const int tag = value.atom_type();
  if (tag != SAA && tag != FAA && tag != DFAA && tag != CAA)
    return name + ": not a value file (expected SA, FA, DFA or CA)";
  if (tag == SAA || tag == FAA) {
    const SA& m = tag == SAA ? sa_value(value) : fa_value(value);
    // A machine without letters counts as if it had one, so its cell count does not drop to 0. The
    // product is taken in 64 bits, where two 32-bit factors cannot overflow.
    const uint64_t cells = uint64_t{m._n} * std::max<uint64_t>(m._k, 1);
    if (m._n > kMaxUnbackedStates || cells > kMaxUnbackedCells)
      return name + ": " + (tag == SAA ? "SA" : "FA") + " of " + std::to_string(m._n) +
             " states and " + std::to_string(m._k) + " letters is too large (at most " +
             std::to_string(kMaxUnbackedStates) + " states, and states times letters at most " +
             std::to_string(kMaxUnbackedCells) + ")";
  }
  return "";
}

std::string shared_alphabet_problem(uint32_t ka, uint32_t kb, const std::string& a,
                                    const std::string& b) {
  if (ka != kb)
    return a + " has " + std::to_string(ka) + " letters and " + b + " has " + std::to_string(kb) +
           "; the languages must share their alphabet";
  // The counts are equal by this point, so testing ka covers both languages.
  if (ka > 31) return "more than 31 letters are not supported";
  return "";
}

}  // namespace symdyn
