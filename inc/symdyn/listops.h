// Operations on lists of values. Value arguments are taken by value (the operation owns and
// releases them); results are new handles that share the elements with the arguments; no
// operation modifies a cell it did not create. Walking a value that is not a pair visits one
// element, nil; an improper tail atom is walked the same way. None of them recurses along a
// list, so lists of millions of elements are fine. The operations whose result grows from a
// count rather than from their arguments (int_range, one_to, range_value, cartesian_pairs,
// cartesian_value, subsets, chunk_list) check its cells against the memory budget before making any
// (MemoryBudgetError, <symdyn/budget.h>) and call check_cancel() as they go (Cancelled).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "atom.h"

namespace symdyn {

/// Writes the printed form of `x` and an end of line on stdout; answers nil.
UList print_line(UList x);
/// The number of cells walked until nil (a non-list value counts 1, nil 0).
int list_length(UList l);
/// `list_length` as a new int value.
UList length_value(UList l);
/// The elements in reverse order.
UList reverse_list(UList l);
/// The elements of `a` (in new cells) followed by `b` itself as the tail.
UList append_lists(UList a, UList b);
/// `append_lists(l, (x))`.
UList append_value(UList l, UList x);
/// `cons(x, l)`.
UList push_value(UList l, UList x);
/// The ints from, from+1, ..., to; nil when to < from.
UList int_range(int from, int to);
/// `int_range(1, n)`.
UList one_to(int n);
/// An int n or a list (n): `one_to(n)`; a list (a b): `int_range(a, b)`. Non-ints end the
/// program with "ivalue: wrong atom".
UList range_value(UList bounds);
/// `at` an int i: the element at position i (0-based; nil past the end, the first element
/// when negative). `at` a list of ints: the list of the elements at those positions.
UList pick_elements(UList l, UList at);
/// The elements of `l` not `equal` to `x`, in order.
UList remove_value(UList x, UList l);
/// The list with each run of consecutive `equal` elements replaced by its first element.
UList unique_runs(UList l);
/// Consecutive sublists of n elements each, the last one filled up with nil; nil when n <= 0.
/// `n` must be an int value.
UList chunk_list(UList l, UList n);
/// All non-nil, non-list leaves of the tree, left to right; of a non-list x: the list (x).
UList flatten_list(UList x);
/// The elements of the element lists, one level deep; a non-list element contributes itself,
/// a nil element nothing.
UList concat_lists(UList lists);
/// The columns of a list of rows; the column count is the first row's length, shorter rows
/// give nil, longer rows are cut. nil for nil.
UList transpose_lists(UList rows);
/// All two-element lists (x y), x from `a` (outer) and y from `b`; nil when either is nil.
UList cartesian_pairs(UList a, UList b);
/// `cartesian_pairs` of the first and second elements of `ab`.
UList cartesian_value(UList ab);
/// The power set: for (a b) the lists nil, (b), (a), (a b) in this order.
UList subsets(UList l);
/// Merges two lists sorted by `less`; on ties the element of `b` comes first.
UList merge_values(UList a, UList b);
/// The elements sorted by `less`: alternating split, sort of both halves, `merge_values`.
UList sort_values(UList l);
/// The results of calling `f` with each element (nil for each element when f is no function).
UList map_function(UList f, UList l);
/// The tree with each int leaf i replaced by `table[i]`; nil stays nil. A leaf that is not an
/// int ends the program with "ivalue: wrong atom", an int outside the table with an error
/// naming `substitute_leaves`.
UList substitute_leaves(UList tree, const std::vector<UList>& table);
/// What `substitute_leaves` finds in a tree before it replaces anything.
struct LeavesCheck {
  /// "" when every leaf but nil is an int in 0 .. size-1; else the line the operation stops
  /// with for the first bad leaf (left to right, heads before tails).
  std::string problem;
  /// The first bad leaf is not an int ("ivalue: wrong atom").
  bool wrong_type = false;
  /// One more than the largest leaf seen (0 without int leaves).
  std::size_t used = 0;
};
/// The leaves of `tree` against a table of `size` values, as `substitute_leaves` checks them:
/// callers that must not stop ask first.
LeavesCheck check_leaves(const UList& tree, std::size_t size);
/// `substitute_leaves` with the table made of the elements of `values`.
UList substitute_list(UList tree, UList values);
/// Every int leaf i becomes the int i+1 (leaves must lie in 0 .. n-1).
UList renumber_leaves(UList tree, int n);

}  // namespace symdyn
