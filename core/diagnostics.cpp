#include "diagnostics.h"

#include <iostream>

namespace symdyn {

void print_error(const std::string& message) { std::cerr << "error: " << message << std::endl; }

}  // namespace symdyn
