// Function values: a callable value of 0..3 arguments. Each handle owns its own small
// `Function` object; the objects share one counted `FunctionBody` that does the work. The
// body's count is atomic, like the counts of the other values (see atom.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "atom.h"

namespace symdyn {

/// The shared callable. `count` is the number of `Function` objects on it; a new body starts
/// at 1, which counts the function it is given to. Arguments are owned by the callee. The base
/// `call`s answer nil.
class FunctionBody {
 public:
  FunctionBody() = default;
  FunctionBody(const FunctionBody&) = delete;
  FunctionBody& operator=(const FunctionBody&) = delete;
  virtual ~FunctionBody();

  virtual UList call();
  virtual UList call(UList a);
  virtual UList call(UList a, UList b);
  virtual UList call(UList a, UList b, UList c);

  std::atomic<int32_t> count{1};
};

/// Body wrapping a function of no argument; its other `call`s answer nil.
class NullaryBody : public FunctionBody {
 public:
  explicit NullaryBody(std::function<UList()> fn) : fn_(std::move(fn)) {}
  using FunctionBody::call;
  UList call() override { return fn_(); }

 private:
  std::function<UList()> fn_;
};

/// Body wrapping a function of one argument; its other `call`s answer nil.
class UnaryBody : public FunctionBody {
 public:
  explicit UnaryBody(std::function<UList(UList)> fn) : fn_(std::move(fn)) {}
  using FunctionBody::call;
  UList call(UList a) override { return fn_(std::move(a)); }

 private:
  std::function<UList(UList)> fn_;
};

/// Body wrapping a function of two arguments; its other `call`s answer nil.
class BinaryBody : public FunctionBody {
 public:
  explicit BinaryBody(std::function<UList(UList, UList)> fn) : fn_(std::move(fn)) {}
  using FunctionBody::call;
  UList call(UList a, UList b) override { return fn_(std::move(a), std::move(b)); }

 private:
  std::function<UList(UList, UList)> fn_;
};

/// Body wrapping a function of three arguments; its other `call`s answer nil.
class TernaryBody : public FunctionBody {
 public:
  explicit TernaryBody(std::function<UList(UList, UList, UList)> fn) : fn_(std::move(fn)) {}
  using FunctionBody::call;
  UList call(UList a, UList b, UList c) override {
    return fn_(std::move(a), std::move(b), std::move(c));
  }

 private:
  std::function<UList(UList, UList, UList)> fn_;
};

/// A function value: a shared body, an arity and a display name. Not counted: releasing a
/// handle destroys that handle's `Function`, retaining makes a new one on the same body.
class Function : public Atom {
 public:
  /// No body, arity -1, no name.
  Function() = default;
  /// Adopts `body` (its count of 1 is this function's) and copies `name` (a null `name` is no
  /// name); arity 0..3.
  Function(NullaryBody* body, const char* name);
  Function(UnaryBody* body, const char* name);
  Function(BinaryBody* body, const char* name);
  Function(TernaryBody* body, const char* name);
  /// Adopts a body of any other kind, with the arity it expects.
  Function(FunctionBody* body, int32_t arity, const char* name);
  /// Shares the body (count + 1), copies arity and name.
  Function(const Function& other);
  /// Takes the source's body before dropping its own; self-assignment does nothing.
  Function& operator=(const Function& other);
  /// Drops its reference to the body, destroying the body at 0.
  ~Function() override;

  /// Answers this function: every release of a handle destroys that handle's object.
  Atom* release() override { return this; }
  /// A new `Function` on the same body.
  Atom* retain() override { return new Function(*this); }
  /// A function copies as itself (a new reference, as `retain`).
  Atom* copy() const override { return new Function(*this); }
  int atom_type() const override { return FUNC; }
  /// The name, two spaces, the arity.
  std::ostream& print(std::ostream& os) const override;
  /// What `retain` answers.
  UList rebuild(RebuildContext context) const override;
  /// Calls the body's `call` of as many arguments as given (the arity is not consulted).
  /// Without a body the answer is nil.
  UList apply() override;
  UList apply(UList a) override;
  UList apply(UList a, UList b) override;
  UList apply(UList a, UList b, UList c) override;

  FunctionBody* body = nullptr;
  int32_t arity = -1;
  std::string name;

 private:
  void drop_body();
};

}  // namespace symdyn
