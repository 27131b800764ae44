#include "permgroup.h"

#include <utility>

namespace symdyn {

namespace {

Perm compose(const Perm& a, const Perm& b) {
  Perm c(a.size());
  for (size_t x = 0; x < a.size(); ++x) c[x] = b[a[x]];
  return c;
}

Perm invert(const Perm& a) {
  Perm c(a.size());
  for (size_t x = 0; x < a.size(); ++x) c[a[x]] = static_cast<int32_t>(x);
  return c;
}

bool is_identity(const Perm& a) {
  for (size_t x = 0; x < a.size(); ++x)
    if (a[x] != static_cast<int32_t>(x)) return false;
  return true;
}

}  // namespace

namespace {

// The degree, once its table of degree^2 entries is known to fit the budget.
int32_t checked_degree(int32_t degree) {
  memory_check(static_cast<uint64_t>(degree) * degree * sizeof(int32_t));
  return degree;
}

}  // namespace

PermGroup::PermGroup(int32_t degree)
    : degree_(checked_degree(degree)),
      table_(degree, std::vector<int32_t>(degree, -1)),
      generators_(degree) {
  Perm id(degree);
  for (int32_t x = 0; x < degree; ++x) id[x] = x;
  entries_.push_back({id, id});
  for (int32_t level = 0; level < degree; ++level) table_[level][level] = 0;
  charge_.set(static_cast<uint64_t>(degree) * degree * sizeof(int32_t));
}

int32_t PermGroup::sift(Perm& g, int32_t from) const {
  for (int32_t level = from; level < degree_; ++level) {
    const int32_t e = table_[level][g[level]];
    if (e < 0) return level;
    if (e != 0) g = compose(g, entries_[e].inverse);
  }
  return degree_;
}

bool PermGroup::contains(const Perm& g) const {
  Perm h = g;
  return sift(h, 0) == degree_;
}

void PermGroup::add(const Perm& g) {
  if (!is_identity(g)) add_at(0, g);
}

// g fixes 0 .. level-1. It joins the generators of its level; every known representative
// times g, and every new representative times every generator, extends the level's orbit,
// and the rest (a Schreier generator, fixing the level's point) goes one level down. Only
// the descent recurses, so the depth stays below the degree.
void PermGroup::add_at(int32_t level, const Perm& g) {
  {
    Perm h = g;
    if (sift(h, level) == degree_) return;
  }
  trivial_ = false;
  std::vector<Perm>& gens = generators_[level];
  gens.push_back(g);
  std::vector<Perm> work;
  for (int32_t point = 0; point < degree_; ++point) {
    const int32_t e = table_[level][point];
    if (e >= 0) work.push_back(compose(entries_[e].perm, g));
  }
  while (!work.empty()) {
    Perm t = std::move(work.back());
    work.pop_back();
    const int32_t point = t[level];
    const int32_t e = table_[level][point];
    if (e < 0) {
      check_cancel();
      charge_.add(2 * static_cast<uint64_t>(degree_) * sizeof(int32_t) + 64);
      table_[level][point] = static_cast<int32_t>(entries_.size());
      entries_.push_back({t, invert(t)});
      for (const Perm& s : gens) work.push_back(compose(t, s));
    } else {
      Perm down = compose(t, entries_[e].inverse);
      if (!is_identity(down)) add_at(level + 1, down);
    }
  }
}

mpz_class PermGroup::order() const {
  mpz_class n = 1;
  for (int32_t level = 0; level < degree_; ++level) {
    unsigned long orbit = 0;
    for (int32_t e : table_[level]) orbit += e >= 0;
    n *= orbit;
  }
  return n;
}

uint64_t PermGroup::bytes() const {
  uint64_t b = sizeof(*this) + static_cast<uint64_t>(degree_) * degree_ * sizeof(int32_t);
  b += entries_.size() * (2 * static_cast<uint64_t>(degree_) * sizeof(int32_t) + 64);
  for (const auto& gens : generators_) b += gens.size() * (degree_ * sizeof(int32_t) + 32);
  return b;
}

}  // namespace symdyn
