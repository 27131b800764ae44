// Counting, measuring, listing and sampling the words of a DFA's language.
#include <gmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/check.h>
#include <symdyn/dfa.h>
#include <symdyn/language.h>

#include "useful_states.h"

namespace symdyn {

// Answers questions about the words a DFA accepts, mostly by dynamic programming over the number
// of letters still to read. Counting, listing and sampling start from the final states at length 0
// and derive each further length from the one before it, while measuring searches forward from the
// initial state. The lister and the sampler build their whole table in the constructor, and their
// next methods then walk it from the initial state, choosing one letter per position. Long loops
// call check_cancel, and large tables are charged to the memory budget.
std::vector<mpz_class> count_words(const DFA& D, uint32_t upto) {
  const int32_t n = static_cast<int32_t>(D.numStates()), k = static_cast<int32_t>(D.numSymbols());
  std::vector<mpz_class> result;
  // The check comes before the allocation it guards. The cast matters for the largest upto, where
  // adding one in 32 bits would wrap to 0.
  memory_check((static_cast<uint64_t>(upto) + 1) * sizeof(mpz_class));
  result.resize(static_cast<size_t>(upto) + 1);
  if (n == 0) return result;
  const std::vector<bool> useful = useful_states(D);
  // The entries are already zero, which is the right answer for an empty language.
  if (!useful[D.initial]) return result;
  // The useful states renumbered densely; targets outside them count nothing (-1).
  std::vector<int32_t> index(n, -1), states;
  for (int32_t p = 0; p < n; ++p) {
    if (useful[p]) {
      index[p] = static_cast<int32_t>(states.size());
      states.push_back(p);
    }
  }
  const size_t m = states.size();
  std::vector<int32_t> targets(m * k);
  for (size_t i = 0; i < m; ++i)
    for (int32_t a = 0; a < k; ++a) targets[i * k + a] = index[D.trans(states[i], a)];
  // Two columns of m numbers, each `stride` limbs wide with zeros above its value; the width
  // in use only grows, so no stale limbs are left above it.
  size_t stride = 4, width = 1;
  std::vector<mp_limb_t> cur(m * stride, 0), next(m * stride, 0);
  MemoryCharge charge(2 * m * stride * sizeof(mp_limb_t));
  // Slot i of cur counts the accepted words of the current length read from useful state i. At
  // length 0 that is 1 for a final state and 0 otherwise.
  for (size_t i = 0; i < m; ++i) cur[i * stride] = D.finst.contains(states[i]) ? 1 : 0;
  const size_t start = static_cast<size_t>(index[D.initial]);
  // Copies a fixed-width number into the result without its leading zero limbs. GMP is asked for
  // at least one limb even for zero; finishing with size 0 then makes the value 0.
  auto store = [&](uint32_t length, const mp_limb_t* value) {
    size_t size = width;
    while (size > 0 && value[size - 1] == 0) --size;
    mpz_ptr z = result[length].get_mpz_t();
    std::memcpy(mpz_limbs_write(z, static_cast<mp_size_t>(std::max<size_t>(size, 1))), value,
                size * sizeof(mp_limb_t));
    mpz_limbs_finish(z, static_cast<mp_size_t>(size));
    charge.add(size * sizeof(mp_limb_t));
  };
  store(0, &cur[start * stride]);
  for (uint32_t length = 1; length <= upto; ++length) {
    check_cancel();
    // The sum of k numbers of `width` limbs fits in width + 1 limbs when the top limb is used.
    bool top_used = false;
    // If every top limb is zero, a sum of k such numbers can carry no further than that limb, so
    // width may stay. Either way the carry returned by mpn_add_n is zero and can be ignored.
    for (size_t i = 0; i < m && !top_used; ++i) top_used = cur[i * stride + width - 1] != 0;
    if (top_used) ++width;
    // The width grows by at most one per length, so one doubling is enough: at width 5 the stride
    // goes from 4 to 8. Both columns must move to the new stride before the loop below indexes
    // them.
    if (width > stride) {
      const size_t wider = stride * 2;
      charge.add(2 * m * (wider - stride) * sizeof(mp_limb_t));
      std::vector<mp_limb_t> moved(m * wider, 0);
      for (size_t i = 0; i < m; ++i)
        std::memcpy(&moved[i * wider], &cur[i * stride], stride * sizeof(mp_limb_t));
      cur.swap(moved);
      next.assign(m * wider, 0);
      stride = wider;
    }
    const mp_size_t w = static_cast<mp_size_t>(width);
    for (size_t i = 0; i < m; ++i) {
      mp_limb_t* dst = &next[i * stride];
      bool first = true;
      for (int32_t a = 0; a < k; ++a) {
        const int32_t t = targets[i * k + a];
        if (t < 0) continue;
        const mp_limb_t* src = &cur[static_cast<size_t>(t) * stride];
        // The first useful target is copied and not added, because next still holds numbers from
        // an earlier round. A state with no useful target is cleared after the loop for the same
        // reason.
        if (first) {
          std::memcpy(dst, src, width * sizeof(mp_limb_t));
          first = false;
        } else {
          mpn_add_n(dst, dst, src, w);
        }
      }
      if (first) std::memset(dst, 0, width * sizeof(mp_limb_t));
    }
    cur.swap(next);
    store(length, &cur[start * stride]);
  }
  return result;
}

// Finds the shortest word, then whether the language is infinite, and only for a finite one the
// longest word and the count. An empty language returns the default LanguageSize.
LanguageSize language_size(const DFA& D) {
  LanguageSize size;
  const int32_t n = static_cast<int32_t>(D.numStates()), k = static_cast<int32_t>(D.numSymbols());
  if (n == 0) return size;
  const std::vector<bool> useful = useful_states(D);
  if (!useful[D.initial]) return size;
  // Shortest word: breadth first over the useful states.
  std::vector<int64_t> depth(n, -1);
  std::vector<int32_t> queue{D.initial};
  depth[D.initial] = 0;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t p = queue[head];
    // States leave the queue in order of depth, so the first final one gives the shortest length.
    if (D.finst.contains(p)) {
      size.shortest = depth[p];
      break;
    }
    for (int32_t a = 0; a < k; ++a) {
      const int32_t q = D.trans(p, a);
      if (useful[q] && depth[q] < 0) {
        depth[q] = depth[p] + 1;
        queue.push_back(q);
      }
    }
  }
  // A topological order of the useful states (Kahn); a cycle leaves some states out.
  std::vector<int32_t> indegree(n, 0), order;
  int32_t count_useful = 0;
  for (int32_t p = 0; p < n; ++p) {
    if (!useful[p]) continue;
    // Indegrees count letters, not distinct predecessors: two letters from p to q add 2, and the
    // loop below takes both away again.
    ++count_useful;
    for (int32_t a = 0; a < k; ++a)
      if (useful[D.trans(p, a)]) ++indegree[D.trans(p, a)];
  }
  for (int32_t p = 0; p < n; ++p)
    if (useful[p] && indegree[p] == 0) order.push_back(p);
  for (size_t head = 0; head < order.size(); ++head) {
    const int32_t p = order[head];
    for (int32_t a = 0; a < k; ++a) {
      const int32_t q = D.trans(p, a);
      if (useful[q] && --indegree[q] == 0) order.push_back(q);
    }
  }
  // States left out mean a cycle among useful states, which can be repeated to make accepted words
  // of unbounded length. The shortest length is already set at this point.
  if (static_cast<int32_t>(order.size()) < count_useful) {
    size.infinite = true;
    return size;
  }
  // Finite: every useful state is reached from the initial one, which comes first.
  std::vector<mpz_class> paths(n);
  std::vector<int64_t> longest(n, -1);
  paths[D.initial] = 1;
  longest[D.initial] = 0;
  // In this order all arcs into p have been added before p is read, so paths[p] is final. If two
  // letters lead from the initial state to q, paths[q] becomes 2.
  for (const int32_t p : order) {
    check_cancel();
    if (D.finst.contains(p)) {
      size.count += paths[p];
      size.longest = std::max(size.longest, longest[p]);
    }
    for (int32_t a = 0; a < k; ++a) {
      const int32_t q = D.trans(p, a);
      if (!useful[q]) continue;
      paths[q] += paths[p];
      longest[q] = std::max(longest[q], longest[p] + 1);
    }
  }
  return size;
}

// Fills a bit table in which row r has bit q set when some word of exactly r letters leads from q
// to a final state. Row r is built from row r - 1 alone.
WordLister::WordLister(const DFA& D, uint32_t length)
    : d_(D), length_(length), row_words_((D.numStates() + 63) / 64) {
  const int32_t n = static_cast<int32_t>(D.numStates()), k = static_cast<int32_t>(D.numSymbols());
  const uint64_t bytes = (static_cast<uint64_t>(length) + 1) * row_words_ * sizeof(uint64_t);
  charge_.set(bytes + static_cast<uint64_t>(length) * 8);
  // With 100 states a row takes two 64-bit words, so state 70 in row 3 is bit 6 of word 3 * 2 + 1
  // = 7.
  live_.assign((static_cast<size_t>(length) + 1) * row_words_, 0);
  for (const int32_t f : D.finst) live_[static_cast<size_t>(f) / 64] |= uint64_t{1} << (f % 64);
  for (uint32_t r = 1; r <= length; ++r) {
    check_cancel();
    for (int32_t q = 0; q < n; ++q) {
      for (int32_t a = 0; a < k; ++a) {
        if (live(r - 1, D.trans(q, a))) {
          live_[r * row_words_ + static_cast<size_t>(q) / 64] |= uint64_t{1} << (q % 64);
          break;
        }
      }
    }
  }
}

bool WordLister::live(uint32_t remaining, int32_t q) const {
  return (live_[remaining * row_words_ + static_cast<size_t>(q) / 64] >> (q % 64)) & 1u;
}

// Yields the accepted words of the given length in lexicographic order, one per call, and false
// once they run out. Between calls word_ holds the last word and states_ the state before each
// position, with the end state last.
bool WordLister::next(std::vector<int32_t>& word) {
  if (done_) return false;
  const int32_t k = static_cast<int32_t>(d_.numSymbols());
  // From position `from` on, the least letters that keep a word of the length reachable.
  auto descend = [&](uint32_t from) {
    // The state at position i is live for the letters left, so some letter passes the test and the
    // inner loop finds one at every position.
    for (uint32_t i = from; i < length_; ++i) {
      const int32_t q = states_[i];
      for (int32_t a = 0; a < k; ++a) {
        const int32_t t = d_.trans(q, a);
        if (live(length_ - i - 1, t)) {
          word_[i] = a;
          states_[i + 1] = t;
          break;
        }
      }
    }
  };
  if (!started_) {
    started_ = true;
    if (d_.numStates() == 0 || !live(length_, d_.initial)) {
      done_ = true;
      return false;
    }
    word_.assign(length_, 0);
    states_.assign(static_cast<size_t>(length_) + 1, d_.initial);
    descend(0);
    word = word_;
    return true;
  }
  // Looks from the right for the last position whose letter can be raised, then refills what
  // follows with least letters. Over two letters with everything accepted, 0 1 is followed by 1 0.
  // At length 0 the loop does not run, so the empty word is given at most once.
  for (uint32_t i = length_; i-- > 0;) {
    const int32_t q = states_[i];
    for (int32_t a = word_[i] + 1; a < k; ++a) {
      const int32_t t = d_.trans(q, a);
      if (live(length_ - i - 1, t)) {
        word_[i] = a;
        states_[i + 1] = t;
        descend(i + 1);
        word = word_;
        return true;
      }
    }
  }
  done_ = true;
  return false;
}

// Draws a number from 0 to bound - 1 by rejection. Reducing a random number modulo bound would
// favour the small values.
mpz_class uniform_below(const mpz_class& bound, std::mt19937_64& random) {
  SYMDYN_CHECK(bound > 0, "uniform_below");
  if (bound == 1) return 0;
  const mpz_class top = bound - 1;
  // For bound 5 the top value 4 needs 3 bits; draws of 5, 6 and 7 are discarded. At least half of
  // the possible draws are below bound, so fewer than two rounds are expected.
  const size_t bits = mpz_sizeinbase(top.get_mpz_t(), 2);
  const size_t words = (bits + 63) / 64;
  mpz_class x, part;
  while (true) {
    x = 0;
    for (size_t i = 0; i < words; ++i) {
      const uint64_t r = random();
      mpz_import(part.get_mpz_t(), 1, 1, sizeof(r), 0, 0, &r);
      mpz_mul_2exp(x.get_mpz_t(), x.get_mpz_t(), 64);
      x += part;
    }
    mpz_fdiv_r_2exp(x.get_mpz_t(), x.get_mpz_t(), bits);
    if (x < bound) return x;
  }
}

// Fills counts_ so that entry r * n + q is the number of accepted words of r letters from state q.
// The total for the initial state at full length becomes the range of ranks.
WordSampler::WordSampler(const DFA& D, uint32_t length, uint64_t seed)
    : d_(D), length_(length), random_(seed) {
  const size_t n = D.numStates();
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  if (n == 0) return;
  charge_.set((static_cast<uint64_t>(length) + 1) * n * sizeof(mpz_class));
  counts_.resize((static_cast<size_t>(length) + 1) * n);
  for (const int32_t f : D.finst) counts_[static_cast<size_t>(f)] = 1;
  for (uint32_t r = 1; r <= length; ++r) {
    check_cancel();
    size_t limbs = 0;
    for (size_t q = 0; q < n; ++q) {
      mpz_class& c = counts_[r * n + q];
      for (int32_t a = 0; a < k; ++a)
        c += counts_[(r - 1) * n + static_cast<size_t>(D.trans(static_cast<int32_t>(q), a))];
      // Big numbers keep their limbs outside the array, so these are charged row by row on top of
      // the fixed charge made above.
      limbs += mpz_size(c.get_mpz_t());
    }
    charge_.add(limbs * sizeof(mp_limb_t));
  }
  total_ = counts_[static_cast<size_t>(length) * n + static_cast<size_t>(D.initial)];
}

// Turns a rank into the word at that place in lexicographic order, so different ranks give
// different words. The rank is taken by value because the walk uses it up.
void WordSampler::unrank(mpz_class rank, std::vector<int32_t>& word) const {
  SYMDYN_CHECK(rank >= 0 && rank < total_, "WordSampler::unrank");
  const size_t n = d_.numStates();
  const int32_t k = static_cast<int32_t>(d_.numSymbols());
  word.assign(length_, 0);
  int32_t q = d_.initial;
  for (uint32_t i = 0; i < length_; ++i) {
    const size_t row = static_cast<size_t>(length_ - i - 1) * n;
    for (int32_t a = 0; a < k; ++a) {
      const int32_t t = d_.trans(q, a);
      const mpz_class& c = counts_[row + static_cast<size_t>(t)];
      // The counts split the ranks into blocks by next letter. With counts 3 and 2, ranks 0 to 2
      // take letter 0, while rank 4 takes letter 1 and goes on as rank 1.
      if (rank < c) {
        word[i] = a;
        q = t;
        break;
      }
      rank -= c;
    }
  }
}

// Uniform ranks give uniform words. There must be at least one word of the length, which
// uniform_below checks through its bound.
void WordSampler::next(std::vector<int32_t>& word) {
  unrank(uniform_below(total_, random_), word);
}

}  // namespace symdyn
