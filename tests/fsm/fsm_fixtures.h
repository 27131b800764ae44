// Small builders shared by the machine tests.
#pragma once

#include <sstream>
#include <string>

#include <symdyn/atom.h>
#include <symdyn/dfa.h>
#include <symdyn/uvector.h>

#include "support.h"

namespace symdyn {

using test_support::make_dfa;
using test_support::printed;

}  // namespace symdyn
