/*
 * Builds the orbit of the images or kernels of k transformations on n points under those same
 * transformations, and locates a given transformation in it. The constructor does all the
 * building: it turns the generators into forms, numbers each distinct form, follows edges until
 * nothing new appears, then splits the graph into strongly connected components. Each component
 * gets multipliers from and to its first entry, plus a permutation group on that entry's points or
 * blocks. An entry number selects the row in the form, edge and multiplier tables alike. A query
 * runs find first, then to_root with the entry found.
 */
#include "actionorbit.h"

#include <algorithm>
#include <deque>

namespace symdyn {

namespace {

// The slot of a hash in a table of mask+1 slots (a power of two), after a multiplicative mix.
inline size_t slot_of(uint64_t hash, size_t mask) {
  hash ^= hash >> 31;
  hash *= 0x9e3779b97f4a7c15ull;
  // The low bits of a product depend only on the low bits of its factors, so high bits are folded
  // down before the mask cuts them off.
  hash ^= hash >> 29;
  return static_cast<size_t>(hash) & mask;
}

}  // namespace

// Row j of table starts at table + j * n and holds the images of points 0 to n-1 under generator
// j. Only the generators' own forms are seeds, so the identity's form is an entry only if a
// generator or a product yields it.
ActionOrbit::ActionOrbit(Side side, int32_t n, int32_t k, const int32_t* table, Keys keys)
    : side_(side), n_(n), k_(k), table_(table), keys_(keys) {
  if (keys_ == Keys::kDirect) {
    // Kernels: block numbers below n, in bits_ bits each.
    while ((int64_t{1} << bits_) < n_) ++bits_;
    // With n = 1 the loop leaves zero bits, and a block number still gets a field of its own.
    if (bits_ == 0) bits_ = 1;
    // An image needs one bit per point, a kernel bits_ per point. Five points take 3 bits each, 15
    // in all; 16 points take 4 each and just fill the word; 17 points need 5 each, 85 in all, and
    // stay unpacked.
    packed_ = side_ == Side::kImages ? n_ <= 64 : int64_t{n_} * bits_ <= 64;
    // The probing masks with size minus one, so the size must be a power of two; grow_slots keeps
    // it so by doubling.
    slots_.assign(64, -1);
  }
  std::vector<int32_t> form(n), moved(n);
  for (int32_t j = 0; j < k; ++j) {
    form_of(table + size_t(j) * n, form.data());
    insert_form(form.data());
  }
  // Breadth first; next_ is filled entry by entry as the entries are reached.
  for (size_t e = 0; e < size(); ++e) {
    if ((e & 1023) == 0) check_cancel();
    for (int32_t j = 0; j < k; ++j) {
      std::copy_n(forms_.data() + e * n, n, form.data());
      act(form.data(), table + size_t(j) * n, moved.data());
      // insert_form may reallocate next_, so the id is taken before next_ is indexed.
      const int32_t to = insert_form(moved.data());
      next_[e * k + j] = to;
    }
  }
  find_components();
  charge();
}

// Counts capacities rather than sizes, since a vector's spare room is held memory too. A
// string-keyed entry is estimated at its 2n key bytes plus a flat 64.
void ActionOrbit::charge() {
  const uint64_t n = n_;
  uint64_t bytes = forms_.capacity() * 4 + rank_.capacity() * 4 + next_.capacity() * 4 +
                   scc_.capacity() * 4 + forward_.capacity() * 4 + back_.capacity() * 4 +
                   words_.capacity() * 8 + slots_.capacity() * 4 + index_.size() * (n * 2 + 64);
  for (const PermGroup& g : groups_) bytes += g.bytes();
  charge_.set(bytes);
}

// Writes two bytes per point, low byte first, which keeps different forms apart while their values
// stay below 65536.
void ActionOrbit::key_of_form(const int32_t* form, std::string& key) const {
  key.resize(2 * size_t(n_));
  for (int32_t p = 0; p < n_; ++p) {
    key[2 * p] = static_cast<char>(form[p] & 0xff);
    key[2 * p + 1] = static_cast<char>((form[p] >> 8) & 0xff);
  }
}

// Images: the indicator of t's image. Kernels: block numbers in order of first point.
void ActionOrbit::form_of(const int32_t* t, int32_t* form) const {
  if (side_ == Side::kImages) {
    std::fill(form, form + n_, 0);
    for (int32_t p = 0; p < n_; ++p) form[t[p]] = 1;
    return;
  }
  // Numbering by first appearance gives equal kernels equal forms whatever values t takes: t =
  // 3,1,3,0,1 gives 0,1,0,2,1, and so does 2,4,2,1,4.
  std::vector<int32_t> block(n_, -1);
  int32_t blocks = 0;
  for (int32_t p = 0; p < n_; ++p) {
    if (block[t[p]] < 0) block[t[p]] = blocks++;
    form[p] = block[t[p]];
  }
}

// Maps the form of t to the form of the product with g. out must not overlap form, as the image
// case clears it before reading form.
void ActionOrbit::act(const int32_t* form, const int32_t* g, int32_t* out) const {
  if (side_ == Side::kImages) {
    std::fill(out, out + n_, 0);
    for (int32_t p = 0; p < n_; ++p)
      if (form[p] != 0) out[g[p]] = 1;
    return;
  }
  // The kernel of g·t: p and q together when g(p) and g(q) share a block of t.
  std::vector<int32_t> pulled(n_);
  for (int32_t p = 0; p < n_; ++p) pulled[p] = form[g[p]];
  // The pulled values are block numbers below n but may be out of order, so form_of renumbers
  // them. Form 0,1,0 with g = 1,2,0 pulls back to 1,0,0 and becomes 0,1,1.
  form_of(pulled.data(), out);
}

// Used only when packed_ holds, which keeps each shift below 64 and gives different forms
// different words. The kernel form 0,1,0,2,1 at 3 bits gives 8 + 1024 + 4096 = 5128.
uint64_t ActionOrbit::word_of_form(const int32_t* form) const {
  uint64_t w = 0;
  if (side_ == Side::kImages) {
    for (int32_t p = 0; p < n_; ++p) w |= static_cast<uint64_t>(form[p] != 0) << p;
  } else {
    for (int32_t p = 0; p < n_; ++p) w |= static_cast<uint64_t>(form[p]) << (bits_ * p);
  }
  return w;
}

// The word of t's form, straight from t.
uint64_t ActionOrbit::word_of(const int32_t* t) const {
  uint64_t w = 0;
  if (side_ == Side::kImages) {
    for (int32_t p = 0; p < n_; ++p) w |= uint64_t{1} << t[p];
    return w;
  }
  int8_t block[64];  // packed kernels have at most 64 points
  for (int32_t p = 0; p < n_; ++p) block[p] = -1;
  int8_t blocks = 0;
  for (int32_t p = 0; p < n_; ++p) {
    int8_t& b = block[t[p]];
    if (b < 0) b = blocks++;
    w |= static_cast<uint64_t>(b) << (bits_ * p);
  }
  return w;
}

uint64_t ActionOrbit::hash_of_form(const int32_t* form) const {
  uint64_t h = static_cast<uint64_t>(n_);
  for (int32_t p = 0; p < n_; ++p) h = (h ^ static_cast<uint32_t>(form[p])) * 0x100000001b3ull;
  return h;
}

// Has to give the same hash that insert_form used for the entry, since grow_slots places entries
// by it and lookup searches by it.
uint64_t ActionOrbit::hash_of_entry(size_t entry) const {
  return packed_ ? words_[entry] : hash_of_form(forms_.data() + entry * size_t(n_));
}

// Linear probing, where an empty slot proves absence. The loop ends because insert_form keeps at
// least half the slots empty. Packed tables compare words alone, so form may then be null.
int32_t ActionOrbit::lookup(const int32_t* form, uint64_t word, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = slot_of(hash, mask);; i = (i + 1) & mask) {
    const int32_t e = slots_[i];
    if (e < 0) return -1;
    if (packed_ ? words_[e] == word
                : std::equal(form, form + n_, forms_.data() + size_t(e) * size_t(n_))) {
      return e;
    }
  }
}

// Slot positions depend on the mask, so every entry is placed anew. The stored entries are already
// distinct, so no comparison is needed.
void ActionOrbit::grow_slots() {
  slots_.assign(slots_.size() * 2, -1);
  const size_t mask = slots_.size() - 1;
  for (size_t e = 0; e < size(); ++e) {
    size_t i = slot_of(hash_of_entry(e), mask);
    while (slots_[i] >= 0) i = (i + 1) & mask;
    slots_[i] = static_cast<int32_t>(e);
  }
}

// Returns the id of an equal form if there is one, otherwise appends the form under the next free
// number. The per-entry tables must grow together here, or ids would stop matching rows.
int32_t ActionOrbit::insert_form(const int32_t* form) {
  const int32_t id = static_cast<int32_t>(size());
  if (keys_ == Keys::kStrings) {
    std::string key;
    key_of_form(form, key);
    auto [it, added] = index_.emplace(std::move(key), id);
    if (!added) return it->second;
  } else {
    const uint64_t word = packed_ ? word_of_form(form) : 0;
    const uint64_t hash = packed_ ? word : hash_of_form(form);
    if (const int32_t e = lookup(form, word, hash); e >= 0) return e;
    // At most half full, so that probes stay short.
    if (2 * (size() + 1) > slots_.size()) grow_slots();
    if (packed_) words_.push_back(word);
    // The mask is read after the possible growth; the earlier lookup only proved absence and its
    // position may be stale.
    const size_t mask = slots_.size() - 1;
    size_t i = slot_of(hash, mask);
    while (slots_[i] >= 0) i = (i + 1) & mask;
    slots_[i] = id;
  }
  forms_.insert(forms_.end(), form, form + n_);
  // The rank is the number of image points, or of blocks, which are numbered from 0 and so count
  // one more than the largest number.
  int32_t r = 0;
  if (side_ == Side::kImages) {
    for (int32_t p = 0; p < n_; ++p) r += form[p];
  } else {
    for (int32_t p = 0; p < n_; ++p) r = std::max(r, form[p] + 1);
  }
  rank_.push_back(r);
  next_.resize(next_.size() + k_, -1);
  // On many points every entry is large: charge each one.
  if ((size() & 1023) == 0 || n_ >= 256) charge();
  return id;
}

// Returns the entry whose form t has, or -1 if it is not in the orbit. The packed path allocates
// nothing, as the word serves as both hash and key.
int32_t ActionOrbit::find(const int32_t* t) const {
  if (packed_) {
    const uint64_t word = word_of(t);
    return lookup(nullptr, word, word);
  }
  std::vector<int32_t> form(n_);
  form_of(t, form.data());
  if (keys_ == Keys::kDirect) return lookup(form.data(), 0, hash_of_form(form.data()));
  std::string key;
  key_of_form(form.data(), key);
  auto it = index_.find(key);
  return it == index_.end() ? -1 : it->second;
}

// Tarjan's algorithm with an explicit stack: orbits can have millions of entries.
void ActionOrbit::find_components() {
  const int32_t m = static_cast<int32_t>(size());
  std::vector<int32_t> index(m, -1), low(m, 0), stack;
  std::vector<uint8_t> onStack(m, 0);
  scc_.assign(m, -1);
  int32_t counter = 0;
  struct Frame {
    int32_t v;
    int32_t j;
  };
  std::vector<Frame> frames;
  std::vector<std::vector<int32_t>> members;
  for (int32_t start = 0; start < m; ++start) {
    if (index[start] >= 0) continue;
    frames.push_back({start, 0});
    index[start] = low[start] = counter++;
    stack.push_back(start);
    onStack[start] = 1;
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.j < k_) {
        // The edge counter advances before any push, so this frame resumes at its next edge. A
        // push may also move the frames, so f is not used after one.
        const int32_t w = next_[size_t(f.v) * k_ + f.j++];
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          onStack[w] = 1;
          frames.push_back({w, 0});
        } else if (onStack[w] != 0) {
          low[f.v] = std::min(low[f.v], index[w]);
        }
        continue;
      }
      const int32_t v = f.v;
      frames.pop_back();
      // Hands the finished child's low value to its parent, as a recursive call would on return.
      if (!frames.empty()) low[frames.back().v] = std::min(low[frames.back().v], low[v]);
      if (low[v] != index[v]) continue;
      std::vector<int32_t> component;
      int32_t w;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = 0;
        component.push_back(w);
      } while (w != v);
      // make_multipliers finds members by binary search, and the front, the smallest entry,
      // becomes the root.
      std::sort(component.begin(), component.end());
      members.push_back(std::move(component));
    }
  }
  // Components numbered by their first entry, so the numbering follows discovery.
  std::sort(members.begin(), members.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  // Both tables hold m * n values of 4 bytes, so a million entries on 16 points ask for
  // 128,000,000 bytes before either is allocated.
  memory_check(2 * static_cast<uint64_t>(m) * n_ * sizeof(int32_t));
  forward_.assign(size_t(m) * n_, 0);
  back_.assign(size_t(m) * n_, 0);
  for (size_t c = 0; c < members.size(); ++c) {
    for (int32_t e : members[c]) scc_[e] = static_cast<int32_t>(c);
    roots_.push_back(members[c].front());
    sccSizes_.push_back(members[c].size());
  }
  groups_.reserve(members.size());
  for (size_t c = 0; c < members.size(); ++c) {
    check_cancel();
    make_multipliers(static_cast<int32_t>(c), members[c]);
    // Appends to groups_, so components must be handled in order for group c to belong to
    // component c.
    make_group(static_cast<int32_t>(c), members[c]);
    if ((c & 255) == 0) charge();
  }
}

// Forward multipliers by a breadth-first walk from the root along the edges, back ones along
// the reversed edges, both inside the component. A multiplier is a transformation: for images
// the element u with image(root)·u = image(entry); for kernels the element a with
// kernel(a·t) = entry for t of the root kernel.
void ActionOrbit::make_multipliers(int32_t scc, const std::vector<int32_t>& members) {
  const int32_t n = n_;
  const int32_t root = members.front();
  const bool right = side_ == Side::kImages;
  std::vector<int32_t> seen(members.size(), 0);
  auto local = [&](int32_t e) {
    return static_cast<size_t>(std::lower_bound(members.begin(), members.end(), e) -
                               members.begin());
  };
  int32_t* rootF = forward_.data() + size_t(root) * n;
  int32_t* rootB = back_.data() + size_t(root) * n;
  for (int32_t p = 0; p < n; ++p) rootF[p] = rootB[p] = p;
  std::deque<int32_t> queue{root};
  seen[0] = 1;
  while (!queue.empty()) {
    const int32_t e = queue.front();
    queue.pop_front();
    for (int32_t j = 0; j < k_; ++j) {
      const int32_t to = next_[size_t(e) * k_ + j];
      if (scc_[to] != scc || seen[local(to)] != 0) continue;
      seen[local(to)] = 1;
      const int32_t* g = table_ + size_t(j) * n;
      const int32_t* from = forward_.data() + size_t(e) * n;
      int32_t* out = forward_.data() + size_t(to) * n;
      // The edge is applied last for images but first for kernels. With from = 1,2,0 and g =
      // 0,0,2, images give 0,2,0 and kernels give 1,1,0.
      for (int32_t p = 0; p < n; ++p) out[p] = right ? g[from[p]] : from[g[p]];
      queue.push_back(to);
    }
  }
  // Reverse edges inside the component.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> into(members.size());
  for (int32_t e : members)
    for (int32_t j = 0; j < k_; ++j) {
      const int32_t to = next_[size_t(e) * k_ + j];
      if (scc_[to] == scc) into[local(to)].push_back({e, j});
    }
  std::fill(seen.begin(), seen.end(), 0);
  seen[0] = 1;
  queue.push_back(root);
  while (!queue.empty()) {
    const int32_t c = queue.front();
    queue.pop_front();
    for (auto [e, j] : into[local(c)]) {
      if (seen[local(e)] != 0) continue;
      seen[local(e)] = 1;
      const int32_t* g = table_ + size_t(j) * n;
      const int32_t* toRoot = back_.data() + size_t(c) * n;
      int32_t* out = back_.data() + size_t(e) * n;
      // Here the edge comes before the rest of the way to the root, so the two compositions are
      // the reverse of the forward ones.
      for (int32_t p = 0; p < n; ++p) out[p] = right ? toRoot[g[p]] : g[toRoot[p]];
      queue.push_back(e);
    }
  }
}

// Schreier generators: root -> e (forward), the edge e -> to by a generator, to -> root
// (back), restricted to the root's image points or kernel blocks.
void ActionOrbit::make_group(int32_t scc, const std::vector<int32_t>& members) {
  const int32_t n = n_;
  const int32_t root = members.front();
  const int32_t r = rank_[root];
  const int32_t* rootForm = form(root);
  // Items: image points in increasing order, or the first point of each block.
  std::vector<int32_t> item(n, -1), points;
  if (side_ == Side::kImages) {
    for (int32_t p = 0; p < n; ++p)
      if (rootForm[p] != 0) {
        item[p] = static_cast<int32_t>(points.size());
        points.push_back(p);
      }
  } else {
    for (int32_t p = 0; p < n; ++p)
      if (rootForm[p] == static_cast<int32_t>(points.size())) points.push_back(p);
  }
  PermGroup group(r);
  Perm perm(r);
  std::vector<int32_t> m(n);
  for (int32_t e : members) {
    for (int32_t j = 0; j < k_; ++j) {
      const int32_t to = next_[size_t(e) * k_ + j];
      if (scc_[to] != scc) continue;
      const int32_t* g = table_ + size_t(j) * n;
      const int32_t* f = forward_.data() + size_t(e) * n;
      const int32_t* b = back_.data() + size_t(to) * n;
      if (side_ == Side::kImages) {
        // The composite maps the root image onto itself: ranks cannot rise along an edge, so they
        // are equal throughout a component and no two points merge. With points 1 and 3 swapped,
        // perm is 1,0.
        for (int32_t x = 0; x < r; ++x) perm[x] = item[b[g[f[points[x]]]]];
      } else {
        // Kernel multipliers act before t, so the path is read from its end: back first, then the
        // edge, then forward.
        for (int32_t x = 0; x < r; ++x) perm[x] = rootForm[f[g[b[points[x]]]]];
      }
      // Edges of the forward walk count too: the back multiplier is chosen independently and need
      // not undo the forward one on the root's items.
      group.add(perm);
    }
  }
  groups_.push_back(std::move(group));
}

// Moves t to the root of its component: the result has the root's image or kernel. entry must be
// the number find gives for t, not -1, and out must not overlap t in the kernel case, which reads
// t out of order.
void ActionOrbit::to_root(int32_t entry, const int32_t* t, int32_t* out) const {
  const int32_t* b = back_.data() + size_t(entry) * n_;
  if (side_ == Side::kImages) {
    for (int32_t p = 0; p < n_; ++p) out[p] = b[t[p]];
  } else {
    for (int32_t p = 0; p < n_; ++p) out[p] = t[b[p]];
  }
}

}  // namespace symdyn
