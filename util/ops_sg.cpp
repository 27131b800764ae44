// Value operations on transformation semigroups.
#include <iostream>
#include <utility>

#include <symdyn/ops.h>
#include <symdyn/sgops.h>
#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>
#include <symdyn/values.h>

#include "value_args.h"

namespace symdyn {

namespace {

// Consing puts each new item in front, so the walk goes from the last text to the first and the
// list keeps the vector's order.
UList text_list(const std::vector<std::string>& texts) {
  UList out;
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) out = cons(UList(*it), std::move(out));
  return out;
}

// The shape list and then every image plus 1, in the order of DClass::get with j fastest.
UList dclass_list(const DClass& d) {
  uvector entries;
  entries.reserve(d.data.size());
  for (size_t k = 0; k < d.kdim; ++k)
    for (size_t i = 0; i < d.idim; ++i)
      for (size_t h = 0; h < d.hdim; ++h)
        for (size_t j = 0; j < d.wdth; ++j) entries.push_back(d.get(k, i, h, j) + 1);
  UList shape = make_list(UList(static_cast<int32_t>(d.kdim)), UList(static_cast<int32_t>(d.idim)),
                          UList(static_cast<int32_t>(d.hdim)));
  // The offset is 0 because the loop has already added 1 to each image. The width is not part of
  // the shape: with shape (2,1,3) and width 4 there are 24 entries, and a reader recovers the
  // width as 24 / (2*1*3) = 4.
  return cons(std::move(shape), uvector_to_list(entries, 0));
}

// An int value when it fits, else a big integer.
UList number_value(const mpz_class& x) {
  if (x.fits_sint_p()) return UList(static_cast<int32_t>(x.get_si()));
  return UList(new IntegerAtom(x.get_mpz_t()));
}

// The list is built from its tail, so the statements run against the order of the result: rank,
// numR, numL, hsize, size, regular flag, idempotents, representative. A new field must be consed
// at the matching point, or the positions that readers rely on shift.
UList dclass_summary(const DClassSummary& d) {
  uvector rep(d.representative.begin(), d.representative.end());
  UList tail = cons(number_value(mpz_class(static_cast<unsigned long>(d.idempotents))),
                    cons(uvector_to_list(rep, 1), UList()));
  tail = cons(UList(d.regular ? 1 : 0), std::move(tail));
  tail = cons(number_value(d.size), std::move(tail));
  tail = cons(number_value(d.hsize), std::move(tail));
  tail = cons(number_value(mpz_class(static_cast<unsigned long>(d.numL))), std::move(tail));
  tail = cons(number_value(mpz_class(static_cast<unsigned long>(d.numR))), std::move(tail));
  return cons(UList(d.rank), std::move(tail));
}

}  // namespace

// Each generator takes n consecutive entries, one image per state. For a monoid the identity is
// appended as one more generator: n = 3 and k = 2 give 6 entries, then 0, 1, 2, for 9 in all. The
// caller gets the generator count back as 9 / 3. The matrix must hold at least n*k entries.
uvector transition_table(const DFA& dfa, bool monoid) {
  uvector table(dfa.trmat.begin(), dfa.trmat.begin() + static_cast<size_t>(dfa._n) * dfa._k);
  if (monoid)
    for (uint32_t q = 0; q < dfa._n; ++q) table.push_back(static_cast<int32_t>(q));
  return table;
}

void subset_dfa(const SA& sa, DFA& out) {
  sa_to_dfa(sa, out, true);
}

void subset_dfa(const FA& fa, DFA& out) {
  fa_to_dfa(fa, out, true);
}

// The argument is one flat list: n, k, then the images, which are passed on unshifted. The result
// starts with the semigroup's size, followed by one summary for each D-class in the order of
// s.dclasses.
UList structureSG(UList generators) {
  const int32_t n = list_element(generators, 0).ivalue();
  const int32_t k = list_element(generators, 1).ivalue();
  uvector table;
  list_to_uvector(generators.cdr().cdr(), table, 0);
  SGStructure s;
  sg_structure(n, k, table, s);
  UList out;
  for (auto it = s.dclasses.rbegin(); it != s.dclasses.rend(); ++it)
    out = cons(dclass_summary(*it), std::move(out));
  return cons(number_value(s.size), std::move(out));
}

UList transitionSG(UList machine, UList options) {
  bool monoid = false;
  int32_t level = 1;
  // A list is read as (monoid, level). Any other value is the monoid flag alone, and the level
  // stays 1.
  if (!options.is_nil() && options.atom_type() == CONS) {
    monoid = optional_flag(list_element(options, 0), false);
    level = optional_int(list_element(options, 1), 1);
  } else {
    monoid = optional_flag(options, false);
  }
  DFA dfa;
  // SA and FA values are first turned into a DFA by subset_dfa. Every other value is read as a
  // DFA, so the caller must pass one of these three classes.
  switch (machine.atom_type()) {
    case SAA:
      subset_dfa(sa_value(machine), dfa);
      break;
    case FAA:
      subset_dfa(fa_value(machine), dfa);
      break;
    default:
      dfa = dfa_value(machine);
  }
  // This return must stay ahead of the builder, whose generator count is a division by the number
  // of states.
  if (dfa._n == 0) return UList();
  const uvector table = transition_table(dfa, monoid);
  UList result(new SGAtom());
  SGroupBuilder builder(static_cast<int32_t>(dfa._n), static_cast<int32_t>(table.size() / dfa._n),
                        table);
  // generate writes straight into the SGroup inside result. Levels 0 and 1 pass through, and any
  // other number, negative ones included, counts as 2.
  generate(builder, sg_value(result), level == 0 ? 0 : level == 1 ? 1 : 2);
  return result;
}

// The generator list has the layout that structureSG reads, and the level is mapped as in
// transitionSG, with 1 when it is left out.
UList makeSG(UList generators, UList level) {
  const int32_t requested = optional_int(level, 1);
  const int detail = requested == 0 ? 0 : requested == 1 ? 1 : 2;
  UList result(new SGAtom());
  const int32_t n = list_element(generators, 0).ivalue();
  const int32_t k = list_element(generators, 1).ivalue();
  uvector table;
  list_to_uvector(generators.cdr().cdr(), table, 0);
  SGroupBuilder builder(n, k, table);
  generate(builder, sg_value(result), detail);
  return result;
}

UList equationsSG(UList sg) {
  const SGroup& S = sg_value(sg);
  UList out;
  // Each equation becomes a two-element list of its sides, and the backward walk keeps the stored
  // order.
  for (auto it = S.equations.rbegin(); it != S.equations.rend(); ++it)
    out = cons(make_list(UList(it->first), UList(it->second)), std::move(out));
  return out;
}

UList namesSG(UList sg) {
  return text_list(sg_value(sg).names.to_vector());
}

UList dClassListSG(UList sg) {
  const SGroup& S = sg_value(sg);
  UList out;
  for (auto it = S.dclasses.rbegin(); it != S.dclasses.rend(); ++it)
    out = cons(dclass_list(*it), std::move(out));
  return out;
}

UList printElementsSG(UList sg) {
  print_elements(std::cout, sg_value(sg));
  return UList();
}

UList printNamesSG(UList sg) {
  print_names(std::cout, sg_value(sg));
  return UList();
}

// The text on std::cout is the effect and the value returned is nil. A semigroup with no stored
// equations prints nothing at all.
UList printEquationsSG(UList sg) {
  const SGroup& S = sg_value(sg);
  if (!S.equations.empty()) print_equations(std::cout, S);
  return UList();
}

UList printDClassesSG(UList sg) {
  const SGroup& S = sg_value(sg);
  if (!S.dclasses.empty()) print_dclasses(std::cout, S);
  return UList();
}

UList aperiodicSG(UList sg) {
  return UList(is_aperiodic(sg_value(sg)) ? 1 : 0);
}

}  // namespace symdyn
