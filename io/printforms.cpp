/*
 * Prints machines, rules and graphs as bracketed one-line forms such as `SA[ n, k, ...]`. Entries
 * that index states, symbols or vertices are stored from 0 and printed from 1, so the printers
 * pass them through `shifted` with an offset of 1, while counts go out unchanged. Lists go through
 * `print_seq` or `print_transitions`, which share the same opening, separating and closing marks.
 */
#include <algorithm>

#include <symdyn/printforms.h>

namespace symdyn {

namespace {

// Widened so that an offset never overflows a 32-bit entry.
int64_t shifted(int32_t x, int32_t offset) {
  // The cast comes before the addition: 2147483647 with offset 1 prints as 2147483648.
  return static_cast<int64_t>(x) + offset;
}

void print_transitions(std::ostream& os, const std::vector<Transition>& ts) {
  os << seq_open;
  for (size_t i = 0; i < ts.size(); ++i) {
    if (i > 0) os << seq_sep;
    os << seq_open << shifted(ts[i].source, 1) << ',' << shifted(ts[i].symbol, 1) << ','
       << shifted(ts[i].target, 1) << seq_close;
  }
  os << seq_close;
}

}  // namespace

std::ostream& print_seq(std::ostream& os, const int32_t* elements, size_t count, int32_t offset) {
  os << seq_open;
  // With a count of 0 the pointer is never read and only the two marks are written.
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) os << seq_sep;
    os << shifted(elements[i], offset);
  }
  return os << seq_close;
}

std::ostream& print_seq(std::ostream& os, const uvector& elements, int32_t offset) {
  return print_seq(os, elements.data(), elements.size(), offset);
}

std::ostream& print_sa(std::ostream& os, const SA& m) {
  os << "SA[ " << m._n << ", " << m._k << ", ";
  print_transitions(os, m.transitions);
  return os << "]";
}

std::ostream& print_fa(std::ostream& os, const FA& m) {
  os << "FA[ " << m._n << ", " << m._k << ", ";
  print_transitions(os, m.transitions);
  os << ", ";
  print_seq(os, m.initials.members(), 1);
  os << ", ";
  print_seq(os, m.finals.members(), 1);
  return os << "]";
}

std::ostream& print_dfa(std::ostream& os, const DFA& m) {
  os << "DFA[ " << m._n << ", " << m._k << ", ";
  const size_t n = m._n;
  const size_t k = m._k;
  os << seq_open;
  // A matrix without entries is "()" even when it has letters; rows are read only as far as
  // the matrix reaches, so a machine whose matrix is short never reads past it.
  if (n > 0 && m.trmat.size() >= n * k) {
    for (size_t a = 0; a < k; ++a) {
      if (a > 0) os << seq_sep;
      // Row a starts at entry a * n: with n = 3, letter 1 covers entries 3 to 5.
      print_seq(os, m.trmat.data() + a * n, n, 1);
    }
  }
  os << seq_close << ", " << shifted(m.initial, 1) << ", ";
  print_seq(os, m.finst.members(), 1);
  return os << "]";
}

std::ostream& print_ca(std::ostream& os, const CA& ca) {
  return os << "CA[ " << ca.rule << ", " << ca.width << ", " << ca.k << "]";
}

std::ostream& print_graph(std::ostream& os, const Graph& g) {
  os << "Graph[" << g.nvertices << ", " << g.nedges << ", 4, " << seq_open;
  // The shorter of the two lengths bounds the loop, so a vertex count larger than `succ` reads
  // nothing beyond it.
  const size_t n = std::min<size_t>(g.nvertices, g.succ.size());
  for (size_t u = 0; u < n; ++u) {
    if (u > 0) os << seq_sep;
    print_seq(os, g.succ[u], 1);
  }
  return os << seq_close << "]";
}

}  // namespace symdyn
