// The one way a command body meets the memory budget: an "error: " line, as bad input does.
#pragma once

#include <iostream>

#include <symdyn/budget.h>

#include "args.h"

namespace symdyn::cli {

/// Runs a command body; a computation that outgrows the memory budget ends with one "error: "
/// line naming the limit, after what the body has already written.
template <class Body>
int within_budget(Body body) {
  try {
    return body();
  } catch (const MemoryBudgetError& e) {
    std::cout.flush();
    input_error(e.what());
  }
}

}  // namespace symdyn::cli
