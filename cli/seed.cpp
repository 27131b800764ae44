/*
 * Turns the text of a --seed option into a starting configuration, and formats search results as
 * CSV or JSON lines. parse_seed classifies the text into a Seed, check_pattern_fits can then
 * compare a pattern with the lattice length, and seed_config expands the Seed into cells. The
 * digits of a pattern are checked against k while parsing, so seed_config converts them without
 * testing again and must get the same k. On the output side parse_format picks the Format that
 * format_record follows, quoting text through csv_field or json_string.
 */
#include "seed.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <symdyn/budget.h>

#include "automaton.h"

namespace symdyn::cli {

namespace {

// False for the empty string, so an empty --seed falls through to the usage error in parse_seed.
bool is_pattern(const std::string& text, uint32_t k) {
  if (text.empty()) return false;
  for (char c : text) {
    const int32_t state = digit_state(c);
    if (state < 0 || static_cast<uint32_t>(state) >= k) return false;
  }
  return true;
}

std::string digits_of(uint32_t k) {
  return "0.." + std::string(1, cell_digit(static_cast<int32_t>(k) - 1));
}

std::string read_pattern_file(const std::string& path, uint32_t k) {
  std::ifstream in(path, std::ios::binary);
  if (!in) input_error("cannot read " + path + ": " + std::strerror(errno));
  std::string pattern;
  // The pattern grows with the file, which may be a stream without end: it is charged to
  // the budget, and an interrupt ends the read.
  MemoryCharge charge;
  char c = 0;
  for (uint64_t read = 0; in.get(c); ++read) {
    // The mask is true for byte 0 and then every 1048576 bytes, which keeps the check cheap;
    // skipped white space counts too, so a stream of blanks can still be interrupted.
    if ((read & 0xfffff) == 0) check_cancel();
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    // Runs just before an append that must reallocate, so the larger buffer is charged before it
    // is allocated.
    if (pattern.size() == pattern.capacity()) charge.set(2 * pattern.capacity() + 64);
    const int32_t state = digit_state(c);
    if (state < 0 || static_cast<uint32_t>(state) >= k) {
      input_error(path + ": expected a pattern of digits " + digits_of(k) + ", found '" +
                  std::string(1, c) + "'");
    }
    pattern += c;
  }
  if (in.bad()) input_error("cannot read " + path);
  if (pattern.empty()) input_error(path + ": the file holds no pattern");
  return pattern;
}

}  // namespace

Seed parse_seed(const ParsedArgs& args, const std::string& text, bool allow_all, bool allow_pattern,
                uint32_t k) {
  Seed seed;
  seed.name = text;
  // The words are tested before patterns because with many states they can be digit strings too:
  // for k of 22 or more "all" consists of valid digits, and it is read as a pattern only when
  // allow_all is false.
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
  } else if (allow_pattern && is_pattern(text, k)) {
    seed.kind = SeedKind::kPattern;
    seed.pattern = text;
  } else if (allow_pattern && text.size() > 1 && text[0] == '@') {
    seed.kind = SeedKind::kPattern;
    seed.pattern = read_pattern_file(text.substr(1), k);
  } else {
    std::string choices = "left|middle|right|random";
    if (allow_all) choices += "|all";
    if (allow_pattern) choices += "|PATTERN (digits " + digits_of(k) + ")|@FILE";
    usage_error(args.command(), "--seed: expected " + choices + ", got '" + text + "'");
  }
  return seed;
}

void check_pattern_fits(const ParsedArgs& args, const Seed& seed, uint64_t len,
                        const std::string& what) {
  // A shorter pattern passes, since seed_config leaves the cells after its end at 0.
  if (seed.kind == SeedKind::kPattern && seed.pattern.size() > len) {
    usage_error(args.command(), "--seed: the pattern has " + std::to_string(seed.pattern.size()) +
                                    " cells, more than " + what + " " + std::to_string(len));
  }
}

uvector seed_config(const Seed& seed, const mpz_class& rule, int32_t len, uint32_t k) {
  const std::size_t n = static_cast<std::size_t>(len);
  uvector config(n, 0);
  switch (seed.kind) {
    case SeedKind::kLeft:
      config[0] = 1;
      break;
    case SeedKind::kMiddle:
      // Rounds down: 5 cells give cell 2, and 4 cells also give cell 2.
      config[n / 2] = 1;
      break;
    case SeedKind::kRight:
      config[n - 1] = 1;
      break;
    case SeedKind::kRandom: {
      // The orbit tool's seed, len + rule as a 32-bit sum, so both draw the same cells.
      const auto low = static_cast<uint32_t>(mpz_get_ui(rule.get_mpz_t()));
      // Length 10 and rule 30 give the generator seed 40. Reseeding on each call makes the cells
      // depend on len, rule and k alone, not on earlier draws.
      srand(static_cast<unsigned>(static_cast<uint32_t>(len) + low));
      for (auto& cell : config) cell = static_cast<int32_t>(static_cast<uint32_t>(rand()) % k);
      break;
    }
    case SeedKind::kPattern:
      for (std::size_t i = 0; i < n && i < seed.pattern.size(); ++i) {
        config[i] = digit_state(seed.pattern[i]);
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

std::string csv_field(const std::string& text) {
  // Text without special characters goes out bare; otherwise inner quotes are doubled, so a"b
  // becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string json_string(const std::string& text) {
  std::string s = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the control character
    // test below; as unsigned they are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      s += '\\';
      s += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      s += escape;
    } else {
      s += c;
    }
  }
  return s + "\"";
}

std::string format_record(const OrbitRecord& r, Format format) {
  std::string line;
  if (format == Format::kCsv) {
    // Rule 110 of length 5 from the middle seed, cyclic with transient 3 and period 7, gives
    // 110,5,middle,1,3,7; a witness adds a seventh column.
    line = r.rule + "," + std::to_string(r.length) + "," + csv_field(r.seed) + "," +
           (r.cyclic ? "1" : "0") + "," + std::to_string(r.transient) + "," +
           std::to_string(r.period);
    if (r.witness != nullptr) line += "," + *r.witness;
  } else {
    line = "{\"rule\":" + r.rule + ",\"length\":" + std::to_string(r.length) +
           ",\"seed\":" + json_string(r.seed) + ",\"cyclic\":" + (r.cyclic ? "true" : "false") +
           ",\"transient\":" + std::to_string(r.transient) +
           ",\"period\":" + std::to_string(r.period);
    if (r.witness != nullptr) line += ",\"witness\":\"" + *r.witness + "\"";
    line += "}";
  }
  return line + "\n";
}

}  // namespace symdyn::cli
