// draw: the space-time diagram of a cellular automaton as a PNG or PBM image.
#include <cstdint>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/palette.h>

#include "args.h"
#include "automaton.h"
#include "commands.h"
#include "evolution.h"
#include "image.h"
#include "progress.h"
#include "seed.h"

namespace symdyn::cli {

namespace {

constexpr uint64_t kMaxWidthPixels = uint64_t{1} << 20;
// Counts pixel rows after scaling. The starting configuration takes a row too, which is why
// --steps is accepted only up to one less than this.
constexpr uint64_t kMaxHeightPixels = uint64_t{1} << 24;
// Both sides at their limits would make a file of terabytes: the area has its own limit.
constexpr uint64_t kMaxPixels = uint64_t{1} << 32;

// Compares from the end and folds only the letters A-Z of text, so "A.PNG" matches ".png". The
// suffix itself must be given in lower case.
bool ends_with(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[text.size() - suffix.size() + i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != suffix[i]) return false;
  }
  return true;
}

// Relies on usage_error not returning: run indexes the palette by cell state, so a list that
// parse_palette rejected must not get through.
std::vector<Rgb> parse_colors(const ParsedArgs& args, const std::string& text, uint32_t k) {
  std::vector<Rgb> palette;
  const std::string problem = parse_palette(text, k, palette);
  if (!problem.empty()) usage_error(args.command(), "--colors: " + problem);
  return palette;
}

// Checks the arguments first, then builds the automaton and its starting configuration, and
// streams each configuration to the image as it is computed. The writer is created only after the
// size and format checks, so a command refused by them never reaches the output path.
int run(const Command& self, int argc, char** argv) {
  const ParsedArgs args(self,
                        {{"--len", true},
                         {"--steps", true},
                         {"--width", true},
                         {"--states", true},
                         {"--cyclic", false},
                         {"--seed", true},
                         {"-o", true},
                         {"--output", true},
                         {"--scale", true},
                         {"--colors", true},
                         {"--jobs", true}},
                        argc, argv);
  if (args.operands().size() != 1) usage_error(self, "expected one RULE");
  // The shape comes first because the rule number is parsed against it, and the seed and palette
  // below need its state count.
  const Shape shape = parse_shape(args);
  const mpz_class rule = parse_rule(args, "RULE", args.operands()[0], shape);
  const uint64_t len = parse_number(args, "--len", args.required("--len"), 1, kMaxWidthPixels);
  const uint64_t steps =
      parse_number(args, "--steps", args.required("--steps"), 0, kMaxHeightPixels - 1);
  const uint64_t scale = parse_number(args, "--scale", args.value("--scale", "1"), 1, 1024);
  const bool cyclic = args.has("--cyclic");
  const Seed seed = parse_seed(args, args.value("--seed", "middle"), false, true, shape.k);
  check_pattern_fits(args, seed, len, "--len");
  const unsigned jobs = parse_jobs(args);
  // Equal answers mean that both spellings were given or neither was; exactly one must be present.
  if (args.has("-o") == args.has("--output"))
    usage_error(self, "give the output file with -o FILE");
  const std::string path = args.has("-o") ? args.value("-o", "") : args.value("--output", "");
  // Two states with --colors also count as colour. This one flag decides the format, the bytes per
  // pixel and the branch taken for each row, so the three must keep agreeing.
  const bool colour = shape.k > 2 || args.has("--colors");
  ImageFormat format = colour ? ImageFormat::kPngRgb : ImageFormat::kPng;
  if (ends_with(path, ".pbm")) {
    if (colour) {
      usage_error(self, "-o " + path +
                            ": a PBM file is black and white only; write a .png for more than "
                            "2 states or --colors");
    }
    format = ImageFormat::kPbm;
  } else if (!ends_with(path, ".png")) {
    usage_error(self, "-o " + path + ": the file name must end in .png or .pbm");
  }
  const std::vector<Rgb> palette = args.has("--colors")
                                       ? parse_colors(args, args.value("--colors", ""), shape.k)
                                       : orbit_palette(shape.k);
  // The products cannot overflow 64 bits: len is at most 2^20, steps + 1 at most 2^24 and scale at
  // most 2^10. With --len 401 --steps 200 --scale 2 the image is 802 x 402 pixels.
  if (len * scale > kMaxWidthPixels || (steps + 1) * scale > kMaxHeightPixels) {
    usage_error(self, "the image would be larger than " + std::to_string(kMaxWidthPixels) + " x " +
                          std::to_string(kMaxHeightPixels) + " pixels");
  }
  // Needs the side check above: with sides of at most 2^20 and 2^24 the area is at most 2^44,
  // which fits in 64 bits. An image of 2^20 x 2^12 pixels is exactly at the limit and passes.
  if (len * scale * (steps + 1) * scale > kMaxPixels) {
    usage_error(self,
                "the image would have more than " + std::to_string(kMaxPixels) + " pixels (2^32)");
  }

  const Automaton automaton(shape, rule);
  // The narrowing loses nothing, as len is at most 2^20.
  const auto n = static_cast<int32_t>(len);
  const uvector config = seed_config(seed, rule, n, shape.k);
  Evolution evolution(automaton, config, cyclic);
  // Each configuration becomes `scale` pixel rows.
  const auto width = static_cast<uint32_t>(len * scale);
  // Both formats store the image size in a header before the pixels, so the height is fixed here.
  // The callback below has to match it with scale rows for each of the steps + 1 configurations.
  BitmapWriter image(path, format, width, static_cast<uint32_t>((steps + 1) * scale));
  // One pixel row (and the writer's packed copy of it), whatever the height: charged as the
  // rest of the run's memory is.
  const MemoryCharge row_charge(2 * (colour ? 3 * std::size_t{width} : width));
  // One buffer serves the whole run; each configuration overwrites every entry, so nothing carries
  // over from the row before.
  std::vector<uint8_t> pixels(colour ? 3 * std::size_t{width} : width, 0);
  Progress progress("draw", "rows", steps + 1);
  evolution.run(steps, jobs, true, [&](uint64_t t, const RowView& row) {
    // Updates progress on every 256th configuration only, starting with t = 0.
    if ((t & 255) == 0) progress.update(t);
    // Integer division widens the cells: with scale 3, pixels 0 to 2 show cell 0 and pixels 3 to 5
    // show cell 1.
    const auto cell = [&](uint64_t x) { return row.cell(static_cast<int64_t>(x / scale)); };
    if (colour) {
      for (uint64_t x = 0; x < width; ++x) {
        const Rgb& c = palette[static_cast<std::size_t>(cell(x))];
        pixels[3 * x] = c.r;
        pixels[3 * x + 1] = c.g;
        pixels[3 * x + 2] = c.b;
      }
      // The finished row is sent scale times, which stretches the cells vertically without reading
      // them again.
      for (uint64_t r = 0; r < scale; ++r) image.row_rgb(pixels);
      return;
    }
    // Reached only with two states and no --colors, so one byte of 0 or 1 per pixel holds the
    // whole cell.
    for (uint64_t x = 0; x < width; ++x) pixels[x] = cell(x) != 0 ? 1 : 0;
    for (uint64_t r = 0; r < scale; ++r) image.row(pixels);
  });
  progress.finish();
  image.finish();
  return kExitOk;
}

}  // namespace

// The help text repeats the pixel limits, the default values and the largest scale as plain words,
// so a change to the constants or to the parsing in run must be made here as well.
const Command kDrawCommand = {
    "draw",
    "draw RULE --len N --steps T [--width W] [--states K] [--cyclic] [--seed S]\n"
    "                    -o FILE.png|FILE.pbm [--scale S] [--colors C0,C1,...] [--jobs J]",
    "space-time diagram of a cellular automaton as PNG or PBM",
    "Draws the orbit of a configuration of N cells under the cellular automaton RULE (width W,\n"
    "K states; by default the elementary automata, rules 0 .. 255) for T steps: T+1 pixel\n"
    "rows, the starting configuration at the top, one row per time step below it, cell 0 at\n"
    "the left. With 2 states live cells are black and dead cells white, in a 1-bit gray PNG\n"
    "or a raw PBM (P4); the file name decides the format. More states, or --colors, give an\n"
    "RGB PNG: state 0 white, 1 black, 2 red, 3 blue, 4 green, 5 purple, 6 orange, 7 yellow,\n"
    "8 brown, 9 pink, 10 gray, then further hues.\n"
    "\n"
    "options:\n"
    "  --len N          number of cells (at least 1)\n"
    "  --steps T        number of steps (0: the starting configuration alone)\n"
    "  --width W        neighbourhood width (default 3); cell j sees cells j-W/2 ..\n"
    "                   j-W/2+W-1\n"
    "  --states K       number of cell states, 2 .. 36 (default 2); K^W at most 2^22\n"
    "  --cyclic         cyclic boundary (default: fixed, all outside cells 0)\n"
    "  --seed S         middle (default), left, right: one cell in state 1 there; random: the\n"
    "                   orbit tool's random configuration (rand() mod K per cell); a pattern\n"
    "                   of digits 0 .. K-1 (a = 10, ...) for cells 0, 1, ...; or @FILE, a\n"
    "                   file holding such a pattern\n"
    "  -o FILE          the image to write (--output FILE also works)\n"
    "  --scale S        each cell becomes S x S pixels (default 1, at most 1024)\n"
    "  --colors C,...   one colour RRGGBB (hexadecimal, '#' allowed) per state\n"
    "  --jobs J         threads stepping wide rows of more than 2 states (default: the\n"
    "                   online cores); the image is the same for every J\n"
    "\n"
    "Limits: at most 2^20 pixels wide, 2^24 pixels high and 2^32 pixels in all. Memory is\n"
    "two rows, whatever T.\n"
    "\n"
    "examples:\n"
    "  symdyn draw 30 --len 401 --steps 200 -o rule30.png\n"
    "  symdyn draw 110 --len 200 --steps 300 --seed right --scale 2 -o rule110.pbm\n"
    "  symdyn draw 4437402465981 --states 3 --len 301 --steps 150 -o k3.png\n",
    run,
};

}  // namespace symdyn::cli
