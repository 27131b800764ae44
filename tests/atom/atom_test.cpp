/*
 * Pins down what the list values do: their printed form, how reference counts move through
 * handles, which pool cell comes back next, and in what order parts are released, copied and
 * compared. Handles created through UList share atoms by counting, while the shared nil stays
 * outside the count. Ints and pairs draw their cells from the global value_pool, so a test that
 * predicts a cell must let no other int or pair be made in between. Small atoms defined here write
 * to a log or override a few slots, which makes hidden steps such as destruction order visible.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/atom.h>

#include "support.h"

namespace symdyn {
namespace {

using test_support::list;
using test_support::printed;

// Runs during static initialisation, before main: nil must already exist.
const std::string printed_before_main = printed(UList());

// Only the saved string can show this: printing nil at this point would succeed even if it had
// been built late.
TEST(Startup, NilExistsBeforeMain) {
  EXPECT_EQ(printed_before_main, "nil");
}

// std::exit runs static destructors without unwinding the block, so keep still holds its cells
// while the process shuts down. The pattern is matched against stderr, which must stay empty.
TEST(Startup, ShutdownWritesNothingByDefault) {
  EXPECT_EXIT(
      {
        UList keep = list({1, "a"});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

// The death-test child is forked, so its processor clock may restart below the start time.
TEST(Startup, ShutdownReportsTimeWhenSwitchedOn) {
  // The flag is set inside the child process only, so the other tests keep the silent default.
  EXPECT_EXIT(
      {
        report_time = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\*\\*\\* time: -?[0-9][0-9.e+-]*\n$");
}

TEST(Printing, TableOfPrintedForms) {
  struct Case {
    UList value;
    const char* printed;
  };
  // A pair whose tail is an atom prints like a list: cons(1, 2) and list({1, 2}) both give "(1,
  // 2)", so the printed form can't tell them apart. An empty list is nil, which is why three
  // nested calls around nothing give only two pairs of parentheses, "((nil))".
  const std::vector<Case> cases = {
      {UList(), "nil"},
      {list({1, "ab", list({2, 3})}), "(1, ab, (2, 3))"},
      {list({UList()}), "(nil)"},
      {cons(1, 2), "(1, 2)"},
      {list({1, 2}), "(1, 2)"},
      {list({1, list({2, 3})}), "(1, (2, 3))"},
      {cons(1, "x"), "(1, x)"},
      {UList(-17), "-17"},
      {UList("a b"), "a b"},
      {list({list({list({})})}), "((nil))"},
      {list({UList(), UList()}), "(nil, nil)"},
      {cons(list({1}), list({2})), "((1), 2)"},
  };
  for (const Case& c : cases) EXPECT_EQ(printed(c.value), c.printed);
}

// A value of a class that keeps the base printing slots.
struct PlainAtom : RefAtom {
  int atom_type() const override { return GRAPH; }
};

// The base class has a separate slot for an atom standing as the tail of a pair. It shows up as "
// . " with nothing after it, while the atom alone prints the fixed text.
TEST(Printing, BaseSlotsOfAnAtomWithoutOverrides) {
  UList plain(new PlainAtom);
  EXPECT_EQ(printed(plain), "*** printing Atom");
  EXPECT_EQ(printed(cons(1, plain)), "(1 . )");
}

TEST(Nil, IsNeverCountedOrChanged) {
  UList n;
  EXPECT_TRUE(n.is_nil());
  EXPECT_EQ(n.get(), nil.get());
  EXPECT_TRUE(n.car().is_nil());
  EXPECT_TRUE(n.cdr().is_nil());
  EXPECT_TRUE(n.copy().is_nil());
  EXPECT_TRUE(n.rebuild().is_nil());
  EXPECT_EQ(n.atom_type(), NIL);
  EXPECT_EQ(ref_count_of(n), -1);
  EXPECT_EQ(arity_of(n), -1);
  { std::vector<UList> many(100, n); }
  // A hundred handles to nil were made and dropped just before. The count still reads -1, so
  // neither step touched it.
  EXPECT_EQ(ref_count_of(nil), -1);
  EXPECT_EQ(printed(nil), "nil");
}

TEST(Handle, ReferenceCountsThroughCopiesAndReleases) {
  UList a(5);
  EXPECT_EQ(ref_count_of(a), 1);
  {
    UList b = a;
    EXPECT_EQ(ref_count_of(a), 2);
    UList c;
    c = b;
    EXPECT_EQ(ref_count_of(a), 3);
    // copy makes a new atom, so d starts at 1 and adds nothing to the count of a.
    UList d = a.copy();
    EXPECT_NE(d.get(), a.get());
    EXPECT_EQ(ref_count_of(d), 1);
    EXPECT_EQ(d.ivalue(), 5);
  }
  EXPECT_EQ(ref_count_of(a), 1);
  // The count is 1 here, so an assignment that released the old value before taking the new one
  // would destroy the very atom it is about to keep.
  UList& alias = a;
  a = alias;  // self-assignment changes nothing
  EXPECT_EQ(ref_count_of(a), 1);
  EXPECT_EQ(a.ivalue(), 5);
}

TEST(Handle, AssigningAValueReachableOnlyThroughTheOldValue) {
  UList l = list({1, list({2, 3})});
  // Only the old list holds (2, 3), so the assignment must secure the new value before letting the
  // old one go. A count of 1 afterwards shows that the outer pair, which held the other reference,
  // is gone.
  l = l.cdr().car();
  EXPECT_EQ(printed(l), "(2, 3)");
  EXPECT_EQ(ref_count_of(l), 1);
  l = l.cdr();
  EXPECT_EQ(printed(l), "(3)");
}

TEST(Handle, ConsCarCdrAdvancePushFront) {
  UList head(1);
  UList tail = list({2});
  UList pair = cons(head, tail);
  EXPECT_EQ(ref_count_of(pair), 1);
  // One reference is the local handle, the other is held by the pair.
  EXPECT_EQ(ref_count_of(head), 2);
  EXPECT_EQ(ref_count_of(tail), 2);
  EXPECT_EQ(pair.car().get(), head.get());
  EXPECT_EQ(pair.cdr().get(), tail.get());
  EXPECT_EQ(pair.atom_type(), CONS);
  EXPECT_TRUE(head.car().is_nil());
  EXPECT_TRUE(head.cdr().is_nil());

  // advance moves the handle itself to the tail and also returns the new position. Past the last
  // pair both are nil, so a loop can test either.
  UList walk = pair;
  UList now = walk.advance();
  EXPECT_EQ(now.get(), tail.get());
  EXPECT_EQ(walk.get(), tail.get());
  EXPECT_TRUE(walk.advance().is_nil());
  EXPECT_TRUE(walk.is_nil());

  UList built;
  // push_front returns the list it changed, so calls chain and the last one pushed ends up in
  // front.
  built.push_front(3).push_front("b");
  EXPECT_EQ(printed(built), "(b, 3)");
}

TEST(Handle, ValuesFromIntsAndTexts) {
  UList i(42);
  EXPECT_EQ(i.atom_type(), INT);
  EXPECT_EQ(i.ivalue(), 42);
  i.ivalue() = 43;  // the accessor hands out the shared int
  EXPECT_EQ(printed(i), "43");
  std::string text = "hello";
  UList s(text);
  // Changing the source string afterwards shows that the atom keeps its own copy of the
  // characters.
  text[0] = 'j';
  EXPECT_EQ(s.atom_type(), STRING);
  EXPECT_STREQ(s.svalue(), "hello");
}

TEST(Handle, AbsentTextGivesTheEmptyText) {
  const char* absent = nullptr;
  // A null pointer becomes a text of length zero, not nil: the tag stays STRING, and inside a list
  // it leaves nothing after the comma.
  UList s(absent);
  EXPECT_EQ(s.atom_type(), STRING);
  EXPECT_STREQ(s.svalue(), "");
  EXPECT_EQ(printed(list({1, s})), "(1, )");
}

// A wrong accessor ends the process instead of throwing, so each case needs its own child. Nil
// counts as a wrong atom too, and the message names the accessor that was called.
TEST(HandleDeathTest, WrongAccessorsExitWithStatusOne) {
  EXPECT_EXIT(UList("a").ivalue(), ::testing::ExitedWithCode(1), "^error: ivalue: wrong atom\n$");
  EXPECT_EXIT(UList().ivalue(), ::testing::ExitedWithCode(1), "^error: ivalue: wrong atom\n$");
  EXPECT_EXIT(UList(3).svalue(), ::testing::ExitedWithCode(1), "^error: svalue: wrong atom\n$");
  EXPECT_EXIT(list({"a"}).svalue(), ::testing::ExitedWithCode(1), "^error: svalue: wrong atom\n$");
}

TEST(Pool, ReleasedCellIsReusedByTheNextIntOrPair) {
  UList a(5);
  // With two handles on the cell, clearing a leaves it in use; it goes back only when b is cleared
  // as well. Nil takes no cell, so the following cons needs exactly one, and the int after it gets
  // the same one again.
  UList b = a;
  Atom* cell = a.get();
  a = UList();
  b = UList();
  UList pair = cons(UList(), UList());
  EXPECT_EQ(pair.get(), cell);
  pair = UList();
  UList i(9);
  EXPECT_EQ(i.get(), cell);
}

// The pool is a stack: whatever the mix of gets and puts, a get hands out the cell put last
// among those still free, and refills hand out a fresh block in address order.
TEST(Pool, HandsOutCellsLastInFirstOut) {
  static ValuePool pool;     // static: its blocks stay reachable for the leak checker
  std::vector<void*> model;  // the free cells, the next one to hand out last
  std::vector<void*> taken;
  std::mt19937 rng(11);
  for (int step = 0; step < 20000; ++step) {
    // Long runs of one kind take the stack far above and below the pool's look-ahead.
    bool get = taken.empty() || (step / 700) % 2 == 0 ? rng() % 8 != 0 : rng() % 8 == 0;
    if (get) {
      void* cell = pool.get();
      // An empty model means this get made the pool add a block, and the cell returned is taken as
      // its start. Pushing from the highest address down leaves the lowest on top: with three
      // cells the offsets go in as 2, 1, 0 and the get must return offset 0.
      if (model.empty()) {
        for (std::size_t i = ValuePool::cells_per_block; i >= 1; --i) {
          model.push_back(static_cast<char*>(cell) + (i - 1) * ValuePool::cell_size);
        }
      }
      ASSERT_EQ(cell, model.back()) << "step " << step;
      model.pop_back();
      taken.push_back(cell);
    } else {
      // A random choice makes the order of returns differ from the order in which cells were
      // handed out.
      std::size_t k = rng() % taken.size();
      std::swap(taken[k], taken.back());
      pool.put(taken.back());
      model.push_back(taken.back());
      taken.pop_back();
    }
    ASSERT_EQ(pool.free_cells(), model.size());
  }
  EXPECT_EQ(pool.total_cells(), model.size() + taken.size());
  for (void* cell : taken) pool.put(cell);
}

TEST(Pool, ReleasingTheLastHandleReleasesEveryCell) {
  UList l = list({1, list({2, 3}), "x", 4});
  // Read after the list is built, so a block added during building is already included and the
  // difference counts only released cells.
  std::size_t free_before = value_pool.free_cells();
  // 4 + 2 pairs and 4 ints; the text is not pooled.
  l = UList();
  EXPECT_EQ(value_pool.free_cells(), free_before + 10);
}

TEST(Pool, SharedSublistSurvivesTheRelease) {
  UList shared = list({2, 3});
  UList l = list({shared, shared});
  // The local handle and the heads of the two outer pairs make three. Releasing l drops two of
  // them and must leave the contents intact.
  EXPECT_EQ(ref_count_of(shared), 3);
  l = UList();
  EXPECT_EQ(ref_count_of(shared), 1);
  EXPECT_EQ(printed(shared), "(2, 3)");
}

// Logs its destruction and copies, to observe the order of releases and copies.
struct LoggedAtom : RefAtom {
  explicit LoggedAtom(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  ~LoggedAtom() override { log->push_back("drop " + name); }
  // The prime marks the duplicate, so a printed copy shows which atoms were really copied. Both
  // write to one log.
  Atom* copy() const override {
    log->push_back("copy " + name);
    return new LoggedAtom(name + "'", log);
  }
  int atom_type() const override { return SAA; }
  std::ostream& print(std::ostream& os) const override { return os << name; }
  std::string name;
  // Not owned. The vector must outlive the atoms, since the destructor writes to it; the tests
  // declare it before their handles.
  std::vector<std::string>* log;
};

TEST(Release, HeadIsReleasedCompletelyBeforeTheTail) {
  std::vector<std::string> log;
  auto atom = [&log](const char* n) { return UList(new LoggedAtom(n, &log)); };
  UList l = list({atom("a"), list({atom("b"), list({atom("c")})}), atom("d")});
  l = UList();
  EXPECT_EQ(log, (std::vector<std::string>{"drop a", "drop b", "drop c", "drop d"}));
}

TEST(Release, CellsReturnToThePoolTailFirst) {
  UList l = list({UList(), UList(), UList()});
  std::vector<Atom*> cells;
  // The walking handle ends as nil and so holds no pair when l is released. The cells are noted as
  // plain pointers for the same reason: they add no count.
  for (UList c = l; !c.is_nil(); c.advance()) cells.push_back(c.get());
  l = UList();
  // The first cell went back last, so it is handed out first.
  for (Atom* expected : cells) EXPECT_EQ(cons(UList(), UList()).take(), expected);
  // take gave up ownership so that each cell stayed out while the next was requested. Wrapping the
  // pointer in a handle again returns it to the pool.
  for (Atom* cell : cells) UList adopt(cell);
}

// The cells of an unshared tree in the order a recursive release returns them to the pool:
// the head's cells, then the tail's, then the pair itself.
void collect_release_order(const Atom* x, std::vector<const Atom*>& order) {
  // Ints and pairs are listed because they occupy pool cells; nil and texts add nothing. A shared
  // cell would be listed more than once, hence the need for an unshared tree.
  if (x->atom_type() == INT) order.push_back(x);
  if (x->atom_type() != CONS) return;
  auto* cell = static_cast<const ConsAtom*>(x);
  collect_release_order(cell->car_.get(), order);
  collect_release_order(cell->cdr_.get(), order);
  order.push_back(x);
}

TEST(Release, LongNestedListReturnsItsCellsInRecursiveOrder) {
  // Runs of nesting through the heads deeper than a handful of cells, with ints and texts.
  std::mt19937 rng(5);
  // A stack of unfinished lists, the innermost last. Three steps in ten open a list and at most
  // two in ten close one, so the nesting tends to deepen as the loop runs.
  std::vector<UList> open(1);
  for (int i = 0; i < 3000; ++i) {
    unsigned r = rng() % 10;
    if (r < 3) {
      open.emplace_back();
    } else if (r < 5 && open.size() > 1) {
      // The finished list is taken out before pop_back destroys its slot, then becomes the head of
      // a new pair in its parent.
      UList done = std::move(open.back());
      open.pop_back();
      open.back().push_front(done);
    } else {
      open.back().push_front(r < 8 ? UList(static_cast<int32_t>(i)) : UList("t"));
    }
  }
  while (open.size() > 1) {
    UList done = std::move(open.back());
    open.pop_back();
    open.back().push_front(done);
  }
  UList tree = std::move(open.back());
  std::vector<const Atom*> order;
  // The order is recorded while the tree still exists. After the release the pointers are compared
  // but never followed.
  collect_release_order(tree.get(), order);
  ASSERT_GT(order.size(), 2000u);
  tree = UList();
  std::vector<void*> back;
  // The cell returned last is handed out first, so the expected order is read backwards.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    back.push_back(value_pool.get());
    ASSERT_EQ(back.back(), *it);
  }
  // Putting the cells back in the reverse of the order they were taken restores the free stack as
  // it was.
  for (auto it = back.rbegin(); it != back.rend(); ++it) value_pool.put(*it);
}

// This pair lives on the stack and is destroyed as a plain object, giving the opposite order to a
// list released through its handle.
TEST(Release, TemporaryPairReleasesTailThenHead) {
  std::vector<std::string> log;
  { ConsAtom temporary(UList(new LoggedAtom("head", &log)), UList(new LoggedAtom("tail", &log))); }
  EXPECT_EQ(log, (std::vector<std::string>{"drop tail", "drop head"}));
}

TEST(Copy, SharesNothingAndCopiesHeadFirst) {
  std::vector<std::string> log;
  auto atom = [&log](const char* n) { return UList(new LoggedAtom(n, &log)); };
  UList src = list({atom("a"), list({atom("b"), 7}), "t", atom("c")});
  UList dup = src.copy();
  EXPECT_EQ(log, (std::vector<std::string>{"copy a", "copy b", "copy c"}));
  EXPECT_EQ(printed(dup), "(a', (b', 7), t, c')");
  // The four checks cover the outer pair, a logged atom, the nested int 7 and the text: each kind
  // must be a new object in the copy.
  EXPECT_NE(dup.get(), src.get());
  EXPECT_NE(dup.car().get(), src.car().get());
  EXPECT_NE(dup.cdr().car().cdr().car().get(), src.cdr().car().cdr().car().get());
  EXPECT_NE(dup.cdr().cdr().car().get(), src.cdr().cdr().car().get());
  EXPECT_EQ(ref_count_of(src.car()), 2);  // the source's and the temporary handle
  EXPECT_TRUE(equal(cons(1, 2).copy(), cons(1, 2)));
}

TEST(Rebuild, PairsAreNewLeavesAnswerThemselves) {
  UList one(1);
  UList text("ab");
  UList src = list({one, list({text})});
  // The context is a made-up pointer with no object behind it, so rebuilding pairs, ints and texts
  // must not dereference it.
  UList re = src.rebuild(reinterpret_cast<RebuildContext>(0x1234));
  EXPECT_NE(re.get(), src.get());
  EXPECT_NE(re.cdr().car().get(), src.cdr().car().get());
  EXPECT_EQ(re.car().get(), one.get());
  EXPECT_EQ(re.cdr().car().car().get(), text.get());
  // The local handle, the source and the rebuilt list all hold the same int.
  EXPECT_EQ(ref_count_of(one), 3);
  EXPECT_EQ(printed(re), "(1, (ab))");
  EXPECT_EQ(UList(5).rebuild().ivalue(), 5);
}

TEST(Equal, Cases) {
  UList same = list({1, "a"});
  struct Case {
    UList a, b;
    bool equal;
  };
  // Equality is finer than the printed form: cons(1, 2) and list({1, 2}) print alike but differ,
  // as one tail is an int and the other a pair. Two separate PlainAtoms are unequal, although one
  // compared with itself is equal.
  const std::vector<Case> cases = {
      {list({1, "ab", list({2})}), list({1, "ab", list({2})}), true},
      {list({1, 2}), list({1, 2, 3}), false},
      {list({1, 2, 3}), list({1, 2}), false},
      {same, same, true},
      {UList(), UList(), true},
      {UList(1), UList(1), true},
      {UList(1), UList(2), false},
      {UList(1), UList("1"), false},
      {UList("ab"), UList("ab"), true},
      {UList("ab"), UList("abc"), false},
      {cons(1, 2), cons(1, 2), true},
      {cons(1, 2), list({1, 2}), false},
      {list({UList()}), UList(), false},
      {UList(new PlainAtom), UList(new PlainAtom), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal(c.a, c.b), c.equal) << printed(c.a) << " vs " << printed(c.b);
    EXPECT_EQ(equal(c.b, c.a), c.equal) << printed(c.b) << " vs " << printed(c.a);
  }
  UList plain(new PlainAtom);
  EXPECT_TRUE(equal(plain, plain));
}

// Stands for a wrapper whose held objects compare by content.
struct HeldAtom : RefAtom {
  HeldAtom(int t, int v) : tag(t), value(v) {}
  int atom_type() const override { return tag; }
  // The cast has no check of its own and relies on the other atom being a HeldAtom too, as it is
  // in these tests.
  bool equal_held(const RefAtom& other) const override {
    return value == static_cast<const HeldAtom&>(other).value;
  }
  int tag, value;
};

// The tag decides, not the override: two SAA atoms holding 1 stay unequal although equal_held
// would accept them. The list case shows that the comparison also applies to elements inside
// pairs.
TEST(Equal, OnlyDfaWrappersCompareTheirHeldObjects) {
  EXPECT_TRUE(equal(UList(new HeldAtom(DFAA, 1)), UList(new HeldAtom(DFAA, 1))));
  EXPECT_FALSE(equal(UList(new HeldAtom(DFAA, 1)), UList(new HeldAtom(DFAA, 2))));
  EXPECT_TRUE(equal(list({UList(new HeldAtom(DFAA, 1))}), list({UList(new HeldAtom(DFAA, 1))})));
  EXPECT_FALSE(equal(UList(new HeldAtom(SAA, 1)), UList(new HeldAtom(SAA, 1))));
}

TEST(Less, Cases) {
  struct Case {
    UList a, b;
    bool a_first, b_first;
  };
  // Size comes before content: "zz" precedes "aaa" and (9) precedes (1, 2). With equal lengths the
  // first difference decides, so (1, 3) precedes (2, 0), and nested lists follow the same rule.
  // Bytes compare as unsigned, which puts "\x80" after "a".
  const std::vector<Case> cases = {
      {UList(5), UList("a"), true, false},
      {UList("zz"), UList("aaa"), true, false},
      {list({9}), list({1, 2}), true, false},
      {list({1, 3}), list({2, 0}), true, false},
      {list({1, 2}), list({1, 2}), false, false},
      {UList(), UList(0), true, false},
      {UList(-3), UList(2), true, false},
      {UList("ab"), UList("ab"), false, false},
      {UList("\x80"), UList("a"), false, true},
      {list({list({2})}), list({list({1, 1})}), true, false},
      {list({1, list({5})}), list({1, list({4})}), false, true},
      {list({2, 1}), list({1, 9}), false, true},
      {UList(new PlainAtom), UList(new PlainAtom), false, false},
      {UList("a"), list({1}), false, true},
      {cons(1, 2), list({1, 3}), true, false},
  };
  // Both directions are checked, because false twice means that neither comes first, as with equal
  // lists or two PlainAtoms.
  for (const Case& c : cases) {
    EXPECT_EQ(less(c.a, c.b), c.a_first) << printed(c.a) << " < " << printed(c.b);
    EXPECT_EQ(less(c.b, c.a), c.b_first) << printed(c.b) << " < " << printed(c.a);
  }
}

TEST(TypeName, EveryTagHasItsOwnName) {
  // Indexed by tag value, so the names must stay in tag order, and a new tag needs its entry at
  // the matching position.
  const char* names[] = {"NIL", "FUNC", "CONS", "INT", "STRING", "INTARR", "INTEGER",
                         "SAA", "FAA",  "DFAA", "CAA", "SGA",    "GRAPH"};
  for (int tag = 0; tag <= GRAPH; ++tag) {
    std::ostringstream os;
    type_name(os, tag);
    EXPECT_EQ(os.str(), names[tag]);
  }
  std::ostringstream os;
  // The inner call runs first and returns its stream, so "INT" is followed directly by the
  // fallback for an undefined tag.
  type_name(type_name(os, INT), 99);
  EXPECT_EQ(os.str(), "INTUNKNOWN");
}

TEST(Apply, BaseApplyAnswersNilAndReleasesTheArguments) {
  UList arg(1);
  UList five(5);
  EXPECT_TRUE(five.apply().is_nil());
  EXPECT_TRUE(five.apply(arg).is_nil());
  EXPECT_TRUE(five.apply(arg, arg).is_nil());
  EXPECT_TRUE(five.apply(arg, arg, arg).is_nil());
  // The calls above passed arg six times in all; each temporary reference must be gone again.
  EXPECT_EQ(ref_count_of(arg), 1);
}

}  // namespace
}  // namespace symdyn
