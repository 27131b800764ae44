// Conversions between value lists and the library's containers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include <symdyn/diagnostics.h>
#include <symdyn/ops.h>

namespace symdyn {

namespace {

// x + d with wrap-around at the 32-bit limits: a stray number from a value list must not
// overflow on its way to being an (out-of-range) state.
int32_t shifted(int32_t x, int32_t d) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(d));
}

// Builds a list from the end so that it comes out in vector order.
UList list_of(const std::vector<UList>& items) {
  UList out;
  for (auto it = items.rbegin(); it != items.rend(); ++it) out = cons(*it, std::move(out));
  return out;
}

// State i's label: element i of the label list, i+1 without labels, nil when out of range.
class LabelLookup {
 public:
  LabelLookup(const UList& labels, int32_t n) : plain_(labels.is_nil()) {
    if (plain_) return;
    UList rest = labels;
    for (int32_t i = 0; i < n && !rest.is_nil(); ++i, rest = rest.cdr())
      items_.push_back(rest.car());
    n_ = n;
  }
  UList operator()(int32_t i) const {
    if (plain_) return UList(i + 1);
    if (i < 0 || i >= n_ || static_cast<size_t>(i) >= items_.size()) return UList();
    return items_[static_cast<size_t>(i)];
  }

 private:
  bool plain_;
  int32_t n_ = 0;
  std::vector<UList> items_;
};

}  // namespace

size_t list_to_uvector(const UList& list, uvector& out, int32_t offset) {
  out.clear();
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr())
    out.push_back(shifted(rest.car().ivalue(), offset));
  return out.size();
}

UList uvector_to_list(const uvector& v, int32_t offset) {
  UList out;
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    out = cons(UList(shifted(*it, offset)), std::move(out));
  return out;
}

UList uvector_to_list_reversed(const uvector& v, int32_t offset) {
  UList out;
  for (int32_t x : v) out = cons(UList(shifted(x, offset)), std::move(out));
  return out;
}

void list_to_intset(const UList& list, IntSet& out, int32_t capacity, int32_t offset) {
  out.reset(capacity);
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr()) {
    const int64_t member = static_cast<int64_t>(rest.car().ivalue()) + offset;
    // The set has no room beyond its capacity; a stray member must not write past it.
    if (member < 0 || member >= capacity) {
      print_error("list_to_intset: element out of range");
      std::exit(1);
    }
    out.insert(static_cast<int32_t>(member));
  }
}

int list_to_transitions(const UList& list, std::vector<Transition>& out) {
  out.clear();
  int epsFree = 1;
  for (UList rest = list; !rest.is_nil(); rest = rest.cdr()) {
    UList triple = rest.car();
    const int32_t p = triple.car().ivalue();
    triple = triple.cdr();
    const int32_t a = triple.car().ivalue();
    triple = triple.cdr();
    const int32_t q = triple.car().ivalue();
    if (a == 0) epsFree = 0;
    out.push_back(Transition{shifted(p, -1), shifted(a, -1), shifted(q, -1)});
  }
  return epsFree;
}

UList components_to_list(const uvector& comp, const uvector& info, int flag) {
  std::vector<uvector> members(info.size());
  for (size_t v = 0; v < comp.size(); ++v) {
    const int32_t c = comp[v];
    if (c >= 0 && static_cast<size_t>(c) < members.size())
      members[static_cast<size_t>(c)].push_back(static_cast<int32_t>(v));
  }
  UList out;
  for (size_t c = members.size(); c-- > 0;) {
    if (flag != 0 && info[c] == 0) continue;
    out = cons(uvector_to_list(members[c], 1), std::move(out));
  }
  return out;
}

UList bits_to_list(const BitVector& bits, int32_t offset) {
  UList out;
  for (int32_t i = bits.nbits(); i-- > 0;)
    out = cons(UList(shifted(static_cast<int32_t>(bits.bit(i)), offset)), std::move(out));
  return out;
}

UList rows_to_list(const BitMatrix& m, int32_t offset) {
  UList out;
  for (int32_t i = m.nrows(); i-- > 0;) out = cons(bits_to_list(m.row(i), offset), std::move(out));
  return out;
}

UList select_labels(const UList& labels, const uvector& kept, int32_t n) {
  const LabelLookup label(labels, n);
  std::vector<UList> items;
  items.reserve(kept.size());
  for (int32_t s : kept) items.push_back(s >= 0 && s < n ? label(s) : UList());
  return list_of(items);
}

UList merge_labels(const UList& labels, const uvector& classOf, int32_t n, int32_t m) {
  const LabelLookup label(labels, n);
  std::vector<UList> classes(static_cast<size_t>(m > 0 ? m : 0));
  const int32_t states = std::min<int32_t>(n, static_cast<int32_t>(classOf.size()));
  // Consing in increasing state order leaves the highest state first in each class.
  for (int32_t i = 0; i < states; ++i) {
    const int32_t c = classOf[static_cast<size_t>(i)];
    if (c >= 0 && c < m)
      classes[static_cast<size_t>(c)] = cons(label(i), classes[static_cast<size_t>(c)]);
  }
  return list_of(classes);
}

}  // namespace symdyn
