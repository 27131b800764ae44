// The value model: dynamically typed, reference-counted values behind the one-pointer handle
// `UList`. Lists are chains of `ConsAtom` pairs ended by the single `nil` value.
//
// Threads: values built and used in different threads never interfere. Each thread takes its
// ints and pairs from its own `value_pool` (a cell released in another thread joins that
// thread's pool), and reference counts are atomic, so handles on one value may be copied and
// dropped in several threads at once. What is not safe is changing a value (an int through
// `ivalue`, a held machine through its accessor) while another thread reads or changes it.
//
// Long lists are handled without recursion along the tail: releasing, copying, rebuilding,
// comparing and printing a list of millions of cells runs in constant stack depth (nesting of
// heads uses explicit heap stacks), in the same order a recursive walk would take.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace symdyn {

/// Type tags answered by `atom_type`; the numbers are fixed.
enum AtomType : int {
  NIL = 0,
  FUNC = 1,
  CONS = 2,
  INT = 3,
  STRING = 4,
  INTARR = 5,
  INTEGER = 6,
  SAA = 7,
  FAA = 8,
  DFAA = 9,
  CAA = 10,
  SGA = 11,
  GRAPH = 12,
};

class UList;

/// Opaque word handed unchanged down through `rebuild`; no class of the library reads it.
using RebuildContext = void*;

/// Abstract base of every value. Code holds values through `UList`, never directly.
class Atom {
 public:
  constexpr Atom() noexcept = default;
  Atom(const Atom&) = default;
  Atom& operator=(const Atom&) = default;
  virtual ~Atom();

  /// Drops the caller's reference; answers an atom the caller must delete, or nullptr.
  virtual Atom* release();
  /// Takes a new reference; answers the atom to store in the new handle (nullptr: none).
  virtual Atom* retain();
  /// Deep copy, answered as a fresh atom for a handle to adopt (nullptr: none).
  virtual Atom* copy() const;
  /// Head of a pair; nil for every other value.
  virtual UList car() const;
  /// Tail of a pair; nil for every other value.
  virtual UList cdr() const;
  /// The type tag.
  virtual int atom_type() const = 0;
  /// Continues a list's printed form when this atom is the tail of a pair.
  virtual std::ostream& print_tail(std::ostream& os) const;
  /// The printed form.
  virtual std::ostream& print(std::ostream& os) const;
  /// Rebuilt value; `context` is passed through pairs unread.
  virtual UList rebuild(RebuildContext context) const;
  /// Calls the value with 0..3 arguments; the callee owns and releases its arguments.
  virtual UList apply();
  virtual UList apply(UList a);
  virtual UList apply(UList a, UList b);
  virtual UList apply(UList a, UList b, UList c);
};

/// The value handle: one pointer to an atom, shared through reference counts. A handle always
/// refers to an atom; an empty value is `nil`.
class UList {
 public:
  /// nil.
  UList() noexcept;
  /// Adopts a freshly created atom: its initial count of 1 becomes this handle's reference.
  constexpr explicit UList(Atom* fresh) noexcept : p_(fresh) {}
  /// A new int value.
  UList(int32_t value);
  /// A new text value holding a copy of `text` (up to its first NUL; empty when null).
  UList(const char* text);
  UList(const std::string& text);

  UList(const UList& other) noexcept;
  UList(UList&& other) noexcept;
  ~UList();
  /// Takes the new reference before dropping the old one; self-assignment changes nothing.
  UList& operator=(const UList& other) noexcept;
  UList& operator=(UList&& other) noexcept;

  /// The atom's type tag.
  int atom_type() const { return p_->atom_type(); }
  /// Head of a pair, nil for every other value.
  UList car() const;
  /// Tail of a pair, nil for every other value.
  UList cdr() const;
  /// Replaces this handle's value by its tail and answers a copy of the new value.
  UList advance();
  /// Replaces the list by the pair of `x` and the old list; answers this handle.
  UList& push_front(UList x);
  /// Deep copy: shares nothing with this value.
  UList copy() const;
  /// Rebuilt value (pairs rebuilt cell by cell, leaves as their classes say).
  UList rebuild(RebuildContext context = nullptr) const;
  /// Calls the value (a function value; every other value answers nil).
  UList apply() const;
  UList apply(UList a) const;
  UList apply(UList a, UList b) const;
  UList apply(UList a, UList b, UList c) const;

  /// True when this handle refers to `nil`.
  bool is_nil() const noexcept;
  /// The int of an int value, shared by every handle on it; otherwise "error: ivalue: wrong
  /// atom" and exit status 1.
  int32_t& ivalue() const;
  /// The text of a text value (NUL-terminated); otherwise "error: svalue: wrong atom" and exit
  /// status 1.
  const char* svalue() const;

  /// The atom referred to (borrowed: no reference is taken).
  Atom* get() const noexcept { return p_; }
  /// Hands this handle's reference to the caller, leaving the handle nil.
  Atom* take() noexcept;

 private:
  Atom* p_;
};

static_assert(sizeof(UList) == sizeof(void*), "a handle is one pointer");

/// Writes the printed form of the value.
std::ostream& operator<<(std::ostream& os, const UList& x);

/// The printed form of the value as a string.
std::string printed_form(const UList& x);

/// The single nil value (the empty list). It is never counted and never destroyed by handles.
extern const UList& nil;

/// A new pair holding new references to `head` and `tail`.
UList cons(UList head, UList tail);

/// Structural equality: the same atom; or pairs with equal heads and then equal tails; ints or
/// texts with the same contents; DFA wrappers whose machines compare equal.
bool equal(const UList& a, const UList& b);
/// The total order: tag numbers first; lists shortlex by `less` of their elements; ints signed;
/// texts shorter first, then bytewise unsigned; all other values of one tag are equivalent.
bool less(const UList& a, const UList& b);
/// Writes the name of a tag ("NIL", "FUNC", "CONS", "INT", "STRING", "INTARR", ...).
std::ostream& type_name(std::ostream& os, int tag);
/// The reference count of a counted value; -1 for nil and function values.
int ref_count_of(const UList& x);
/// The arity of a function value; -1 for every other value.
int arity_of(const UList& x);

/// Library switch: when true, shut-down writes "*** time: " and the processor seconds on stderr.
extern bool report_time;

/// Base of the counted values: `refcount` counts the handles on the atom. Every constructor
/// (the copy constructor too) starts it at 1, the one handle the creator is about to fill.
class RefAtom : public Atom {
 public:
  RefAtom() noexcept : refcount(1) {}
  RefAtom(const RefAtom&) noexcept : Atom(), refcount(1) {}
  RefAtom& operator=(const RefAtom&) noexcept { return *this; }

  /// Drops one reference; true when it was the last (the count then means nothing).
  bool drop_reference() noexcept {
    // A count of 1 is the caller's own reference: no other thread can take a new one, so the
    // common last release needs no atomic write.
    if (refcount.load(std::memory_order_acquire) == 1) return true;
    return refcount.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }

  /// Count - 1; answers this atom when the count was 1 (the handle then deletes it).
  Atom* release() override;
  /// Count + 1; answers this atom.
  Atom* retain() override;
  /// A new handle on this atom (count + 1), for slots that answer the atom itself.
  UList new_reference() const;
  /// Value comparison used by `equal` for tags whose values compare by content beyond the core
  /// classes (the DFA wrapper); `other` has the same tag. The default answers false.
  virtual bool equal_held(const RefAtom& other) const;

  std::atomic<int32_t> refcount;
};

/// The class of the single `nil`: no data, no count.
class NilAtom final : public Atom {
 public:
  constexpr NilAtom() noexcept = default;

  Atom* release() override { return nullptr; }
  Atom* retain() override { return this; }
  Atom* copy() const override;
  int atom_type() const override { return NIL; }
  /// nil at the end of a list writes nothing.
  std::ostream& print_tail(std::ostream& os) const override { return os; }
  std::ostream& print(std::ostream& os) const override { return os << "nil"; }
  UList rebuild(RebuildContext context) const override;
};

/// A small int; its cell comes from `value_pool` and goes back there on release.
class IntAtom final : public RefAtom {
 public:
  explicit IntAtom(int32_t v) noexcept : value(v) {}

  static void* operator new(std::size_t size);
  static void operator delete(void* cell) noexcept;

  /// Count - 1; at 0 the cell goes back to the pool. Answers nullptr.
  Atom* release() override;
  Atom* copy() const override { return new IntAtom(value); }
  int atom_type() const override { return INT; }
  std::ostream& print_tail(std::ostream& os) const override { return os << ", " << value; }
  std::ostream& print(std::ostream& os) const override { return os << value; }
  UList rebuild(RebuildContext context) const override;

  int32_t value;
};

/// A pair (list cell); its cell comes from `value_pool`. Releasing the last handle releases
/// `car_` fully and then `cdr_`, iteratively, and returns each cell to the pool after its tail.
/// A pair that is destroyed directly (a temporary) releases `cdr_` then `car_`.
class ConsAtom final : public RefAtom {
 public:
  ConsAtom(UList head, UList tail) noexcept : car_(std::move(head)), cdr_(std::move(tail)) {}

  static void* operator new(std::size_t size);
  static void operator delete(void* cell) noexcept;

  Atom* release() override;
  /// A new pair of the copies of head and tail (head first), made without recursion on tails.
  Atom* copy() const override;
  UList car() const override { return car_; }
  UList cdr() const override { return cdr_; }
  int atom_type() const override { return CONS; }
  /// ", ", the head's print, the tail's print_tail.
  std::ostream& print_tail(std::ostream& os) const override;
  /// "(", the head's print, the tail's print_tail, ")".
  std::ostream& print(std::ostream& os) const override;
  /// A new pair of the rebuilt head and the rebuilt tail (head first).
  UList rebuild(RebuildContext context) const override;

  UList car_;  ///< head
  UList cdr_;  ///< tail
};

/// A text value: a private NUL-terminated copy of the text.
class StringAtom final : public RefAtom {
 public:
  /// An absent text (a null pointer) is stored as the empty text.
  explicit StringAtom(const char* text) : text_(text != nullptr ? text : "") {}

  Atom* copy() const override { return new StringAtom(text_.c_str()); }
  int atom_type() const override { return STRING; }
  std::ostream& print_tail(std::ostream& os) const override { return os << ", " << text_; }
  std::ostream& print(std::ostream& os) const override { return os << text_; }
  UList rebuild(RebuildContext context) const override;

  /// The stored text.
  const char* text() const noexcept { return text_.c_str(); }
  /// Its length in bytes.
  std::size_t size() const noexcept { return text_.size(); }

 private:
  std::string text_;
};

/// The store of equal-sized cells for `IntAtom` and `ConsAtom`, one per thread: a free list (a
/// stack: the cell put last is handed out first) refilled with blocks of cells from the
/// general allocator; cells are never given back. When a thread ends, its free cells pass to
/// the next pool that runs dry.
class ValuePool {
 public:
  static constexpr std::size_t cell_size = sizeof(IntAtom) > sizeof(ConsAtom) ? sizeof(IntAtom)
                                                                              : sizeof(ConsAtom);
  static constexpr std::size_t cells_per_block = 1024;

  constexpr ValuePool() noexcept = default;
  ValuePool(const ValuePool&) = delete;
  ValuePool& operator=(const ValuePool&) = delete;

  /// Pops a cell off the free list, refilling it when empty.
  void* get();
  /// Pushes a cell back on the free list.
  void put(void* cell) noexcept;
  /// Number of cells on the free list.
  std::size_t free_cells() const noexcept { return free_count_; }
  /// Number of cells taken from the general allocator so far.
  std::size_t total_cells() const noexcept { return total_count_; }

 private:
  // After many releases the free cells lie scattered in memory, and a plain linked stack
  // makes every pop wait for the cache miss on the cell it pops. Instead the top `window`
  // cells are held in a ring and each free cell links to the cell `window` places below it:
  // a pop learns the cell that enters the window and prefetches it, `window` pops ahead.
  static constexpr std::size_t window = 32;
  static_assert((window & (window - 1)) == 0, "the ring index wraps by masking");
  struct FreeCell {
    FreeCell* below;  // the free cell `window` places further down the stack, or none
  };
  void refill();
  void arrange_donation() noexcept;

 public:
  /// Hands every free cell to the pools of other threads (at the end of a thread).
  void donate_free_cells() noexcept;

 private:
  FreeCell* ring_[window] = {};  // the top cells; ring_[top_] is the top, then downwards
  std::size_t top_ = 0;
  std::size_t free_count_ = 0;
  std::size_t total_count_ = 0;
  bool donation_arranged_ = false;
};

/// The calling thread's pool.
extern constinit thread_local ValuePool value_pool;

/// Drops `values` on a helper thread and passes the freed cells on to the other threads'
/// pools: a call broken off by cancellation leaves a partial result of millions of cells,
/// whose release would otherwise hold back the caller's error for as long as it took to build.
/// Values that hold foreign objects must release them safely from any thread. When no helper
/// thread can be made, the values are dropped here.
void release_aside(std::vector<UList> values) noexcept;
void release_aside(UList value) noexcept;
/// Waits until every value given to `release_aside` is dropped (before the objects values
/// may hold go away, as at the end of an interpreter).
void wait_for_releases() noexcept;

inline void* IntAtom::operator new(std::size_t) {
  return value_pool.get();
}
inline void IntAtom::operator delete(void* cell) noexcept {
  value_pool.put(cell);
}
inline void* ConsAtom::operator new(std::size_t) {
  return value_pool.get();
}
inline void ConsAtom::operator delete(void* cell) noexcept {
  value_pool.put(cell);
}

namespace detail {

/// The atom of `nil`, for the handle's fast paths.
extern Atom* const nil_atom;

/// Start-up and shut-down of the value model, one object per translation unit: the first
/// start-up records the clock and creates `nil`; the last shut-down writes the optional time
/// report and destroys `nil`.
struct ValueModelInit {
  ValueModelInit();
  ~ValueModelInit();
  ValueModelInit(const ValueModelInit&) = delete;
  ValueModelInit& operator=(const ValueModelInit&) = delete;
};
static ValueModelInit value_model_init;

}  // namespace detail

// The handle's small operations are inline: they are on every path of the value model.

inline UList::UList() noexcept : p_(detail::nil_atom) {}

inline UList::UList(const UList& other) noexcept : p_(other.p_->retain()) {
  if (p_ == nullptr) p_ = detail::nil_atom;
}

inline UList::UList(UList&& other) noexcept : p_(other.p_) {
  other.p_ = detail::nil_atom;
}

// nil answers release with none; the test skips a virtual call on the most common value.
inline UList::~UList() {
  if (p_ == detail::nil_atom) return;
  if (Atom* dead = p_->release()) delete dead;
}

inline UList& UList::operator=(const UList& other) noexcept {
  if (this == &other) return *this;
  Atom* fresh = other.p_->retain();
  Atom* old = p_;
  p_ = fresh ? fresh : detail::nil_atom;
  if (old == detail::nil_atom) return *this;
  if (Atom* dead = old->release()) delete dead;
  return *this;
}

inline UList& UList::operator=(UList&& other) noexcept {
  if (this == &other) return *this;
  Atom* old = p_;
  p_ = other.p_;
  other.p_ = detail::nil_atom;
  if (old == detail::nil_atom) return *this;
  if (Atom* dead = old->release()) delete dead;
  return *this;
}

inline bool UList::is_nil() const noexcept {
  return p_ == detail::nil_atom;
}

inline Atom* UList::take() noexcept {
  Atom* a = p_;
  p_ = detail::nil_atom;
  return a;
}

inline UList cons(UList head, UList tail) {
  return UList(new ConsAtom(std::move(head), std::move(tail)));
}

}  // namespace symdyn
