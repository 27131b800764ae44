// Start-up and shut-down of the value model: the single nil and the optional time report.
#include <ctime>
#include <iostream>
#include <new>

#include <symdyn/atom.h>

namespace symdyn {

namespace {

// Storage of nil, constant-initialised so that its address is known before any start-up code
// runs; the atom itself is created by the first start-up and destroyed by the last shut-down.
union NilStorage {
  constexpr NilStorage() : unused(0) {}
  ~NilStorage() {}
  char unused;
  NilAtom atom;
};
constinit NilStorage nil_storage;

// The handle behind `nil`; never destroyed, so no release runs on a destroyed nil.
union NilHandle {
  constexpr NilHandle() : handle(&nil_storage.atom) {}
  ~NilHandle() {}
  UList handle;
};
constinit NilHandle nil_handle;

int init_count = 0;
std::clock_t start_clock = 0;

}  // namespace

namespace detail {
constinit Atom* const nil_atom = &nil_storage.atom;
}

constinit const UList& nil = nil_handle.handle;

bool report_time = false;

detail::ValueModelInit::ValueModelInit() {
  if (init_count++ == 0) {
    start_clock = std::clock();
    new (&nil_storage.atom) NilAtom();
  }
}

detail::ValueModelInit::~ValueModelInit() {
  if (--init_count != 0) return;
  if (report_time) {
    std::cerr << "*** time: " << static_cast<double>(std::clock() - start_clock) / 1000000
              << std::endl;
  }
  nil_storage.atom.~NilAtom();
}

}  // namespace symdyn
