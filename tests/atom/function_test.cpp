/*
 * Checks functions as list values: how they print, what copying shares and which call slot an
 * application reaches. Unlike other atoms, a Function is not shared between handles: each handle
 * owns its own object, and these objects share one counted body. The tests therefore read the
 * count on the body, while a probe body logs its calls and its destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <symdyn/function.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::list;
using test_support::printed;

// Both arguments must be ints, since ivalue ends the process on another atom.
UList plus(UList a, UList b) {
  return UList(a.ivalue() + b.ivalue());
}

// The handle owns the Function, which holds a reference to the body. No arity is passed, as the
// wrapper class supplies 2.
UList plus_value() {
  return UList(new Function(new BinaryBody(plus), "plus"));
}

// Records which call slot was reached and counts its destructions.
struct ProbeBody : FunctionBody {
  explicit ProbeBody(std::vector<std::string>* l) : log(l) {}
  ~ProbeBody() override { log->push_back("destroyed"); }
  // Each slot returns its own number of arguments, so the result and the log both show where a
  // call landed.
  UList call() override {
    log->push_back("call 0");
    return UList(0);
  }
  UList call(UList a) override {
    log->push_back("call 1 " + printed(a));
    return UList(1);
  }
  UList call(UList a, UList b) override {
    log->push_back("call 2 " + printed(a) + " " + printed(b));
    return UList(2);
  }
  UList call(UList a, UList b, UList c) override {
    log->push_back("call 3 " + printed(a) + " " + printed(b) + " " + printed(c));
    return UList(3);
  }
  std::vector<std::string>* log;
};

TEST(Function, PrintsNameTwoSpacesArity) {
  UList f = plus_value();
  EXPECT_EQ(printed(f), "plus  2");
  EXPECT_EQ(printed(list({f, 1})), "(plus  2, 1)");
  EXPECT_EQ(printed(cons(1, f)), "(1 . )");
  EXPECT_EQ(f.atom_type(), FUNC);
  // Without a name only the two spaces remain before the arity, which is -1 when nothing was
  // given.
  EXPECT_EQ(printed(UList(new Function)), "  -1");
}

TEST(Function, AbsentNamePrintsAsNoName) {
  const char* absent = nullptr;
  UList f(new Function(new UnaryBody([](UList a) { return a; }), absent));
  EXPECT_EQ(printed(f), "  1");
  // The copy is a separate Function, so the missing name has to survive being copied as well.
  UList g = f;
  EXPECT_EQ(printed(g), "  1");
  EXPECT_EQ(g.apply(4).ivalue(), 4);
}

TEST(Function, HandlesOwnDistinctObjectsSharingOneBody) {
  std::vector<std::string> log;
  auto* body = new ProbeBody(&log);
  {
    UList f(new Function(body, 2, "probe"));
    UList g = f;
    EXPECT_NE(f.get(), g.get());
    // The count is the number of Function objects using the body, here those of f and g; h makes
    // it three.
    EXPECT_EQ(body->count, 2);
    EXPECT_EQ(printed(g), "probe  2");
    UList h;
    h = g;
    EXPECT_EQ(body->count, 3);
    UList& alias = h;
    // The address is compared as well as the count, because replacing the object by a fresh clone
    // would leave the count at 3.
    Atom* before = h.get();
    h = alias;  // the same Function object stays
    EXPECT_EQ(h.get(), before);
    EXPECT_EQ(body->count, 3);
  }
  // All three Functions are gone, yet the body was destroyed once, by the last of them. The body
  // pointer must not be used from here on.
  EXPECT_EQ(log, std::vector<std::string>{"destroyed"});
}

TEST(Function, ApplyReachesTheSlotOfTheNumberOfArgumentsGiven) {
  std::vector<std::string> log;
  // The stated arity of 2 does not restrict the calls: the slot follows from the number of
  // arguments given.
  UList f(new Function(new ProbeBody(&log), 2, "probe"));
  EXPECT_EQ(f.apply().ivalue(), 0);
  EXPECT_EQ(f.apply(7).ivalue(), 1);
  EXPECT_EQ(f.apply(7, "x").ivalue(), 2);
  EXPECT_EQ(f.apply(7, "x", list({1})).ivalue(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"call 0", "call 1 7", "call 2 7 x", "call 3 7 x (1)"}));
}

TEST(Function, WrappedBodiesCallTheirFunctionAndAnswerNilOtherwise) {
  UList f = plus_value();
  EXPECT_EQ(f.apply(2, 3).ivalue(), 5);
  // A wrapper overrides one slot, so other argument counts reach the base slots and yield nil.
  EXPECT_TRUE(f.apply(2).is_nil());
  EXPECT_TRUE(f.apply().is_nil());
  UList zero(new Function(new NullaryBody([] { return UList("z"); }), "zero"));
  UList neg(new Function(new UnaryBody([](UList a) { return UList(-a.ivalue()); }), "neg"));
  UList sum3(new Function(new TernaryBody([](UList a, UList b, UList c) {
                            return UList(a.ivalue() + b.ivalue() + c.ivalue());
                          }),
                          "sum3"));
  EXPECT_STREQ(zero.apply().svalue(), "z");
  EXPECT_EQ(neg.apply(4).ivalue(), -4);
  EXPECT_EQ(sum3.apply(1, 2, 3).ivalue(), 6);
  EXPECT_EQ(arity_of(zero), 0);
  EXPECT_EQ(arity_of(neg), 1);
  EXPECT_EQ(arity_of(sum3), 3);
}

TEST(Function, ArgumentsAreReleasedAfterTheCall) {
  UList f = plus_value();
  UList a(2);
  EXPECT_EQ(f.apply(a, a).ivalue(), 4);
  EXPECT_EQ(ref_count_of(a), 1);
}

TEST(Function, CountQueriesCopyAndRebuild) {
  UList f = plus_value();
  auto* fn = static_cast<Function*>(f.get());
  // A Function reports no count of its own; sharing is tracked on its body.
  EXPECT_EQ(ref_count_of(f), -1);
  EXPECT_EQ(arity_of(f), 2);
  EXPECT_EQ(arity_of(UList(2)), -1);
  UList c = f.copy();
  EXPECT_EQ(c.atom_type(), FUNC);
  EXPECT_NE(c.get(), f.get());
  EXPECT_EQ(static_cast<Function*>(c.get())->body, fn->body);
  EXPECT_EQ(fn->body->count, 2);
  // The source list is a temporary that dies with this statement, and the rebuilt list still
  // shares the body of f.
  UList r = list({f}).rebuild();
  EXPECT_EQ(static_cast<Function*>(r.car().get())->body, fn->body);
  EXPECT_EQ(printed(r), "(plus  2)");
  EXPECT_EQ(printed(list({f, 1}).copy()), "(plus  2, 1)");
}

TEST(Function, DefaultFunctionHasNothingToCall) {
  UList f(new Function);
  EXPECT_EQ(arity_of(f), -1);
  EXPECT_TRUE(f.apply(1).is_nil());
  UList g = f;
  EXPECT_TRUE(g.apply().is_nil());
  Function plain;
  // The temporary handle and its Function vanish at the end of the statement, which leaves plain
  // as the only user of the body and the count at 1.
  plain = *static_cast<Function*>(plus_value().get());
  EXPECT_EQ(plain.arity, 2);
  EXPECT_EQ(plain.body->count, 1);
}

}  // namespace
}  // namespace symdyn
