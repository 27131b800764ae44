/*
 * Prints, rebuilds and unwraps the atoms that hold larger values, such as integer arrays, GMP
 * integers and graphs. Rebuilding takes two forms: array and integer atoms return a copy, while
 * the others return a new reference to the same atom. The accessors at the end turn a handle into
 * a mutable reference to the value inside its atom, so a change made that way shows through every
 * handle on that atom. A handle of the wrong type ends the process.
 */
#include <cstdlib>
#include <vector>

#include <symdyn/diagnostics.h>
#include <symdyn/printforms.h>
#include <symdyn/values.h>

namespace symdyn {

std::ostream& IntArrAtom::print(std::ostream& os) const {
  // Two spaces follow every element, the last included: 1 and 2 print as "1  2  ".
  for (int32_t x : held_) os << x << "  ";
  return os;
}

UList IntArrAtom::rebuild(RebuildContext) const {
  return UList(copy());
}

IntegerAtom::IntegerAtom() {
  mpz_init(held_);
}

IntegerAtom::IntegerAtom(long v) {
  mpz_init_set_si(held_, v);
}

// GMP leaves the number undefined after a rejected text; zero keeps the value well defined.
IntegerAtom::IntegerAtom(const char* text) {
  // mpz_set_str needs an initialised number, so this comes first. It also leaves 0 when text is
  // null; a text such as "12x" is rejected as a whole and gives 0, not 12.
  mpz_init(held_);
  if (text != nullptr && mpz_set_str(held_, text, 10) != 0) mpz_set_ui(held_, 0);
}

IntegerAtom::IntegerAtom(mpz_srcptr v) {
  mpz_init_set(held_, v);
}

IntegerAtom::IntegerAtom(const IntegerAtom& other) : RefAtom(other) {
  // The digits are duplicated because each atom's destructor clears its own number; a shared
  // buffer would be freed twice.
  mpz_init_set(held_, other.held_);
}

IntegerAtom::~IntegerAtom() {
  mpz_clear(held_);
}

std::ostream& IntegerAtom::print(std::ostream& os) const {
  // Room for the digits, a minus sign and the terminating NUL.
  std::vector<char> text(mpz_sizeinbase(held_, 10) + 2);
  // mpz_sizeinbase ignores the sign and is exact or one too large in base 10. For -123 it gives at
  // least 3, so the buffer has at least the 5 chars needed.
  mpz_get_str(text.data(), 10, held_);
  return os << text.data();
}

UList IntegerAtom::rebuild(RebuildContext) const {
  return UList(copy());
}

std::ostream& SAAtom::print(std::ostream& os) const {
  return print_sa(os, held_);
}

UList SAAtom::rebuild(RebuildContext) const {
  return new_reference();
}

std::ostream& FAAtom::print(std::ostream& os) const {
  return print_fa(os, held_);
}

UList FAAtom::rebuild(RebuildContext) const {
  return new_reference();
}

std::ostream& DFAAtom::print(std::ostream& os) const {
  return print_dfa(os, held_);
}

UList DFAAtom::rebuild(RebuildContext) const {
  return new_reference();
}

// Reached from equal() for two distinct atoms tagged DFAA. The base version answers false.
bool DFAAtom::equal_held(const RefAtom& other) const {
  const auto* d = dynamic_cast<const DFAAtom*>(&other);
  return d != nullptr && held_ == d->held_;
}

std::ostream& CAAtom::print(std::ostream& os) const {
  return print_ca(os, held_);
}

UList CAAtom::rebuild(RebuildContext) const {
  return new_reference();
}

std::ostream& SGAtom::print(std::ostream& os) const {
  return print_summary(os, held_);
}

UList SGAtom::rebuild(RebuildContext) const {
  return new_reference();
}

std::ostream& GraphAtom::print(std::ostream& os) const {
  return print_graph(os, held_);
}

UList GraphAtom::rebuild(RebuildContext) const {
  return new_reference();
}

namespace {

// The wrapper of class W behind `x`, or the class's message and exit status 1.
template <class W>
W& wrapper_of(const UList& x, const char* message) {
  // The cast checks the atom's actual class, so a null result covers nil and every other kind of
  // value. The reference returned is valid only while some handle keeps the atom alive.
  auto* w = dynamic_cast<W*>(x.get());
  if (w == nullptr) {
    print_error(message);
    std::exit(1);
  }
  return *w;
}

}  // namespace

uvector& intarr_value(const UList& x) {
  return wrapper_of<IntArrAtom>(x, "IntArrAtom: wrong atom type").value();
}

mpz_t& integer_value(const UList& x) {
  return wrapper_of<IntegerAtom>(x, "IntegerAtom: wrong atom type").value();
}

SA& sa_value(const UList& x) {
  return wrapper_of<SAAtom>(x, "SAAtom: wrong atom type").value();
}

FA& fa_value(const UList& x) {
  return wrapper_of<FAAtom>(x, "FAAtom: wrong atom type").value();
}

DFA& dfa_value(const UList& x) {
  return wrapper_of<DFAAtom>(x, "DFAAtom: wrong atom type").value();
}

CA& ca_value(const UList& x) {
  return wrapper_of<CAAtom>(x, "CAAtom: wrong atom type").value();
}

SGroup& sg_value(const UList& x) {
  return wrapper_of<SGAtom>(x, "SGAtom: wrong atom type").value();
}

Graph& graph_value(const UList& x) {
  return wrapper_of<GraphAtom>(x, "GraphAtom: wrong atom type").value();
}

}  // namespace symdyn
