// Internal helpers of the value model: walking lists on borrowed atoms (no count traffic) and
// the iterative tree map shared by copy, rebuild and leaf substitution.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include <symdyn/atom.h>

namespace symdyn::detail {

/// The pair behind `a`, or nullptr when `a` is not a pair.
inline const ConsAtom* as_pair(const Atom* a) {
  return a->atom_type() == CONS ? static_cast<const ConsAtom*>(a) : nullptr;
}

/// Head of a pair, nil for every other atom (what the `car` slot answers), borrowed.
inline const Atom* raw_car(const Atom* a) {
  const ConsAtom* c = as_pair(a);
  return c ? c->car_.get() : nil_atom;
}

/// Tail of a pair, nil for every other atom, borrowed.
inline const Atom* raw_cdr(const Atom* a) {
  const ConsAtom* c = as_pair(a);
  return c ? c->cdr_.get() : nil_atom;
}

/// Head of a pair, nil for every other atom, as the handle stored in the cell.
inline const UList& head_of(const Atom* a) {
  const ConsAtom* c = as_pair(a);
  return c ? c->car_ : nil;
}

/// Rebuilds the tree `root` with every non-pair node (elements, nested elements and final
/// tails alike) replaced by `leaf(node)`. The order is that of the recursion
/// map(pair) = cons(map(head), map(tail)): leaves are visited left to right, head before
/// tail, and each new pair is made after both its parts. Stack depth stays constant; the
/// nesting of heads lives in heap vectors.
template <class Leaf>
UList map_tree(const Atom* root, Leaf&& leaf) {
  if (!as_pair(root)) return leaf(root);
  struct Frame {
    const Atom* cursor;  // the rest of this list still to visit
    std::size_t base;    // where this list's mapped elements start in `mapped`
  };
  std::vector<Frame> frames{{root, 0}};
  std::vector<UList> mapped;
  // A leaf that throws (a cancelled walk) leaves the lists mapped so far; long ones are
  // dropped on a helper thread.
  struct Aside {
    std::vector<UList>& mapped;
    ~Aside() {
      if (mapped.size() >= (1 << 14)) release_aside(std::move(mapped));
    }
  } aside{mapped};
  for (;;) {
    Frame& frame = frames.back();
    if (const ConsAtom* cell = as_pair(frame.cursor)) {
      frame.cursor = cell->cdr_.get();
      const Atom* head = cell->car_.get();
      if (as_pair(head)) {
        frames.push_back({head, mapped.size()});
      } else {
        mapped.push_back(leaf(head));
      }
      continue;
    }
    UList list = leaf(frame.cursor);
    for (std::size_t i = mapped.size(); i > frame.base; --i) {
      list = cons(std::move(mapped[i - 1]), std::move(list));
    }
    mapped.erase(mapped.begin() + static_cast<std::ptrdiff_t>(frame.base), mapped.end());
    frames.pop_back();
    if (frames.empty()) return list;
    mapped.push_back(std::move(list));
  }
}

}  // namespace symdyn::detail
