// The GIL lease of library calls: held while a call is short, handed back once it lasts.
#include "binding.h"

namespace symdyn::python {

namespace {

thread_local GilLease* innermost = nullptr;

}  // namespace

GilLease::GilLease() : outer_(innermost) {
  innermost = this;
}

GilLease::~GilLease() {
  if (saved_ != nullptr) PyEval_RestoreThread(saved_);
  innermost = outer_;
}

GilLease* GilLease::current() {
  return innermost;
}

void GilLease::hand_back() {
  if (saved_ == nullptr) saved_ = PyEval_SaveThread();
}

}  // namespace symdyn::python
