// The compiled part of the Python package `symdyn`.
#include "binding.h"

PYBIND11_MODULE(_symdyn, m) {
  m.doc() = "Symbolic dynamics: cellular automata, finite automata, semigroups, graphs.";
  using namespace symdyn::python;
  register_values(m);
  register_ops(m);
  register_listops(m);
  register_io(m);
  register_ops_fsm_more(m);
  register_sg_more(m);
}
