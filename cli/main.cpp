// symdyn: the library's cellular-automaton, automaton and semigroup tools as subcommands, for
// batch work from the shell. Results go to stdout, progress and errors to stderr.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include <symdyn/diagnostics.h>

#include "args.h"
#include "commands.h"

namespace {

using symdyn::cli::Command;

const Command* const kCommands[] = {
    &symdyn::cli::kClassifyCommand,  &symdyn::cli::kSweepCommand,
    &symdyn::cli::kPeriodCommand,    &symdyn::cli::kDrawCommand,
    &symdyn::cli::kEvolveCommand,    &symdyn::cli::kDotCommand,
    &symdyn::cli::kMinimizeCommand,  &symdyn::cli::kDeterminizeCommand,
    &symdyn::cli::kFischerCommand,   &symdyn::cli::kSyncCommand,
    &symdyn::cli::kSemigroupCommand,
};

const char kUsage[] = "usage: symdyn COMMAND [ARGUMENTS...]";

void print_main_help() {
  std::cout << kUsage << "\n\n"
            << "Symbolic dynamics from the shell: cellular automata, finite automata and\n"
               "transformation semigroups. Results are written to stdout, progress and\n"
               "errors to stderr. Exit status: 0 success, 1 bad input (an \"error: \" line),\n"
               "2 bad arguments (a usage line).\n\ncommands:\n";
  for (const Command* c : kCommands) {
    std::string name = c->name;
    name.resize(13, ' ');
    std::cout << "  " << name << c->summary << "\n";
  }
  std::cout << "\nRun 'symdyn COMMAND --help' for the arguments of one command.\n";
  symdyn::cli::flush_output();
}

[[noreturn]] void main_usage_error(const std::string& message) {
  std::cerr << "symdyn: " << message << "\n"
            << kUsage << "\n"
            << "Run 'symdyn --help' for the list of commands.\n";
  std::exit(symdyn::cli::kExitUsage);
}

const Command* find_command(const char* name) {
  for (const Command* c : kCommands) {
    if (std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) main_usage_error("no command given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    print_main_help();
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
  try {
    const int status = c->run(*c, argc - 1, argv + 1);
    symdyn::cli::flush_output();
    return status;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    symdyn::print_error(std::string(c->name) + ": not enough memory for this run");
    return symdyn::cli::kExitInput;
  }
}
