// Reads a machine (SA, FA or DFA) from a value file, minimises it, prints the minimal DFA and
// writes it to a second value file.
//
//   minimize_file <input file> <output file>
#include <fstream>
#include <iostream>

#include <symdyn/symdyn.h>

int main(int argc, char** argv) {
  using namespace symdyn;
  if (argc != 3) {
    std::cerr << "usage: minimize_file <input file> <output file>" << std::endl;
    return 2;
  }
  const UList machine = read_atom(UList(argv[1]));
  const int tag = machine.atom_type();
  if (tag != SAA && tag != FAA && tag != DFAA) {
    // An unreadable file has been reported by the reader already.
    if (std::ifstream(argv[1]).good()) print_error(std::string(argv[1]) + ": not an SA, FA or DFA");
    return 1;
  }
  const UList minimal = minimizeFSM(machine);
  std::cout << minimal << std::endl;
  write_atom(minimal, UList(argv[2]));
  // The writer reports a file it cannot open and carries on; the exit status should tell.
  return std::ifstream(argv[2]).good() ? 0 : 1;
}
