/*
 * Parses the command line of a subcommand and turns bad arguments, bad input and failed output
 * into messages and exit statuses. ParsedArgs first splits argv into named values and operands,
 * keeping the values as plain text; the parse functions later convert that text and check its
 * range. They hold the ParsedArgs so that a bad value can be reported with the usage line of its
 * command. The error functions do not return, so code after a failed check may rely on the
 * condition it tested.
 */
#include "args.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include <symdyn/diagnostics.h>
#include <symdyn/preconditions.h>
#include <symdyn/version.h>

#include "interrupt.h"
#include "synopsis.h"

namespace symdyn::cli {

void usage_error(const Command& cmd, const std::string& message) {
  // Sends out results already printed before the message, so that the two appear in order on a
  // shared terminal.
  std::cout.flush();
  std::cerr << "symdyn " << cmd.name << ": " << message << "\n"
            << "usage: symdyn " << cmd.synopsis << "\n"
            << "Run 'symdyn " << cmd.name << " --help' for details.\n";
  std::cerr.flush();
  std::exit(kExitUsage);
}

const char kGlobalOptionsHelp[] =
    "Every command also takes --max-memory SIZE (512M, 2G, ...; binary units): the memory\n"
    "its growing tables may take, by default SYMDYN_MAX_MEMORY (a value that is no size\n"
    "ends the run with status 2) or else 80% of the physical memory or of the memory limit\n"
    "of the process's cgroup (v1 or v2) when lower. A run that needs more ends with\n"
    "\"error: needs more than ... of memory\" and status 1. Files written (OUT, -o)\n"
    "replace the earlier file only when complete: a failed or interrupted run leaves it as\n"
    "it was. The new file is a new inode with the old owner, group and mode (other hard\n"
    "links keep the old contents); a file whose directory cannot be written is refused.\n"
    "With --jobs J, threads that the system refuses (a process limit, a small address\n"
    "space) are done without: the work goes on with fewer threads and the same output.\n"
    "--version prints the version.\n";

void input_error(const std::string& message) {
  std::cout.flush();
  if (const int status = interrupt_status(); status != 0) std::exit(status);
  print_error(message);
  std::exit(kExitInput);
}

void flush_output() {
  errno = 0;  // the reason of this failure, not of an earlier one
  std::cout.flush();
  // The error flag of stdout stays set once a write has failed, so ferror also catches a failure
  // from before this flush.
  if (std::cout && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
  // Saved before the message is built, since later calls may change errno. It is 0 when the
  // failure came from an earlier write, and the message then gives no reason.
  const int code = errno;
  print_error(std::string("cannot write to standard output") +
              (code != 0 ? std::string(": ") + std::strerror(code) : std::string()));
  std::exit(kExitInput);
}

void print_version() {
  std::cout << "symdyn " << SYMDYN_VERSION << "\n";
  // The caller may exit with status 0 next, so a failed write has to be noticed here.
  flush_output();
}

void flush_or_throw() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) throw OutputFailed{};
}

void print_help(const Command& cmd) {
  std::cout << "usage: symdyn " << cmd.synopsis << "\n\n"
            << cmd.help << "\n"
            << "global option:\n"
               "  --max-memory SIZE  memory budget (512M, 2G, ...; see symdyn --help)\n";
  flush_output();
}

namespace {

const OptionDef* find_option(const std::vector<OptionDef>& known, const std::string& name) {
  for (const auto& def : known) {
    if (name == def.name) return &def;
  }
  return nullptr;
}

// A word such as "-5" counts as an option, so an operand that starts with a dash must come after
// "--". The length test leaves a lone "-" as an operand.
bool looks_like_option(const std::string& word) {
  return word.size() > 1 && word[0] == '-';
}

}  // namespace

// Reads the words from left to right and stops at the first error or help request: "--bogus
// --help" reports the unknown option, while "--help --bogus" prints the help. After "--" even
// "--help" is an operand.
ParsedArgs::ParsedArgs(const Command& cmd, const std::vector<OptionDef>& known, int argc,
                       char** argv)
    : cmd_(cmd) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (options_done || !looks_like_option(word)) {
      operands_.push_back(word);
      continue;
    }
    if (word == "--") {
      options_done = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      print_help(cmd);
      std::exit(kExitOk);
    }
    if (word == "--version") {
      print_version();
      std::exit(kExitOk);
    }
    std::string name = word;
    std::string value;
    bool inline_value = false;
    // Words with two dashes are split at the first '=': "--x=a=b" has the value "a=b". "-o=x" is
    // not split and is looked up whole.
    if (const auto eq = word.find('='); word.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = word.substr(0, eq);
      value = word.substr(eq + 1);
      // Kept apart from the value because "--name=" gives an empty value and must not take the
      // next word.
      inline_value = true;
    }
    const OptionDef* def = find_option(known, name);
    if (def == nullptr) usage_error(cmd, "unknown option '" + name + "'");
    if (values_.count(name) != 0) usage_error(cmd, "option '" + name + "' given twice");
    if (def->takes_value) {
      if (!inline_value) {
        if (i + 1 >= argc) usage_error(cmd, "option '" + name + "' needs a value");
        // The next word is taken whatever it looks like, even "--" or another option.
        value = argv[++i];
      }
    } else if (inline_value) {
      usage_error(cmd, "option '" + name + "' takes no value");
    }
    // An option without a value is stored with empty text, so that has() finds it.
    values_[name] = value;
  }
  // The pairs come from the synopsis text, so editing that text can change which options are
  // refused together. Checking after the loop makes their order on the command line irrelevant.
  for (const auto& [a, b] : exclusive_options(cmd.synopsis)) {
    if (has(a) && has(b))
      usage_error(cmd, "options '" + a + "' and '" + b + "' exclude each other");
  }
}

// Returns a reference, which is to the fallback itself when the option is absent. A temporary
// fallback dies at the end of the full expression, so use or copy the result within it.
const std::string& ParsedArgs::value(const std::string& name, const std::string& fallback) const {
  const auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

const std::string& ParsedArgs::required(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) usage_error(cmd_, "option '" + name + "' is required");
  return it->second;
}

namespace {

// Refuses empty text, signs and blanks, which the conversions after it rely on.
bool all_digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The value of a text of digits; false when it does not fit in 64 bits.
bool digits_value(const std::string& text, uint64_t& value) {
  value = 0;
  for (char c : text) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so the sum cannot wrap. With value 1844674407370955161 a final
    // digit 5 gives exactly UINT64_MAX and passes; with 6 the limit drops to 1844674407370955160
    // and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

std::string bounds(uint64_t lo, uint64_t hi) {
  return " (from " + std::to_string(lo) + " to " + std::to_string(hi) + ")";
}

}  // namespace

uint64_t parse_number(const ParsedArgs& args, const std::string& what, const std::string& text,
                      uint64_t lo, uint64_t hi) {
  if (!all_digits(text)) {
    usage_error(args.command(),
                what + ": expected a number" + bounds(lo, hi) + ", got '" + text + "'");
  }
  uint64_t value = 0;
  // Digits too long for 64 bits get the same range message as a value outside lo and hi. The
  // bounds are capped at INT64_MAX before the cast to a signed type, which could otherwise turn
  // them negative.
  if (!digits_value(text, value) || value < lo || value > hi) {
    usage_error(
        args.command(),
        number_range_problem(what, text, static_cast<int64_t>(std::min<uint64_t>(lo, INT64_MAX)),
                             static_cast<int64_t>(std::min<uint64_t>(hi, INT64_MAX))));
  }
  return value;
}

mpz_class parse_big_number(const ParsedArgs& args, const std::string& what,
                           const std::string& text) {
  if (!all_digits(text)) {
    usage_error(args.command(), what + ": expected a non-negative number, got '" + text + "'");
  }
  // The explicit base matters: by default GMP reads a leading 0 as octal, and "010" would become
  // 8.
  return mpz_class(text, 10);
}

Range parse_range(const ParsedArgs& args, const std::string& what, const std::string& text,
                  uint64_t lo, uint64_t hi) {
  // Splits at the first dash: "3-7" gives 3 and 7, and "5" gives 5 twice. "3-" leaves an empty
  // last part and "1-2-3" leaves "2-3", which both fail the digit test.
  const auto dash = text.find('-');
  const std::string first = text.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
  // A malformed part is reported with the whole text: "-1" is not an empty number.
  if (!all_digits(first) || !all_digits(last)) {
    usage_error(args.command(),
                what + ": expected A-B or A, numbers" + bounds(lo, hi) + ", got '" + text + "'");
  }
  Range r{};
  r.first = parse_number(args, what, first, lo, hi);
  r.last = parse_number(args, what, last, lo, hi);
  if (r.first > r.last) {
    usage_error(args.command(), what + ": the range '" + text + "' is empty (A-B needs A <= B)");
  }
  return r;
}

BigRange parse_big_range(const ParsedArgs& args, const std::string& what, const std::string& text) {
  const auto dash = text.find('-');
  const std::string first = text.substr(0, dash);
  const std::string last = dash == std::string::npos ? first : text.substr(dash + 1);
  if (!all_digits(first) || !all_digits(last)) {
    usage_error(args.command(),
                what + ": expected A-B or A, non-negative numbers, got '" + text + "'");
  }
  // The digit test must come first, because mpz_class throws on text that is not a number.
  BigRange r{mpz_class(first, 10), mpz_class(last, 10)};
  if (r.first > r.last) {
    usage_error(args.command(), what + ": the range '" + text + "' is empty (A-B needs A <= B)");
  }
  return r;
}

unsigned parse_jobs(const ParsedArgs& args) {
  if (args.has("--jobs")) {
    return static_cast<unsigned>(parse_number(args, "--jobs", args.value("--jobs", ""), 1, 1024));
  }
  // sysconf returns -1 when the count is unknown; the run then uses one thread.
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1u : static_cast<unsigned>(std::min(online, 1024L));
}

Shard parse_shard(const ParsedArgs& args, const std::string& text) {
  const auto slash = text.find('/');
  const std::string index = text.substr(0, slash);
  // Without a slash the count is empty, which the digit test below refuses.
  const std::string count = slash == std::string::npos ? "" : text.substr(slash + 1);
  if (!all_digits(index) || !all_digits(count)) {
    usage_error(args.command(), "--shard: expected I/N with 0 <= I < N, got '" + text + "'");
  }
  Shard s;
  // The count is read first because it bounds the index. It is at least 1, so count - 1 cannot
  // wrap: "2/3" is accepted and "3/3" is not.
  s.count = parse_number(args, "--shard", count, 1, UINT32_MAX);
  s.index = parse_number(args, "--shard", index, 0, s.count - 1);
  return s;
}

std::string parse_choice(const ParsedArgs& args, const std::string& what, const std::string& text,
                         const std::vector<std::string>& choices) {
  std::string list;
  for (const auto& c : choices) {
    if (c == text) return c;
    // A match returns before the list is complete, so the message below names all the choices.
    list += (list.empty() ? "" : "|") + c;
  }
  usage_error(args.command(), what + ": expected one of " + list + ", got '" + text + "'");
}

}  // namespace symdyn::cli
