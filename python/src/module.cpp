// The compiled part of the Python package `symdyn`.
#include <symdyn/version.h>

#include "binding.h"

PYBIND11_MODULE(_symdyn, m) {
  m.doc() = "Symbolic dynamics: cellular automata, finite automata, semigroups, graphs.";
  using namespace symdyn::python;
  // Comes before the register calls, so that an allocation refused during them already finds the
  // reserve and the new-handler in place.
  arm_memory_reserve();
  // The library's two ways out of a long call, as Python spells them.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const symdyn::MemoryBudgetError& e) {
      // The reserve is taken again before the Python error is made, since making that error needs
      // memory too.
      after_memory_error();
      PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const std::bad_alloc&) {
      after_memory_error();
      PyErr_SetString(PyExc_MemoryError, "not enough memory for this call");
    } catch (const symdyn::Cancelled&) {
      // An exception that matches none of these handlers leaves the translator, and pybind11
      // passes it to the next one.
      PyErr_SetNone(PyExc_KeyboardInterrupt);
    }
  });
  m.attr("__version__") = SYMDYN_VERSION;
  register_values(m);
  register_ops(m);
  register_listops(m);
  register_io(m);
  register_ops_fsm_more(m);
  register_sg_more(m);
  register_language(m);
  register_accepts(m);
  register_sg_export(m);
  register_palette(m);
  register_progress(m);
  register_ca_more(m);
  register_shift(m);
}
