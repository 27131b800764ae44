// Readers and writers of the explicit NFA form and of the arc-list form of acceptors.
#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/fa.h>
#include <symdyn/langformats.h>

namespace symdyn {

namespace {

// Converts acceptors between the in-memory machine and two line-based text forms. Both readers
// split lines into tokens, number the states as their names appear, collect transitions, and build
// the machine only at the end, so a reported syntax error leaves the caller's machine as it was.
// They answer false with a message naming the line. One reader delays decoding symbols until the
// whole input is known, the other decodes labels line by line. The writers produce text that the
// matching reader accepts, though state numbers may change.
constexpr int32_t kMaxLetterNumber = 65535;

std::vector<std::string> tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

bool is_number(const std::string& t) {
  // Nine digits stay below 2^31, so the later calls of stoi cannot overflow.
  return !t.empty() && t.size() <= 9 &&
         std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_letter(const std::string& t) {
  return t.size() == 1 && t[0] >= 'a' && t[0] <= 'z';
}

// States named by tokens, numbered in order of first appearance.
class StateNames {
 public:
  int32_t operator()(const std::string& name) {
    // The size is taken before the insertion, so a new name gets the next free number: the first
    // is 0, the second 1. For a known name nothing is inserted and its old number is returned.
    const auto [it, added] = numbers_.emplace(name, static_cast<int32_t>(numbers_.size()));
    if (added) charge_.add(name.size() + 48);
    return it->second;
  }
  int32_t size() const { return static_cast<int32_t>(numbers_.size()); }

 private:
  std::unordered_map<std::string, int32_t> numbers_;
  MemoryCharge charge_;
};

// The machine of the collected parts; letters up to the largest used, at least one.
void assemble(int32_t n, std::vector<Transition>& trans, const std::vector<int32_t>& initials,
              const std::vector<int32_t>& finals, FA& M) {
  // Starting at 1 gives a machine without transitions one letter.
  int32_t k = 1;
  for (const Transition& t : trans) k = std::max(k, t.symbol + 1);
  M.assign(static_cast<uint32_t>(n), static_cast<uint32_t>(k), trans, IntSet(n), IntSet(n), 2, 2, 2,
           2, UList());
  for (const int32_t p : initials) M.initials.insert(p);
  for (const int32_t p : finals) M.finals.insert(p);
}

}  // namespace

// Reads one explicit NFA. Key lines and transitions may come in any order after the section line,
// and repeated %Initial, %Final and %Epsilon lines add up.
bool read_mata(std::istream& in, FA& M, std::string& error) {
  StateNames states;
  std::vector<int32_t> initials, finals;
  // The symbol stays text here, since whether it is a letter or a number depends on the other
  // symbols. The line is kept for errors found after reading.
  struct Raw {
    int32_t source;
    std::string symbol;
    int32_t target;
    int32_t line;
  };
  std::vector<Raw> raw;
  std::vector<std::string> epsilon;
  bool section = false;
  int32_t number = 0;
  auto fail = [&](int32_t line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  };
  std::string line;
  while (std::getline(in, line)) {
    // A joined line is reported under the number of its first physical line, while number goes on
    // counting them all.
    const int32_t first = ++number;
    while (!line.empty() && line.back() == '\\') {
      line.pop_back();
      std::string more;
      if (!std::getline(in, more)) break;
      ++number;
      // The blank keeps the last token of one line from merging with the first of the next.
      line += " " + more;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> t = tokens(line);
    if (t.empty() || t[0][0] == '#') continue;
    if (t[0][0] == '@') {
      if (section) return fail(first, "a second automaton (" + t[0] + "); one per file");
      if (t[0] != "@NFA-explicit") {
        return fail(first, "section " + t[0] + " is not an explicit NFA (@NFA-explicit)");
      }
      section = true;
      continue;
    }
    if (!section) return fail(first, "expected the section line @NFA-explicit");
    if (t[0][0] == '%') {
      if (t[0] == "%Initial" || t[0] == "%Final") {
        for (size_t i = 1; i < t.size(); ++i)
          (t[0] == "%Initial" ? initials : finals).push_back(states(t[i]));
      } else if (t[0] == "%Epsilon") {
        epsilon.insert(epsilon.end(), t.begin() + 1, t.end());
      } else if (t[0].rfind("%Alphabet", 0) != 0) {
        return fail(first, "unknown key " + t[0]);
      }
      continue;
    }
    if (t.size() != 3) return fail(first, "expected SOURCE SYMBOL TARGET");
    const int32_t p = states(t[0]);
    raw.push_back(Raw{p, t[1], states(t[2]), first});
    if (raw.size() % 4096 == 0) check_cancel();
  }
  if (in.bad()) return fail(number, "cannot read");
  if (!section) return fail(std::max(number, 1), "expected the section line @NFA-explicit");
  memory_check(raw.size() * sizeof(Transition) * 3);
  // This is asked only after the whole input is read, so an %Epsilon line also covers transitions
  // above it.
  auto is_eps = [&](const std::string& s) {
    return std::find(epsilon.begin(), epsilon.end(), s) != epsilon.end();
  };
  // Epsilon symbols are left out of this vote, so a numeric epsilon can stand beside letters a to
  // z.
  bool letters = true, numbers = true;
  for (const Raw& r : raw) {
    if (is_eps(r.symbol)) continue;
    letters = letters && is_letter(r.symbol);
    numbers = numbers && is_number(r.symbol);
  }
  std::vector<Transition> trans;
  trans.reserve(raw.size());
  for (const Raw& r : raw) {
    int32_t a = EPSILON;
    if (!is_eps(r.symbol)) {
      if (letters) {
        // Letters count from 'a' as 0, so c is 2, whereas numbers are taken as they are, so 3 is
        // 3.
        a = r.symbol[0] - 'a';
      } else if (numbers) {
        a = std::stoi(r.symbol);
        if (a > kMaxLetterNumber) {
          return fail(r.line, "symbol " + r.symbol + " is past the largest letter number " +
                                  std::to_string(kMaxLetterNumber));
        }
      } else {
        return fail(r.line,
                    "symbol " + r.symbol + ": symbols must be all letters a-z or all numbers");
      }
    }
    trans.push_back(Transition{r.source, a, r.target});
  }
  assemble(states.size(), trans, initials, finals, M);
  return true;
}

// Writes states as q and their number, and symbols as numbers. A state that is neither initial nor
// final and has no transitions does not appear in the text, so reading it back gives a machine
// without it.
void write_mata(std::ostream& out, const FA& M) {
  out << "@NFA-explicit\n%Alphabet-auto\n%Initial";
  for (const int32_t p : M.initials) out << " q" << p;
  out << "\n%Final";
  for (const int32_t p : M.finals) out << " q" << p;
  out << "\n";
  // Epsilon is written as the first number past the alphabet: with letters 0 and 1 it is 2, which
  // no real letter uses.
  if (!M.isEpsFree()) out << "%Epsilon " << M.numSymbols() << "\n";
  for (const Transition& t : M.transitions) {
    out << 'q' << t.source << ' '
        << (t.symbol == EPSILON ? static_cast<int64_t>(M.numSymbols()) : t.symbol) << " q"
        << t.target << '\n';
  }
}

// Reads arcs and final states, one per line. Weights are accepted and ignored. State numbers serve
// only as names, so they may have gaps, and states are renumbered in order of appearance.
bool read_att(std::istream& in, FA& M, std::string& error) {
  StateNames states;
  std::vector<int32_t> initials, finals;
  std::vector<Transition> trans;
  int32_t number = 0, first_source = -1;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  std::string line;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> t = tokens(line);
    if (t.empty() || t[0][0] == '#') continue;
    if (t.size() > 4) return fail("expected SRC DST LABEL [WEIGHT] or STATE [WEIGHT]");
    // Lines of one or two tokens name a final state and perhaps a weight, so only their first
    // token must be a state number; arcs have two.
    for (size_t i = 0; i < (t.size() <= 2 ? 1u : 2u); ++i)
      if (!is_number(t[i])) return fail("state " + t[i] + " is not a number");
    if (t.size() <= 2) {
      finals.push_back(states(t[0]));
      continue;
    }
    const std::string& label = t[2];
    int32_t a;
    // Label 0 means epsilon, which shifts the numeric labels by one: 1 is symbol 0, the same as
    // the letter a.
    if (label == "<eps>" || label == "0") {
      a = EPSILON;
    } else if (is_letter(label)) {
      a = label[0] - 'a';
    } else if (is_number(label) && std::stoi(label) <= kMaxLetterNumber + 1) {
      a = std::stoi(label) - 1;
    } else {
      return fail("label " + label + " is neither a number up to " +
                  std::to_string(kMaxLetterNumber + 1) + ", a letter a-z nor <eps>");
    }
    const int32_t p = states(t[0]);
    // No arc is stored yet only at the first one, whose source decides the initial state.
    if (trans.empty()) first_source = p;
    trans.push_back(Transition{p, a, states(t[1])});
    if (trans.size() % 4096 == 0) check_cancel();
  }
  if (in.bad()) return fail("cannot read");
  // The source of the first arc is the initial state; without arcs, the first final state.
  if (first_source >= 0) {
    initials.push_back(first_source);
  } else if (!finals.empty()) {
    initials.push_back(finals[0]);
  }
  assemble(states.size(), trans, initials, finals, M);
  return true;
}

// Writes the form read by read_att, where the initial state is known only as the source of the
// first arc. The numbering and the order of lines below serve to keep that true.
void write_att(std::ostream& out, const FA& M) {
  const int32_t n = static_cast<int32_t>(M.numStates());
  std::vector<std::vector<const Transition*>> from(n);
  // The arcs are grouped by source as pointers into M.transitions, in their original order.
  for (const Transition& t : M.transitions) from[t.source].push_back(&t);
  auto label = [](int32_t a) { return a == EPSILON ? 0 : a + 1; };
  if (M.initials.empty()) return;
  const int32_t init = M.initials[0];
  // With no arc from the only initial state, the language is the empty word or nothing. Arcs of
  // other states must not be written, as the first of them would make its source the initial
  // state.
  if (M.initials.size() == 1 && from[init].empty()) {
    if (M.finals.contains(init)) out << "0\n";
    return;
  }
  // State numbers as written: a new start when needed, then the initial state, then the rest.
  const bool fresh = M.initials.size() > 1;
  std::vector<int32_t> number(n, -1), order;
  // With several initial states, 0 is kept for the new start and old state p becomes p + 1.
  // Initial states 2 and 5 then give the epsilon arcs 0 3 0 and 0 6 0 at the top.
  int32_t next = fresh ? 1 : 0;
  if (!fresh) {
    // A single initial state takes number 0 and heads the order, so its arcs come out first.
    number[init] = next++;
    order.push_back(init);
  }
  for (int32_t p = 0; p < n; ++p) {
    if (number[p] < 0) {
      number[p] = next++;
      order.push_back(p);
    }
  }
  if (fresh)
    for (const int32_t p : M.initials) out << "0 " << number[p] << " 0\n";
  for (const int32_t p : order)
    for (const Transition* t : from[p])
      out << number[p] << ' ' << number[t->target] << ' ' << label(t->symbol) << '\n';
  for (const int32_t p : order)
    if (M.finals.contains(p)) out << number[p] << '\n';
}

}  // namespace symdyn
