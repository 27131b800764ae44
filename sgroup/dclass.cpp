/*
 * Sorts the idempotents into D-classes, lays each class out as a grid of kernels by images, and
 * tells whether a semigroup is aperiodic. Grouping hands its result to layout through the
 * builder's dclassGroups, so it must run first. Both look elements up by H-key, so the key table
 * must already cover the whole semigroup. The aperiodicity test uses the class shapes when there
 * are some and otherwise reads the element table.
 */
#include <algorithm>
#include <vector>

#include <symdyn/sgroup.h>

#include "intvecset.h"
#include "signature.h"

namespace symdyn {

namespace {

// H-keys (kernel then image, 2n ints each) of the listed elements, one row per element.
std::vector<int32_t> hkeys_of(const SGroupBuilder& b, const uvector& elements) {
  const size_t n = b.degree;
  std::vector<int32_t> keys(elements.size() * 2 * n), t(n), first(n);
  for (size_t x = 0; x < elements.size(); ++x) {
    b.transformation(elements[x], t.data());
    signature(t.data(), b.degree, keys.data() + x * 2 * n, first.data());
  }
  return keys;
}

}  // namespace

// Each pass takes the first remaining idempotent as representative and splits the others into its
// class and the leftovers. One comparison per idempotent is enough because D is an equivalence
// relation, and staying within one rank is enough because D-related elements have equal rank.
size_t group_dclasses(SGroupBuilder& b) {
  const size_t n = b.degree;
  const HKeyTable& hkeys = *b.hkeyTable;
  std::vector<int32_t> mixed(2 * n);
  size_t groups = 0;
  for (size_t r = 1; r <= n; ++r) {
    uvector& list = b.idempotentsOfRank[r];
    std::vector<int32_t> keys = hkeys_of(b, list);  // row x: H-key of list[x]
    std::vector<size_t> rows(list.size());
    for (size_t x = 0; x < rows.size(); ++x) rows[x] = x;
    while (!rows.empty()) {
      const int32_t* ek = keys.data() + rows[0] * 2 * n;
      uvector group{list[rows[0]]};
      std::vector<size_t> rest;
      for (size_t x = 1; x < rows.size(); ++x) {
        const int32_t* fk = keys.data() + rows[x] * 2 * n;
        // e and f are D-related when kernel(e) with image(f), and kernel(f) with image(e),
        // both occur in the semigroup.
        std::copy(ek, ek + n, mixed.begin());
        std::copy(fk + n, fk + 2 * n, mixed.begin() + n);
        bool related = hkeys.find(mixed.data(), 2 * n) >= 0;
        if (related) {
          std::copy(fk, fk + n, mixed.begin());
          std::copy(ek + n, ek + 2 * n, mixed.begin() + n);
          related = hkeys.find(mixed.data(), 2 * n) >= 0;
        }
        if (related)
          group.push_back(list[rows[x]]);
        else
          rest.push_back(rows[x]);
      }
      b.dclassGroups.push_back(std::move(group));
      ++groups;
      rows.swap(rest);
    }
    // The members now live in dclassGroups, so whoever needs the per-rank counts must read them
    // before this.
    list.clear();
  }
  return groups;
}

void layout_dclasses(const SGroupBuilder& b, SGroup& target) {
  const size_t n = b.degree;
  const HKeyTable& hkeys = *b.hkeyTable;
  const size_t groups = b.dclassGroups.size();
  target.dclassShapes.resize(groups);
  target.dclasses.resize(groups);
  // Shared by all groups on purpose: clear keeps the bucket count, so growth caused by a large
  // class carries over to the traversal order of later ones. Fresh sets per group could permute
  // their rows and columns.
  IntVectorSet kernels, images;
  std::vector<int32_t> cell(2 * n);
  // The element table, once filled, holds the same rows as the trie and is cheaper to read.
  const bool flat = target.size == static_cast<uint32_t>(b.count()) &&
                    target.elements.size() == static_cast<size_t>(b.count()) * n;
  for (size_t g = 0; g < groups; ++g) {
    const uvector& group = b.dclassGroups[g];
    kernels.clear();
    images.clear();
    std::vector<int32_t> keys = hkeys_of(b, group);
    for (size_t x = 0; x < group.size(); ++x) {
      kernels.insert(keys.data() + x * 2 * n, n);
      images.insert(keys.data() + x * 2 * n + n, n);
    }
    // One idempotent is enough to size the class, since all H-classes of a D-class have equally
    // many elements.
    int32_t last = group.empty() ? -1 : hkeys.find(keys.data() + (group.size() - 1) * 2 * n, 2 * n);
    const uint32_t kdim = static_cast<uint32_t>(kernels.size());
    const uint32_t idim = static_cast<uint32_t>(images.size());
    const uint32_t hdim = last < 0 ? 0 : static_cast<uint32_t>(hkeys.length(last));
    target.dclassShapes[g] = {static_cast<int32_t>(kdim), static_cast<int32_t>(idim),
                              static_cast<int32_t>(hdim)};
    DClass& d = target.dclasses[g];
    d.reshape(kdim, idim, hdim, static_cast<uint32_t>(n));
    std::vector<int32_t> rowOrder = kernels.traversal();
    std::vector<int32_t> columnOrder = images.traversal();
    for (size_t k = 0; k < kdim; ++k) {
      std::span<const int32_t> ker = kernels.key(rowOrder[k]);
      std::copy(ker.begin(), ker.end(), cell.begin());
      for (size_t i = 0; i < idim; ++i) {
        std::span<const int32_t> img = images.key(columnOrder[i]);
        std::copy(img.begin(), img.end(), cell.begin() + n);
        int32_t id = hkeys.find(cell.data(), 2 * n);
        // Every cell of a regular D-class is an H-class of hdim elements; writing by position
        // keeps the layout inside `data` even if that ever failed.
        size_t h = 0;
        for (int32_t e = id < 0 ? -1 : hkeys.first(id); e >= 0 && h < hdim;
             e = hkeys.next(e), ++h) {
          int32_t* out = d.data.data() + k * d.strideK + i * d.strideI + h * n;
          if (flat)
            target.elements.copy(static_cast<size_t>(e) * n, n, out);
          else
            b.transformation(e, out);
        }
      }
    }
  }
}

// Without shapes, it looks for an element that has a cycle of two or more points, because the
// powers of such an element contain a nontrivial group.
bool is_aperiodic(const SGroup& sg) {
  if (!sg.dclassShapes.empty()) {
    // The last shape entry is the H-class size, which in a regular class is also the order of its
    // maximal subgroups.
    return std::all_of(sg.dclassShapes.begin(), sg.dclassShapes.end(),
                       [](const DClassShape& s) { return s[2] == 1; });
  }
  const size_t n = sg.degree;
  if (n == 0) return true;
  const size_t rows = std::min<size_t>(sg.size, sg.elements.size() / n);
  std::vector<int32_t> indegree(n), stack, row(n);
  stack.reserve(n);
  for (size_t e = 0; e < rows; ++e) {
    sg.elements.copy(e * n, n, row.data());
    const int32_t* t = row.data();
    size_t fixed = 0, removed = 0;
    std::fill(indegree.begin(), indegree.end(), 0);
    for (size_t p = 0; p < n; ++p) {
      if (static_cast<size_t>(t[p]) == p) ++fixed;
      ++indegree[t[p]];
    }
    // Peel off the points no other point maps to; what remains lies on cycles.
    for (size_t p = 0; p < n; ++p)
      if (indegree[p] == 0) stack.push_back(static_cast<int32_t>(p));
    while (!stack.empty()) {
      int32_t p = stack.back();
      stack.pop_back();
      ++removed;
      // A fixed point counts itself in its indegree, so it never drops to zero and is not counted
      // in both fixed and removed.
      if (--indegree[t[p]] == 0) stack.push_back(t[p]);
    }
    // For t = 1 2 1, point 0 is peeled while 1 and 2 keep indegree 1; 0 fixed plus 1 removed is
    // below 3, which reveals the cycle.
    if (fixed + removed < n) return false;
  }
  return true;
}

}  // namespace symdyn
