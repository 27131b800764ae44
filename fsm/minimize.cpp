// Hopcroft-style refinement with a stack of (block, letter) splitters and per-block pending
// counts. The order in which blocks are created fixes the numbering of the result, so every
// pass walks the members of its block in their order, which is increasing state order.
#include "minimize.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace symdyn {

namespace {

// Every block's member list is in increasing state order: the two initial lists are, and a
// split divides a list into two subsequences. So a block is kept as a segment of one array of
// states, in any order, and only put in increasing order when it is taken from the stack and
// its members are walked; a split then costs the number of states of its smaller part.
// Marking a state moves it to the front part of its segment, so "marked" is "in front of the
// segment's `mid`". A block refers to its segment, so a split can leave the larger part
// where it is and give the smaller part a segment of its own, under either block number.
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
    bool ascending;  // whether elems_[first .. end) is known to be in increasing order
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

  std::vector<int32_t> members_;  // the popped block's members, increasing
  std::vector<int32_t> preds_;    // their predecessors to visit, in order
  std::vector<int32_t> touched_;  // segments touched in the current pass, by first touch
  std::vector<std::pair<int32_t, int32_t>> stack_;
};

void Refinement::build_predecessors() {
  const std::size_t nk = static_cast<std::size_t>(n_) * k_;
  pred_start_.assign(nk + 1, 0);
  for (int32_t a = 0; a < k_; ++a)
    for (int32_t p = 0; p < n_; ++p)
      ++pred_start_[static_cast<std::size_t>(D_.trans(p, a)) * k_ + a + 1];
  for (std::size_t i = 0; i < nk; ++i) pred_start_[i + 1] += pred_start_[i];
  pred_.resize(nk);
  std::vector<int32_t> fill(pred_start_.begin(), pred_start_.end() - 1);
  for (int32_t a = 0; a < k_; ++a)
    for (int32_t p = 0; p < n_; ++p)
      pred_[fill[static_cast<std::size_t>(D_.trans(p, a)) * k_ + a]++] = p;
}

void Refinement::start_segments() {
  // At most n blocks and segments; the non-final states first, then the final ones.
  const std::size_t most = static_cast<std::size_t>(n_) + 2;
  segments_.reserve(most);
  block_of_segment_.reserve(most);
  segment_of_block_.reserve(most);
  pending_.reserve(most);
  elems_.resize(n_);
  place_.resize(n_);
  int32_t at = 0;
  for (int32_t b = 0; b < 2; ++b) {
    const int32_t first = at;
    for (int32_t s = 0; s < n_; ++s) {
      if ((D_.finst.contains(s) ? 1 : 0) != b) continue;
      elems_[at] = s;
      place_[s] = {b, at++};
    }
    segments_.push_back({first, first, at, true});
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
  // The members as they stand now, in increasing order: marking below moves states around
  // inside the segments, B's own included.
  Segment& sb = segments_[segment_of_block_[B]];
  members_.assign(elems_.begin() + sb.first, elems_.begin() + sb.end);
  if (!sb.ascending) {
    // The segment is put in order as well, so that the block's next pops need no sort unless
    // marking has moved its states since.
    std::sort(members_.begin(), members_.end());
    for (int32_t i = 0; i < static_cast<int32_t>(members_.size()); ++i) {
      elems_[sb.first + i] = members_[i];
      place_[members_[i]].loc = sb.first + i;
    }
    sb.ascending = true;
  }
  touched_.clear();
  // The predecessors are gathered first, then marked in the same order, which lets the
  // marking loop fetch the records of the states ahead of it.
  preds_.clear();
  constexpr std::size_t ahead = 16;
  for (std::size_t j = 0; j < members_.size(); ++j) {
    if (j + ahead < members_.size())
      __builtin_prefetch(&pred_start_[static_cast<std::size_t>(members_[j + ahead]) * k_ + a]);
    const std::size_t slot = static_cast<std::size_t>(members_[j]) * k_ + a;
    for (int32_t i = pred_start_[slot]; i < pred_start_[slot + 1]; ++i) preds_.push_back(pred_[i]);
  }
  const std::size_t count = preds_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + ahead < count) __builtin_prefetch(&place_[preds_[i + ahead]]);
    if (i + ahead / 2 < count)
      __builtin_prefetch(&segments_[place_[preds_[i + ahead / 2]].segment]);
    const int32_t p = preds_[i];
    const int32_t S = place_[p].segment;
    Segment& sx = segments_[S];
    const int32_t at = place_[p].loc;
    if (at < sx.mid) continue;  // already marked
    if (sx.mid == sx.first) touched_.push_back(S);
    if (at != sx.mid) {
      const int32_t q = elems_[sx.mid];
      elems_[at] = q;
      place_[q].loc = at;
      elems_[sx.mid] = p;
      place_[p].loc = sx.mid;
      sx.ascending = false;
    }
    ++sx.mid;
  }
  for (auto it = touched_.rbegin(); it != touched_.rend(); ++it) {
    Segment& sx = segments_[*it];
    if (sx.mid < sx.end) {
      split(*it);
    } else {
      sx.mid = sx.first;  // every state was marked: the block stays whole
    }
  }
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
    segments_.push_back({first, first, mid, false});
    for (int32_t i = first; i < mid; ++i) place_[elems_[i]].segment = fresh;
    segments_[S] = {mid, mid, end, false};
    block_of_segment_.push_back(X);
    segment_of_block_[X] = fresh;
    block_of_segment_[S] = N;
    segment_of_block_[N] = S;
  } else {
    segments_.push_back({mid, mid, end, false});
    for (int32_t i = mid; i < end; ++i) place_[elems_[i]].segment = fresh;
    segments_[S] = {first, first, mid, false};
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
  while (!stack_.empty()) {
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

  std::vector<int32_t> block(n);
  int32_t m;
  {
    Refinement r(D);
    m = r.run();
    for (int32_t s = 0; s < n; ++s) block[s] = r.block_of(s);
  }

  out.reset(static_cast<uint32_t>(m), static_cast<uint32_t>(k), 2, 2, 2, 2, UList());
  uvector finals;
  {
    IntSet seen(m);
    for (int32_t s : D.finst)
      if (seen.insert(block[s])) finals.push_back(block[s]);
  }
  std::sort(finals.begin(), finals.end());
  for (int32_t b : finals) out.finst.insert(b);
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
