#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/caring.h>
#include <symdyn/diagnostics.h>
#include <symdyn/graph.h>

namespace symdyn {

namespace {

constexpr uint64_t kMaxRingStates = uint64_t{1} << 40;

// Runs `work(i)` for i = 0 .. count-1 on `jobs` threads, taking indices in turn; the first
// exception (an interrupt, the budget) stops the others and is rethrown.
template <class Work>
void parallel_for(unsigned jobs, uint64_t count, Work work) {
  std::atomic<uint64_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex mutex;
  const auto run = [&]() {
    try {
      for (uint64_t i; !stop.load(std::memory_order_relaxed) && (i = next++) < count;) work(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      stop = true;
    }
  };
  const unsigned threads = static_cast<unsigned>(std::min<uint64_t>(std::max(jobs, 1u), count));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(run);
  run();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

// One step of a ring, with the scratch space of one thread.
class RingStepper {
 public:
  RingStepper(const CA& ca, uint32_t n) : n_(n), w_(ca.width), k_(ca.k), h_(ca.width / 2) {
    rule_table(ca, t_);
    binary_ = k_ == 2 && n_ <= 64;
    full_ = n_ >= 64 ? ~uint64_t{0} : (uint64_t{1} << n_) - 1;
    cells_.resize(n_);
    if (binary_) {
      for (int32_t d : t_) masks_.push_back(d != 0 ? ~uint64_t{0} : 0);
      vals_.resize(t_.size());
      rot_.resize(w_);
      for (uint32_t j = 0; j < w_; ++j)
        shifts_.push_back(static_cast<uint32_t>((j + uint64_t{n_} * (h_ / n_ + 1) - h_) % n_));
      static const Fixed kFixed[] = {nullptr,
                                     &RingStepper::step_fixed<1>,
                                     &RingStepper::step_fixed<2>,
                                     &RingStepper::step_fixed<3>,
                                     &RingStepper::step_fixed<4>,
                                     &RingStepper::step_fixed<5>,
                                     &RingStepper::step_fixed<6>};
      if (w_ <= 6) fixed_ = kFixed[w_];
    }
  }

  uint64_t step(uint64_t x) {
    if (fixed_ != nullptr) return (this->*fixed_)(x);
    if (binary_) return step_binary(x);
    for (uint32_t i = 0; i < n_; ++i, x /= k_) cells_[i] = static_cast<uint32_t>(x % k_);
    const uint64_t T = t_.size();
    uint64_t e = 0;
    for (uint32_t j = 0; j + 1 < w_; ++j) e = e * k_ + cells_[at(j)];
    uint64_t y = 0, place = 1;
    for (uint32_t i = 0; i < n_; ++i, place *= k_) {
      e = (e * k_ + cells_[at(i + w_ - 1)]) % T;
      y += static_cast<uint64_t>(t_[e]) * place;
    }
    return y;
  }

 private:
  // Cell -h + j of the ring, mod n.
  uint32_t at(uint64_t j) const {
    return static_cast<uint32_t>((j + uint64_t{n_} * (h_ / n_ + 1) - h_) % n_);
  }

  uint64_t rotate_down(uint64_t x, uint32_t s) const {  // bit i becomes cell i + s
    return s == 0 ? x : ((x >> s) | (x << (n_ - s))) & full_;
  }

  // All cells at once: rot[j] holds window cell j of every cell; the rule is a tree of
  // selections from the last window cell up.
  uint64_t step_binary(uint64_t x) {
    for (uint32_t j = 0; j < w_; ++j) rot_[j] = rotate_down(x, shifts_[j]);
    std::copy(masks_.begin(), masks_.end(), vals_.begin());
    std::size_t size = vals_.size();
    for (uint32_t j = w_; j-- > 0;) {
      const uint64_t s = rot_[j];
      size /= 2;
      for (std::size_t i = 0; i < size; ++i)
        vals_[i] = (s & vals_[2 * i + 1]) | (~s & vals_[2 * i]);
    }
    return vals_[0] & full_;
  }

  // The same with the width known to the compiler, which unrolls the tree.
  template <uint32_t W>
  uint64_t step_fixed(uint64_t x) {
    uint64_t vals[std::size_t{1} << W];
    for (std::size_t i = 0; i < (std::size_t{1} << W); ++i) vals[i] = masks_[i];
    std::size_t size = std::size_t{1} << W;
    for (uint32_t j = W; j-- > 0;) {
      const uint64_t s = rotate_down(x, shifts_[j]);
      size /= 2;
      for (std::size_t i = 0; i < size; ++i) vals[i] = (s & vals[2 * i + 1]) | (~s & vals[2 * i]);
    }
    return vals[0] & full_;
  }

  using Fixed = uint64_t (RingStepper::*)(uint64_t);
  Fixed fixed_ = nullptr;
  uint32_t n_, w_, k_, h_;
  uvector t_;
  bool binary_ = false;
  uint64_t full_ = 0;
  std::vector<uint32_t> cells_;
  std::vector<uint64_t> masks_, vals_, rot_;
  std::vector<uint32_t> shifts_;
};

uint64_t power_of(uint32_t k, uint32_t n) {
  return bounded_power(k, n, UINT64_MAX);
}

// Sizes `v` to `words` zero words, asking for huge pages first: the counters and bit sets
// are read at random, and small pages would cost an address-translation miss on nearly
// every access.
void assign_huge(std::vector<uint64_t>& v, uint64_t words) {
  v.clear();
  v.reserve(words);
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t{1} << 21;
  const uintptr_t first =
      (reinterpret_cast<uintptr_t>(v.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t last = (reinterpret_cast<uintptr_t>(v.data() + words)) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  v.assign(words, 0);
}

// The number of preimages of every configuration: 4 bits per configuration (15 meaning
// "look in the overflow list"), the exact counts of 15 and more in a sorted list, and the
// histogram.
struct Preimages {
  std::vector<uint64_t> nibbles;
  std::vector<uint64_t> overflow_node;
  std::vector<uint64_t> overflow_count;
  std::map<uint64_t, uint64_t> histogram;

  uint32_t nibble(uint64_t y) const {
    return static_cast<uint32_t>(
        std::atomic_ref<const uint64_t>(nibbles[y / 16]).load(std::memory_order_relaxed) >>
            (y % 16 * 4) &
        15);
  }
  // Takes one preimage away from y; true when it was the last. Shared: by atomic operations,
  // as other threads release too.
  template <bool Shared>
  bool release(uint64_t y) {
    const uint32_t shift = static_cast<uint32_t>(y % 16 * 4);
    uint64_t& word = nibbles[y / 16];
    const auto load = [](uint64_t& v) {
      return Shared ? std::atomic_ref<uint64_t>(v).load(std::memory_order_relaxed) : v;
    };
    if ((load(word) >> shift & 15) == 15) {
      const auto it = std::lower_bound(overflow_node.begin(), overflow_node.end(), y);
      uint64_t& count = overflow_count[static_cast<std::size_t>(it - overflow_node.begin())];
      if (Shared ? std::atomic_ref<uint64_t>(count).fetch_sub(1) != 1 : count-- != 1) return false;
      if (Shared) {
        std::atomic_ref<uint64_t>(word).fetch_and(~(uint64_t{15} << shift));
      } else {
        word &= ~(uint64_t{15} << shift);
      }
      return true;
    }
    const uint64_t one = uint64_t{1} << shift;
    const uint64_t old =
        Shared ? std::atomic_ref<uint64_t>(word).fetch_sub(one) : (word -= one) + one;
    return (old >> shift & 15) == 1;
  }
};

// Counts of one block of configurations [first, first + counts.size()) into `p`.
struct BlockCounts {
  std::map<uint64_t, uint64_t> histogram;
  uint64_t small[64] = {};  // histogram entries below 64, moved to the map at the end
  std::vector<uint64_t> overflow_node, overflow_count;
};

// Also clears `counts` for the next block.
void store_counts(Preimages& p, uint64_t first, std::vector<uint64_t>& counts, BlockCounts& out) {
  uint64_t word = 0;
  uint64_t word_index = first / 16;
  const auto flush = [&]() {
    if (word != 0) std::atomic_ref<uint64_t>(p.nibbles[word_index]).fetch_or(word);
    word = 0;
  };
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const uint64_t y = first + i;
    if (y / 16 != word_index) {
      flush();
      word_index = y / 16;
    }
    const uint64_t c = counts[i];
    counts[i] = 0;
    if (c < 64) {
      ++out.small[c];
    } else {
      ++out.histogram[c];
    }
    if (c >= 15) {
      out.overflow_node.push_back(y);
      out.overflow_count.push_back(c);
    }
    word |= std::min<uint64_t>(c, 15) << (y % 16 * 4);
  }
  flush();
  for (uint64_t c = 0; c < 64; ++c)
    if (out.small[c] != 0) out.histogram[c] += out.small[c];
  std::fill(std::begin(out.small), std::end(out.small), 0);
}

void count_preimages(const CA& ca, uint32_t n, unsigned jobs, Preimages& p) {
  const uint32_t k = ca.k, w = ca.width, h = w / 2, lo = w - 1 - h;
  const uint64_t states = power_of(k, n);
  std::vector<BlockCounts> parts;
  if (states <= (uint64_t{1} << 10) || n < w + 1) {
    // Small rings: one pass over all configurations.
    RingStepper stepper(ca, n);
    std::vector<uint64_t> counts(states, 0);
    for (uint64_t x = 0; x < states; ++x) ++counts[stepper.step(x)];
    parts.resize(1);
    store_counts(p, 0, counts, parts[0]);
  } else {
    // The image's top m cells (N-m .. N-1) come from the block of m+w-1 cells from N-m-h
    // round to lo-1; each value P of those cells is one task, which runs through the blocks
    // that give P with every setting of the other cells and counts the rest of the image.
    uint32_t m = 1;
    while (m < n - w + 1 && power_of(k, n - m) > (uint64_t{1} << 16)) ++m;
    const uint32_t free_cells = n - m - w + 1;
    const uint64_t rest = power_of(k, n - m);
    const uint64_t tops = power_of(k, m);
    const uint64_t completions = power_of(k, free_cells);
    const uint64_t low_place = power_of(k, lo);
    uvector t;
    rule_table(ca, t);
    std::vector<std::vector<uint64_t>> bucket(tops);
    {
      const uint32_t cells = m + w - 1;
      std::vector<uint32_t> b(cells, 0);
      std::vector<uint64_t> place(cells);
      for (uint32_t i = 0; i < cells; ++i) place[i] = power_of(k, (n - m - h + i) % n);
      const uint64_t blocks = power_of(k, cells);
      MemoryCharge charge(blocks * 8);
      for (uint64_t v = 0; v < blocks; ++v) {
        uint64_t e = 0, top = 0, x = 0, top_place = 1;
        for (uint32_t i = 0; i < cells; ++i) {
          e = (e * k + b[i]) % t.size();
          x += b[i] * place[i];
          if (i + 1 >= w) {
            top += static_cast<uint64_t>(t[e]) * top_place;
            top_place *= k;
          }
        }
        bucket[top].push_back(x);
        for (uint32_t i = 0; i < cells; ++i) {  // next block, first cell fastest
          if (++b[i] < k) break;
          b[i] = 0;
        }
      }
      charge.set(0);
    }
    MemoryCharge charge(uint64_t{std::max(jobs, 1u)} * rest * 8);
    parts.resize(tops);
    parallel_for(jobs, tops, [&](uint64_t top) {
      check_cancel();
      RingStepper stepper(ca, n);
      // Kept per thread and cleared by store_counts; an interrupted block leaves it dirty.
      thread_local std::vector<uint64_t> counts;
      thread_local bool clean = false;
      if (!clean || counts.size() != rest) counts.assign(rest, 0);
      clean = false;
      for (uint64_t xb : bucket[top]) {
        for (uint64_t z = 0; z < completions; ++z)
          ++counts[stepper.step(xb + z * low_place) % rest];
      }
      store_counts(p, top * rest, counts, parts[top]);
      clean = true;
    });
  }
  for (BlockCounts& part : parts) {
    for (const auto& [c, count] : part.histogram) p.histogram[c] += count;
    p.overflow_node.insert(p.overflow_node.end(), part.overflow_node.begin(),
                           part.overflow_node.end());
    p.overflow_count.insert(p.overflow_count.end(), part.overflow_count.begin(),
                            part.overflow_count.end());
  }
}

bool test_bit(const std::vector<uint64_t>& bits, uint64_t i) {
  return (std::atomic_ref<const uint64_t>(bits[i / 64]).load(std::memory_order_relaxed) >>
              (i % 64) &
          1) != 0;
}
bool set_bit(std::vector<uint64_t>& bits, uint64_t i) {  // true when it was clear
  const uint64_t bit = uint64_t{1} << (i % 64);
  return (std::atomic_ref<uint64_t>(bits[i / 64]).fetch_or(bit) & bit) == 0;
}

// Threads that meet between rounds, spinning (the rounds are short).
class SpinBarrier {
 public:
  explicit SpinBarrier(unsigned threads) : threads_(threads) {}
  // The last thread to arrive runs `last` before any thread leaves.
  template <class Last>
  void arrive(Last last) {
    const uint64_t generation = generation_.load(std::memory_order_acquire);
    if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 == threads_) {
      last();
      arrived_.store(0, std::memory_order_relaxed);
      generation_.store(generation + 1, std::memory_order_release);
      return;
    }
    while (generation_.load(std::memory_order_acquire) == generation) std::this_thread::yield();
  }

 private:
  const unsigned threads_;
  std::atomic<unsigned> arrived_{0};
  std::atomic<uint64_t> generation_{0};
};

// Finishes the peeling from a frontier `list` of configurations that all lie `height` steps
// above the Garden-of-Eden leaves, without rounds: a thread follows each configuration down
// its tree for as long as it releases the last preimage of its image, and a configuration
// reached from several preimages takes the greatest height among them (kept aside until its
// last preimage arrives). The heights are the peeling rounds, so the greatest is the last
// round; the set of configurations left (the cycles) is the same whatever the order. Each
// thread keeps 32 walks in step, so the counters of their next images load side by side.
uint64_t walk_tail(Preimages& p, const RingStepper& proto, unsigned jobs,
                   const std::vector<uint64_t>& list, uint64_t height) {
  struct Pending {
    uint64_t height, owed;
  };
  struct Stripe {
    std::mutex mutex;
    std::unordered_map<uint64_t, Pending> pending;
  };
  constexpr uint64_t kStripes = 1024;
  const std::unique_ptr<Stripe[]> stripes(new Stripe[kStripes]);
  std::atomic<uint64_t> entries{0}, next_chunk{0};
  std::atomic<bool> stop{false};
  std::mutex charge_mutex;
  MemoryCharge charge;
  constexpr uint64_t kEntryBytes = 64;
  const uint64_t chunk = std::max<uint64_t>(64, list.size() / (uint64_t{64} * std::max(jobs, 1u)));
  // Releases one preimage of y, which lies `above` rounds up; true when it was the last, with
  // the height of y in `out`. A counter of 1 is ours alone. A larger one is not lowered
  // until its last preimage arrives: the releases before are owed in `pending` (under the
  // lock of y's stripe), so the counter never shows 1 while heights wait there.
  const auto release = [&](uint64_t y, uint64_t above, uint64_t& out) {
    if (p.nibble(y) == 1) {
      p.release<true>(y);
      out = above;
      return true;
    }
    Stripe& stripe = stripes[y % kStripes];
    std::unique_lock<std::mutex> lock(stripe.mutex);
    uint64_t left = p.nibble(y);
    std::size_t overflow = 0;
    if (left == 15) {
      overflow = static_cast<std::size_t>(
          std::lower_bound(p.overflow_node.begin(), p.overflow_node.end(), y) -
          p.overflow_node.begin());
      left = p.overflow_count[overflow];
    }
    const auto [it, fresh] = stripe.pending.try_emplace(y, Pending{above, 0});
    if (!fresh) it->second.height = std::max(it->second.height, above);
    if (++it->second.owed == left) {
      out = it->second.height;
      stripe.pending.erase(it);
      const uint32_t shift = static_cast<uint32_t>(y % 16 * 4);
      if (left >= 15) p.overflow_count[overflow] = 0;
      std::atomic_ref<uint64_t>(p.nibbles[y / 16]).fetch_and(~(uint64_t{15} << shift));
      return true;
    }
    lock.unlock();
    if (fresh && (entries.fetch_add(1) + 1) * kEntryBytes > charge.bytes()) {
      std::lock_guard<std::mutex> charging(charge_mutex);
      const uint64_t want = 2 * entries.load() * kEntryBytes;
      if (want > charge.bytes()) charge.set(want);
    }
    return false;
  };
  std::vector<uint64_t> highest(std::max(jobs, 1u), height);
  const unsigned threads =
      static_cast<unsigned>(std::min<uint64_t>(std::max(jobs, 1u), list.size() / 256 + 1));
  parallel_for(threads, threads, [&](uint64_t id) {
    try {
      RingStepper stepper = proto;
      constexpr unsigned kSlots = 32;
      uint64_t v[kSlots], h[kSlots], y[kSlots];
      unsigned active = 0;
      uint64_t at = 0, end = 0, best = height;
      for (uint64_t polls = 0;; ++polls) {
        if ((polls & 0x3fff) == 0) {
          if (stop.load(std::memory_order_relaxed)) return;
          check_cancel();
        }
        while (active < kSlots) {
          if (at == end) {
            const uint64_t c = next_chunk++;
            if (c * chunk >= list.size()) break;
            at = c * chunk;
            end = std::min<uint64_t>(list.size(), at + chunk);
          }
          v[active] = list[at++];
          h[active++] = height;
        }
        if (active == 0) break;
        for (unsigned j = 0; j < active; ++j) {
          y[j] = stepper.step(v[j]);
          __builtin_prefetch(&p.nibbles[y[j] / 16], 1);
        }
        unsigned kept = 0;
        for (unsigned j = 0; j < active; ++j) {
          uint64_t above;
          if (!release(y[j], h[j] + 1, above)) continue;
          best = std::max(best, above);
          v[kept] = y[j];
          h[kept++] = above;
        }
        active = kept;
      }
      highest[id] = best;
    } catch (...) {
      stop = true;
      throw;
    }
  });
  return *std::max_element(highest.begin(), highest.end());
}

// Peels the trees from their Garden-of-Eden leaves (the set bits of `current`), one layer per
// round: every configuration of a layer releases its image, and the images that lose their
// last preimage form the next layer. A layer is never larger than the one before, so the
// frontier is a bit set while it holds more than states/64 configurations, then a list. Once
// a list holds at most `walk_below` configurations, walk_tail finishes the trees; with
// `walk_below` 0 the last small layers run on one thread. Returns the number of rounds, the
// longest transient.
uint64_t peel_layers(Preimages& p, const RingStepper& proto, uint64_t states, unsigned jobs,
                     std::vector<uint64_t>& current, std::vector<uint64_t>& next, uint64_t frontier,
                     uint64_t walk_below) {
  const uint64_t words = current.size();
  const uint64_t list_cap = std::max<uint64_t>(states / 64, 64);
  constexpr uint64_t kChunkWords = 1024;
  // Frontiers up to this size run on one thread, or by walks.
  const uint64_t alone = std::min<uint64_t>(16384, std::max<uint64_t>(1024, list_cap / 4));
  // Walks take over from a small frontier, or from one up to walk_below that shrinks slowly:
  // thin trees with many rounds ahead. Bushy trees, whose configurations the walks would
  // reach from many sides, are better in rounds while they last.
  const uint64_t walk_any = std::min(alone, walk_below);
  uint64_t previous = UINT64_MAX;  // the frontier before, none at first
  bool as_bits = true;
  std::vector<uint64_t> list;
  uint64_t rounds = 0;
  std::atomic<uint64_t> task{0}, made{0};
  uint64_t tasks = 0, list_chunk = 1;
  bool done = false;
  std::atomic<bool> stop{false};
  std::exception_ptr failure;
  std::mutex mutex;
  const unsigned threads = std::max(1u, jobs);
  std::vector<std::vector<uint64_t>> lists(threads);
  const auto plan = [&]() {
    list_chunk = std::max<uint64_t>(256, list.size() / (uint64_t{8} * threads));
    tasks = as_bits ? (words + kChunkWords - 1) / kChunkWords
                    : (list.size() + list_chunk - 1) / list_chunk;
    task = 0;
    made = 0;
    done = !as_bits &&
           (walk_below == 0 ? frontier <= alone
                            : frontier <= walk_any ||
                                  (frontier <= walk_below && frontier > previous - previous / 8));
  };
  // Between rounds, on one thread: the next frontier from what the threads found.
  const auto finish = [&]() {
    if (as_bits) std::fill(current.begin(), current.end(), 0);
    previous = frontier;
    frontier = made;
    ++rounds;
    if (frontier > list_cap) {
      for (auto& l : lists) l.clear();
      current.swap(next);  // the threads set the bits of `next`
    } else {
      list.clear();
      if (as_bits) {  // the last bit-set round: its images are in `next`
        for (uint64_t i = 0; i < words; ++i) {
          for (uint64_t bits = next[i]; bits != 0; bits &= bits - 1)
            list.push_back(i * 64 + static_cast<uint64_t>(__builtin_ctzll(bits)));
          next[i] = 0;
        }
      }
      for (auto& l : lists) {
        list.insert(list.end(), l.begin(), l.end());
        l.clear();
      }
      as_bits = false;
    }
    if (stop) frontier = 0;
    plan();
    if (frontier == 0) done = true;
  };
  const auto worker = [&](unsigned id, SpinBarrier& barrier) {
    RingStepper stepper = proto;
    while (!done) {
      try {
        if (!stop) {
          check_cancel();
          uint64_t mine = 0;
          for (uint64_t t; (t = task++) < tasks;) {
            if (as_bits) {
              for (uint64_t i = t * kChunkWords; i < std::min(words, (t + 1) * kChunkWords); ++i)
                for (uint64_t bits = current[i]; bits != 0; bits &= bits - 1) {
                  const uint64_t y =
                      stepper.step(i * 64 + static_cast<uint64_t>(__builtin_ctzll(bits)));
                  if (!p.release<true>(y)) continue;
                  ++mine;
                  set_bit(next, y);
                }
            } else {
              const uint64_t end = std::min<uint64_t>(list.size(), (t + 1) * list_chunk);
              constexpr uint64_t kBatch = 32;
              uint64_t ys[kBatch];
              for (uint64_t i = t * list_chunk; i < end; i += kBatch) {
                const uint64_t count = std::min(kBatch, end - i);
                for (uint64_t j = 0; j < count; ++j) {
                  ys[j] = stepper.step(list[i + j]);
                  __builtin_prefetch(&p.nibbles[ys[j] / 16], 1);
                }
                for (uint64_t j = 0; j < count; ++j) {
                  if (!p.release<true>(ys[j])) continue;
                  ++mine;
                  lists[id].push_back(ys[j]);
                }
              }
            }
          }
          made += mine;
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      barrier.arrive(finish);
    }
  };
  if (frontier > 0) {
    plan();
    if (frontier <= list_cap) {  // a small first layer starts as a list
      made = frontier;
      frontier = UINT64_MAX;  // becomes `previous`: there was no layer before
      as_bits = true;
      std::swap(current, next);
      --rounds;
      finish();
    }
    if (!done) {
      SpinBarrier barrier(threads);
      std::vector<std::thread> pool;
      for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker, t, std::ref(barrier));
      worker(0, barrier);
      for (std::thread& t : pool) t.join();
      if (failure) std::rethrow_exception(failure);
    }
  }
  // The rest by walks down the trees.
  if (walk_below != 0) return list.empty() ? rounds : walk_tail(p, proto, jobs, list, rounds) + 1;
  // The last layers, each at most alone configurations, on this thread.
  RingStepper stepper = proto;
  std::vector<uint64_t> following;
  while (!list.empty()) {
    check_cancel();
    following.clear();
    // In batches: the images first, their counters fetched meanwhile, then the releases.
    constexpr std::size_t kBatch = 32;
    uint64_t ys[kBatch];
    for (std::size_t i = 0; i < list.size(); i += kBatch) {
      const std::size_t count = std::min(kBatch, list.size() - i);
      for (std::size_t j = 0; j < count; ++j) {
        ys[j] = stepper.step(list[i + j]);
        __builtin_prefetch(&p.nibbles[ys[j] / 16], 1);
      }
      for (std::size_t j = 0; j < count; ++j)
        if (p.release<false>(ys[j])) following.push_back(ys[j]);
    }
    list.swap(following);
    ++rounds;
  }
  return rounds;
}
}  // namespace

uint64_t ring_step(const CA& ca, uint32_t n, uint64_t x) {
  RingStepper stepper(ca, n);
  return stepper.step(x);
}

std::string ring_basins_problem(const CA& ca, uint32_t n) {
  if (std::string problem = ca_problem(ca); !problem.empty()) return problem;
  if (n == 0) return "ring_basins: a ring has at least one cell";
  if (bounded_power(ca.k, ca.width, uint64_t{1} << 16) > (uint64_t{1} << 16))
    return "ring_basins: rule tables of more than 2^16 entries are not run on rings";
  if (bounded_power(ca.k, n, kMaxRingStates) > kMaxRingStates)
    return "ring_basins: k^n = " + std::to_string(ca.k) + "^" + std::to_string(n) +
           " configurations are more than 2^40";
  return "";
}

void ring_basins(const CA& ca, uint32_t n, unsigned jobs, BasinStats& stats, uint64_t walk_below) {
  if (const std::string problem = ring_basins_problem(ca, n); !problem.empty()) {
    print_error(problem);
    std::exit(1);
  }
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  // Threads meet between rounds; on small rings that costs more than it gives.
  if (power_of(ca.k, n) < (uint64_t{1} << 16)) jobs = 1;
  const uint64_t states = power_of(ca.k, n);
  const uint64_t words = (states + 63) / 64;
  MemoryCharge charge((states + 15) / 16 * 8 + 2 * words * 8);
  stats = BasinStats();
  stats.states = states;

  Preimages p;
  assign_huge(p.nibbles, (states + 15) / 16);
  count_preimages(ca, n, jobs, p);
  charge.add(p.overflow_node.size() * 16);
  stats.indegree = p.histogram;
  stats.garden_of_eden = p.histogram.count(0) != 0 ? p.histogram.at(0) : 0;

  // Peel the trees one layer per round: the frontier is a bit set while it is large, a list
  // of configurations once it is small.
  std::vector<uint64_t> current, next;
  assign_huge(current, words);
  assign_huge(next, words);
  const uint64_t chunk_words = 4096;
  parallel_for(jobs, (words + chunk_words - 1) / chunk_words, [&](uint64_t c) {
    check_cancel();
    for (uint64_t i = c * chunk_words; i < std::min(words, (c + 1) * chunk_words); ++i) {
      uint64_t bits = 0;
      for (uint64_t b = 0; b < 64 && i * 64 + b < states; ++b)
        if (p.nibble(i * 64 + b) == 0) bits |= uint64_t{1} << b;
      current[i] = bits;
    }
  });
  RingStepper main_stepper(ca, n);
  charge.add(std::max<uint64_t>(states / 64, 64) * 8 * 2);
  const uint64_t rounds =
      peel_layers(p, main_stepper, states, jobs, current, next, stats.garden_of_eden, walk_below);
  stats.max_transient = rounds;

  // What the peeling left are the cycles: walk each from its smallest configuration.
  std::vector<uint64_t>& marked = next;
  std::fill(marked.begin(), marked.end(), 0);
  std::map<uint64_t, uint64_t> found;
  std::mutex mutex;
  parallel_for(jobs, (words + chunk_words - 1) / chunk_words, [&](uint64_t c) {
    check_cancel();
    RingStepper stepper = main_stepper;
    std::map<uint64_t, uint64_t> mine;
    for (uint64_t x = c * chunk_words * 64; x < std::min(states, (c + 1) * chunk_words * 64); ++x) {
      if (p.nibble(x) == 0 || test_bit(marked, x)) continue;
      uint64_t length = 0, least = x;
      bool claimed = false;
      for (uint64_t y = x;;) {
        y = stepper.step(y);
        ++length;
        if ((length & 0xfffff) == 0) check_cancel();
        if (y == x) break;
        if (test_bit(marked, y)) {
          claimed = true;  // another thread has this cycle
          break;
        }
        least = std::min(least, y);
      }
      if (claimed || !set_bit(marked, least)) continue;
      ++mine[length];
      for (uint64_t y = stepper.step(least); y != least; y = stepper.step(y)) set_bit(marked, y);
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& [length, count] : mine) found[length] += count;
  });
  stats.cycles = found;
  for (const auto& [length, count] : stats.cycles) stats.cyclic += length * count;
}

std::string ring_injective_problem(const CA& ca) {
  if (std::string problem = ca_problem(ca); !problem.empty()) return problem;
  const uint64_t c = bounded_power(ca.k, ca.width - 1, uint64_t{1} << 12);
  if (c > (uint64_t{1} << 12)) return "ring_injective: more than 2^24 pairs of de Bruijn words";
  return "";
}

std::vector<char> ring_injective(const CA& ca, uint32_t upto) {
  if (const std::string problem = ring_injective_problem(ca); !problem.empty()) {
    print_error(problem);
    std::exit(1);
  }
  uvector t;
  rule_table(ca, t);
  const uint32_t k = ca.k;
  const uint32_t c = static_cast<uint32_t>(t.size()) / k;
  const uint32_t nodes = c * c;
  // The ordered pair graph: pair (p, q) of words, an edge for two windows with one label.
  struct Edge {
    uint32_t s, d;
    bool differ;
  };
  std::vector<Edge> edges;
  MemoryCharge charge;
  Graph g(static_cast<int32_t>(nodes), 0);
  for (uint32_t p = 0; p < c; ++p) {
    check_cancel();
    for (uint32_t q = 0; q < c; ++q)
      for (uint32_t a = 0; a < k; ++a)
        for (uint32_t b = 0; b < k; ++b) {
          const uint32_t e1 = p * k + a, e2 = q * k + b;
          if (t[e1] != t[e2]) continue;
          const uint32_t d = (e1 % c) * c + e2 % c;
          if (edges.size() == edges.capacity()) charge.set(3 * edges.capacity() * sizeof(Edge));
          edges.push_back({p * c + q, d, e1 != e2});
          g.add_edge(static_cast<int32_t>(p * c + q), static_cast<int32_t>(d));
        }
  }
  uvector comp, info;
  g.scc(comp, info);
  // Closed walks stay in one component: only components with a differing edge inside count.
  std::map<int32_t, std::vector<uint32_t>> members;
  for (const Edge& e : edges)
    if (e.differ && comp[e.s] == comp[e.d]) members[comp[e.s]];
  for (uint32_t v = 0; v < nodes; ++v) {
    auto it = members.find(comp[v]);
    if (it != members.end()) it->second.push_back(v);
  }
  std::vector<char> one_to_one(upto, 1);
  for (const auto& [component, vs] : members) {
    const std::size_t m = vs.size(), row = (m + 63) / 64;
    std::vector<uint32_t> local(nodes, UINT32_MAX);
    for (std::size_t i = 0; i < m; ++i) local[vs[i]] = static_cast<uint32_t>(i);
    std::vector<std::vector<uint32_t>> succ(m);
    std::vector<std::pair<uint32_t, uint32_t>> differing;
    for (const Edge& e : edges) {
      if (local[e.s] == UINT32_MAX || local[e.d] == UINT32_MAX) continue;
      succ[local[e.s]].push_back(local[e.d]);
      if (e.differ) differing.emplace_back(local[e.s], local[e.d]);
    }
    MemoryCharge matrices(2 * m * row * 8);
    // reach[u] = the nodes that walks of exactly j edges from u end in.
    std::vector<uint64_t> reach(m * row, 0), step(m * row, 0);
    for (std::size_t u = 0; u < m; ++u) reach[u * row + u / 64] |= uint64_t{1} << (u % 64);
    for (uint32_t len = 1; len <= upto; ++len) {
      check_cancel();
      // A closed walk of len edges through u -> v: v reaches u in len - 1 edges.
      for (const auto& [u, v] : differing) {
        if ((reach[v * row + u / 64] >> (u % 64) & 1) != 0) {
          one_to_one[len - 1] = 0;
          break;
        }
      }
      if (len == upto) break;
      std::fill(step.begin(), step.end(), 0);
      for (std::size_t u = 0; u < m; ++u)
        for (uint32_t s : succ[u])
          for (std::size_t i = 0; i < row; ++i) step[u * row + i] |= reach[s * row + i];
      reach.swap(step);
    }
  }
  return one_to_one;
}

}  // namespace symdyn
