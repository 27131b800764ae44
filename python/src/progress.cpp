// Progress of long library calls from Python: a callable hears the library's reports on the
// thread that set it, at most ten times a second (the first report at once), with the GIL
// taken for the call.
#include <chrono>

#include <symdyn/progress.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

struct PythonListener {
  py::object callback;
  std::chrono::steady_clock::time_point last;
  bool heard = false;
};

thread_local PythonListener* listening = nullptr;

void hear(const ProgressReport& report, void*) {
  PythonListener& l = *listening;
  const auto now = std::chrono::steady_clock::now();
  if (l.heard && now - l.last < std::chrono::milliseconds(100)) return;
  l.last = now;
  l.heard = true;
  py::gil_scoped_acquire gil;
  try {
    l.callback(report.what, report.unit, report.done, report.total);
  } catch (py::error_already_set& e) {
    // A failing callback must not break the computation it watches.
    e.discard_as_unraisable("symdyn progress callback");
  }
}

}  // namespace

void register_progress(py::module_& m) {
  m.def(
      "_set_progress",
      [](CallbackHint callback) {
        if (listening != nullptr) {
          set_progress_listener(nullptr, nullptr);
          delete listening;
          listening = nullptr;
        }
        if (callback.object.is_none()) return;
        listening = new PythonListener{callback.object, {}, false};
        set_progress_listener(&hear, nullptr);
      },
      py::arg("callback"),
      "Sets the calling thread's progress callback, callback(what, unit, done, total) (None "
      "removes it); see symdyn.progress.");
}

}  // namespace symdyn::python
