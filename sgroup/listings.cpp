/*
 * Writes an SGroup to a stream as plain text. The printers only read the group and hand back the
 * stream they were given, so calls can be chained. print_value_text builds the full listing from a
 * header of its own followed by the element, equation and D-class printers, while print_summary
 * gives a short form with the D-class shapes. Points and element numbers are stored from 0 and
 * printed from 1.
 */
#include <algorithm>
#include <ostream>
#include <string>

#include <symdyn/sgroup.h>

namespace symdyn {

namespace {

// Right-aligned in a field of `width` characters, never cut; independent of the stream's flags.
void put(std::ostream& os, long long value, size_t width) {
  std::string digits = std::to_string(value);
  // Both sizes are unsigned, so without this test a number wider than its field would wrap the
  // subtraction into a huge padding length.
  if (digits.size() < width) os << std::string(width - digits.size(), ' ');
  os << digits;
}

void put_shape(std::ostream& os, long long k, long long i, long long h) {
  os << '{' << k << ',' << i << ',' << h << '}';
}

// Rows that the element table and the name table can show without reading past their data.
size_t element_rows(const SGroup& sg) {
  size_t rows = std::min<size_t>(sg.size, sg.names.size());
  // Only whole rows count: 7 entries at degree 3 give 2 rows. The test on degree also avoids a
  // division by zero.
  if (sg.degree > 0) rows = std::min<size_t>(rows, sg.elements.size() / sg.degree);
  return rows;
}

}  // namespace

std::ostream& print_shapes(std::ostream& os, const std::vector<DClassShape>& shapes) {
  os << '(';
  for (size_t d = 0; d < shapes.size(); ++d) {
    if (d > 0) os << ", ";
    put_shape(os, shapes[d][0], shapes[d][1], shapes[d][2]);
  }
  return os << ')';
}

std::ostream& print_summary(std::ostream& os, const SGroup& sg) {
  os << "SGroup  \n" << sg.size << "   " << sg.degree << "  " << sg.hasIdentity << std::endl;
  os << "#idem:   " << sg.numIdempotents << std::endl;
  os << "by rank: ";
  // Entry r-1 holds the count for rank r, so the list starts at rank 1.
  for (int32_t c : sg.idempotentsByRank) os << c << "  ";
  os << std::endl;
  if (!sg.dclassShapes.empty()) {
    os << "D-classes: " << sg.dclassShapes.size() << std::endl;
    print_shapes(os, sg.dclassShapes);
  }
  return os;
}

std::ostream& print_elements(std::ostream& os, const SGroup& sg) {
  const size_t n = sg.degree;
  // Images run up to n, so with 9 points or fewer one digit and a blank fit in 2 columns.
  const size_t w = n > 9 ? 3 : 2;
  const size_t rows = element_rows(sg);
  for (size_t e = 0; e < rows; ++e) {
    put(os, static_cast<long long>(e) + 1, 4);
    os << ": ";
    // Row e starts at e * n; stored images 0 2 1 print as " 1 3 2". The long long 1 widens the sum
    // before it is formed.
    for (size_t p = 0; p < n; ++p) put(os, sg.elements[e * n + p] + 1LL, w);
    os << "   " << sg.names[e] << std::endl;
  }
  return os;
}

std::ostream& print_names(std::ostream& os, const SGroup& sg) {
  const size_t rows = element_rows(sg);
  for (size_t e = 0; e < rows; ++e) {
    put(os, static_cast<long long>(e) + 1, 4);
    os << ": " << sg.names[e] << std::endl;
  }
  return os;
}

std::ostream& print_equations(std::ostream& os, const SGroup& sg) {
  os << "\n# equations: " << sg.equations.size() << std::endl;
  for (const Equation& q : sg.equations) os << q.first << " -> " << q.second << std::endl;
  return os << std::endl;
}

std::ostream& print_dclasses(std::ostream& os, const SGroup& sg) {
  for (size_t d = 0; d < sg.dclasses.size(); ++d) {
    const DClass& dc = sg.dclasses[d];
    os << "\n------------ D-class " << d + 1 << ": ";
    put_shape(os, dc.kdim, dc.idim, dc.hdim);
    os << std::endl;
    const size_t w = dc.wdth > 9 ? 3 : 2;
    for (size_t k = 0; k < dc.kdim; ++k) {
      for (size_t i = 0; i < dc.idim; ++i) {
        // Unlike the D-class number and the points, k and i are printed from 0.
        os << "---- H-class " << k << ":" << i << std::endl;
        for (size_t h = 0; h < dc.hdim; ++h) {
          for (size_t j = 0; j < dc.wdth; ++j) put(os, dc.get(k, i, h, j) + 1LL, w);
          os << std::endl;
        }
      }
    }
  }
  return os;
}

std::ostream& print_value_text(std::ostream& os, const SGroup& sg) {
  // Sizes up to 999 keep a leading blank in 4 columns.
  const size_t w = sg.size >= 1000 ? 8 : 4;
  os << "SGroup" << std::endl;
  put(os, sg.size, w);
  put(os, sg.degree, w);
  put(os, sg.hasIdentity, w);
  os << std::endl;
  put(os, sg.numIdempotents, w);
  os << std::endl;
  for (int32_t c : sg.idempotentsByRank) os << c << "  ";
  os << std::endl;
  print_elements(os, sg);
  os << std::endl;
  print_equations(os, sg);
  os << std::endl;
  return print_dclasses(os, sg);
}

}  // namespace symdyn
