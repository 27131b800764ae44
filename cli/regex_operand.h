// Operands that are no value files: "re:EXPR" expressions and machines in the .mata and .att
// forms, wherever a command reads a machine.
#pragma once

#include <string>

#include <symdyn/atom.h>

namespace symdyn::cli {

/// The prefix that marks an operand as an expression.
inline constexpr char kRegexOperandPrefix[] = "re:";

/// The minimal complete DFA value of the expression after the prefix of `operand`, over
/// `letters` letters (0: the largest letter it uses). An expression that does not parse ends
/// the command with an input error "re:EXPR: column C: ...".
UList regex_operand(const std::string& operand, int letters = 0);

/// Whether `path` names a file in one of the interchange forms (it ends in .mata or .att).
bool interchange_file(const std::string& path);

/// The FA value of a .mata or .att file; a file that cannot be read or parsed ends the
/// command with an input error naming the file and the line.
UList read_interchange(const std::string& path);

/// When two machines have different numbers of letters and the one with fewer is an
/// expression operand, it takes the other's letters (the new letters lead to a dead state);
/// machines from files keep theirs.
void match_regex_alphabets(const std::string& path_a, UList& a, const std::string& path_b,
                           UList& b);

}  // namespace symdyn::cli
