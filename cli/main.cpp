// symdyn: the library's cellular-automaton, automaton and semigroup tools as subcommands, for
// batch work from the shell. Results go to stdout, progress and errors to stderr.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include <symdyn/budget.h>
#include <symdyn/diagnostics.h>

#include "args.h"
#include "commands.h"
#include "interrupt.h"

namespace {

using symdyn::cli::Command;

// A command can be run and is listed only if it has an entry here, as find_command and
// print_main_help both walk this table. The order of entries is the order of the help listing.
const Command* const kCommands[] = {
    &symdyn::cli::kClassifyCommand,  &symdyn::cli::kSweepCommand,
    &symdyn::cli::kPeriodCommand,    &symdyn::cli::kDrawCommand,
    &symdyn::cli::kEvolveCommand,    &symdyn::cli::kDotCommand,
    &symdyn::cli::kMinimizeCommand,  &symdyn::cli::kDeterminizeCommand,
    &symdyn::cli::kFischerCommand,   &symdyn::cli::kSyncCommand,
    &symdyn::cli::kIncludesCommand,  &symdyn::cli::kEquivalentCommand,
    &symdyn::cli::kSemigroupCommand, &symdyn::cli::kRegexCommand,
    &symdyn::cli::kLanguageCommand,  &symdyn::cli::kCountCommand,
    &symdyn::cli::kWordsCommand,     &symdyn::cli::kSampleCommand,
    &symdyn::cli::kToregexCommand,   &symdyn::cli::kConvertCommand,
    &symdyn::cli::kEmptyCommand,     &symdyn::cli::kUniversalCommand,
    &symdyn::cli::kInverseCommand,   &symdyn::cli::kBasinsCommand,
    &symdyn::cli::kRingsCommand,     &symdyn::cli::kShiftCommand,
    &symdyn::cli::kImageCommand,     &symdyn::cli::kCensusCommand,
};

const char kUsage[] = "usage: symdyn COMMAND [ARGUMENTS...]";

void print_main_help() {
  std::cout << kUsage << "\n\n"
            << "Symbolic dynamics from the shell: cellular automata, finite automata and\n"
               "transformation semigroups. Results are written to stdout, progress and\n"
               "errors to stderr. Exit status: 0 success, 1 bad input (an \"error: \" line),\n"
               "2 bad arguments (a usage line), 130 and 143 stopped by SIGINT and SIGTERM\n"
               "(output files are then left as they were).\n\ncommands:\n";
  for (const Command* c : kCommands) {
    std::string name = c->name;
    // resize pads a short name with spaces and would cut a long one. "minimize" gets five spaces,
    // while a name of 13 characters or more would run into its summary.
    name.resize(13, ' ');
    std::cout << "  " << name << c->summary << "\n";
  }
  std::cout << "\n"
            << symdyn::cli::kGlobalOptionsHelp
            << "\nRun 'symdyn COMMAND --help' for the arguments of one command.\n";
  symdyn::cli::flush_output();
}

// Callers depend on this not returning: they go on to read the next argument or use a command
// pointer without a further check.
[[noreturn]] void main_usage_error(const std::string& message) {
  std::cerr << "symdyn: " << message << "\n"
            << kUsage << "\n"
            << "Run 'symdyn --help' for the list of commands.\n";
  std::exit(symdyn::cli::kExitUsage);
}

// The whole name has to match, so "min" does not find minimize. An unknown name gives a null
// pointer, which the caller must test before use.
const Command* find_command(const char* name) {
  for (const Command* c : kCommands) {
    if (std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

// Takes --max-memory SIZE (or --max-memory=SIZE) out of the arguments, before the command
// name or among the command's own options, and sets the memory limit from it.
std::vector<char*> take_global_options(int argc, char** argv) {
  const std::string option = "--max-memory";
  std::vector<char*> rest;
  bool seen = false;
  bool options_done = false;
  for (int i = 0; i < argc; ++i) {
    const std::string word = argv[i];
    // The "--" itself is kept, so the command sees it too. Everything after it passes through
    // unread, which lets an operand be spelled like the option.
    if (word == "--") options_done = true;
    std::string value;
    // Element 0, the program name, is always kept, so the command name ends up at index 1 even
    // when the option came first: `symdyn --max-memory 2G dot m.txt` becomes `symdyn dot m.txt`.
    if (options_done || i == 0) {
      rest.push_back(argv[i]);
      continue;
    }
    if (word == option) {
      if (i + 1 >= argc) main_usage_error(option + " needs a value");
      // Advancing i consumes the value as well, so it does not reach the command as an operand.
      value = argv[++i];
    } else if (word.rfind(option + "=", 0) == 0) {
      // "--max-memory=512M" yields "512M". With nothing after the equals sign the value is empty
      // and goes to parse_size like any other.
      value = word.substr(option.size() + 1);
    } else {
      rest.push_back(argv[i]);
      continue;
    }
    // Both spellings share the one flag, so mixing them also counts as giving the option twice.
    if (seen) main_usage_error(option + " given twice");
    seen = true;
    uint64_t bytes = 0;
    if (!symdyn::parse_size(value, bytes)) {
      main_usage_error(option + ": expected a size such as 512M or 2G, got '" + value + "'");
    }
    symdyn::set_memory_limit(bytes);
  }
  // The closing null keeps the convention that argv[argc] is null. It is not an argument, so main
  // subtracts one from the size.
  rest.push_back(nullptr);
  return rest;
}

}  // namespace

int main(int raw_argc, char** raw_argv) {
  // argv points into this vector, so it must live, without being resized, until the command has
  // returned.
  std::vector<char*> args = take_global_options(raw_argc, raw_argv);
  const int argc = static_cast<int>(args.size()) - 1;
  char** argv = args.data();
  symdyn::cli::install_interrupt_handlers();
  // This also protects the reads of argv[1] below.
  if (argc < 2) main_usage_error("no command given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    print_main_help();
    return 0;
  }
  if (first == "--version") {
    symdyn::cli::print_version();
    return 0;
  }
  if (first == "help") {
    if (argc == 2) {
      print_main_help();
      return 0;
    }
    const Command* c = find_command(argv[2]);
    if (c == nullptr) main_usage_error("unknown command '" + std::string(argv[2]) + "'");
    symdyn::cli::print_help(*c);
    return 0;
  }
  const Command* c = find_command(argv[1]);
  if (c == nullptr) main_usage_error("unknown command '" + first + "'");
  // A budget the user asked for but that cannot be had must not become the default silently.
  if (const std::string problem = symdyn::memory_setting_problem(); !problem.empty()) {
    // The test stands after the help and version branches, so those still answer when the memory
    // setting is bad.
    symdyn::print_error(problem);
    return symdyn::cli::kExitUsage;
  }
  try {
    // The command gets its own name as argument 0 and its operands from index 1: for `symdyn sync
    // m.txt` it sees a count of 2.
    const int status = c->run(*c, argc - 1, argv + 1);
    symdyn::cli::flush_output();
    return status;
  } catch (const symdyn::Cancelled&) {
    std::cout.flush();
    // A recorded signal decides the status, for example 143 for SIGTERM. If none was recorded the
    // run still ends as stopped, with 130.
    return symdyn::cli::interrupt_status() != 0 ? symdyn::cli::interrupt_status() : 130;
  } catch (const symdyn::MemoryBudgetError& e) {
    // Output written before the limit was hit is flushed first, then the error goes to stderr. The
    // status is the one for bad input, as in the handler below.
    std::cout.flush();
    symdyn::print_error(e.what());
    return symdyn::cli::kExitInput;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    symdyn::print_error(std::string(c->name) + ": not enough memory for this run");
    return symdyn::cli::kExitInput;
  }
}
