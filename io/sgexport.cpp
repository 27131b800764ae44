// The semigroup export formats: GAP input and JSON, as `symdyn semigroup --format gap|json`
// writes them and Python's SGroup.to_gap() and to_json() answer them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <unordered_map>

#include <symdyn/sgexport.h>
#include <symdyn/sgroup.h>
#include <symdyn/sgstructure.h>

namespace symdyn {

namespace {

// ---- GAP ------------------------------------------------------------------------------------

// A word over the generator letters as a product of the free generators F.1, F.2, ...
std::string gap_word(const std::string& word) {
  std::string out;
  for (char c : word) {
    // The separator goes in before every factor but the first, so an empty word gives an empty
    // string.
    if (!out.empty()) out += '*';
    // The letter 'a' has code 97 and becomes F.1, so "ab" gives F.1*F.2. Without the unsigned
    // cast, letters past code 127 could come out negative where char is signed.
    out += "F." + std::to_string(static_cast<unsigned char>(c) - 96);
  }
  return out;
}

}  // namespace

// Writes S from the generator table alone and, when sg is given, the presentation P as a free
// semigroup modulo the equations. The free generators are numbered in the order of the table's
// rows, which is what ties the letters in the equations to the transformations.
void write_sg_gap(std::ostream& os, const SGGenerators& g, const SGroup* sg) {
  if (g.k == 0) {
    os << "# no generators: the empty semigroup\n";
    return;
  }
  os << "S := Semigroup(";
  for (int32_t j = 0; j < g.k; ++j) {
    os << (j > 0 ? ", " : "") << "Transformation([";
    // The table holds k rows of n images counted from 0, while GAP transformations act on points
    // from 1, hence the added one.
    for (int32_t p = 0; p < g.n; ++p) os << (p > 0 ? ", " : "") << g.table[j * g.n + p] + 1;
    os << "])";
  }
  os << ");\n";
  if (sg == nullptr) return;
  os << "F := FreeSemigroup(" << g.k << ");\n";
  os << "R := [";
  for (size_t e = 0; e < sg->equations.size(); ++e) {
    os << (e > 0 ? ",\n      " : "") << "[" << gap_word(sg->equations[e].first) << ", "
       << gap_word(sg->equations[e].second) << "]";
  }
  os << "];\n";
  os << "P := F / R;\n";
}

namespace {

// ---- JSON -----------------------------------------------------------------------------------

// Names use the characters from 'a' on; those past the ASCII letters are escaped.
std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // Quotes and backslashes get a backslash before them, since either would otherwise end the
    // string or start an escape.
    if (u == '"' || u == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

template <class It>
void json_images(std::ostream& os, It first, It last) {
  os << "[";
  // Images are written counted from 1. The addition also promotes a narrow integer type to int, so
  // the value prints as a number and not as a character.
  for (It it = first; it != last; ++it) os << (it != first ? "," : "") << *it + 1;
  os << "]";
}

}  // namespace

// Writes one JSON object. The degree and generators are unconditional; the summary and the
// listings chosen in want need sg, and the structure section needs st. Either pointer may be null.
// Every optional section starts with its own comma, so any combination stays valid JSON.
void write_sg_json(std::ostream& os, const SGGenerators& g, const SGroup* sg,
                   const SGListings& want, const SGStructure* st) {
  os << "{\n  \"degree\": " << g.n << ",\n  \"generators\": [";
  for (int32_t j = 0; j < g.k; ++j) {
    os << (j > 0 ? ", " : "");
    json_images(os, g.table.begin() + j * g.n, g.table.begin() + (j + 1) * g.n);
  }
  os << "]";
  if (sg != nullptr) {
    os << ",\n  \"summary\": {\"size\": " << sg->size
       << ", \"identity\": " << (sg->hasIdentity ? "true" : "false")
       << ", \"idempotents\": " << sg->numIdempotents << ", \"idempotentsByRank\": [";
    for (size_t r = 0; r < sg->idempotentsByRank.size(); ++r)
      os << (r > 0 ? "," : "") << sg->idempotentsByRank[r];
    os << "]";
    if (!sg->dclassShapes.empty()) {
      os << ", \"dclassShapes\": [";
      for (size_t d = 0; d < sg->dclassShapes.size(); ++d) {
        const DClassShape& s = sg->dclassShapes[d];
        os << (d > 0 ? "," : "") << "[" << s[0] << "," << s[1] << "," << s[2] << "]";
      }
      os << "]";
    }
    os << "}";
    // Element e occupies positions e * n up to (e + 1) * n of the flat elements array.
    const size_t n = sg->degree;
    if (want.elements) {
      os << ",\n  \"elements\": [";
      for (size_t e = 0; e < sg->size; ++e) {
        os << (e > 0 ? ",\n    " : "\n    ") << "{\"images\": ";
        json_images(os, sg->elements.begin() + e * n, sg->elements.begin() + (e + 1) * n);
        os << ", \"name\": " << json_string(sg->names[e]) << "}";
      }
      os << "]";
    }
    if (want.names) {
      os << ",\n  \"names\": [";
      for (size_t e = 0; e < sg->size; ++e) os << (e > 0 ? ", " : "") << json_string(sg->names[e]);
      os << "]";
    }
    if (want.equations) {
      os << ",\n  \"equations\": [";
      for (size_t e = 0; e < sg->equations.size(); ++e)
        os << (e > 0 ? ", " : "") << "[" << json_string(sg->equations[e].first) << ", "
           << json_string(sg->equations[e].second) << "]";
      os << "]";
    }
    if (want.dclasses) {
      os << ",\n  \"dclasses\": [";
      for (size_t d = 0; d < sg->dclasses.size(); ++d) {
        const DClass& c = sg->dclasses[d];
        os << (d > 0 ? ",\n    " : "\n    ") << "{\"shape\": [" << c.kdim << "," << c.idim << ","
           << c.hdim << "], \"hclasses\": [";
        // The H-classes come out row by row in one flat list, k outermost. A reader recovers the
        // grid from the shape: with kdim 2 and idim 3, entry 4 is k = 1, i = 1.
        for (size_t k = 0; k < c.kdim; ++k)
          for (size_t i = 0; i < c.idim; ++i) {
            // The sum k + i is zero just for the first H-class, which is the one without a leading
            // comma.
            os << (k + i > 0 ? ", " : "") << "[";
            for (size_t h = 0; h < c.hdim; ++h) {
              os << (h > 0 ? "," : "");
              // The data is one flat array: strideK and strideI lead to the H-class, and its
              // elements follow one another, wdth images apiece.
              auto at = c.data.begin() + k * c.strideK + i * c.strideI + h * c.wdth;
              json_images(os, at, at + c.wdth);
            }
            os << "]";
          }
        os << "]}";
      }
      os << "]";
    }
  }
  if (st != nullptr) {
    size_t regular = 0;
    for (const DClassSummary& d : st->dclasses) regular += d.regular;
    os << ",\n  \"structure\": {\"size\": " << st->size
       << ", \"dclassCount\": " << st->dclasses.size() << ", \"regular\": " << regular
       << ", \"idempotents\": " << st->numIdempotents << ", \"rclasses\": " << st->numRClasses
       << ", \"lclasses\": " << st->numLClasses << ", \"dclasses\": [";
    for (size_t d = 0; d < st->dclasses.size(); ++d) {
      const DClassSummary& c = st->dclasses[d];
      os << (d > 0 ? ",\n    " : "\n    ") << "{\"rank\": " << c.rank
         << ", \"rclasses\": " << c.numR << ", \"lclasses\": " << c.numL
         << ", \"hsize\": " << c.hsize << ", \"size\": " << c.size
         << ", \"regular\": " << (c.regular ? "true" : "false")
         << ", \"idempotents\": " << c.idempotents << ", \"representative\": ";
      json_images(os, c.representative.begin(), c.representative.end());
      os << "}";
    }
    os << "]}";
  }
  os << "\n}\n";
}

// Recovers the generator table from a computed semigroup by finding the element that each letter
// stands for. Answers an empty string on success and a message otherwise; out.k is set only once
// all letters are resolved, so a failure midway leaves rows in out.table without a matching k.
std::string sg_generators(const SGroup& sg, SGGenerators& out) {
  out = SGGenerators();
  out.n = static_cast<int32_t>(sg.degree);
  // This test comes before the one on equations, so an empty semigroup is a success with no
  // generators and not a complaint about the level.
  if (sg.size == 0) return "";
  if (sg.equations.empty())
    return "a semigroup computed at level 0 keeps no equations, so its generators cannot be "
           "told apart (compute it at level 1 or 2)";
  std::unordered_map<std::string, size_t> element;
  int32_t letters = 0;
  // Raises letters to the position of the largest letter in the word: "ca" gives at least 3. All
  // letters up to the largest are then taken to be generators.
  auto count = [&](const std::string& word) {
    for (char c : word) letters = std::max(letters, static_cast<unsigned char>(c) - 96);
  };
  for (size_t e = 0; e < sg.names.size(); ++e) {
    element.emplace(sg.names[e], e);
    count(sg.names[e]);
  }
  // A generator equal to an earlier element may be missing from the names and occur only in an
  // equation, so counting the names alone could miss it.
  for (const Equation& eq : sg.equations) {
    count(eq.first);
    count(eq.second);
  }
  for (int32_t j = 0; j < letters; ++j) {
    const std::string letter(1, static_cast<char>('a' + j));
    auto found = element.find(letter);
    // If b is no element name but an equation reads b = a, the row of a is used for b. Only
    // equations whose left side is the letter alone are tried, until one has a right side that
    // names an element.
    for (size_t e = 0; found == element.end() && e < sg.equations.size(); ++e)
      if (sg.equations[e].first == letter) found = element.find(sg.equations[e].second);
    if (found == element.end())
      return "the generator " + letter + " is neither an element nor equal to one";
    // The images are copied as they stand, counted from 0, as both writers expect when they add
    // one.
    const auto row = sg.elements.begin() + static_cast<std::ptrdiff_t>(found->second * sg.degree);
    out.table.insert(out.table.end(), row, row + sg.degree);
  }
  out.k = letters;
  return "";
}

}  // namespace symdyn
