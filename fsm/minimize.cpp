// Hopcroft-style refinement with a stack of (block, letter) splitters and per-block pending
// counts. The order in which blocks are created fixes the numbering of the result: a pass
// splits the blocks it touches in the reverse of the order in which a walk of its block's
// members in increasing state order, and of their predecessors in increasing order, first
// reaches them.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/minimize.h>
#include <symdyn/progress.h>

#include "prefault.h"

namespace symdyn {

namespace {

// Records of states this many visits ahead are fetched early. The lists read ahead carry that
// many valid padding entries (state 0), so that the fetches need no bounds test.
constexpr std::size_t kAhead = 16;

// A block is a segment of one array of states, in any order. Marking a state moves it to the
// front part of its segment, so "marked" is "in front of the segment's `mid`". A block refers
// to its segment, so a split can leave the larger part where it is and give the smaller part
// a segment of its own, under either block number: it costs the size of the smaller part.
// The walk itself may take the members in any order, since within one pass every state is
// reached at most once (it has one successor per letter): each touched block keeps the least
// (member, predecessor) pair that reached it, which is where the ordered walk would have
// touched it first, and the touched blocks are split in decreasing order of that pair.
class Refinement {
 public:
  explicit Refinement(const DFA& D)
      : D_(D), n_(static_cast<int32_t>(D.numStates())), k_(static_cast<int32_t>(D.numSymbols())) {}

  int32_t run();
  int32_t block_of(int32_t s) const { return block_of_segment_[place_[s].segment]; }

 private:
  struct Segment {
    int32_t first;  // the states are elems_[first .. end), the marked ones elems_[first .. mid)
    int32_t mid;
    int32_t end;
    uint64_t first_touch;  // in a pass that touched it: the least (member << 32 | predecessor)
  };

  void build_predecessors();
  void start_segments();
  void push_block(int32_t b);
  void refine(int32_t B, int32_t a);
  void split(int32_t S);

  const DFA& D_;
  int32_t n_;
  int32_t k_;

  // The states p with trans(p, a) = s, increasing, are
  // pred_[pred_start_[s*k+a] .. pred_start_[s*k+a+1]).
  std::vector<int32_t> pred_start_;
  std::vector<int32_t> pred_;

  // Per state, side by side since every predecessor visited reads both.
  struct Place {
    int32_t segment;
    int32_t loc;  // position in elems_
  };
  std::vector<int32_t> elems_;  // the states, segment by segment
  std::vector<Place> place_;
  std::vector<Segment> segments_;
  std::vector<int32_t> block_of_segment_;
  std::vector<int32_t> segment_of_block_;
  std::vector<int32_t> pending_;  // per block: its (block, letter) pairs on the stack
  int32_t blocks_ = 0;

  // Working lists of one pass, at most n entries each (every state has one successor per
  // letter), plus room for the padding of the look-ahead; left uninitialised, so that only
  // the part a pass uses is ever touched.
  std::unique_ptr<uint64_t[]> visits_;  // (member << 32 | predecessor) per predecessor to visit
  struct Touch {
    uint64_t first_touch;
    int32_t segment;
  };
  std::unique_ptr<Touch[]> touched_;  // the segments touched in this pass, by first touch
  std::vector<std::pair<int32_t, int32_t>> stack_;
};

void Refinement::build_predecessors() {
  // Counted at slot + 2 and summed, so that pred_start_[slot + 1] is where the slot begins;
  // filling then moves it to where the slot ends, the next slot's beginning.
  const std::size_t nk = static_cast<std::size_t>(n_) * k_;
  resize_prefaulted(pred_start_, nk + 2);
  for (int32_t a = 0; a < k_; ++a)
    for (int32_t p = 0; p < n_; ++p)
      ++pred_start_[static_cast<std::size_t>(D_.trans(p, a)) * k_ + a + 2];
  for (std::size_t i = 1; i <= nk; ++i) pred_start_[i + 1] += pred_start_[i];
  resize_prefaulted(pred_, nk + 2);  // two to spare, for the copying in refine
  for (int32_t a = 0; a < k_; ++a)
    for (int32_t p = 0; p < n_; ++p)
      pred_[pred_start_[static_cast<std::size_t>(D_.trans(p, a)) * k_ + a + 1]++] = p;
}

void Refinement::start_segments() {
  // At most n blocks and segments; the non-final states first, then the final ones.
  const std::size_t most = static_cast<std::size_t>(n_) + 2;
  segments_.reserve(most);
  block_of_segment_.reserve(most);
  segment_of_block_.reserve(most);
  pending_.reserve(most);
  // The look-ahead of a pass reads up to kAhead states past the end of the popped block.
  resize_prefaulted(elems_, static_cast<std::size_t>(n_) + kAhead);
  resize_prefaulted(place_, static_cast<std::size_t>(n_));
  visits_ = std::make_unique_for_overwrite<uint64_t[]>(static_cast<std::size_t>(n_) + kAhead);
  touched_ = std::make_unique_for_overwrite<Touch[]>(static_cast<std::size_t>(n_));
  int32_t at = 0;
  for (int32_t b = 0; b < 2; ++b) {
    const int32_t first = at;
    for (int32_t s = 0; s < n_; ++s) {
      if ((D_.finst.contains(s) ? 1 : 0) != b) continue;
      elems_[at] = s;
      place_[s] = {b, at++};
    }
    segments_.push_back({first, first, at, 0});
    block_of_segment_.push_back(b);
    segment_of_block_.push_back(b);
    pending_.push_back(0);
  }
  blocks_ = 2;
}

void Refinement::push_block(int32_t b) {
  pending_[b] = k_;
  for (int32_t a = 0; a < k_; ++a) stack_.emplace_back(b, a);
}

void Refinement::refine(int32_t B, int32_t a) {
  // The predecessors are gathered first, then marked in the same order, which lets the
  // marking loop fetch the records of the states ahead of it. Gathering reads B's members
  // before marking moves any state around inside the segments, B's own included.
  const Segment& sb = segments_[segment_of_block_[B]];
  const std::size_t size = static_cast<std::size_t>(sb.end - sb.first);
  const int32_t* const member = elems_.data() + sb.first;
  const int32_t* const pred_start = pred_start_.data() + a;  // indexed s*k
  const int32_t* const pred = pred_.data();
  uint64_t* const visit = visits_.get();
  const std::size_t k = static_cast<std::size_t>(k_);
  std::size_t count = 0;
  for (std::size_t j = 0; j < size; ++j) {
    // The slot of a member ahead, and the list of one half as far ahead, whose slot has
    // arrived by now.
    __builtin_prefetch(&pred_start[static_cast<std::size_t>(member[j + kAhead]) * k]);
    __builtin_prefetch(&pred[pred_start[static_cast<std::size_t>(member[j + kAhead / 2]) * k]]);
    const uint64_t s = static_cast<uint32_t>(member[j]);
    const int32_t* slot = pred_start + s * k;
    // Most lists are short: two entries are copied whatever the length (the arrays have room
    // for them), the rest, if any, one by one.
    const int32_t from = slot[0];
    const int32_t length = slot[1] - from;
    visit[count] = s << 32 | static_cast<uint32_t>(pred[from]);
    visit[count + 1] = s << 32 | static_cast<uint32_t>(pred[from + 1]);
    for (int32_t i = 2; i < length; ++i)
      visit[count + i] = s << 32 | static_cast<uint32_t>(pred[from + i]);
    count += static_cast<std::size_t>(length);
  }
  for (std::size_t i = count; i < count + kAhead; ++i) visit[i] = 0;

  // Branch-free marking: which segments are touched first, and where, is data the branch
  // predictor cannot learn. A state already at its segment's boundary swaps with itself.
  Touch* const touch = touched_.get();
  std::size_t touched = 0;
  Place* const place = place_.data();
  Segment* const segment = segments_.data();
  int32_t* const elems = elems_.data();
  for (std::size_t i = 0; i < count; ++i) {
    // The record of a state ahead, and its segment half as far ahead.
    __builtin_prefetch(&place[static_cast<uint32_t>(visit[i + kAhead])]);
    __builtin_prefetch(&segment[place[static_cast<uint32_t>(visit[i + kAhead / 2])].segment]);
    const uint64_t v = visit[i];
    const int32_t p = static_cast<int32_t>(static_cast<uint32_t>(v));
    const Place where = place[p];
    Segment& sx = segment[where.segment];
    const int32_t mid = sx.mid;
    const bool first = mid == sx.first;
    touch[touched].segment = where.segment;
    touched += first ? 1 : 0;
    sx.first_touch = first || v < sx.first_touch ? v : sx.first_touch;
    const int32_t q = elems[mid];
    elems[where.loc] = q;
    place[q].loc = where.loc;
    elems[mid] = p;
    place[p].loc = mid;
    sx.mid = mid + 1;
  }
  // Blocks marked whole stay whole; the others are split, last touched first.
  std::size_t splits = 0;
  for (std::size_t t = 0; t < touched; ++t) {
    const int32_t S = touch[t].segment;
    Segment& sx = segments_[S];
    if (sx.mid < sx.end)
      touch[splits++] = {sx.first_touch, S};
    else
      sx.mid = sx.first;
  }
  if (splits > 1)
    std::sort(touch, touch + splits,
              [](const Touch& x, const Touch& y) { return x.first_touch > y.first_touch; });
  for (std::size_t t = 0; t < splits; ++t) split(touch[t].segment);
}

// The marked states stay in block X, the unmarked ones form the new block N. The smaller part
// gets a new segment; the larger keeps the old one, under whichever block number is its own.
void Refinement::split(int32_t S) {
  const int32_t X = block_of_segment_[S];
  const int32_t N = blocks_++;
  pending_.push_back(0);
  segment_of_block_.push_back(-1);
  const int32_t first = segments_[S].first;
  const int32_t mid = segments_[S].mid;
  const int32_t end = segments_[S].end;
  const int32_t marked = mid - first;
  const int32_t unmarked = end - mid;
  const int32_t fresh = static_cast<int32_t>(segments_.size());
  if (marked <= unmarked) {
    segments_.push_back({first, first, mid, 0});
    for (int32_t i = first; i < mid; ++i) place_[elems_[i]].segment = fresh;
    segments_[S] = {mid, mid, end, 0};
    block_of_segment_.push_back(X);
    segment_of_block_[X] = fresh;
    block_of_segment_[S] = N;
    segment_of_block_[N] = S;
  } else {
    segments_.push_back({mid, mid, end, 0});
    for (int32_t i = mid; i < end; ++i) place_[elems_[i]].segment = fresh;
    segments_[S] = {first, first, mid, 0};
    block_of_segment_.push_back(N);
    segment_of_block_[N] = fresh;
  }
  int32_t chosen;
  if (pending_[X] > 0)
    chosen = N;
  else
    chosen = marked <= unmarked ? X : N;
  push_block(chosen);
}

int32_t Refinement::run() {
  build_predecessors();
  start_segments();
  const int32_t f = D_.numFinal();
  const int32_t E = 2 * static_cast<int64_t>(f) >= n_ ? 1 : 0;
  push_block(E);
  push_block(1 - E);
  for (uint32_t step = 0; !stack_.empty(); ++step) {
    if ((step & 4095) == 0) {
      check_cancel();
      report_progress("minimize", "classes", static_cast<uint64_t>(blocks_),
                      static_cast<uint64_t>(n_));
    }
    const auto [B, a] = stack_.back();
    stack_.pop_back();
    --pending_[B];
    refine(B, a);
  }
  return blocks_;
}

}  // namespace

uint32_t minimize(const DFA& D, DFA& out, bool nolabels) {
  const int32_t n = static_cast<int32_t>(D.numStates());
  const int32_t k = static_cast<int32_t>(D.numSymbols());
  const int32_t f = D.numFinal();
  if (f == 0 || f == n) {
    one_state_dfa(k, f != 0, out);
    return 1;
  }

  // The refinement's arrays: predecessors, positions, blocks and the splitter stack.
  MemoryCharge working(static_cast<uint64_t>(n) * (static_cast<uint64_t>(k) + 8) * 8);
  std::vector<int32_t> block(n);
  int32_t m;
  {
    Refinement r(D);
    m = r.run();
    for (int32_t s = 0; s < n; ++s) block[s] = r.block_of(s);
  }

  out.reset(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  {
    // The blocks of the final states, in increasing order.
    std::vector<char> final_block(m, 0);
    for (int32_t s : D.finst) final_block[block[s]] = 1;
    for (int32_t b = 0; b < m; ++b)
      if (final_block[b] != 0) out.finst.insert(b);
  }
  for (int32_t a = 0; a < k; ++a)
    for (int32_t p = 0; p < n; ++p) out.trans(block[p], a) = block[D.trans(p, a)];
  out.initial = block[D.initial];

  if (!nolabels) {
    std::vector<UList> source;
    source.reserve(n);
    for (UList l = D.stateLabels(); !l.is_nil(); l = l.cdr()) source.push_back(l.car());
    source.resize(n);  // a short label list leaves the missing states with nil
    // Consing in increasing state order puts the highest member first.
    std::vector<UList> members(m);
    for (int32_t s = 0; s < n; ++s) members[block[s]] = cons(source[s], members[block[s]]);
    UList result;
    for (int32_t b = m - 1; b >= 0; --b) result = cons(members[b], result);
    out.labels = result;
  }
  out.accessible = 1;
  out.minimal = 1;
  return static_cast<uint32_t>(m);
}

}  // namespace symdyn
