// Umbrella header: every public header of the library.
#pragma once

// Foundations: integer arrays, checks and diagnostics.
#include "budget.h"
#include "check.h"
#include "diagnostics.h"
#include "uvector.h"

// Containers: bit vectors, sets, bit matrices, tries.
#include "bitmatrix.h"
#include "bittrie.h"
#include "bitvector.h"
#include "bitwords.h"
#include "intset.h"
#include "symboltrie.h"

// Directed graphs.
#include "graph.h"

// Cellular automata.
#include "ca.h"
#include "caevol.h"
#include "capacked.h"
#include "debruijn.h"

// Values, function values and list operations.
#include "atom.h"
#include "function.h"
#include "listops.h"

// Semiautomata, finite automata and deterministic automata.
#include "accepts.h"
#include "dfa.h"
#include "dfaproduct.h"
#include "fa.h"
#include "fischer.h"
#include "fsm.h"
#include "inclusion.h"
#include "minimize.h"
#include "pair.h"
#include "subset.h"
#include "sync.h"
#include "words.h"

// Regular languages.
#include "langformats.h"
#include "language.h"
#include "regex.h"

// Transformation semigroups.
#include "sgroup.h"
#include "sgstructure.h"

// Library values, value files, printed forms and the operations on values.
#include "atomicfile.h"
#include "dot.h"
#include "ioatom.h"
#include "ops.h"
#include "ops_fsm.h"
#include "ops_lang.h"
#include "palette.h"
#include "preconditions.h"
#include "printforms.h"
#include "sgexport.h"
#include "sgops.h"
#include "values.h"
