// Type hints in the signatures that help() and the docs show. The operations take any object
// and check its class themselves (raising the library's own messages), so a hinted argument
// is a plain object to pybind11 that only carries the name of the type it is meant to be.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace symdyn::python {

/// A Python object shown in signatures as `Tag::name`.
template <class Tag>
struct Hinted {
  // Needed because the caster below holds a default-built value before load fills it; until then
  // object is a null handle.
  Hinted() = default;
  // Lets a bound function declared to return a hint return a plain Python object directly:
  // transient_periodic_ca returns py::make_tuple(trans, per) as a PairHint.
  Hinted(pybind11::object o) : object(std::move(o)) {}  // NOLINT: implicit on purpose
  // Lets a hint go straight to helpers that take a py::handle, such as number_arg. The handle is
  // borrowed, so it must not outlive this Hinted.
  operator pybind11::handle() const { return object; }  // NOLINT
  pybind11::object object;
};

// Each use makes its own tag struct, so two hints with the same text, such as AnyHint and
// ValueLikeHint, are still distinct types. The text must be a literal, since const_name builds the
// signature piece at compile time.
#define SYMDYN_HINT(NAME, TEXT)                                      \
  struct NAME##Tag {                                                 \
    static constexpr auto name = pybind11::detail::const_name(TEXT); \
  };                                                                 \
  using NAME = Hinted<NAME##Tag>

// These texts only change what a signature shows; what a call accepts is decided in the function's
// body.
SYMDYN_HINT(CAHint, "CA");
SYMDYN_HINT(SAHint, "SA");
SYMDYN_HINT(FAHint, "FA");
SYMDYN_HINT(DFAHint, "DFA");
SYMDYN_HINT(SGroupHint, "SGroup");
SYMDYN_HINT(GraphHint, "Graph");
SYMDYN_HINT(IntArrHint, "IntArr");
SYMDYN_HINT(SAorFAHint, "SA | FA");
SYMDYN_HINT(MachineHint, "SA | FA | DFA");
SYMDYN_HINT(IntHint, "int");
SYMDYN_HINT(OptionalIntHint, "int | None");
SYMDYN_HINT(StatesHint, "int | list[int]");
SYMDYN_HINT(TextHint, "str");
SYMDYN_HINT(ProductOptionsHint, "int | list[int] | None");
SYMDYN_HINT(SubsetsHint, "list[list[int]]");
SYMDYN_HINT(IntListHint, "list[int]");
SYMDYN_HINT(AnyHint, "ValueLike");
SYMDYN_HINT(ValueLikeHint, "ValueLike");
SYMDYN_HINT(SAArgsHint, "SA | list");
SYMDYN_HINT(OptionalSGroupHint, "SGroup | None");
SYMDYN_HINT(ListHint, "list");
SYMDYN_HINT(OptionalListHint, "list | None");
SYMDYN_HINT(SAListHint, "list[SA]");
SYMDYN_HINT(OptionalStatesHint, "list[int] | None");
SYMDYN_HINT(OptionalTraceHint, "list[list[int]] | None");
SYMDYN_HINT(FAorDFAHint, "FA | DFA | None");
SYMDYN_HINT(TextListHint, "list[str]");
SYMDYN_HINT(EquationsHint, "list[list[str]]");
SYMDYN_HINT(ComponentsHint, "list[list[int]] | None");
SYMDYN_HINT(SyncHint, "list | None");
// The text "00100" and the list [0, 0, 1, 0, 0] give configuration_of the same five cells.
SYMDYN_HINT(ConfigHint, "str | list[int]");
SYMDYN_HINT(PathHint, "str | bytes | os.PathLike");
SYMDYN_HINT(ValueFileHint, "SA | FA | DFA | CA");
SYMDYN_HINT(TargetHint, "str | bytes | os.PathLike | list");
SYMDYN_HINT(WordHint, "str | list[int]");
SYMDYN_HINT(BoolHint, "bool");
SYMDYN_HINT(TransitionsHint, "list[tuple[int, int, int]]");
SYMDYN_HINT(LabelsHint, "list | None");
SYMDYN_HINT(TableHint, "list[list[int]] | None");
SYMDYN_HINT(GeneratorsHint, "list[list[int]]");
SYMDYN_HINT(EdgesHint, "list[tuple[int, int] | tuple[int, int, int]]");
SYMDYN_HINT(CallableHint, "Callable");
SYMDYN_HINT(ValueHint, "Value");
SYMDYN_HINT(CallbackHint, "Callable[[str, str, int, int], None] | None");
SYMDYN_HINT(RgbListHint, "list[tuple[int, int, int]]");
SYMDYN_HINT(PairHint, "tuple[int, int]");
SYMDYN_HINT(RowsHint, "list[list[int]]");
SYMDYN_HINT(LanguageAnswerHint, "list[int | str]");
SYMDYN_HINT(StructureSourceHint, "list[int] | SA | FA | DFA");
SYMDYN_HINT(OptionalCellsHint, "list[int] | None");
SYMDYN_HINT(OptionalCellPairHint, "tuple[list[int], list[int]] | None");
SYMDYN_HINT(OptionalInverseHint, "tuple[CA, int] | None");
SYMDYN_HINT(OptionalWelchHint, "dict[str, int] | None");
SYMDYN_HINT(BasinsHint, "dict[str, int | dict[int, int]]");
SYMDYN_HINT(BoolListHint, "list[bool]");

#undef SYMDYN_HINT

}  // namespace symdyn::python

namespace pybind11::detail {

// Must be visible wherever a function with hints is bound, else pybind11 falls back to its caster
// for registered classes, and Hinted is not one.
template <class Tag>
struct type_caster<symdyn::python::Hinted<Tag>> {
  PYBIND11_TYPE_CASTER(symdyn::python::Hinted<Tag>, Tag::name);
  // Only a null handle fails, so None and objects of a wrong class get through, and overloads that
  // differ only in their hints cannot be told apart.
  bool load(handle source, bool) {
    if (!source) return false;
    // Takes a reference of its own, with no type check, so the object lives as long as the hint
    // does.
    value.object = reinterpret_borrow<object>(source);
    return true;
  }
  static handle cast(const symdyn::python::Hinted<Tag>& source, return_value_policy, handle) {
    // pybind11 expects a new reference here; source drops its own when it is destroyed, so without
    // the increment the result could be freed before the caller gets it.
    return source.object.inc_ref();
  }
};

}  // namespace pybind11::detail
