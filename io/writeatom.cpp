#include <cerrno>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/diagnostics.h>
#include <symdyn/ioatom.h>
#include <symdyn/values.h>

namespace symdyn {

namespace {

// Header numbers need more room once a machine has 1000 states or more.
int header_width(uint32_t n) {
  return n >= 1000 ? 8 : 4;
}

int64_t one_based(int32_t x) {
  return static_cast<int64_t>(x) + 1;
}

// A number right-aligned in `width` characters. A number as wide as the field or wider still
// gets one blank before it: numbers are never cut, and run together they would read back as
// one (a state 1000 in a field of 4).
void field(std::ostream& os, int64_t x, int width) {
  os << ' ' << std::setw(width - 1) << x;
}

void write_transitions(std::ostream& os, const std::vector<Transition>& ts) {
  for (const Transition& t : ts) {
    field(os, one_based(t.source), 4);
    field(os, one_based(t.symbol), 4);
    field(os, one_based(t.target), 4);
    os << std::endl;
  }
}

// The line of a state set: the members in insertion order, plus 1, in fields of 4 (8 when
// the set has 1000 members or more).
void write_members(std::ostream& os, const IntSet& set) {
  const int w = set.size() > 999 ? 8 : 4;
  for (int32_t q : set.members()) field(os, one_based(q), w);
  os << std::endl;
}

void write_labels(std::ostream& os, const FSMachine& m, bool nolabels) {
  if (!nolabels && !m.labels.is_nil()) os << m.labels << std::endl;
}

void write_header(std::ostream& os, int64_t a, int64_t b, int width) {
  field(os, a, width);
  field(os, b, width);
  os << std::endl;
}

}  // namespace

std::ostream& write_sa(std::ostream& os, const SA& m, bool nolabels) {
  os << "SA" << std::endl;
  write_header(os, m._n, m._k, header_width(m._n));
  write_transitions(os, m.transitions);
  write_labels(os, m, nolabels);
  return os;
}

std::ostream& write_fa(std::ostream& os, const FA& m, bool nolabels) {
  const int w = header_width(m._n);
  os << "FA" << std::endl;
  write_header(os, m._n, m._k, w);
  write_header(os, m.numInitial(), m.numFinal(), w);
  write_members(os, m.initials);
  write_members(os, m.finals);
  write_transitions(os, m.transitions);
  write_labels(os, m, nolabels);
  return os;
}

std::ostream& write_dfa(std::ostream& os, const DFA& m, bool nolabels) {
  const int w = header_width(m._n);
  os << "DFA" << std::endl;
  write_header(os, m._n, m._k, w);
  write_header(os, one_based(m.initial), m.numFinal(), w);
  write_members(os, m.finst);
  const size_t n = m._n;
  for (size_t a = 0; a < m._k; ++a) {
    // Bounded by the matrix itself, so a machine whose matrix is short is not read past it.
    for (size_t p = 0; p < n && a * n + p < m.trmat.size(); ++p)
      field(os, one_based(m.trmat[a * n + p]), w);
    os << std::endl;
  }
  write_labels(os, m, nolabels);
  return os;
}

std::ostream& write_ca(std::ostream& os, const CA& ca) {
  os << "CA" << std::endl;
  write_header(os, ca.width, ca.k, 4);
  return os << ca.rule.get_str(10) << std::endl;
}

std::ostream& write_sg(std::ostream& os, const SGroup& sg) {
  return print_value_text(os, sg);
}

std::ostream& write_atom_raw(std::ostream& os, const UList& value, bool nolabels) {
  switch (value.atom_type()) {
    case SAA:
      return write_sa(os, sa_value(value), nolabels);
    case FAA:
      return write_fa(os, fa_value(value), nolabels);
    case DFAA:
      return write_dfa(os, dfa_value(value), nolabels);
    case CAA:
      return write_ca(os, ca_value(value));
    default:
      return os;
  }
}

WriteOutcome write_atom_file(const UList& value, const std::string& path, bool nolabels) {
  WriteOutcome outcome;
  AtomicFile file;
  if (!file.open(path, 0664)) {
    outcome.errnum = file.errnum();
    outcome.opened = false;
    outcome.unsafe = file.unsafe();
    outcome.message = "write_atom:  cannot open " + path;
    if (outcome.unsafe) outcome.message += " (" + file.error() + ")";
    return outcome;
  }
  std::ostream& out = file.stream();
  switch (value.atom_type()) {
    case SAA:
    case FAA:
    case DFAA:
    case CAA:
      write_atom_raw(out, value, nolabels);
      break;
    default:
      out << value << std::endl;
      break;
  }
  if (!file.commit()) {
    outcome.errnum = file.errnum();
    outcome.message = "write_atom: cannot write " + path + ": " + file.error();
  }
  return outcome;
}

UList write_atom(UList value, UList target) {
  std::string name;
  bool nolabels = true;
  if (target.atom_type() == STRING) {
    name = target.svalue();
  } else {
    name = target.car().svalue();
    target.advance();
    nolabels = target.car().ivalue() != 0;
  }
  const WriteOutcome outcome = write_atom_file(value, name, nolabels);
  if (!outcome.opened) {
    std::cerr << outcome.message << std::endl;
  } else if (outcome.errnum != 0) {
    print_error(outcome.message);
  }
  return UList();
}

}  // namespace symdyn
