// Reading one value file for the commands: a path or "-" for standard input, every failure an
// input error with the file's name.
#pragma once

#include <string>

#include <symdyn/atom.h>
#include <symdyn/atomicfile.h>

namespace symdyn::cli {

/// The name a message gives `path`: "standard input" for "-".
std::string display_name(const std::string& path);

/// The SA, FA, DFA or CA in the value file `path` ("-": standard input, which an interrupt
/// breaks off). Anything else ends the command with an input error naming the file: a file
/// that cannot be opened or read, malformed or cut-off data (with its line), another value, or
/// an SA or FA whose sizes would ask for far more memory than the file holds.
UList read_value(const std::string& path);

/// Writes a machine value in the file form to `path` ("-": stdout), a file through a
/// temporary one, so that a failed or interrupted run leaves an earlier file intact.
void write_value(const UList& value, const std::string& path);

/// The message for an output file that `out.open(path)` refused: the writer's own when it will
/// not replace the file safely, else "cannot open PATH for writing: WHY".
std::string open_failure(const AtomicFile& out, const std::string& path);

/// Opens `out` on `path`, or ends the command with the input error of `open_failure`.
void open_output(AtomicFile& out, const std::string& path);

}  // namespace symdyn::cli
