// The compiled part of the Python package `symdyn`.
#include "binding.h"

PYBIND11_MODULE(_symdyn, m) {
  m.doc() = "Symbolic dynamics: cellular automata, finite automata, semigroups, graphs.";
  using namespace symdyn::python;
  // The library's two ways out of a long call, as Python spells them.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const symdyn::MemoryBudgetError& e) {
      PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const symdyn::Cancelled&) {
      PyErr_SetNone(PyExc_KeyboardInterrupt);
    }
  });
  register_values(m);
  register_ops(m);
  register_listops(m);
  register_io(m);
  register_ops_fsm_more(m);
  register_sg_more(m);
  register_shift(m);
}
