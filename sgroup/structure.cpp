// D-classes without the elements. R is a left congruence and L a right one, so the R-classes
// are closed under multiplying a representative on the left by a generator, and the
// L-classes under multiplying on the right: both lists are complete after a walk over their
// representatives. Membership: t is R-related to x exactly when both have the same kernel,
// images in one component of the image orbit, and, once both are moved to the component's
// root image, differ by a permutation of that image in the component's group (and dually for
// L). A left multiple g·x of an R-class representative stays in x's D-class exactly when it
// is L-related to x, and every R-class of a D-class is reached from any other through such
// steps: the D-classes are the components of those steps.
#include <algorithm>
#include <iomanip>
#include <numeric>
#include <unordered_map>

#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/sgstructure.h>

#include "actionorbit.h"
#include "signature.h"

namespace symdyn {

namespace {

// Union-find whose roots are the smallest member, so a component is named by its first class.
class Components {
 public:
  void add() { parent_.push_back(static_cast<int32_t>(parent_.size())); }
  int32_t find(int32_t x) {
    while (parent_[x] != x) {
      parent_[x] = parent_[parent_[x]];
      x = parent_[x];
    }
    return x;
  }
  void unite(int32_t a, int32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    if (b < a) std::swap(a, b);
    parent_[b] = a;
  }

 private:
  std::vector<int32_t> parent_;
};

// A transformation moved to the root of its component: for R, the image to its component's
// root (same kernel); for L, the kernel (same image).
struct Normal {
  uint64_t key = 0;     // (entry of the invariant side, component of the moving side)
  int32_t moving = -1;  // orbit entry of the moving side, before the move
  std::vector<int32_t> t;
};

class ClassTable {
 public:
  // rows: R-classes (the image moves, the kernel stays); otherwise L-classes.
  // exact: where the component's group is trivial (relation is equality of the normalized
  // forms), classes are found by a hash of the form, not by scanning every class of the key.
  ClassTable(bool rows, int32_t n, const ActionOrbit& images, const ActionOrbit& kernels,
             bool exact)
      : rows_(rows), exact_(exact), n_(n), images_(images), kernels_(kernels) {}

  void normalize(const int32_t* t, Normal& out) const {
    out.t.resize(n_);
    const ActionOrbit& moving = rows_ ? images_ : kernels_;
    const ActionOrbit& fixed = rows_ ? kernels_ : images_;
    out.moving = moving.find(t);
    SYMDYN_CHECK(out.moving >= 0, "ClassTable::normalize");
    moving.to_root(out.moving, t, out.t.data());
    const int32_t stay = fixed.find(out.t.data());
    SYMDYN_CHECK(stay >= 0, "ClassTable::normalize");
    out.key = (static_cast<uint64_t>(stay) << 32) | static_cast<uint32_t>(moving.scc(out.moving));
  }

  // True when the normalized a and b (same key) lie in one class.
  bool related(const Normal& a, const Normal& b) const {
    if (a.key != b.key) return false;
    const ActionOrbit& moving = rows_ ? images_ : kernels_;
    const PermGroup& group = moving.group(a.moving);
    if (group.trivial()) return a.t == b.t;
    const int32_t n = n_;
    first_.clear();
    std::fill(scratch_.begin(), scratch_.end(), -1);
    scratch_.resize(n, -1);
    // First point of every block of the common kernel.
    for (int32_t p = 0; p < n; ++p) {
      if (scratch_[a.t[p]] < 0) {
        scratch_[a.t[p]] = static_cast<int32_t>(first_.size());
        first_.push_back(p);
      }
    }
    const size_t r = first_.size();
    perm_.resize(r);
    if (rows_) {
      // sigma(index of a's image of block x) = index of b's image of block x, indices of the
      // root image's points in increasing order.
      std::fill(scratch_.begin(), scratch_.end(), -1);
      for (size_t x = 0; x < r; ++x) scratch_[a.t[first_[x]]] = 0;
      int32_t counter = 0;
      for (int32_t p = 0; p < n; ++p)
        if (scratch_[p] == 0) scratch_[p] = counter++;
      for (size_t x = 0; x < r; ++x) perm_[scratch_[a.t[first_[x]]]] = scratch_[b.t[first_[x]]];
    } else {
      // tau(block x) = the block that a maps to b's image of block x.
      for (size_t x = 0; x < r; ++x) scratch_[a.t[first_[x]]] = static_cast<int32_t>(x);
      for (size_t x = 0; x < r; ++x) perm_[x] = scratch_[b.t[first_[x]]];
    }
    return group.contains(perm_);
  }

  // The class of t; a new class when absent and `add`, else -1.
  int32_t find(const int32_t* t, bool add) {
    normalize(t, probe_);
    const ActionOrbit& moving = rows_ ? images_ : kernels_;
    if (exact_ && moving.group(probe_.moving).trivial()) {
      // At most one class of the key holds this very form.
      uint64_t h = probe_.key * 0x9e3779b97f4a7c15ull;
      for (const int32_t v : probe_.t) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001b3ull;
      h ^= h >> 29;
      size_t mask = slots_.size() - 1;
      size_t i = static_cast<size_t>(h) & mask;
      for (; slots_[i] >= 0; i = (i + 1) & mask) {
        const int32_t c = slots_[i];
        if (formHash_[c] == h && reps_[c].key == probe_.key && reps_[c].t == probe_.t) return c;
      }
      if (!add) return -1;
      if (2 * (formHash_.size() + 1) > slots_.size()) {
        grow();
        mask = slots_.size() - 1;
        for (i = static_cast<size_t>(h) & mask; slots_[i] >= 0;) i = (i + 1) & mask;
      }
      slots_[i] = static_cast<int32_t>(reps_.size());
      formHash_.push_back(h);
    } else {
      auto it = byKey_.find(probe_.key);
      if (it != byKey_.end()) {
        for (int32_t c : it->second)
          if (related(reps_[c], probe_)) return c;
      }
      if (!add) return -1;
      byKey_[probe_.key].push_back(static_cast<int32_t>(reps_.size()));
      formHash_.push_back(0);
    }
    const int32_t c = static_cast<int32_t>(reps_.size());
    reps_.push_back(probe_);
    charge_.add(sizeof(Normal) + n_ * sizeof(int32_t) + 48 + (exact_ ? 16 : 0));
    components_.add();
    return c;
  }

  size_t size() const { return reps_.size(); }
  const Normal& rep(int32_t c) const { return reps_[c]; }
  Components& components() { return components_; }

 private:
  void grow() {
    slots_.assign(slots_.size() * 2, -1);
    const size_t mask = slots_.size() - 1;
    for (size_t c = 0; c < formHash_.size(); ++c) {
      const ActionOrbit& moving = rows_ ? images_ : kernels_;
      if (!moving.group(reps_[c].moving).trivial()) continue;
      size_t i = static_cast<size_t>(formHash_[c]) & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = static_cast<int32_t>(c);
    }
  }

  bool rows_;
  bool exact_;
  int32_t n_;
  const ActionOrbit& images_;
  const ActionOrbit& kernels_;
  std::vector<Normal> reps_;
  std::unordered_map<uint64_t, std::vector<int32_t>> byKey_;
  std::vector<int32_t> slots_ = std::vector<int32_t>(64, -1);  // exact classes by form hash
  std::vector<uint64_t> formHash_;                             // per class (0 if not exact)
  Components components_;
  Normal probe_;
  mutable std::vector<int32_t> first_, scratch_;
  mutable Perm perm_;
  MemoryCharge charge_;
};

int32_t rank_of(const int32_t* t, int32_t n, std::vector<uint8_t>& seen) {
  seen.assign(n, 0);
  int32_t r = 0;
  for (int32_t p = 0; p < n; ++p) {
    if (seen[t[p]] == 0) ++r;
    seen[t[p]] = 1;
  }
  return r;
}

// Walks one class table: the generators, then every representative times every generator
// (on the left for R-classes, on the right for L-classes). A product of the same rank that
// is related the other way (L for R-classes, R for L-classes) joins the representative's
// D-class.
void walk(ClassTable& classes, ClassTable& other, bool left, int32_t n, int32_t k,
          const int32_t* table) {
  std::vector<int32_t> x(n), y(n);
  std::vector<uint8_t> seen;
  Normal nx, ny;
  for (int32_t j = 0; j < k; ++j) classes.find(table + size_t(j) * n, true);
  for (size_t c = 0; c < classes.size(); ++c) {
    check_cancel();
    // The representative is normalized; on its own side that keeps its class.
    x = classes.rep(static_cast<int32_t>(c)).t;
    const int32_t rx = rank_of(x.data(), n, seen);
    bool xNormal = false;
    for (int32_t j = 0; j < k; ++j) {
      const int32_t* g = table + size_t(j) * n;
      for (int32_t p = 0; p < n; ++p) y[p] = left ? x[g[p]] : g[x[p]];
      const int32_t d = classes.find(y.data(), true);
      if (d == static_cast<int32_t>(c) || rank_of(y.data(), n, seen) != rx) continue;
      if (!xNormal) {
        other.normalize(x.data(), nx);
        xNormal = true;
      }
      other.normalize(y.data(), ny);
      if (other.related(nx, ny)) classes.components().unite(static_cast<int32_t>(c), d);
    }
  }
}

// Idempotents of a D-class: one per pair (R-class, L-class) whose H-class is a group, that is
// whose image meets every block of the kernel once.
uint64_t count_idempotents(const std::vector<std::pair<int32_t, uint64_t>>& kernels,
                           const std::vector<std::pair<int32_t, uint64_t>>& images,
                           const ActionOrbit& kernelOrbit, const ActionOrbit& imageOrbit,
                           int32_t n) {
  std::vector<std::vector<int32_t>> points(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int32_t* f = imageOrbit.form(images[i].first);
    for (int32_t p = 0; p < n; ++p)
      if (f[p] != 0) points[i].push_back(p);
  }
  std::vector<uint32_t> stamp(n, 0);
  uint32_t now = 0;
  uint64_t count = 0;
  for (const auto& [kernel, kernelCount] : kernels) {
    check_cancel();
    const int32_t* blocks = kernelOrbit.form(kernel);
    for (size_t i = 0; i < images.size(); ++i) {
      ++now;
      bool transversal = true;
      for (int32_t p : points[i]) {
        if (stamp[blocks[p]] == now) {
          transversal = false;
          break;
        }
        stamp[blocks[p]] = now;
      }
      if (transversal) count += kernelCount * images[i].second;
    }
  }
  return count;
}

void add_count(std::vector<std::pair<int32_t, uint64_t>>& counts,
               std::unordered_map<int32_t, size_t>& at, int32_t entry) {
  auto [it, added] = at.emplace(entry, counts.size());
  if (added)
    counts.push_back({entry, 1});
  else
    ++counts[it->second].second;
}

}  // namespace

namespace {

size_t structure(int32_t n, int32_t k, const uvector& table, SGStructure& out,
                 ActionOrbit::Keys keys) {
  validate_generators(n, k, table);
  out = SGStructure{};
  out.degree = static_cast<uint32_t>(n);
  out.numGenerators = static_cast<uint32_t>(k);
  out.size = 0;
  if (k == 0) return 0;
  const int32_t* gens = table.data();
  ActionOrbit images(ActionOrbit::Side::kImages, n, k, gens, keys);
  ActionOrbit kernels(ActionOrbit::Side::kKernels, n, k, gens, keys);
  const bool exact = keys == ActionOrbit::Keys::kDirect;
  ClassTable rows(true, n, images, kernels, exact), columns(false, n, images, kernels, exact);
  walk(rows, columns, true, n, k, gens);
  walk(columns, rows, false, n, k, gens);
  out.numRClasses = rows.size();
  out.numLClasses = columns.size();

  // D-classes named by their first R-class.
  std::unordered_map<int32_t, size_t> dOf;
  std::vector<int32_t> firstRow;
  for (size_t c = 0; c < rows.size(); ++c) {
    const int32_t root = rows.components().find(static_cast<int32_t>(c));
    if (dOf.emplace(root, firstRow.size()).second) firstRow.push_back(root);
  }
  const size_t numD = firstRow.size();
  std::vector<DClassSummary> found(numD);
  std::vector<std::vector<std::pair<int32_t, uint64_t>>> kernelCounts(numD), imageCounts(numD);
  std::vector<std::unordered_map<int32_t, size_t>> kernelAt(numD), imageAt(numD);
  for (size_t c = 0; c < rows.size(); ++c) {
    const size_t d = dOf[rows.components().find(static_cast<int32_t>(c))];
    ++found[d].numR;
    const Normal& rep = rows.rep(static_cast<int32_t>(c));
    add_count(kernelCounts[d], kernelAt[d], kernels.find(rep.t.data()));
  }
  // Every L-class lies in the D-class of its representative's R-class.
  std::unordered_map<int32_t, size_t> columnD;
  for (size_t c = 0; c < columns.size(); ++c) {
    const int32_t root = columns.components().find(static_cast<int32_t>(c));
    auto it = columnD.find(root);
    if (it == columnD.end()) {
      const int32_t r = rows.find(columns.rep(root).t.data(), false);
      SYMDYN_CHECK(r >= 0, "sg_structure");
      it = columnD.emplace(root, dOf[rows.components().find(r)]).first;
    }
    const size_t d = it->second;
    ++found[d].numL;
    add_count(imageCounts[d], imageAt[d],
              images.find(columns.rep(static_cast<int32_t>(c)).t.data()));
  }
  std::vector<uint8_t> seen;
  for (size_t d = 0; d < numD; ++d) {
    DClassSummary& s = found[d];
    const Normal& rep = rows.rep(firstRow[d]);
    s.representative.assign(rep.t.begin(), rep.t.end());
    s.rank = rank_of(rep.t.data(), n, seen);
    // An R-class holds |component of its image| * |group| elements, spread over numL
    // H-classes.
    mpz_class rsize = mpz_class(static_cast<unsigned long>(images.scc_size(rep.moving))) *
                      images.group(rep.moving).order();
    s.hsize = rsize / static_cast<unsigned long>(s.numL);
    SYMDYN_CHECK(s.hsize * static_cast<unsigned long>(s.numL) == rsize, "sg_structure");
    s.size = rsize * static_cast<unsigned long>(s.numR);
    s.idempotents = count_idempotents(kernelCounts[d], imageCounts[d], kernels, images, n);
    s.regular = s.idempotents > 0;
  }
  std::vector<size_t> order(numD);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return found[a].rank < found[b].rank; });
  for (size_t d : order) {
    out.size += found[d].size;
    out.numIdempotents += found[d].idempotents;
    out.dclasses.push_back(std::move(found[d]));
  }
  return out.dclasses.size();
}

}  // namespace

size_t sg_structure(int32_t n, int32_t k, const uvector& table, SGStructure& out) {
  return structure(n, k, table, out, ActionOrbit::Keys::kDirect);
}

size_t sg_structure_reference(int32_t n, int32_t k, const uvector& table, SGStructure& out) {
  return structure(n, k, table, out, ActionOrbit::Keys::kStrings);
}

std::ostream& print_structure(std::ostream& os, const SGStructure& s) {
  size_t regular = 0;
  for (const DClassSummary& d : s.dclasses) {
    regular += d.regular;
    os << "rank " << d.rank << "  R-classes " << d.numR << "  L-classes " << d.numL << "  H-size "
       << d.hsize << "  size " << d.size << "  " << (d.regular ? "regular" : "nonregular")
       << "  idempotents " << d.idempotents << "  rep";
    for (int32_t v : d.representative) os << ' ' << v + 1;
    os << '\n';
  }
  os << "total: size " << s.size << "  D-classes " << s.dclasses.size() << "  regular " << regular
     << "  idempotents " << s.numIdempotents << "  R-classes " << s.numRClasses << "  L-classes "
     << s.numLClasses << '\n';
  return os;
}

}  // namespace symdyn
