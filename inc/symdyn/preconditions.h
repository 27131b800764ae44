// The library's preconditions as questions: each function answers "" when its arguments meet
// what the named algorithm or operation requires, else one line saying what is wrong. The
// algorithms themselves stop the process on such input; a caller that must not stop (the
// Python package raises an exception, a tool writes its own error line) asks first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "atom.h"
#include "ca.h"
#include "debruijn.h"
#include "dfa.h"
#include "fa.h"
#include "fsm.h"
#include "graph.h"
#include "sgroup.h"
#include "uvector.h"

namespace symdyn {

// The automaton's own: ca_problem (ca.h), compose_problem and balanced_problem (debruijn.h).
/// Sizes within 32-bit counts and every transition within the states and symbols.
std::string sa_problem(const SA& m);
/// As `sa_problem`, and initial and final sets of capacity _n.
std::string fa_problem(const FA& m);
/// Sizes within 32-bit counts, n*k matrix entries that are states, an initial state when there
/// are states, a final set of capacity _n.
std::string dfa_problem(const DFA& d);
/// Successor and label lists that match the vertex count, edges between vertices.
std::string graph_problem(const Graph& g);
/// The problem of the machine held by an SA, FA or DFA value; "" for other values.
std::string machine_problem(const UList& value);

/// `orbit_ca` of `config` for `steps`: nothing is read for an empty orbit; else the CA must
/// pass `ca_problem`, the (steps+1)*n cells fit in 31 bits, and when a step is taken every cell
/// must be a state 0 .. k-1.
std::string orbit_problem(const CA& ca, const uvector& config, int32_t steps);
/// `transient_periodic_ca`: a 2-state CA, and when a step is taken cells 0 or 1 and a valid CA.
std::string transient_periodic_problem(const CA& ca, const uvector& config, int32_t bound);
/// `classify_ca`: a valid CA whose pair automaton (when it is built) has countable states.
std::string classify_problem(const CA& ca);
/// A pair automaton on `states` states: n(n+1)/2 within 31 bits. `caller` names the builder.
std::string pair_count_problem(uint64_t states, const char* caller);
/// `product` of two semiautomata: n_a * n_b within 31 bits.
std::string product_problem(const SA& a, const SA& b);
/// `dfa_product` and `left_quotient`: b has every letter of a.
std::string dfa_letters_problem(const DFA& a, const DFA& b);
/// `synchronize_fischer` (as `synchronizeSA` calls it): the pair automaton of a machine with
/// states and at most 31 letters must have countable states.
std::string synchronize_problem(const SA& m);
/// The 1-based states given to `op` (imageSA, traceSA) must be states 1 .. n.
std::string start_states_problem(const uvector& states, uint32_t n, const char* op);
/// Every letter of `word` given to `op` must be one of the k symbols a, b, ...; bytes that are
/// not printable ASCII are shown as `\xNN`.
std::string word_problem(const std::string& word, uint32_t k, const char* op);
/// Every symbol of a word given to `op` as 1-based numbers must be one of 1 .. k.
std::string symbols_problem(const std::vector<int64_t>& symbols, uint32_t k, const char* op);
/// "WHAT: TEXT is out of range (from LO to HI)": a number argument outside its bounds, as the
/// commands' options and the Python package's arguments report it.
std::string number_range_problem(const std::string& what, const std::string& text, int64_t lo,
                                 int64_t hi);
/// "NAME: not a value file (expected SA, FA, DFA or CA)" unless `value` (read from NAME) is one
/// of those; also refuses an SA or FA whose sizes would ask for far more memory than a file
/// backs (more than 2^20 states, or states times letters past 2^22).
std::string value_file_problem(const UList& value, const std::string& name);
/// Two machines compared by their languages (includes, equivalent): the same number of
/// letters, at most 31. `a` and `b` name them.
std::string shared_alphabet_problem(uint32_t ka, uint32_t kb, const std::string& a,
                                    const std::string& b);
// The generator table of `SGroupBuilder`: generator_table_problem in sgroup.h.

}  // namespace symdyn
