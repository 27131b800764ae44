// The packed engine's inner loops, written once and compiled once per instruction set: each
// of the kernel files includes this header inside a namespace of its own, after choosing its
// target, and fills a PackedKernelTable from it. Nothing here may call a function defined
// outside this header (not even the standard library's inline ones): an out-of-line copy of
// such a function built for a wider target could be the one the linker keeps.
//
// Include after <cstddef>, <cstdint>, <utility> and "packeddispatch.h", inside the kernel
// namespace.

// ---- width 3: a fixed formula per rule ----

// The rule's algebraic normal form: the XOR of the monomials in l, c, r whose coefficient
// is 1. Fewer operations than the selection tree for the linear and near-linear rules.
constexpr unsigned anf_of(unsigned rule) {
  unsigned a = rule & 255;
  for (unsigned step = 1; step < 8; step <<= 1) {
    for (unsigned m = 0; m < 8; ++m) {
      if ((m & step) != 0) a ^= ((a >> (m ^ step)) & 1) << m;
    }
  }
  return a;
}

constexpr int anf_cost(unsigned anf) {
  int terms = 0;
  int ands = 0;
  for (unsigned m = 0; m < 8; ++m) {
    if ((anf >> m & 1) == 0) continue;
    ++terms;
    ands += (m == 3 || m == 5 || m == 6) ? 1 : (m == 7 ? 2 : 0);
  }
  return terms + ands;
}

// A function of two cells by its 4-entry table (entry 2a + b), in at most two operations.
template <unsigned Table>
inline uint64_t formula2(uint64_t a, uint64_t b) {
  constexpr unsigned t = Table & 15;
  if constexpr (t == 0) return 0;
  if constexpr (t == 1) return ~(a | b);
  if constexpr (t == 2) return ~a & b;
  if constexpr (t == 3) return ~a;
  if constexpr (t == 4) return a & ~b;
  if constexpr (t == 5) return ~b;
  if constexpr (t == 6) return a ^ b;
  if constexpr (t == 7) return ~(a & b);
  if constexpr (t == 8) return a & b;
  if constexpr (t == 9) return ~(a ^ b);
  if constexpr (t == 10) return b;
  if constexpr (t == 11) return ~a | b;
  if constexpr (t == 12) return a;
  if constexpr (t == 13) return a | ~b;
  if constexpr (t == 14) return a | b;
  if constexpr (t == 15) return ~uint64_t{0};
}

template <unsigned Rule>
inline uint64_t formula3(uint64_t l, uint64_t c, uint64_t r) {
  constexpr unsigned anf = anf_of(Rule);
  constexpr unsigned l0 = Rule & 15;  // the table of (c, r) when l is 0
  constexpr unsigned l1 = Rule >> 4 & 15;
  if constexpr (l0 == l1) {
    return formula2<l0>(c, r);
  } else if constexpr (l1 == (~l0 & 15)) {
    return l ^ formula2<l0>(c, r);  // rules 30, 90, 150 and their kin
  } else if constexpr (anf_cost(anf) <= 6) {
    // Monomial m has bit 2 for l, bit 1 for c, bit 0 for r.
    uint64_t v = (anf & 1) != 0 ? ~uint64_t{0} : 0;
    if constexpr ((anf >> 1 & 1) != 0) v ^= r;
    if constexpr ((anf >> 2 & 1) != 0) v ^= c;
    if constexpr ((anf >> 3 & 1) != 0) v ^= c & r;
    if constexpr ((anf >> 4 & 1) != 0) v ^= l;
    if constexpr ((anf >> 5 & 1) != 0) v ^= l & r;
    if constexpr ((anf >> 6 & 1) != 0) v ^= l & c;
    if constexpr ((anf >> 7 & 1) != 0) v ^= l & c & r;
    return v;
  } else {
    constexpr auto bit = [](unsigned d) { return (Rule >> d & 1) != 0 ? ~uint64_t{0} : 0; };
    const auto pick = [](uint64_t s, uint64_t one, uint64_t zero) {
      return zero ^ (s & (one ^ zero));
    };
    const uint64_t l0 = pick(c, pick(r, bit(3), bit(2)), pick(r, bit(1), bit(0)));
    const uint64_t l1 = pick(c, pick(r, bit(7), bit(6)), pick(r, bit(5), bit(4)));
    return pick(l, l1, l0);
  }
}

template <unsigned Rule>
void apply3(const uint64_t* x, uint64_t* y, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const uint64_t c = x[i];
    const uint64_t l = (c << 1) | (x[i - 1] >> 63);  // bit j: cell j-1
    const uint64_t r = (c >> 1) | (x[i + 1] << 63);  // bit j: cell j+1
    y[i] = formula3<Rule>(l, c, r);
  }
}

// ---- wider rules: one block of a selection-tree program ----

void program_block(const ProgramBlock& p) {
  const std::size_t m = p.count;
  const std::size_t block = p.block;
  uint64_t* reg = p.registers;
  for (uint32_t v = 0; v < p.inputs; ++v) {
    uint64_t* r = reg + v * block;
    const uint64_t* x = p.rows[v] + p.base;
    const int o = p.shifts[v];
    if (o == 0) {
      for (std::size_t i = 0; i < m; ++i) r[i] = x[i];
    } else if (o > 0) {
      for (std::size_t i = 0; i < m; ++i) r[i] = (x[i] >> o) | (x[i + 1] << (64 - o));
    } else {
      for (std::size_t i = 0; i < m; ++i) r[i] = (x[i] << -o) | (x[i - 1] >> (64 + o));
    }
  }
  uint64_t* d = reg + p.inputs * block;
  for (std::size_t k = 0; k < p.code_size; ++k) {
    const ProgramInstr& in = p.code[k];
    const uint64_t* a = reg + in.a * block;
    const uint64_t* b = reg + in.b * block;
    const uint64_t* s = reg + in.s * block;
    switch (in.op) {
      case kProgramAnd:
        for (std::size_t i = 0; i < m; ++i) d[i] = a[i] & b[i];
        break;
      case kProgramOr:
        for (std::size_t i = 0; i < m; ++i) d[i] = a[i] | b[i];
        break;
      case kProgramXor:
        for (std::size_t i = 0; i < m; ++i) d[i] = a[i] ^ b[i];
        break;
      case kProgramAndNot:
        for (std::size_t i = 0; i < m; ++i) d[i] = a[i] & ~b[i];
        break;
      case kProgramOrNot:
        for (std::size_t i = 0; i < m; ++i) d[i] = a[i] | ~b[i];
        break;
      case kProgramNot:
        for (std::size_t i = 0; i < m; ++i) d[i] = ~a[i];
        break;
      default:
        for (std::size_t i = 0; i < m; ++i) d[i] = b[i] ^ (s[i] & (a[i] ^ b[i]));
        break;
    }
    d += block;
  }
  for (std::size_t q = 0; q < p.output_count; ++q) {
    const int o = p.outputs[q];
    uint64_t* y = p.out[q] + p.base;
    if (o < 0) {
      const uint64_t fill = o == kProgramConst1 ? ~uint64_t{0} : 0;
      for (std::size_t i = 0; i < m; ++i) y[i] = fill;
    } else {
      const uint64_t* r = reg + static_cast<std::size_t>(o) * block;
      for (std::size_t i = 0; i < m; ++i) y[i] = r[i];
    }
  }
}

template <std::size_t... I>
constexpr PackedKernelTable make_table(std::index_sequence<I...>) {
  return {{&apply3<static_cast<unsigned>(I)>...}, &program_block};
}
