// draw: the space-time diagram of an elementary automaton as a PNG or PBM image.
#include <cstdint>
#include <string>
#include <vector>

#include <symdyn/ca.h>
#include <symdyn/caevol.h>

#include "args.h"
#include "commands.h"
#include "image.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

constexpr uint64_t kMaxWidthPixels = uint64_t{1} << 20;
constexpr uint64_t kMaxHeightPixels = uint64_t{1} << 24;
// Both sides at their limits would make a file of terabytes: the area has its own limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 32;

bool ends_with(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[text.size() - suffix.size() + i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != suffix[i]) return false;
  }
  return true;
}

int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--len", true},
                         {"--steps", true},
                         {"--cyclic", false},
                         {"--seed", true},
                         {"-o", true},
                         {"--output", true},
                         {"--scale", true}},
                        argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one RULE");
  const auto rule = static_cast<int32_t>(parse_number(args, "RULE", args.operands()[0], 0, 255));
  const uint64_t len = parse_number(args, "--len", args.required("--len"), 1, kMaxWidthPixels);
  const uint64_t steps =
      parse_number(args, "--steps", args.required("--steps"), 0, kMaxHeightPixels - 1);
  const uint64_t scale = parse_number(args, "--scale", args.value("--scale", "1"), 1, 1024);
  const bool cyclic = args.has("--cyclic");
  const Seed seed = parse_seed(args, args.value("--seed", "middle"), false, true);
  if (seed.kind == SeedKind::kPattern && seed.pattern.size() > len) {
    usage_error(self, "--seed: the pattern has " + std::to_string(seed.pattern.size()) +
                          " cells, more than --len " + std::to_string(len));
  }
  if (args.has("-o") == args.has("--output"))
    usage_error(self, "give the output file with -o FILE");
  const std::string path = args.has("-o") ? args.value("-o", "") : args.value("--output", "");
  ImageFormat format = ImageFormat::kPng;
  if (ends_with(path, ".pbm")) {
    format = ImageFormat::kPbm;
  } else if (!ends_with(path, ".png")) {
    usage_error(self, "-o " + path + ": the file name must end in .png or .pbm");
  }
  if (len * scale > kMaxWidthPixels || (steps + 1) * scale > kMaxHeightPixels) {
    usage_error(self, "the image would be larger than " + std::to_string(kMaxWidthPixels) + " x " +
                          std::to_string(kMaxHeightPixels) + " pixels");
  }
  if (len * scale * (steps + 1) * scale > kMaxPixels) {
    usage_error(self,
                "the image would have more than " + std::to_string(kMaxPixels) + " pixels (2^32)");
  }

  // Two padded rows, as the orbit search steps them; each configuration becomes `scale`
  // pixel rows.
  const CA ca(3, 2, rule);
  uvector table;
  rule_table(ca, table);
  const auto n = static_cast<int32_t>(len);
  const uvector config = seed_config(seed, rule, n);
  std::vector<int32_t> rows(2 * (len + 2), 0);
  int32_t* row[2] = {rows.data(), rows.data() + len + 2};
  init_row_ca(row[0], config, ca.width, cyclic ? 1 : 0);

  const auto width = static_cast<uint32_t>(len * scale);
  BitmapWriter image(path, format, width, static_cast<uint32_t>((steps + 1) * scale));
  std::vector<uint8_t> ink(width, 0);
  int flag = 0;
  for (uint64_t t = 0; t <= steps; ++t) {
    const int32_t* cells = row[flag] + 1;
    for (uint64_t x = 0; x < width; ++x) ink[x] = cells[x / scale] != 0 ? 1 : 0;
    for (uint64_t r = 0; r < scale; ++r) image.row(ink);
    if (t < steps) {
      step_ca(row[0], row[1], flag, table, n, ca.width, ca.k, static_cast<int32_t>(table.size()),
              cyclic ? 1 : 0);
      flag ^= 1;
    }
  }
  image.finish();
  return kExitOk;
}

}  // namespace

const Command kDrawCommand = {
    "draw",
    "draw RULE --len N --steps T [--cyclic] [--seed S] -o FILE.png|FILE.pbm [--scale S]",
    "space-time diagram of an elementary automaton as PNG or PBM",
    "Draws the orbit of a configuration of N cells under the elementary automaton RULE\n"
    "(0 .. 255) for T steps: T+1 pixel rows, the starting configuration at the top, one row\n"
    "per time step below it, cell 0 at the left, live cells black and dead cells white.\n"
    "The file name decides the format: .png (1-bit gray scale) or .pbm (raw PBM, P4).\n"
    "\n"
    "options:\n"
    "  --len N        number of cells (at least 1)\n"
    "  --steps T      number of steps (0: the starting configuration alone)\n"
    "  --cyclic       cyclic boundary (default: fixed, all outside cells 0)\n"
    "  --seed S       middle (default), left, right: one live cell there; random: the orbit\n"
    "                 tool's random configuration; or an explicit pattern of 0s and 1s\n"
    "  -o FILE        the image to write (--output FILE also works)\n"
    "  --scale S      each cell becomes S x S pixels (default 1, at most 1024)\n"
    "\n"
    "Limits: at most 2^20 pixels wide, 2^24 pixels high and 2^32 pixels in all. Memory is\n"
    "one row, whatever T.\n"
    "\n"
    "examples:\n"
    "  symdyn draw 30 --len 401 --steps 200 -o rule30.png\n"
    "  symdyn draw 110 --len 200 --steps 300 --seed right --scale 2 -o rule110.pbm\n",
    run,
};

}  // namespace symdyn::cli
