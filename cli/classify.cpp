// classify: the class of the global map and the balance of every rule asked for.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/census.h>
#include <symdyn/debruijn.h>

#include "args.h"
#include "certificates.h"
#include "commands.h"
#include "parallel.h"
#include "progress.h"
#include "seed.h"
#include "value_file.h"

namespace symdyn::cli {

namespace {

// Keeps the de Bruijn pair graph (about (K^(W-1))^2 / 2 states) small enough to build.
constexpr uint64_t kMaxTableSize = CensusEngine::kMaxTable;
// The balance test counts K^M blocks over K^(M+W-1) preimages.
constexpr uint64_t kMaxBalanceBlocks = uint64_t{1} << 24;
// --out names its pieces by number: no more pieces than names of a sensible length.
constexpr uint64_t kMaxPieces = uint64_t{1} << 40;

// The rules of one task: a run of consecutive entries of the work list.
using Task = PositionRun;

// What every rule of the run is asked.
struct Question {
  uint32_t width = 3;
  uint32_t k = 2;
  uint32_t block = 1;
  bool json = false;
  bool witness = false;  // the certificate columns of --witness, --welch and --neighbourhood
  bool welch = false;
  bool neighbourhood = false;
};

void append_line(std::string& lines, const std::string& rule, int cls, int balanced, bool json,
                 const std::string& extra = std::string()) {
  // A census writes billions of these lines: the short ones are put together in place.
  // Class and balance are single digits.
  if (!json && rule.size() <= 40 && extra.empty()) {
    char line[48];
    std::copy(rule.begin(), rule.end(), line);
    char* end = line + rule.size();
    *end++ = ',';
    *end++ = static_cast<char>('0' + cls);
    *end++ = ',';
    *end++ = static_cast<char>('0' + balanced);
    *end++ = '\n';
    lines.append(line, end);
    return;
  }
  if (json) lines += "{\"rule\":";
  lines += rule;
  lines += json ? ",\"class\":" : ",";
  lines += static_cast<char>('0' + cls);
  lines += json ? ",\"balanced\":" : ",";
  lines += static_cast<char>('0' + balanced);
  lines += extra;
  lines += json ? "}\n" : "\n";
}

// The balance the engine found on the way, or the full test (of the automaton `ca()`) when
// it did not need it.
template <class MakeCA>
int balance_of(const CensusEngine& engine, const Question& q, int cls, MakeCA&& ca) {
  if (q.block >= 1 && q.block <= 3 && engine.balance(q.block) >= 0) return engine.balance(q.block);
  // An onto map is balanced on single cells (classify_ca answers 0 for every other).
  if (q.block == 1 && cls != 0) return 1;
  return balanced_ca(ca(), q.block);
}

// The columns of --witness, --welch and --neighbourhood after balanced (none without them).
std::string extra_columns(const Question& q, const CA& ca, int cls) {
  if (!q.witness && !q.welch && !q.neighbourhood) return {};
  return certificate_columns(ca, cls, q.witness, q.welch, q.json, q.neighbourhood);
}

// The work list: the listed rules, or the rules first, first + stride, ... (count of them).
struct WorkList {
  const std::vector<mpz_class>* listed = nullptr;
  mpz_class first;
  mpz_class stride = 1;
  uint64_t count = 0;
};

// The text buffers of the runs, used again once written: a census fills millions of them,
// and fresh ones would cost an allocation and its page faults each.
class Buffers {
 public:
  std::string take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return {};
    std::string buffer = std::move(free_.back());
    free_.pop_back();
    buffer.clear();
    return buffer;
  }
  void give(std::string&& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(buffer));
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> free_;
};

// Classifies the work list on `jobs` threads and hands the lines to `write` in order.
template <class Write>
void classify_list(const Question& q, const WorkList& list, unsigned jobs, Progress& progress,
                   uint64_t& done, Write&& write) {
  const uint64_t count = list.count;
  // Runs are long enough to keep the threads off the lock and short enough that each thread
  // gets several.
  const uint64_t run_length = std::clamp<uint64_t>(count / (uint64_t{8} * jobs), 1, 16384);
  RunsOf next(count, run_length);
  Buffers buffers;
  const auto work = [&](const Task& task) {
    CensusEngine engine(q.width, q.k);
    std::string lines = buffers.take();
    if (list.listed != nullptr) {
      CA ca(q.width, q.k, 0);
      for (uint64_t i = 0; i < task.count; ++i) {
        check_cancel();
        ca.rule = (*list.listed)[task.first + i];
        const int cls = engine.classify(ca);
        const int balanced = balance_of(engine, q, cls, [&] { return ca; });
        append_line(lines, ca.rule.get_str(), cls, balanced, q.json, extra_columns(q, ca, cls));
      }
      return lines;
    }
    // Every rule of the run follows from the one before by adding the stride to its table.
    RuleWalk walk(q.width, q.k, list.first + list.stride * mpz_class(std::to_string(task.first)),
                  list.stride);
    for (uint64_t i = 0; i < task.count; ++i, walk.next()) {
      if (i % 256 == 0) check_cancel();
      const int cls =
          walk.binary() ? engine.classify_binary(walk.value()) : engine.classify(walk.table());
      const int balanced =
          balance_of(engine, q, cls, [&] { return CA(q.width, q.k, walk.number()); });
      if (q.witness || q.welch || q.neighbourhood) {
        append_line(lines, walk.decimal(), cls, balanced, q.json,
                    extra_columns(q, CA(q.width, q.k, walk.number()), cls));
      } else {
        append_line(lines, walk.decimal(), cls, balanced, q.json);
      }
    }
    return lines;
  };
  const auto consume = [&](const Task& task, std::string&& lines) {
    progress.clear();
    write(lines);
    buffers.give(std::move(lines));
    done += task.count;
    progress.update(done);
  };
  // No more threads than runs: a short list of rules starts no idle threads.
  const uint64_t runs = (count + run_length - 1) / run_length;
  ordered_parallel<Task, std::string>(static_cast<unsigned>(std::min<uint64_t>(jobs, runs)), next,
                                      work, consume);
}

// A count that a run goes through one by one, as a 64-bit number; a usage error beyond.
uint64_t countable(const Command& self, const mpz_class& count, const std::string& what) {
  if (mpz_sizeinbase(count.get_mpz_t(), 2) > 63) {
    usage_error(self, what + ": " + count.get_str() +
                          " rules in one run are too many; cut them into --pieces");
  }
  return count.get_ui();
}

// The file of piece p of `pieces` in `dir`: numbered with as many digits as the last one, so
// that the names sort in the order of the pieces.
std::string piece_path(const std::string& dir, uint64_t p, uint64_t pieces, bool json) {
  std::string number = std::to_string(p);
  const std::size_t digits = std::to_string(pieces - 1).size();
  number.insert(0, digits - number.size(), '0');
  return dir + "/piece-" + number + (json ? ".json" : ".csv");
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--width", true},
                         {"--states", true},
                         {"--block", true},
                         {"--all", false},
                         {"--shard", true},
                         {"--pieces", true},
                         {"--out", true},
                         {"--format", true},
                         {"--jobs", true},
                         {"--witness", false},
                         {"--welch", false},
                         {"--neighbourhood", false}},
                        argc, argv);
  const uint64_t width = parse_number(args, "--width", args.value("--width", "3"), 1, 4096);
  const uint64_t k = parse_number(args, "--states", args.value("--states", "2"), 2, 4096);
  const uint64_t table = bounded_power(k, width, kMaxTableSize);
  if (table > kMaxTableSize) {
    usage_error(self, "--states " + std::to_string(k) + " --width " + std::to_string(width) +
                          ": rule tables of more than " + std::to_string(kMaxTableSize) +
                          " entries are not classified");
  }
  const uint64_t block = parse_number(args, "--block", args.value("--block", "1"), 0, 64);
  if (block > 0 && bounded_power(k, block + width - 1, kMaxBalanceBlocks) > kMaxBalanceBlocks) {
    usage_error(self, "--block " + std::to_string(block) + ": more than " +
                          std::to_string(kMaxBalanceBlocks) + " preimage blocks to count");
  }
  const bool all = args.has("--all");
  if (all == !args.operands().empty()) usage_error(self, "give either RULE... or --all");
  const Shard shard = parse_shard(args, args.value("--shard", "0/1"));
  const Question q{static_cast<uint32_t>(width), static_cast<uint32_t>(k),
                   static_cast<uint32_t>(block), parse_format(args) == Format::kJson,
                   args.has("--witness"),        args.has("--welch"),
                   args.has("--neighbourhood")};
  const unsigned jobs = parse_jobs(args);
  const bool to_files = args.has("--out");
  if (args.has("--pieces") != to_files) usage_error(self, "--pieces and --out go together");
  if (to_files && !all) usage_error(self, "--out writes the pieces of --all");
  const uint64_t pieces =
      to_files ? parse_number(args, "--pieces", args.value("--pieces", "1"), 1, kMaxPieces) : 1;

  mpz_class rules;  // K^(K^W), the number of rules
  mpz_ui_pow_ui(rules.get_mpz_t(), k, table);
  std::vector<mpz_class> listed;
  for (const auto& text : args.operands()) {
    mpz_class rule = parse_big_number(args, "RULE", text);
    if (rule >= rules) {
      usage_error(self, "RULE " + text + " is out of range: there are " + rules.get_str() +
                            " rules of width " + std::to_string(width) + " over " +
                            std::to_string(k) + " states");
    }
    listed.push_back(std::move(rule));
  }
  const mpz_class index(std::to_string(shard.index));
  const mpz_class count(std::to_string(shard.count));
  uint64_t done = 0;

  if (to_files) {
    // Piece p holds the rules floor(p R / P) .. floor((p+1) R / P) - 1 in increasing order;
    // the shard takes the pieces I, I+N, ... and a piece whose file exists is complete.
    const mpz_class piece_count(std::to_string(pieces));
    const auto piece_start = [&](uint64_t p) {
      mpz_class start = rules * mpz_class(std::to_string(p));
      mpz_fdiv_q(start.get_mpz_t(), start.get_mpz_t(), piece_count.get_mpz_t());
      return start;
    };
    countable(self, piece_start(1) + 1, "--pieces " + std::to_string(pieces));
    const std::string dir = args.value("--out", ".");
    ::mkdir(dir.c_str(), 0777);  // a directory that exists already is used as it is
    std::vector<uint64_t> todo;
    for (uint64_t p = shard.index; p < pieces; p += shard.count) {
      check_cancel();
      struct stat info {};
      if (::stat(piece_path(dir, p, pieces, q.json).c_str(), &info) != 0) todo.push_back(p);
    }
    mpz_class total = 0;
    for (uint64_t p : todo) total += piece_start(p + 1) - piece_start(p);
    // A total past 64 bits is drawn as unknown.
    Progress progress("classify", "rules",
                      mpz_sizeinbase(total.get_mpz_t(), 2) <= 63 ? total.get_ui() : 0);
    for (uint64_t p : todo) {
      const std::string path = piece_path(dir, p, pieces, q.json);
      AtomicFile out;
      open_output(out, path);
      WorkList list;
      list.first = piece_start(p);
      list.count = mpz_class(piece_start(p + 1) - list.first).get_ui();
      classify_list(q, list, jobs, progress, done,
                    [&](const std::string& lines) { out.stream() << lines; });
      if (!out.commit()) input_error("cannot write " + path + ": " + out.error());
    }
    progress.finish();
    return kExitOk;
  }

  // The work list is the listed rules, or every rule in increasing order; shard I of N takes
  // its entries I, I+N, ...
  WorkList list;
  if (all) {
    list.first = index;
    list.stride = count;
    list.count = rules > index ? countable(self, (rules - index - 1) / count + 1, "--all") : 0;
  } else {
    std::vector<mpz_class> mine;
    for (uint64_t e = shard.index; e < listed.size(); e += shard.count) mine.push_back(listed[e]);
    listed = std::move(mine);
    list.listed = &listed;
    list.count = listed.size();
  }
  Progress progress("classify", "rules", all ? list.count : 0);
  try {
    classify_list(q, list, jobs, progress, done, [&](const std::string& lines) {
      std::fwrite(lines.data(), 1, lines.size(), stdout);
      // A full disk stops a long --all run at once instead of at its end.
      if (std::ferror(stdout) != 0) throw OutputFailed{};
    });
  } catch (const OutputFailed&) {
    flush_output();  // reports the failure and exits
  }
  progress.finish();
  return kExitOk;
}

}  // namespace

const Command kClassifyCommand = {
    "classify",
    "classify [--width W] [--states K] [--block M] (RULE... | --all) [--shard I/N]\n"
    "                    [--pieces P --out DIR] [--format csv|json] [--jobs J] [--witness]\n"
    "                    [--welch] [--neighbourhood]",
    "class of the global map and balance of cellular automata",
    "Classifies cellular automata of neighbourhood width W over K cell states by their global\n"
    "map on bi-infinite configurations, and tests the balance of their rule tables. Writes one\n"
    "CSV line per rule, in the order given (with --all in increasing rule order):\n"
    "\n"
    "  csv:   rule,class,balanced\n"
    "  json:  {\"rule\":R,\"class\":C,\"balanced\":B}\n"
    "\n"
    "class     0: not onto\n"
    "          1: onto, not one-to-one; two different configurations with the same image\n"
    "             agree on a half-line\n"
    "          2: onto, not one-to-one, and no such pair exists\n"
    "          3: one-to-one\n"
    "balanced  1 when every block of M cells has exactly K^(W-1) preimages of M+W-1 cells,\n"
    "          else 0 (with M = 1: every state appears equally often in the rule table)\n"
    "\n"
    "With --witness a column witness follows balanced: what the class rests on, cells written\n"
    "as digits (0-9, a-z; numbers joined by '.' past 36 states):\n"
    "  class 0   a shortest block with no preimage (an orphan), the first in increasing\n"
    "            order among the shortest\n"
    "  class 1,2 two different configurations x/y of a ring of n cells with the same image,\n"
    "            n as small as possible, cell 0 first (cell i sees cells i-W/2 ..\n"
    "            i-W/2+W-1 around the ring; an onto map has no two blocks with one image\n"
    "            that agree on their first and last W-1 cells, so its collisions are periodic)\n"
    "  class 3   the inverse rule as RULE;WIDTH;OFFSET, as 'symdyn inverse' writes it\n"
    "With --welch four columns follow (after witness): welch_left,welch_middle,welch_right,\n"
    "degree, the Welch indices L, M, R of an onto map (L * M * R = K^(W-1)) and its degree,\n"
    "the number of preimages of a doubly transitive configuration (equal to M); empty for a\n"
    "map that is not onto (null in JSON). The orphan and index searches run over sets of\n"
    "de Bruijn words and can take long for wide rules.\n"
    "With --neighbourhood two columns follow (last): neighbourhood,neighbourhood_offset, the\n"
    "number of cells in the shortest block of the window that the new state depends on and\n"
    "the position of its first cell relative to the updated cell (window cell j is at\n"
    "j-W/2); 0,0 for a constant rule.\n"
    "\n"
    "Rule numbers follow the usual numbering of elementary automata: digit d of the rule in\n"
    "base K is the new state of a cell whose window, read as a base-K number with the\n"
    "leftmost cell most significant, has value d.\n"
    "\n"
    "options:\n"
    "  --width W     neighbourhood width, at least 1 (default 3)\n"
    "  --states K    number of cell states, at least 2 (default 2)\n"
    "  --block M     block length of the balance test (default 1; 0 is always balanced)\n"
    "  --all         every rule 0 .. K^(K^W)-1; a progress line (rules done, rate, time\n"
    "                left) is drawn on stderr when it is a terminal. One run goes through\n"
    "                at most 2^63 rules: larger spaces are cut into --pieces\n"
    "  RULE...       rule numbers in decimal, of any size below K^(K^W)\n"
    "  --shard I/N   only the entries I, I+N, I+2N, ... of the rules (0 <= I < N); the\n"
    "                outputs of the N shards, sorted by rule, are the unsharded output;\n"
    "                with --out, only the pieces I, I+N, I+2N, ...\n"
    "  --pieces P    with --all: cut the rules into P runs of consecutive rules (piece p\n"
    "                holds the rules floor(p R/P) .. floor((p+1) R/P)-1 of the R rules)\n"
    "  --out DIR     with --pieces: write piece p to DIR/piece-p.csv (.json with --format\n"
    "                json; p with as many digits as P-1, DIR made if missing), each file\n"
    "                in full or not at all; pieces whose file exists are skipped, so a\n"
    "                rerun resumes an interrupted census. The files concatenated in name\n"
    "                order are the output of --all\n"
    "  --format F    csv (default) or json (one object per line)\n"
    "  --jobs J      threads (default: the online cores); the lines come in the same order\n"
    "                with the same contents for every J\n"
    "  --witness     add the witness column\n"
    "  --welch       add the Welch index and degree columns\n"
    "  --neighbourhood  add the neighbourhood size and offset columns\n"
    "\n"
    "Classes are decided by the balance of blocks of 1, 2 and 3 cells first (a rule\n"
    "that fails one is not onto), then by the pair graph of the de Bruijn automaton.\n"
    "\n"
    "Limits: K^W at most 4096 table entries; K^(M+W-1) at most 2^24.\n"
    "\n"
    "examples:\n"
    "  symdyn classify 30 90 110 170\n"
    "  symdyn classify --witness --welch 30 90 110 170\n"
    "  symdyn classify --neighbourhood 170 204 51 0\n"
    "  symdyn classify --width 4 --all > width4.csv\n"
    "  symdyn classify --width 2 --states 3 --block 3 --all\n"
    "  symdyn classify --width 5 --all --shard 0/64 > part0.csv\n"
    "  symdyn classify --width 3 --states 3 --all --pieces 100000 --out census3\n"
    "  parallel symdyn classify --width 5 --all --pieces 4096 --out census5 --jobs 1 \\\n"
    "           --shard {}/64 ::: $(seq 0 63)\n"
    "  sbatch --array=0-999 --wrap 'symdyn classify --width 3 --states 3 --all \\\n"
    "           --pieces 100000 --out census3 --shard $SLURM_ARRAY_TASK_ID/1000'\n",
    run,
};

}  // namespace symdyn::cli
