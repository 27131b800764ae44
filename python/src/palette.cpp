// The palette of orbit pictures from Python: the `draw` command's colours and its reading of
// a colour list, so that both draw an orbit alike.
#include <cstdint>
#include <string>
#include <vector>

#include <symdyn/palette.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

// What a list of k colours takes in the library and in Python (a tuple of three ints each),
// checked against the budget before it is made.
void check_palette(uint64_t k) {
  memory_check(k * (sizeof(Rgb) + 96));
}

py::list rgb_list(const std::vector<Rgb>& palette) {
  check_palette(palette.size());
  py::list out;
  std::size_t done = 0;
  for (const Rgb& c : palette) {
    if ((++done & 0xffff) == 0 && PyErr_CheckSignals() != 0) throw py::error_already_set();
    out.append(py::make_tuple(c.r, c.g, c.b));
  }
  return out;
}

}  // namespace

void register_palette(py::module_& m) {
  m.def(
      "orbit_palette",
      [](uint32_t k) -> RgbListHint {
        check_palette(k);
        return rgb_list(orbit_palette(k));
      },
      py::arg("k"),
      "The colours (r, g, b) of the states 0 .. k-1 in orbit pictures, as `symdyn draw` paints "
      "them: white, black, red, blue, green, purple, orange, yellow, brown, pink, gray, then "
      "further hues.");
  m.def(
      "_parse_palette",
      [](const std::string& text, uint32_t k) -> RgbListHint {
        check_palette(k);
        std::vector<Rgb> palette;
        const std::string problem = parse_palette(text, k, palette);
        if (!problem.empty()) value_error("colors: " + problem);
        return rgb_list(palette);
      },
      py::arg("text"), py::arg("k"));
}

}  // namespace symdyn::python
