#include "seed.h"

#include <cstdlib>

namespace symdyn::cli {

Seed parse_seed(const ParsedArgs& args, const std::string& text, bool allow_all,
                bool allow_pattern) {
  Seed seed;
  if (text == "left") {
    seed.kind = SeedKind::kLeft;
  } else if (text == "middle") {
    seed.kind = SeedKind::kMiddle;
  } else if (text == "right") {
    seed.kind = SeedKind::kRight;
  } else if (text == "random") {
    seed.kind = SeedKind::kRandom;
  } else if (text == "all" && allow_all) {
    seed.kind = SeedKind::kAll;
  } else if (allow_pattern && !text.empty() && text.find_first_not_of("01") == std::string::npos) {
    seed.kind = SeedKind::kPattern;
    seed.pattern = text;
  } else {
    std::string choices = "left|middle|right|random";
    if (allow_all) choices += "|all";
    if (allow_pattern) choices += "|PATTERN (0s and 1s)";
    usage_error(args.command(), "--seed: expected " + choices + ", got '" + text + "'");
  }
  return seed;
}

std::string seed_name(const Seed& seed) {
  switch (seed.kind) {
    case SeedKind::kLeft:
      return "left";
    case SeedKind::kMiddle:
      return "middle";
    case SeedKind::kRight:
      return "right";
    case SeedKind::kRandom:
      return "random";
    case SeedKind::kAll:
      return "all";
    case SeedKind::kPattern:
      break;
  }
  return seed.pattern;
}

uvector seed_config(const Seed& seed, int32_t rule, int32_t len) {
  const std::size_t n = static_cast<std::size_t>(len);
  uvector config(n, 0);
  switch (seed.kind) {
    case SeedKind::kLeft:
      config[0] = 1;
      break;
    case SeedKind::kMiddle:
      config[n / 2] = 1;
      break;
    case SeedKind::kRight:
      config[n - 1] = 1;
      break;
    case SeedKind::kRandom:
      // The orbit tool's seed, len + rule as a 32-bit sum, so both draw the same cells.
      srand(static_cast<unsigned>(static_cast<uint32_t>(len) + static_cast<uint32_t>(rule)));
      for (auto& cell : config) cell = rand() % 2;
      break;
    case SeedKind::kPattern:
      for (std::size_t i = 0; i < n && i < seed.pattern.size(); ++i) {
        config[i] = seed.pattern[i] - '0';
      }
      break;
    case SeedKind::kAll:
      break;
  }
  return config;
}

Format parse_format(const ParsedArgs& args) {
  return parse_choice(args, "--format", args.value("--format", "csv"), {"csv", "json"}) == "json"
             ? Format::kJson
             : Format::kCsv;
}

std::string format_record(const OrbitRecord& r, Format format) {
  std::string line;
  if (format == Format::kCsv) {
    line = std::to_string(r.rule) + "," + std::to_string(r.length) + "," + r.seed + "," +
           (r.cyclic ? "1" : "0") + "," + std::to_string(r.transient) + "," +
           std::to_string(r.period);
    if (r.witness != nullptr) line += "," + *r.witness;
  } else {
    // Seed names and witnesses are plain words of letters and digits: no escaping needed.
    line = "{\"rule\":" + std::to_string(r.rule) + ",\"length\":" + std::to_string(r.length) +
           ",\"seed\":\"" + r.seed + "\",\"cyclic\":" + (r.cyclic ? "true" : "false") +
           ",\"transient\":" + std::to_string(r.transient) +
           ",\"period\":" + std::to_string(r.period);
    if (r.witness != nullptr) line += ",\"witness\":\"" + *r.witness + "\"";
    line += "}";
  }
  return line + "\n";
}

}  // namespace symdyn::cli
