// Structural equality, the total order on values, and the small value queries.
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include <symdyn/atom.h>

#include "walk.h"

namespace symdyn {

using detail::as_pair;
using detail::raw_car;
using detail::raw_cdr;

namespace {

// Equality of two atoms that are not both pairs (same tag assumed).
bool equal_leaves(const Atom* x, const Atom* y, int tag) {
  switch (tag) {
    case INT:
      return static_cast<const IntAtom*>(x)->value == static_cast<const IntAtom*>(y)->value;
    case STRING: {
      auto* s = static_cast<const StringAtom*>(x);
      auto* t = static_cast<const StringAtom*>(y);
      return s->size() == t->size() && std::memcmp(s->text(), t->text(), s->size()) == 0;
    }
    case DFAA: {
      auto* a = dynamic_cast<const RefAtom*>(x);
      auto* b = dynamic_cast<const RefAtom*>(y);
      return a != nullptr && b != nullptr && a->equal_held(*b);
    }
    default:
      return false;
  }
}

// Three-way order of two atoms of which at most one is a pair, or of different tags.
int compare_leaves(const Atom* x, const Atom* y) {
  int tx = x->atom_type();
  int ty = y->atom_type();
  if (tx != ty) return tx < ty ? -1 : 1;
  if (tx == INT) {
    int32_t a = static_cast<const IntAtom*>(x)->value;
    int32_t b = static_cast<const IntAtom*>(y)->value;
    return a < b ? -1 : (b < a ? 1 : 0);
  }
  if (tx == STRING) {
    auto* s = static_cast<const StringAtom*>(x);
    auto* t = static_cast<const StringAtom*>(y);
    if (s->size() != t->size()) return s->size() < t->size() ? -1 : 1;
    int c = std::memcmp(s->text(), t->text(), s->size());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return 0;
}

// The order as a three-way comparison: less(a, b) is compare < 0 and less(b, a) is
// compare > 0, which follows from the shortlex rule by induction. Nested lists are compared
// on a heap stack of walks.
int compare(const Atom* a, const Atom* b) {
  if (a == b) return 0;
  if (!as_pair(a) || !as_pair(b)) return compare_leaves(a, b);
  struct Walk {
    const Atom* x;  // rest of the left list
    const Atom* y;  // rest of the right list
    int decided;    // result of the first deciding position, 0 while none
  };
  std::vector<Walk> walks{{a, b, 0}};
  for (;;) {
    Walk& w = walks.back();
    int result;
    if (w.x == nil.get()) {
      result = w.y == nil.get() ? w.decided : -1;
    } else if (w.y == nil.get()) {
      result = 1;
    } else {
      const Atom* ex = raw_car(w.x);
      const Atom* ey = raw_car(w.y);
      w.x = raw_cdr(w.x);
      w.y = raw_cdr(w.y);
      if (w.decided == 0 && ex != ey) {
        if (as_pair(ex) && as_pair(ey)) {
          walks.push_back({ex, ey, 0});
        } else {
          w.decided = compare_leaves(ex, ey);
        }
      }
      continue;
    }
    walks.pop_back();
    if (walks.empty()) return result;
    walks.back().decided = result;
  }
}

}  // namespace

bool equal(const UList& a, const UList& b) {
  // Tails still to compare, innermost last; a head is compared before its tail.
  std::vector<std::pair<const Atom*, const Atom*>> tails;
  const Atom* x = a.get();
  const Atom* y = b.get();
  for (;;) {
    if (x != y) {
      int tag = x->atom_type();
      if (tag != y->atom_type()) return false;
      if (tag == CONS) {
        auto* cx = static_cast<const ConsAtom*>(x);
        auto* cy = static_cast<const ConsAtom*>(y);
        tails.emplace_back(cx->cdr_.get(), cy->cdr_.get());
        x = cx->car_.get();
        y = cy->car_.get();
        continue;
      }
      if (!equal_leaves(x, y, tag)) return false;
    }
    if (tails.empty()) return true;
    std::tie(x, y) = tails.back();
    tails.pop_back();
  }
}

bool less(const UList& a, const UList& b) {
  return compare(a.get(), b.get()) < 0;
}

std::ostream& type_name(std::ostream& os, int tag) {
  static const char* const names[] = {"NIL", "FUNC", "CONS", "INT", "STRING", "INTARR", "INTEGER",
                                      "SAA", "FAA",  "DFAA", "CAA", "SGA",    "GRAPH"};
  constexpr int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
  return os << (tag >= 0 && tag < count ? names[tag] : "UNKNOWN");
}

int ref_count_of(const UList& x) {
  auto* counted = dynamic_cast<const RefAtom*>(x.get());
  return counted ? counted->refcount.load(std::memory_order_relaxed) : -1;
}

}  // namespace symdyn
