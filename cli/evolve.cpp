// evolve: the rows of an orbit as text, or the time the engine takes for them.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "args.h"
#include "automaton.h"
#include "commands.h"
#include "evolution.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

// Two rows of int cells: 512 MiB at this length.
constexpr uint64_t kMaxLength = uint64_t{1} << 26;
// Evolution counts t up to and including steps in a uint64_t. At the largest 64-bit value a test t
// <= steps would hold forever, and this cap stays far below that.
constexpr uint64_t kMaxSteps = uint64_t{1} << 40;

// The options are read and checked before anything is built, so a bad command line costs no
// evolution. The two output modes then share the same Evolution and differ in the callback and in
// whether it sees each row or just the last.
int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--len", true},
                         {"--steps", true},
                         {"--width", true},
                         {"--states", true},
                         {"--cyclic", false},
                         {"--seed", true},
                         {"--stats", false},
                         {"--jobs", true}},
                        argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one RULE");
  const Shape shape = parse_shape(args);
  const mpz_class rule = parse_rule(args, "RULE", args.operands()[0], shape);
  // The range keeps len within int32_t, which the cast in seed_config's argument and Evolution's
  // own cell count rely on.
  const uint64_t len = parse_number(args, "--len", args.required("--len"), 1, kMaxLength);
  const uint64_t steps = parse_number(args, "--steps", args.required("--steps"), 0, kMaxSteps);
  const bool cyclic = args.has("--cyclic");
  const Seed seed = parse_seed(args, args.value("--seed", "middle"), false, true, shape.k);
  check_pattern_fits(args, seed, len, "--len");
  const bool stats = args.has("--stats");
  const unsigned jobs = parse_jobs(args);

  const Automaton automaton(shape, rule);
  const uvector config = seed_config(seed, rule, static_cast<int32_t>(len), shape.k);
  // Evolution keeps references to automaton and config, so both must outlive it; neither may be
  // replaced by a temporary here.
  Evolution evolution(automaton, config, cyclic);
  if (!stats) {
    // One character more than the cells: the callback overwrites positions 0 .. len-1 and the last
    // one keeps its newline. With --len 31 each row goes out as a single write of 32 bytes.
    std::string line(len + 1, '\n');
    evolution.run(steps, jobs, true, [&](uint64_t, const RowView& row) {
      // Rows may arrive as packed bits or as int cells, so the digit is read through cell() and
      // not from the cells array.
      for (uint64_t j = 0; j < len; ++j) line[j] = cell_digit(row.cell(static_cast<int64_t>(j)));
      std::fwrite(line.data(), 1, line.size(), stdout);
      // The error flag is tested after each row, so a closed or full output is noticed at once and
      // not after all the remaining steps.
      if (std::ferror(stdout) != 0) flush_output();
    });
    return kExitOk;
  }
  uint64_t population = 0;
  // The clock starts after the rule table and the configuration are built, so the time covers the
  // evolution and not the parsing or seeding.
  const auto start = std::chrono::steady_clock::now();
  Progress progress("evolve", "steps", steps);
  // With every_row false the callback runs once, for the row at time steps (the starting row when
  // steps is 0). The sum over int cells adds to population and would mix several rows if it ran
  // more often.
  evolution.run(steps, jobs, false, [&](uint64_t t, const RowView& row) {
    if ((t & 1023) == 0) progress.update(t);
    if (row.bits != nullptr) {
      population = static_cast<uint64_t>(row.bits->population());
      return;
    }
    for (uint64_t j = 0; j < len; ++j) population += row.cells[j] != 0 ? 1 : 0;
  });
  progress.finish();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The casts match %llu exactly, since uint64_t is unsigned long on some platforms.
  std::printf("steps=%llu cells=%llu population=%llu seconds=%.3f\n",
              static_cast<unsigned long long>(steps), static_cast<unsigned long long>(len),
              static_cast<unsigned long long>(population), seconds);
  return kExitOk;
}

}  // namespace

// The limits in the help are plain text: 2^26 repeats kMaxLength and 2^14 repeats kMinCellsPerJob,
// so they must be changed together.
const Command kEvolveCommand = {
    "evolve",
    "evolve RULE --len N --steps T [--width W] [--states K] [--cyclic] [--seed S] [--stats]\n"
    "                    [--jobs J]",
    "the rows of an orbit as text, or the engine's time for them",
    "Evolves a configuration of N cells under the cellular automaton RULE (width W, K states;\n"
    "by default the elementary automata, rules 0 .. 255) for T steps and writes the T+1 rows\n"
    "(time 0 first), one digit per cell (0 .. 9, then a = 10, b = 11, ...), cell 0 first,\n"
    "each row on its own line. With --stats it writes one line instead:\n"
    "\n"
    "  steps=T cells=N population=P seconds=S\n"
    "\n"
    "P is the number of non-zero cells of the last row, S the wall-clock seconds of the\n"
    "evolution alone: the line to time the engine with.\n"
    "\n"
    "options:\n"
    "  --len N       number of cells (1 .. 2^26)\n"
    "  --steps T     number of steps (0: the starting configuration alone)\n"
    "  --width W     neighbourhood width (default 3); cell j sees cells j-W/2 .. j-W/2+W-1\n"
    "  --states K    number of cell states, 2 .. 36 (default 2); K^W at most 2^22\n"
    "  --cyclic      cyclic boundary (default: fixed, all outside cells 0)\n"
    "  --seed S      middle (default), left, right: one cell in state 1 there; random: the\n"
    "                orbit tool's random configuration (rand() mod K per cell); a pattern of\n"
    "                digits 0 .. K-1 for cells 0, 1, ... (zeros after its end); or @FILE, a\n"
    "                file holding such a pattern\n"
    "  --stats       the one summary line instead of the rows\n"
    "  --jobs J      threads stepping wide rows of more than 2 states, from 2^14 cells per\n"
    "                thread (default: the online cores; two-state rows are stepped 64 cells\n"
    "                per word operation on one thread); the rows are the same for every J\n"
    "\n"
    "Memory is two rows, whatever T.\n"
    "\n"
    "examples:\n"
    "  symdyn evolve 90 --len 31 --steps 15\n"
    "  symdyn evolve 110 --len 1000000 --steps 10000 --cyclic --seed random --stats\n"
    "  symdyn evolve 1815 --width 2 --states 3 --len 40 --steps 20 --seed 0120\n",
    run,
};

}  // namespace symdyn::cli
