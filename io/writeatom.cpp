#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include <symdyn/diagnostics.h>
#include <symdyn/ioatom.h>
#include <symdyn/values.h>

namespace symdyn {

namespace {

// An output buffer over a file descriptor. The standard file streams cannot choose the mode
// of a file they create, and value files are created 0664. The stream is private to one
// write_atom call, so the flush after every line only marks the text as complete: the data
// goes out when the buffer fills and at `finish`, before the call returns, instead of one
// system call per line.
class FdOutBuf : public std::streambuf {
 public:
  explicit FdOutBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  FdOutBuf(const FdOutBuf&) = delete;
  FdOutBuf& operator=(const FdOutBuf&) = delete;

  /// Writes out what is buffered; false when some write failed.
  bool finish() { return drain(); }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return failed_ ? -1 : 0; }

 private:
  bool drain() {
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0 && !failed_) {
      const ssize_t written = ::write(fd_, p, left);
      if (written < 0) {
        if (errno == EINTR) continue;
        failed_ = true;
        break;
      }
      p += written;
      left -= static_cast<size_t>(written);
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return !failed_;
  }

  int fd_;
  bool failed_ = false;
  char buffer_[1 << 16];
};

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

  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) {
    std::cerr << "write_atom:  cannot open " << name << std::endl;
    return UList();
  }
  bool written = true;
  {
    FdOutBuf buffer(fd);
    std::ostream out(&buffer);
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
    written = buffer.finish() && out.good();
  }
  if (::close(fd) != 0) written = false;
  if (!written) print_error("write_atom: cannot write " + name);
  return UList();
}

}  // namespace symdyn
