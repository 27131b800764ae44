// Value operations on transformation semigroups.
#include <iostream>
#include <utility>

#include <symdyn/ops.h>
#include <symdyn/sgroup.h>

#include "value_args.h"

namespace symdyn {

namespace {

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
  return cons(std::move(shape), uvector_to_list(entries, 0));
}

}  // namespace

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
  for (auto it = S.equations.rbegin(); it != S.equations.rend(); ++it)
    out = cons(make_list(UList(it->first), UList(it->second)), std::move(out));
  return out;
}

UList namesSG(UList sg) {
  return text_list(sg_value(sg).names);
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
