// Function values and their shared bodies.
#include <utility>

#include <symdyn/function.h>

namespace symdyn {

FunctionBody::~FunctionBody() = default;
// The default calls return nil. Function::apply does not compare the number of arguments with
// arity, so a count the body does not override yields nil rather than an error.
UList FunctionBody::call() {
  return UList();
}
UList FunctionBody::call(UList) {
  return UList();
}
UList FunctionBody::call(UList, UList) {
  return UList();
}
UList FunctionBody::call(UList, UList, UList) {
  return UList();
}

namespace {

// An absent name (a null pointer) is no name, as in a default-constructed function.
const char* name_or_none(const char* n) {
  return n != nullptr ? n : "";
}

}  // namespace

// These constructors store the body without raising its count, unlike the copy constructor. The
// count must already include the reference handed over here; giving one raw pointer to two
// constructors would leave it one short.
Function::Function(NullaryBody* b, const char* n) : body(b), arity(0), name(name_or_none(n)) {}
Function::Function(UnaryBody* b, const char* n) : body(b), arity(1), name(name_or_none(n)) {}
Function::Function(BinaryBody* b, const char* n) : body(b), arity(2), name(name_or_none(n)) {}
Function::Function(TernaryBody* b, const char* n) : body(b), arity(3), name(name_or_none(n)) {}
Function::Function(FunctionBody* b, int32_t a, const char* n)
    : body(b), arity(a), name(name_or_none(n)) {}

Function::Function(const Function& other)
    : Atom(), body(other.body), arity(other.arity), name(other.name) {
  if (body != nullptr) body->count.fetch_add(1, std::memory_order_relaxed);
}

Function& Function::operator=(const Function& other) {
  if (this == &other) return *this;
  // The new reference is taken before the old one is dropped, so a body both functions share goes
  // from 2 to 3 and back to 2.
  if (other.body != nullptr) other.body->count.fetch_add(1, std::memory_order_relaxed);
  drop_body();
  name = other.name;
  arity = other.arity;
  body = other.body;
  return *this;
}

Function::~Function() {
  drop_body();
}

void Function::drop_body() {
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
  // Acquire-release ordering makes other threads' earlier writes to the body visible before the
  // delete.
  if (body != nullptr && body->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete body;
  body = nullptr;
}

std::ostream& Function::print(std::ostream& os) const {
  return os << name << "  " << arity;
}

UList Function::rebuild(RebuildContext) const {
  // Only the wrapper is new; the body is shared and its count goes up by one.
  return UList(new Function(*this));
}

UList Function::apply() {
  return body ? body->call() : UList();
}

// The body gets a new reference to each argument; the function's own handles are released
// when it returns.
UList Function::apply(UList a) {
  if (body == nullptr) return UList();
  return body->call(a);
}

UList Function::apply(UList a, UList b) {
  if (body == nullptr) return UList();
  return body->call(a, b);
}

UList Function::apply(UList a, UList b, UList c) {
  if (body == nullptr) return UList();
  return body->call(a, b, c);
}

int arity_of(const UList& x) {
  auto* f = dynamic_cast<const Function*>(x.get());
  // A non-function gives -1, because 0 is the arity of a nullary function.
  return f ? f->arity : -1;
}

}  // namespace symdyn
