// The palette of orbit pictures from Python: the `draw` command's colours and its reading of
// a colour list, so that both draw an orbit alike.
#include <string>
#include <vector>

#include <symdyn/palette.h>

#include "binding.h"
#include "hints.h"

namespace symdyn::python {

namespace {

py::list rgb_list(const std::vector<Rgb>& palette) {
  py::list out;
  for (const Rgb& c : palette) out.append(py::make_tuple(c.r, c.g, c.b));
  return out;
}

}  // namespace

void register_palette(py::module_& m) {
  m.def(
      "orbit_palette", [](uint32_t k) -> RgbListHint { return rgb_list(orbit_palette(k)); },
      py::arg("k"),
      "The colours (r, g, b) of the states 0 .. k-1 in orbit pictures, as `symdyn draw` paints "
      "them: white, black, red, blue, green, purple, orange, yellow, brown, pink, gray, then "
      "further hues.");
  m.def(
      "_parse_palette",
      [](const std::string& text, uint32_t k) -> RgbListHint {
        std::vector<Rgb> palette;
        const std::string problem = parse_palette(text, k, palette);
        if (!problem.empty()) value_error("colors: " + problem);
        return rgb_list(palette);
      },
      py::arg("text"), py::arg("k"));
}

}  // namespace symdyn::python
