// Semigroup export from Python: SGroup.to_gap() and SGroup.to_json() answer what
// `symdyn semigroup --format gap|json` writes for the same generators, through the one writer.
#include <ostream>
#include <string>

#include <symdyn/sgexport.h>
#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

SGGenerators generators_of(const SGroup& sg, const char* who) {
  SGGenerators g;
  const std::string problem = sg_generators(sg, g);
  if (!problem.empty()) value_error(std::string(who) + ": " + problem);
  return g;
}

}  // namespace

void register_sg_export(py::module_& m) {
  m.def(
      "_sg_to_gap",
      [](SGroupHint sgroup) -> TextHint {
        const UList S = to_value(sgroup);
        const SGroup& sg = sg_arg(S);
        const SGGenerators g = generators_of(sg, "to_gap");
        ChargedText text;
        std::ostream os(&text);
        os.exceptions(std::ios::badbit);  // the budget's error, not a text cut short
        write_sg_gap(os, g, &sg);
        return text_object(text.take());
      },
      py::arg("sgroup"));
  m.def(
      "_sg_to_json",
      [](SGroupHint sgroup, bool elements, bool names, bool equations, bool dclasses,
         bool structure) -> TextHint {
        const UList S = to_value(sgroup);
        const SGroup& sg = sg_arg(S);
        const SGGenerators g = generators_of(sg, "to_json");
        // The shell's own rule: the D-classes are those of a semigroup computed at level 2.
        if (dclasses && sg.size > 0 && sg.dclassShapes.empty())
          value_error("to_json: dclasses needs a semigroup computed at level 2");
        SGStructure st;
        if (structure) released([&] { sg_structure(g.n, g.k, g.table, st); });
        ChargedText text;
        std::ostream os(&text);
        os.exceptions(std::ios::badbit);
        write_sg_json(os, g, &sg, SGListings{elements, names, equations, dclasses},
                      structure ? &st : nullptr);
        return text_object(text.take());
      },
      py::arg("sgroup"), py::arg("elements") = false, py::arg("names") = false,
      py::arg("equations") = false, py::arg("dclasses") = false, py::arg("structure") = false);
}

}  // namespace symdyn::python
