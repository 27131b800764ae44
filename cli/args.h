// Command-line plumbing shared by the subcommands: the command record, option parsing, strict
// number parsing and the usage-error exit.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace symdyn::cli {

/// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInput = 1;  // bad input: an "error: " line on stderr
inline constexpr int kExitUsage = 2;  // bad arguments: a usage line on stderr
inline constexpr int kExitNo = 3;     // a question answered no (includes, equivalent, sync)

/// One subcommand: its name, the one-line synopsis shown after "usage: symdyn ", a short
/// summary for the command list, the text of its --help and its entry point.
struct Command {
  const char* name;
  const char* synopsis;
  const char* summary;
  const char* help;
  int (*run)(const Command& self, int argc, char** argv);
};

/// An option a subcommand accepts: "--width" style (or "-o"), with or without a value.
struct OptionDef {
  const char* name;
  bool takes_value;
};

/// Writes "symdyn NAME: message", the usage line and a pointer to --help on stderr and ends
/// the process with status 2.
[[noreturn]] void usage_error(const Command& cmd, const std::string& message);

/// The paragraph on the options every command takes, for the help texts.
extern const char kGlobalOptionsHelp[];

/// Writes "error: message" on stderr and ends the process with status 1; once SIGINT or
/// SIGTERM has arrived (a read cut short by it, say) it ends silently with 130 or 143.
[[noreturn]] void input_error(const std::string& message);

/// Flushes standard output; when a write to it has failed (a full disk, say) ends the process
/// with an "error: " line and status 1, so that a batch job never reports success for
/// results it lost.
void flush_output();

/// Writes "symdyn VERSION" on stdout.
void print_version();

/// Thrown by `flush_or_throw` when a write to standard output has failed, so that a command
/// running threads can end them before `flush_output` reports the failure and exits.
struct OutputFailed {};

/// Flushes standard output; throws OutputFailed when a write to it has failed.
void flush_or_throw();

/// Writes the full help of `cmd` on stdout.
void print_help(const Command& cmd);

/// The parsed command line of one subcommand (argv[0] is the subcommand name).
/// "--name value" and "--name=value" both work; "--" ends the options; a lone "-" is an
/// operand. --help and -h print the help and exit with status 0. Unknown options, a missing
/// value or an option given twice are usage errors.
class ParsedArgs {
 public:
  ParsedArgs(const Command& cmd, const std::vector<OptionDef>& known, int argc, char** argv);

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  /// The value of an option that takes one; `fallback` when absent.
  const std::string& value(const std::string& name, const std::string& fallback) const;
  /// The value of an option that must be given.
  const std::string& required(const std::string& name) const;
  const std::vector<std::string>& operands() const { return operands_; }
  const Command& command() const { return cmd_; }

 private:
  const Command& cmd_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> operands_;
};

/// A decimal number made of digits only, within [lo, hi]; otherwise a usage error naming
/// `what`.
uint64_t parse_number(const ParsedArgs& args, const std::string& what, const std::string& text,
                      uint64_t lo, uint64_t hi);

/// A decimal number of any size made of digits only; otherwise a usage error naming `what`.
mpz_class parse_big_number(const ParsedArgs& args, const std::string& what,
                           const std::string& text);

/// "A-B" (or a single "A", meaning A-A) with lo <= A <= B <= hi.
struct Range {
  uint64_t first;
  uint64_t last;
};
Range parse_range(const ParsedArgs& args, const std::string& what, const std::string& text,
                  uint64_t lo, uint64_t hi);

/// "A-B" (or a single "A") of numbers of any size with A <= B.
struct BigRange {
  mpz_class first;
  mpz_class last;
};
BigRange parse_big_range(const ParsedArgs& args, const std::string& what, const std::string& text);

/// The number of worker threads: --jobs N (1 .. 1024), by default the number of online cores.
unsigned parse_jobs(const ParsedArgs& args);

/// "I/N" with N >= 1 and 0 <= I < N.
struct Shard {
  uint64_t index = 0;
  uint64_t count = 1;
};
Shard parse_shard(const ParsedArgs& args, const std::string& text);

/// Exactly one of `choices`; otherwise a usage error listing them.
std::string parse_choice(const ParsedArgs& args, const std::string& what, const std::string& text,
                         const std::vector<std::string>& choices);

}  // namespace symdyn::cli
