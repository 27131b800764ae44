// The file form of semiautomata, finite automata, deterministic automata and cellular automata:
// its reader and its writer.
//
// The form is a keyword ("SA", "FA", "DFA" or "CA", case-sensitive), two header numbers n and
// k, and the body of the machine as white-space separated decimal numbers; states and symbols
// count from 1, and the symbol 0 of a transition is the empty word:
//   SA:  transitions "p s q" up to the end of the input or the state labels;
//   FA:  ni, nf, ni initial states, nf final states, then transitions as for SA;
//   DFA: the initial state, nf, nf final states, then k rows of n targets (row a: the
//        targets of states 1 .. n under letter a);
//   CA:  n is the neighbourhood width, k the number of cell states, then the rule number in
//        decimal, of any length, one of the k^(k^n) rules 0 .. k^(k^n) - 1.
// After the body only the end of the input may follow, or the state labels as the writer
// appends them: the printed form of a list, from its opening to its closing parenthesis.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "atom.h"
#include "ca.h"
#include "dfa.h"
#include "fa.h"
#include "fsm.h"
#include "sgroup.h"

namespace symdyn {

/// Reads one value in the file form and answers a new SAAtom, FAAtom, DFAAtom or CAAtom; any
/// other keyword (or an empty input) answers nil. The labels of a machine read are nil, its
/// flags unknown except epsFree of an SA or FA, which follows from the transitions read.
///
/// The transitions of an SA or FA run up to the end of the input or up to the labels line
/// that `write_atom` may append; after a DFA's matrix and a CA's rule only the end or such a
/// line may follow. The labels line begins with "(" and its last byte other than white space
/// is ")" (its texts are printed without quotes, so what lies between is not checked beyond
/// holding no NUL byte); it is read past and dropped. A transition symbol outside 0 .. k, or a
/// state outside 1 .. n in a transition, a state list or a DFA matrix, stops the process with a
/// failed check. Input that is malformed in any other way answers nil after one line "error:
/// SOURCE:LINE: ..." on stderr (SOURCE "input" when no name is given): a transition cut short; a
/// control byte (a NUL, say) where the transitions go on; a number that does not fit in an int (in
/// a header: in 64 bits) or runs straight into other bytes; the input ending or holding a
/// non-number inside the header, a count, a state list or the matrix; a negative count; more than
/// 2^28 states or letters or n*k beyond 2^31; a DFA initial state that is no state; a CA rule that
/// is no decimal number, or outside 0 .. k^(k^n) - 1 (the message of `rule_problem`); anything else
/// after the body ("expected a transition or the state labels", with what was found); a labels line
/// cut off before its closing parenthesis or holding a NUL byte; a token longer than its bound (a
/// first word of 1 MiB, a number of 4096 characters, a rule of 2^26 digits) or 64 MiB of white
/// space without a token. Nothing is half-built and nothing is allocated from a count that the
/// input does not back with data; the buffers that grow with the input are charged to the
/// memory budget (<symdyn/budget.h>), which may throw MemoryBudgetError.
///
/// The input is read to its end: after an SA or FA the stream is left in the failed state
/// that ended the transitions, after a DFA or CA at the end with eofbit set.
UList read_atom_raw(std::istream& is);
UList read_atom_raw(std::istream& is, const std::string& source);

/// As `read_atom_raw`, but a state or symbol out of range is reported like any other
/// malformed input (an "error: " line and nil) instead of stopping the process: for callers
/// that must survive arbitrary input.
UList read_atom_tolerant(std::istream& is);
UList read_atom_tolerant(std::istream& is, const std::string& source);

/// As `read_atom_tolerant`, but the message "SOURCE:LINE: ..." of malformed input goes to
/// `error` (empty when the input was read) instead of stderr.
UList read_atom_checked(std::istream& is, const std::string& source, std::string& error);

/// Opens the file named by the text value `name` and answers `read_atom_raw` of it, the
/// messages naming the file. A file that cannot be opened (or is a directory) writes
/// "read_atom:  cannot open " and the name on stderr and answers nil. A non-text name ends
/// the program ("svalue: wrong atom").
UList read_atom(UList name);

/// Writes `value` to a file and answers nil. `target` is the file name as a text value (labels
/// are then left out) or the list (name flag): with a non-zero int flag the labels are left
/// out, with 0 they are written. SA, FA, DFA and CA values are written in the file form,
/// every other value as its printed form and an end of line. The file is replaced whole
/// (see `write_atom_file`), or created with mode 0664 before the umask. A file that cannot be
/// opened writes "write_atom:  cannot open " and the name on stderr and nothing else happens;
/// a failed write is reported with an "error: " line naming the cause, and the earlier file
/// is left as it was. A bad `target` ends the program ("svalue: wrong atom" or "ivalue: wrong
/// atom").
UList write_atom(UList value, UList target);

/// How `write_atom_file` ended: `errnum` 0 on success, else the system's error; `opened` false
/// when the file could not be created at all; `message` the line `write_atom` reports.
struct WriteOutcome {
  int errnum = 0;
  bool opened = true;
  bool unsafe = false;  // an existing file in a directory that is not writable: not touched
  std::string message;
};

/// `write_atom` to the file `path`, reporting nothing. The text is written to a temporary file
/// in the same directory, synced and renamed over `path` (a pipe or device is written in
/// place; see AtomicFile), so a failure or an interruption leaves the earlier file intact.
/// An existing file whose directory is not writable is left alone: `opened` false, `unsafe`
/// true and the message "write_atom:  cannot open PATH (cannot replace PATH safely: its
/// directory is not writable)". Throws Cancelled
/// when cancellation is requested during the write (<symdyn/budget.h>).
WriteOutcome write_atom_file(const UList& value, const std::string& path, bool nolabels);

/// The file form of an SA, FA, DFA or CA value; nothing for other values.
std::ostream& write_atom_raw(std::ostream& os, const UList& value, bool nolabels);

/// "SA", the header (n and k right-aligned in 4 characters, 8 when n >= 1000), one line
/// "p s q" per transition (each in 4 characters), then, unless `nolabels`, the printed form of
/// the labels when the machine has any.
std::ostream& write_sa(std::ostream& os, const SA& m, bool nolabels = false);
/// "FA", the header, the counts of initial and final states, one line of initial and one of
/// final states (an empty line for an empty set), the transitions and the labels as for SA.
std::ostream& write_fa(std::ostream& os, const FA& m, bool nolabels = false);
/// "DFA", the header, the initial state and the count of final states, the line of final
/// states, one line of n targets per letter, then the labels as for SA.
std::ostream& write_dfa(std::ostream& os, const DFA& m, bool nolabels = false);
/// "CA", width and k (each in 4 characters), the rule in decimal.
std::ostream& write_ca(std::ostream& os, const CA& ca);
/// The complete text of a semigroup, beginning with the line "SGroup" (not read back by
/// `read_atom`; `write_atom` writes a semigroup value in its printed form instead).
std::ostream& write_sg(std::ostream& os, const SGroup& sg);

}  // namespace symdyn
