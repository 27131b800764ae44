// The core value classes and the handle's out-of-line operations.
#include <cstdlib>
#include <ostream>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>

#include "walk.h"

namespace symdyn {

using detail::as_pair;

Atom::~Atom() = default;
Atom* Atom::release() {
  return nullptr;
}
Atom* Atom::retain() {
  return nullptr;
}
Atom* Atom::copy() const {
  return nullptr;
}
UList Atom::car() const {
  return UList();
}
UList Atom::cdr() const {
  return UList();
}
std::ostream& Atom::print_tail(std::ostream& os) const {
  return os << " . ";
}
std::ostream& Atom::print(std::ostream& os) const {
  return os << "*** printing Atom";
}
UList Atom::rebuild(RebuildContext) const {
  return UList();
}
UList Atom::apply() {
  return UList();
}
UList Atom::apply(UList) {
  return UList();
}
UList Atom::apply(UList, UList) {
  return UList();
}
UList Atom::apply(UList, UList, UList) {
  return UList();
}

Atom* RefAtom::release() {
  return drop_reference() ? this : nullptr;
}
Atom* RefAtom::retain() {
  refcount.fetch_add(1, std::memory_order_relaxed);
  return this;
}
UList RefAtom::new_reference() const {
  return UList(const_cast<RefAtom*>(this)->retain());
}
bool RefAtom::equal_held(const RefAtom&) const {
  return false;
}

Atom* NilAtom::copy() const {
  return const_cast<NilAtom*>(this);
}
UList NilAtom::rebuild(RebuildContext) const {
  return UList();
}

Atom* IntAtom::release() {
  if (drop_reference()) value_pool.put(this);
  return nullptr;
}
UList IntAtom::rebuild(RebuildContext) const {
  return UList(const_cast<IntAtom*>(this)->retain());
}

UList StringAtom::rebuild(RebuildContext) const {
  return new_reference();
}

namespace {

// A dead cell's refcount records which part of it is being released while it waits on the
// stack of pending cells.
constexpr int32_t head_pending = 0;
constexpr int32_t tail_pending = -1;

// The stack of pending dead cells, kept in the cells themselves. The top `window` cells sit in
// a ring and each cell's emptied head links to the cell `window` places below it, so the run
// of pops that ends a long list (all its cells go back to the pool there, last cell first)
// prefetches the cells ahead instead of waiting for one cache miss per cell.
class DeadCells {
 public:
  bool empty() const { return count_ == 0; }
  ConsAtom* top() const { return ring_[top_]; }
  // `cell`'s head must already be taken.
  void push(ConsAtom* cell) {
    std::size_t slot = (top_ + 1) & (window - 1);
    cell->car_ = UList(static_cast<Atom*>(ring_[slot]));
    ring_[slot] = cell;
    top_ = slot;
    ++count_;
  }
  ConsAtom* pop() {
    ConsAtom* cell = ring_[top_];
    auto* entering = static_cast<ConsAtom*>(cell->car_.take());
    ring_[top_] = entering;
    top_ = (top_ - 1) & (window - 1);
    if (entering != nullptr) __builtin_prefetch(entering, 1);
    --count_;
    return cell;
  }

 private:
  static constexpr std::size_t window = 32;
  static_assert((window & (window - 1)) == 0, "the ring index wraps by masking");
  ConsAtom* ring_[window] = {};
  std::size_t top_ = 0;
  std::size_t count_ = 0;
};

// Releases the cell `first`, whose count has reached 0, exactly as the recursion
// "release head, release tail, return the cell" would, but with the pending cells kept in the
// dead cells themselves instead of on the call stack.
void release_dead_cells(ConsAtom* first) {
  DeadCells pending;
  ConsAtom* start = first;
  Atom* drop = nullptr;
  for (;;) {
    if (start != nullptr) {
      drop = start->car_.take();
      start->refcount.store(head_pending, std::memory_order_relaxed);
      pending.push(start);
      start = nullptr;
    }
    if (drop->atom_type() == CONS) {
      auto* cell = static_cast<ConsAtom*>(drop);
      if (cell->drop_reference()) {
        start = cell;
        continue;
      }
    } else if (Atom* dead = drop->release()) {
      delete dead;
    }
    for (;;) {
      if (pending.empty()) return;
      ConsAtom* top = pending.top();
      if (top->refcount.load(std::memory_order_relaxed) == head_pending) {
        top->refcount.store(tail_pending, std::memory_order_relaxed);
        drop = top->cdr_.take();
        break;
      }
      value_pool.put(pending.pop());
    }
  }
}

// Prints the pair `first` as `print` (as_tail false) or `print_tail` (as_tail true) would,
// keeping the unfinished lists on a heap stack.
void print_pairs(std::ostream& os, const ConsAtom* first, bool as_tail) {
  std::vector<const Atom*> pending;  // tails still to print; nullptr stands for a ")"
  const Atom* x = first;
  bool tail_mode = as_tail;
  for (;;) {
    if (const ConsAtom* cell = as_pair(x)) {
      if (tail_mode) {
        os << ", ";
      } else {
        os << '(';
        pending.push_back(nullptr);
      }
      pending.push_back(cell->cdr_.get());
      x = cell->car_.get();
      tail_mode = false;
      continue;
    }
    if (tail_mode) {
      x->print_tail(os);
    } else {
      x->print(os);
    }
    for (;;) {
      if (pending.empty()) return;
      const Atom* next = pending.back();
      pending.pop_back();
      if (next != nullptr) {
        x = next;
        tail_mode = true;
        break;
      }
      os << ')';
    }
  }
}

UList adopt_copy(const Atom* a) {
  Atom* fresh = a->copy();
  return fresh ? UList(fresh) : UList();
}

}  // namespace

Atom* ConsAtom::release() {
  if (drop_reference()) release_dead_cells(this);
  return nullptr;
}

Atom* ConsAtom::copy() const {
  return detail::map_tree(this, adopt_copy).take();
}

std::ostream& ConsAtom::print_tail(std::ostream& os) const {
  print_pairs(os, this, true);
  return os;
}

std::ostream& ConsAtom::print(std::ostream& os) const {
  print_pairs(os, this, false);
  return os;
}

UList ConsAtom::rebuild(RebuildContext context) const {
  return detail::map_tree(this, [context](const Atom* leaf) { return leaf->rebuild(context); });
}

UList::UList(int32_t value) : p_(new IntAtom(value)) {}
UList::UList(const char* text) : p_(new StringAtom(text)) {}
UList::UList(const std::string& text) : p_(new StringAtom(text.c_str())) {}

UList UList::car() const {
  return p_->car();
}
UList UList::cdr() const {
  return p_->cdr();
}

UList UList::advance() {
  *this = p_->cdr();
  return *this;
}

UList& UList::push_front(UList x) {
  UList cell = cons(std::move(x), std::move(*this));
  *this = std::move(cell);
  return *this;
}

UList UList::copy() const {
  return adopt_copy(p_);
}
UList UList::rebuild(RebuildContext context) const {
  return p_->rebuild(context);
}
UList UList::apply() const {
  return p_->apply();
}
UList UList::apply(UList a) const {
  return p_->apply(std::move(a));
}
UList UList::apply(UList a, UList b) const {
  return p_->apply(std::move(a), std::move(b));
}
UList UList::apply(UList a, UList b, UList c) const {
  return p_->apply(std::move(a), std::move(b), std::move(c));
}

int32_t& UList::ivalue() const {
  auto* atom = dynamic_cast<IntAtom*>(p_);
  if (atom == nullptr) {
    print_error("ivalue: wrong atom");
    std::exit(1);
  }
  return atom->value;
}

const char* UList::svalue() const {
  auto* atom = dynamic_cast<const StringAtom*>(p_);
  if (atom == nullptr) {
    print_error("svalue: wrong atom");
    std::exit(1);
  }
  return atom->text();
}

std::ostream& operator<<(std::ostream& os, const UList& x) {
  return x.get()->print(os);
}

std::string printed_form(const UList& x) {
  // The text of a huge value is charged as it grows: the budget's error, never a text that
  // takes the machine's memory.
  ChargedText text;
  std::ostream os(&text);
  os.exceptions(std::ios::badbit);
  os << x;
  return text.take();
}

}  // namespace symdyn
