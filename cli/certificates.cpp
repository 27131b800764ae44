/*
 * Turns the evidence behind a rule's class into output text. certificate_columns adds up to three
 * groups of columns in a fixed order, each value led by its own comma, so the result can be
 * appended to a line already begun. Its witness comes from witness_text, which picks a search by
 * class and writes cells through block_text.
 */
#include "certificates.h"

#include <symdyn/cacert.h>

#include "automaton.h"

namespace symdyn::cli {

std::string block_text(const uvector& cells, uint32_t k) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (k <= kMaxStates) {
      text += cell_digit(cells[i]);
    } else {
      // Without the dot, cells 3 and 12 would read 312, the same as 31 and 2.
      if (i > 0) text += '.';
      text += std::to_string(cells[i]);
    }
  }
  return text;
}

std::string witness_text(const CA& ca, int cls) {
  if (cls == 0) {
    uvector block;
    orphan_ca(ca, block);
    return block_text(block, ca.k);
  }
  if (cls == 3) {
    CA inverse;
    int32_t offset = 0;
    inverse_ca(ca, inverse, offset);
    return inverse.rule.get_str() + ";" + std::to_string(inverse.width) + ";" +
           std::to_string(offset);
  }
  uvector x, y;
  collision_ca(ca, x, y);
  return block_text(x, ca.k) + "/" + block_text(y, ca.k);
}

std::string certificate_columns(const CA& ca, int cls, bool witness, bool welch, bool json,
                                bool neighbourhood) {
  std::string text;
  if (witness) {
    const std::string w = witness_text(ca, cls);
    text += json ? ",\"witness\":\"" + w + "\"" : "," + w;
  }
  if (welch) {
    WelchIndices w;
    // Class 0 skips the index search; field then writes empty values, giving ",,,," in CSV, so the
    // number of columns stays the same.
    const bool onto = cls != 0 && welch_ca(ca, w);
    const auto field = [&](const char* key, uint64_t v) {
      const std::string value = onto ? std::to_string(v) : json ? "null" : "";
      return json ? ",\"" + std::string(key) + "\":" + value : "," + value;
    };
    text += field("welch_left", w.left) + field("welch_middle", w.middle) +
            field("welch_right", w.right) + field("degree", w.degree);
  }
  if (neighbourhood) {
    int32_t offset = 0;
    const uint32_t size = neighbourhood_ca(ca, offset);
    text += json ? ",\"neighbourhood\":" : ",";
    text += std::to_string(size);
    text += json ? ",\"neighbourhood_offset\":" : ",";
    text += std::to_string(offset);
  }
  return text;
}

}  // namespace symdyn::cli
