// The images of the full shift under the iterates of a rule, step by step.
#include <atomic>
#include <cmath>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/debruijn.h>
#include <symdyn/dfa.h>
#include <symdyn/fischer.h>
#include <symdyn/fsm.h>
#include <symdyn/shiftimage.h>
#include <symdyn/shiftinvariants.h>

#include "debruijn_subsets.h"
#include "matrix.h"

namespace symdyn {

namespace {

// How two complete automata over the same letters differ, breadth first from their initial
// states: the length of a shortest word that A accepts and B rejects (0: none), and whether
// some word is accepted by B alone.
struct Difference {
  uint32_t only_a = 0;
  bool only_b = false;
};

Difference compare_languages(const DFA& A, const DFA& B) {
  Difference d;
  const uint32_t k = A.numSymbols();
  std::unordered_map<uint64_t, char> seen;
  std::vector<std::pair<int32_t, int32_t>> level{{A.initial, B.initial}}, next;
  seen.emplace((static_cast<uint64_t>(A.initial) << 32) | static_cast<uint32_t>(B.initial), 1);
  MemoryCharge charge;
  for (uint32_t length = 0; !level.empty(); ++length) {
    check_cancel();
    next.clear();
    for (const auto& [p, q] : level) {
      const bool in_a = A.finst.contains(p), in_b = B.finst.contains(q);
      if (in_a && !in_b) {
        d.only_a = length;
        return d;
      }
      if (in_b && !in_a) d.only_b = true;
      for (uint32_t x = 0; x < k; ++x) {
        const int32_t p2 = A.trans(p, static_cast<int32_t>(x));
        const int32_t q2 = B.trans(q, static_cast<int32_t>(x));
        if (seen.emplace((static_cast<uint64_t>(p2) << 32) | static_cast<uint32_t>(q2), 1).second)
          next.push_back({p2, q2});
      }
    }
    charge.set(seen.size() * 48);
    level.swap(next);
  }
  return d;
}

double cover_entropy(const SA& R) {
  if (R.numStates() == 0) return -INFINITY;
  const shiftmatrix::Sparse A = shiftmatrix::adjacency(R);
  std::vector<mpz_class> p;
  const bool exact = A.n <= kShiftMatrixLimit;
  if (exact) p = shiftmatrix::characteristic_polynomial(A);
  const shiftmatrix::Root r = shiftmatrix::perron_root(A, exact ? &p : nullptr);
  if (r.value <= 0) return -INFINITY;
  return static_cast<double>(std::log1p(r.excess));
}

// The entropy of one step's cover on a thread of its own, so that it runs beside the rest of
// the work (the comparison with the previous step, the automata of the next step). The cover
// and the matrix built from it are charged to the budget until the task ends; the thread
// polls the global cancellation flag and a stop flag that the destructor raises, so every
// way out of the caller (an error, Ctrl-C, an interpreter's own poll) ends and joins it.
thread_local const std::atomic<bool>* task_stop = nullptr;

bool task_stopped() {
  return task_stop != nullptr && task_stop->load(std::memory_order_relaxed);
}

class EntropyTask {
 public:
  explicit EntropyTask(SA&& cover) : cover_(std::move(cover)) {
    // The cover's arcs and the adjacency rows (a vector header and an entry per arc).
    const uint64_t n = cover_.numStates(), arcs = cover_.numTransitions();
    charge_.set(arcs * (sizeof(Transition) + 16) + n * 48);
    try {
      thread_ = std::thread([this] {
        task_stop = &stop_;
        set_cancel_poll(task_stopped);
        run();
      });
    } catch (const std::system_error&) {
      run();  // no thread to be had: at once, on this one
    }
  }
  EntropyTask(const EntropyTask&) = delete;
  EntropyTask& operator=(const EntropyTask&) = delete;
  ~EntropyTask() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }

  /// Waits for the entropy; rethrows what the computation threw.
  double get() {
    if (thread_.joinable()) thread_.join();
    if (error_) std::rethrow_exception(error_);
    return value_;
  }

 private:
  void run() {
    try {
      value_ = cover_entropy(cover_);
    } catch (...) {
      error_ = std::current_exception();
    }
    cover_ = SA();
  }

  SA cover_;
  MemoryCharge charge_;
  std::atomic<bool> stop_{false};
  double value_ = 0;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace

std::string image_steps_problem(const CA& ca, uint32_t steps) {
  std::string problem = ca_problem(ca);
  if (!problem.empty()) return problem;
  if (steps == 0) return "at least one step is needed";
  const uint64_t width = 1 + static_cast<uint64_t>(steps) * (ca.width - 1);
  if (bounded_power(ca.k, width, INT32_MAX) > static_cast<uint64_t>(INT32_MAX))
    return "the rule applied " + std::to_string(steps) +
           " times has a table of more than 2^31 entries";
  return "";
}

std::vector<ImageStep> image_steps(const CA& ca, uint32_t steps) {
  std::vector<ImageStep> rows;
  DFA previous;
  one_state_dfa(static_cast<int>(ca.k), true, previous);
  CA rule = ca;
  // The entropy of the last row built, still running.
  std::optional<EntropyTask> entropy;
  for (uint32_t t = 1; t <= steps; ++t) {
    if (t > 1) {
      // The composed table and the copy the subset construction reads, before they are
      // allocated.
      const uint64_t width = rule.width + ca.width - 1;
      memory_check(bounded_power(ca.k, width, INT32_MAX) * 2 * sizeof(int32_t));
      CA next;
      compose_ca(rule, ca, next);
      rule = std::move(next);
    }
    SA cover;
    DFA minimal;
    uvector members;
    const FischerSizes sizes = [&] {
      DFA subsets;
      debruijn_subset_dfa(rule, subsets);
      return fischer_automaton_of_subsets(subsets, cover, minimal, members);
    }();
    ImageStep row;
    row.step = t;
    row.subset = sizes.subset;
    row.minimal = sizes.minimal;
    row.fischer = sizes.result;
    row.arcs = cover.numTransitions();
    if (entropy) {
      rows.back().entropy = entropy->get();
      entropy.reset();
    }
    entropy.emplace(std::move(cover));
    const Difference d = compare_languages(previous, minimal);
    row.excluded = d.only_a;
    row.stable = d.only_a == 0 && !d.only_b;
    rows.push_back(row);
    previous = std::move(minimal);
  }
  if (entropy) rows.back().entropy = entropy->get();
  return rows;
}

}  // namespace symdyn
