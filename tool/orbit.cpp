// The orbit tool: transient length and period of an elementary cellular automaton's orbit
// from a chosen starting configuration, and optionally the orbit itself.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <symdyn/budget.h>
#include <symdyn/ca.h>
#include <symdyn/capacked.h>
#include <symdyn/diagnostics.h>

namespace {

using symdyn::PackedRow;

enum SeedPosition { kLeft = 0, kMiddle = 1, kRight = 2 };

struct Settings {
  int32_t rule = 0;
  int32_t len = 32;
  int32_t bound = 16384;
  bool cyclic = false;
  bool print_orbit = false;
  bool enumerate = false;
  bool random = false;
  bool has_pattern = false;
  int seed_position = kLeft;
  std::string pattern;
};

const char* const kUsage =
    " [-lmrRcpn] [-b <bound>] [-x <pattern>]  <rule> [<len>]\n"
    "l,m,r:  position of one-point seed\n"
    "R:  random initial configuration\n"
    "c:  cyclic boundary conditions (default: fixed)\n"
    "p:  print orbit\n"
    "n:  enumerate orbit\n"
    "-x pattern:  explicit starting pattern (must be binary)\n"
    "-b bound:  search bound (default: 2^14)\n";

[[noreturn]] void usage(const char* program) {
  std::printf("\nUsage:  %s%s\n", program, kUsage);
  std::fflush(stdout);
  std::exit(1);
}

[[noreturn]] void fail(const std::string& message) {
  symdyn::print_error(message);
  std::exit(1);
}

// Base-10 strtol reading, clamped to the int32 range instead of wrapping.
int32_t parse_number(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

Settings read_settings(int argc, char** argv) {
  Settings s;
  int opt;
  while ((opt = getopt(argc, argv, "lmrRcpnb:x:")) != -1) {
    switch (opt) {
      case 'l':
        s.seed_position = kLeft;
        break;
      case 'm':
        s.seed_position = kMiddle;
        break;
      case 'r':
        s.seed_position = kRight;
        break;
      case 'R':
        s.random = true;
        break;
      case 'c':
        s.cyclic = true;
        break;
      case 'p':
        s.print_orbit = true;
        break;
      case 'n':
        s.enumerate = true;
        s.print_orbit = true;
        break;
      case 'b':
        s.bound = parse_number(optarg);
        break;
      case 'x':
        s.pattern = optarg;
        s.len = s.pattern.size() > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s.pattern.size());
        s.has_pattern = true;
        break;
      default:
        break;  // getopt has already reported it
    }
  }
  if (optind >= argc) usage(argv[0]);
  s.rule = parse_number(argv[optind]);
  if (optind + 1 < argc) s.len = parse_number(argv[optind + 1]);
  return s;
}

// The configuration is built packed, one bit per cell, so that the longest lengths need an
// eighth of a byte per cell and no 32-bit copy.
PackedRow starting_configuration(const Settings& s) {
  if (s.len < 1) fail("the length must be at least 1 (got " + std::to_string(s.len) + ")");
  const std::size_t len = static_cast<std::size_t>(s.len);
  if (s.has_pattern && !s.random) {
    const std::size_t seeded = std::min(len, s.pattern.size());
    for (std::size_t i = 0; i < seeded; ++i) {
      if (s.pattern[i] != '0' && s.pattern[i] != '1') {
        fail("the pattern must be binary, only 0 and 1 (character " + std::to_string(i + 1) +
             " is not)");
      }
    }
  }
  PackedRow config(s.len);
  if (s.random) {
    // The seed is the 32-bit sum len + rule, so a run is repeatable on one platform.
    srand(static_cast<unsigned>(static_cast<uint32_t>(s.len) + static_cast<uint32_t>(s.rule)));
    for (std::size_t j = 0; j < len; ++j) config.set(static_cast<int64_t>(j), rand() % 2 != 0);
  } else if (s.has_pattern) {
    // Cells beyond the end of a shorter pattern stay 0.
    const std::size_t seeded = std::min(len, s.pattern.size());
    for (std::size_t i = 0; i < seeded; ++i)
      config.set(static_cast<int64_t>(i), s.pattern[i] == '1');
  } else {
    const std::size_t cell = s.seed_position == kLeft     ? 0
                             : s.seed_position == kMiddle ? len / 2
                                                          : len - 1;
    config.set(static_cast<int64_t>(cell), true);
  }
  return config;
}

// The listing recomputes the orbit row by row, so it needs two rows whatever its length.
void print_orbit(const symdyn::CA& ca, const PackedRow& config, uint64_t steps, bool cyclic,
                 bool enumerate) {
  std::string line;
  std::printf("\n");
  std::fflush(stdout);
  symdyn::evolve_ca(ca, config, steps, cyclic, [&](uint64_t i, const symdyn::RowView& row) {
    line.clear();
    if (enumerate) {
      char number[32];
      std::snprintf(number, sizeof number, "%6llu ", static_cast<unsigned long long>(i));
      line += number;
    }
    line += '\x19';
    for (int64_t j = 0; j < row.n; ++j) line += row.bits->get(j) ? '\x02' : ' ';
    line += "\x19\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    return true;
  });
  std::printf("\n");
  std::fflush(stdout);
}

int run(const Settings& s) {
  const symdyn::CA ca(3, 2, s.rule);
  const PackedRow config = starting_configuration(s);
  // Brent's cycle detection on packed rows: a few rows of memory, whatever the bound.
  const symdyn::PackedResult r = symdyn::ca_transient_period(
      ca, config, s.cyclic, s.bound <= 0 ? 0 : static_cast<uint64_t>(s.bound));
  std::printf("CA: %d  cyclic: %d  trans/per: %6d %6d\n", s.rule, s.cyclic ? 1 : 0,
              static_cast<int>(r.transient), static_cast<int>(r.period));
  std::fflush(stdout);
  if (s.print_orbit) print_orbit(ca, config, r.transient + r.period, s.cyclic, s.enumerate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) usage(argc == 1 ? argv[0] : "orbit");
  const Settings settings = read_settings(argc, argv);
  // The tool's one failure status, before any work.
  if (const std::string problem = symdyn::memory_setting_problem(); !problem.empty()) fail(problem);
  try {
    return run(settings);
  } catch (const symdyn::MemoryBudgetError& e) {
    std::fflush(stdout);
    // The tool's options are fixed: its limit comes from the environment alone.
    fail(symdyn::budget_message(e.needed(), e.limit(), "SYMDYN_MAX_MEMORY"));
  } catch (const std::bad_alloc&) {
    // A length or bound this large cannot be followed in memory: say so instead of aborting.
    std::fflush(stdout);
    fail("not enough memory for a configuration of " + std::to_string(settings.len) +
         " cells and search bound " + std::to_string(settings.bound));
  }
}
