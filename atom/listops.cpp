// List operations on values.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>
#include <symdyn/listops.h>

#include "walk.h"

namespace symdyn {

using detail::as_pair;
using detail::head_of;
using detail::nil_atom;
using detail::raw_cdr;

namespace {

// Lists made whole from a count (ranges, products, subsets) are checked against the memory
// budget before their first cell is taken: the value pool keeps the cells it hands out, so a
// list that cannot be finished must not be begun.
void check_cells(long double cells) {
  const long double bytes = cells * static_cast<long double>(ValuePool::cell_size);
  memory_check(bytes >= 1.8e19L ? UINT64_MAX : static_cast<uint64_t>(bytes));
}

// The cancellation check of the loops that make such lists, once per 4096 cells.
inline void poll(uint64_t step) {
  if ((step & 4095) == 0) check_cancel();
}

// Builds a result in input order by appending at the end: the same list that pushing on the
// front and reversing once gives, with half the cells made.
class ListBuilder {
 public:
  ListBuilder() = default;
  ListBuilder(const ListBuilder&) = delete;
  ListBuilder& operator=(const ListBuilder&) = delete;
  // A list left unfinished by an exception (a cancelled call) is dropped on a helper thread
  // when it is long, so that the exception comes through at once.
  ~ListBuilder() {
    if (length_ >= aside_length) release_aside(std::move(head_));
  }

  void push_back(UList x) {
    ++length_;
    UList cell = cons(std::move(x), UList());
    auto* last = static_cast<ConsAtom*>(cell.get());
    if (last_ == nullptr) {
      head_ = std::move(cell);
    } else {
      last_->cdr_ = std::move(cell);
    }
    last_ = last;
  }
  // Appends every element walked from `x`.
  void push_elements(const Atom* x) {
    for (; x != nil_atom; x = raw_cdr(x)) push_back(head_of(x));
  }
  UList finish() {
    last_ = nullptr;
    length_ = 0;
    return std::move(head_);
  }

 private:
  static constexpr std::size_t aside_length = 1 << 14;
  UList head_;
  ConsAtom* last_ = nullptr;
  std::size_t length_ = 0;
};

// The element handles walked from `x`, borrowed from the cells.
std::vector<const UList*> elements_of(const Atom* x) {
  std::vector<const UList*> out;
  for (; x != nil_atom; x = raw_cdr(x)) out.push_back(&head_of(x));
  return out;
}

// Moves a cursor forward by `steps` cells, stopping at nil.
const Atom* drop_cells(const Atom* x, int64_t steps) {
  for (; steps > 0 && x != nil_atom; --steps) x = raw_cdr(x);
  return x;
}

}  // namespace

UList print_line(UList x) {
  std::cout << x << std::endl;
  return UList();
}

int list_length(UList l) {
  int n = 0;
  for (const Atom* x = l.get(); x != nil_atom; x = raw_cdr(x)) ++n;
  return n;
}

UList length_value(UList l) {
  return UList(list_length(std::move(l)));
}

UList reverse_list(UList l) {
  UList out;
  for (const Atom* x = l.get(); x != nil_atom; x = raw_cdr(x))
    out = cons(head_of(x), std::move(out));
  return out;
}

UList append_lists(UList a, UList b) {
  // The cells are made from the last element of a back to the first, as in the recursion
  // cons(head, append(rest, b)).
  std::vector<const UList*> heads = elements_of(a.get());
  UList out = std::move(b);
  for (auto it = heads.rbegin(); it != heads.rend(); ++it) out = cons(**it, std::move(out));
  return out;
}

UList append_value(UList l, UList x) {
  return append_lists(std::move(l), cons(std::move(x), UList()));
}

UList push_value(UList l, UList x) {
  return cons(std::move(x), std::move(l));
}

UList int_range(int from, int to) {
  UList out;
  if (to >= from) check_cells(2.0L * (static_cast<long double>(to) - from + 1));
  try {
    for (int64_t i = to; i >= from; --i) {
      poll(static_cast<uint64_t>(i));
      out = cons(UList(static_cast<int32_t>(i)), std::move(out));
    }
  } catch (...) {
    release_aside(std::move(out));
    throw;
  }
  return out;
}

UList one_to(int n) {
  return int_range(1, n);
}

UList range_value(UList bounds) {
  if (bounds.atom_type() != CONS) return one_to(bounds.ivalue());
  int first = bounds.car().ivalue();
  UList rest = bounds.cdr();
  if (rest.is_nil()) return one_to(first);
  return int_range(first, rest.car().ivalue());
}

UList pick_elements(UList l, UList at) {
  if (l.is_nil()) return UList();
  if (at.atom_type() == INT) return head_of(drop_cells(l.get(), at.ivalue()));
  ListBuilder out;
  const Atom* cursor = l.get();
  int64_t position = 0;  // the cursor's position (positions past the end keep counting)
  for (const Atom* s = at.get(); s != nil_atom; s = raw_cdr(s)) {
    int64_t i = head_of(s).ivalue();
    if (i >= position) {
      cursor = drop_cells(cursor, i - position);
    } else {
      cursor = drop_cells(l.get(), i);
    }
    out.push_back(head_of(cursor));
    // A negative position reads the first element, so the cursor stands at 0.
    position = std::max<int64_t>(i, 0);
  }
  return out.finish();
}

UList remove_value(UList x, UList l) {
  ListBuilder out;
  for (const Atom* c = l.get(); c != nil_atom; c = raw_cdr(c)) {
    if (!equal(head_of(c), x)) out.push_back(head_of(c));
  }
  return out.finish();
}

UList unique_runs(UList l) {
  if (l.is_nil()) return UList();
  ListBuilder out;
  const Atom* c = l.get();
  const UList* reference = &head_of(c);
  out.push_back(*reference);
  for (c = raw_cdr(c); c != nil_atom; c = raw_cdr(c)) {
    if (equal(head_of(c), *reference)) continue;
    reference = &head_of(c);
    out.push_back(*reference);
  }
  return out.finish();
}

UList chunk_list(UList l, UList n) {
  int32_t count = n.ivalue();
  if (count <= 0) return UList();
  // The last chunk is filled up with nil to `count` elements: a count far past the list's
  // length makes a long list from a short one.
  uint64_t length = 0;
  for (const Atom* c = l.get(); c != nil_atom; c = raw_cdr(c)) ++length;
  const uint64_t chunks =
      (length + static_cast<uint64_t>(count) - 1) / static_cast<uint64_t>(count);
  check_cells(static_cast<long double>(chunks) * (static_cast<long double>(count) + 1));
  ListBuilder out;
  const Atom* c = l.get();
  uint64_t step = 0;
  while (c != nil_atom) {
    ListBuilder chunk;
    for (int32_t k = 0; k < count; ++k) {
      poll(++step);
      chunk.push_back(head_of(c));
      c = raw_cdr(c);
    }
    out.push_back(chunk.finish());
  }
  return out.finish();
}

UList flatten_list(UList x) {
  // The recursion flattens a pair's tail before its head and pushes leaves on the front; the
  // stack of pending handles gives the same visits.
  UList out;
  std::vector<const UList*> pending{&x};
  while (!pending.empty()) {
    const UList* u = pending.back();
    pending.pop_back();
    if (const ConsAtom* cell = as_pair(u->get())) {
      if (!cell->car_.is_nil()) pending.push_back(&cell->car_);
      if (!cell->cdr_.is_nil()) pending.push_back(&cell->cdr_);
    } else {
      out = cons(*u, std::move(out));
    }
  }
  return out;
}

UList concat_lists(UList lists) {
  ListBuilder out;
  for (const Atom* c = lists.get(); c != nil_atom; c = raw_cdr(c)) {
    const UList& e = head_of(c);
    if (e.atom_type() == CONS) {
      out.push_elements(e.get());
    } else if (!e.is_nil()) {
      out.push_back(e);
    }
  }
  return out.finish();
}

UList transpose_lists(UList rows) {
  if (rows.is_nil()) return UList();
  std::vector<const Atom*> cursors;
  for (const Atom* c = rows.get(); c != nil_atom; c = raw_cdr(c))
    cursors.push_back(head_of(c).get());
  int columns = list_length(head_of(rows.get()));
  ListBuilder out;
  for (int j = 0; j < columns; ++j) {
    ListBuilder column;
    for (const Atom*& row : cursors) {
      column.push_back(head_of(row));
      row = raw_cdr(row);
    }
    out.push_back(column.finish());
  }
  return out.finish();
}

UList cartesian_pairs(UList a, UList b) {
  if (a.is_nil() || b.is_nil()) return UList();
  std::vector<const UList*> xs = elements_of(a.get());
  std::vector<const UList*> ys = elements_of(b.get());
  check_cells(3.0L * static_cast<long double>(xs.size()) * static_cast<long double>(ys.size()));
  ListBuilder out;
  uint64_t step = 0;
  for (const UList* x : xs) {
    for (const UList* y : ys) {
      poll(++step);
      out.push_back(cons(*x, cons(*y, UList())));
    }
  }
  return out.finish();
}

UList cartesian_value(UList ab) {
  return cartesian_pairs(ab.car(), ab.cdr().car());
}

UList subsets(UList l) {
  // subsets(x . rest) = S followed by (x . s) for each s in S, where S = subsets(rest):
  // built from the last element back to the first.
  std::vector<const UList*> xs = elements_of(l.get());
  // 2^n sets, each one new pair on a shared tail, in lists rebuilt at every element: about
  // 2^(n+2) cells in all while the last list is made.
  check_cells(std::ldexp(1.0L, static_cast<int>(std::min<size_t>(xs.size(), 16000)) + 2));
  UList sets = cons(UList(), UList());
  uint64_t step = 0;
  try {
    for (auto it = xs.rbegin(); it != xs.rend(); ++it) {
      ListBuilder out;
      out.push_elements(sets.get());
      for (const Atom* s = sets.get(); s != nil_atom; s = raw_cdr(s)) {
        poll(++step);
        out.push_back(cons(**it, head_of(s)));
      }
      sets = out.finish();
    }
  } catch (...) {
    release_aside(std::move(sets));
    throw;
  }
  return sets;
}

UList merge_values(UList a, UList b) {
  ListBuilder out;
  const Atom* x = a.get();
  const Atom* y = b.get();
  while (x != nil_atom && y != nil_atom) {
    if (less(head_of(x), head_of(y))) {
      out.push_back(head_of(x));
      x = raw_cdr(x);
    } else {
      out.push_back(head_of(y));
      y = raw_cdr(y);
    }
  }
  out.push_elements(x);
  out.push_elements(y);
  return out.finish();
}

namespace {

// Sorts v[0..m) as the list sort does (alternating split into two reversed halves, sort of
// both, merge taking the second half's element on ties), using tmp[0..m) as scratch. Working
// on arrays gives the same order as the list steps without making and releasing cells at
// every level.
template <class T, class Less>
void alternating_sort(T* v, std::size_t m, T* tmp, const Less& before) {
  if (m <= 1) return;
  std::size_t even = (m + 1) / 2;
  for (std::size_t i = 0; i < m; ++i) {
    // Position i goes to the front of its half, so each half comes out reversed.
    std::size_t k = i / 2;
    if (i % 2 == 0) {
      tmp[even - 1 - k] = v[i];
    } else {
      tmp[m - 1 - k] = v[i];
    }
  }
  alternating_sort(tmp, even, v, before);
  alternating_sort(tmp + even, m - even, v + even, before);
  std::size_t a = 0, b = even, out = 0;
  while (a < even && b < m) v[out++] = before(tmp[a], tmp[b]) ? tmp[a++] : tmp[b++];
  while (a < even) v[out++] = tmp[a++];
  while (b < m) v[out++] = tmp[b++];
}

struct IntKey {
  int32_t key;
  const UList* element;
};

}  // namespace

UList sort_values(UList l) {
  if (l.is_nil() || raw_cdr(l.get()) == nil_atom) return l;
  std::vector<const UList*> elements = elements_of(l.get());
  std::size_t m = elements.size();
  bool all_ints = std::all_of(elements.begin(), elements.end(),
                              [](const UList* e) { return e->atom_type() == INT; });
  ListBuilder out;
  if (all_ints) {
    // `less` of two ints is their signed comparison: sort on the keys held in the array.
    std::vector<IntKey> keys(m), scratch(m);
    for (std::size_t i = 0; i < m; ++i) {
      keys[i] = {static_cast<const IntAtom*>(elements[i]->get())->value, elements[i]};
    }
    alternating_sort(keys.data(), m, scratch.data(),
                     [](const IntKey& x, const IntKey& y) { return x.key < y.key; });
    for (const IntKey& k : keys) out.push_back(*k.element);
  } else {
    std::vector<const UList*> scratch(m);
    alternating_sort(elements.data(), m, scratch.data(),
                     [](const UList* x, const UList* y) { return less(*x, *y); });
    for (const UList* e : elements) out.push_back(*e);
  }
  return out.finish();
}

UList map_function(UList f, UList l) {
  ListBuilder out;
  for (const Atom* c = l.get(); c != nil_atom; c = raw_cdr(c)) out.push_back(f.apply(head_of(c)));
  return out.finish();
}

LeavesCheck check_leaves(const UList& tree, std::size_t size) {
  LeavesCheck check;
  // Pairs push their tail under their head: leaves come off the stack in the order of
  // substitute_leaves' map, and a long list keeps the stack at two entries.
  std::vector<const Atom*> pending{tree.get()};
  uint64_t step = 0;
  while (!pending.empty()) {
    poll(++step);
    const Atom* a = pending.back();
    pending.pop_back();
    if (const ConsAtom* cell = as_pair(a)) {
      pending.push_back(cell->cdr_.get());
      pending.push_back(cell->car_.get());
      continue;
    }
    if (a == nil_atom) continue;
    auto* index = dynamic_cast<const IntAtom*>(a);
    if (index == nullptr) {
      check.problem = "ivalue: wrong atom";
      check.wrong_type = true;
      return check;
    }
    const int32_t i = index->value;
    if (i < 0 || static_cast<std::size_t>(i) >= size) {
      check.problem = "substitute_leaves: leaf " + std::to_string(i) + " outside the table of " +
                      std::to_string(size) + " values";
      return check;
    }
    check.used = std::max(check.used, static_cast<std::size_t>(i) + 1);
  }
  return check;
}

UList substitute_leaves(UList tree, const std::vector<UList>& table) {
  const LeavesCheck check = check_leaves(tree, table.size());
  if (!check.problem.empty()) {
    print_error(check.problem);
    std::exit(1);
  }
  uint64_t step = 0;
  return detail::map_tree(tree.get(), [&table, &step](const Atom* leaf) -> UList {
    poll(++step);
    if (leaf == nil_atom) return UList();
    return table[static_cast<std::size_t>(static_cast<const IntAtom*>(leaf)->value)];
  });
}

UList substitute_list(UList tree, UList values) {
  std::vector<UList> table;
  for (const Atom* c = values.get(); c != nil_atom; c = raw_cdr(c)) table.push_back(head_of(c));
  return substitute_leaves(std::move(tree), table);
}

UList renumber_leaves(UList tree, int n) {
  return substitute_list(std::move(tree), one_to(n));
}

}  // namespace symdyn
