// Regular expressions to minimal DFAs, and counting the words of a DFA by length.
//
// BM_RegexToMinimalDfa/N: an expression of about N symbols (a seeded mix of letters, classes,
// optional parts and starred unions, the shape of search patterns; BM_RegexDictionary: a
// union of random words) to its minimal complete DFA: parse, Thompson's construction, epsilon
// removal on the letter targets, determinisation, minimisation, canonical numbering. The
// reference in the same run is the determinisation of the same Thompson automaton by the
// subset construction alone (`fa_to_dfa`, with its own epsilon removal); ratio_vs_subsets is
// our time over the reference's (goal: <= 2).
//
// BM_CountWords: the numbers of words of the lengths 0 .. 10,000 of a random complete DFA of
// 1,000 states over two letters (goal: under a second). The reference is the plain sweep with
// one GMP number per state (mpz_class additions); ratio_vs_plain is its time over ours.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <symdyn/dfa.h>
#include <symdyn/fa.h>
#include <symdyn/language.h>
#include <symdyn/regex.h>

namespace {

double seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// About `symbols` characters of blocks over a, b, c.
std::string pattern(size_t symbols, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* const letters = "abc";
  auto letter = [&] { return letters[rng() % 3]; };
  std::string s;
  while (s.size() < symbols) {
    switch (rng() % 6) {
      case 0:
      case 1:
        s.push_back(letter());
        break;
      case 2:
        s += rng() % 2 ? "[ab]" : "[^c]";
        break;
      case 3:
        for (const char c : {'(', letter(), letter(), '|', letter(), ')', '*'}) s.push_back(c);
        break;
      case 4:
        s.push_back(letter());
        s.push_back('?');
        break;
      default:
        for (const char c : {'(', letter(), '|', letter(), letter(), letter(), ')'}) s.push_back(c);
        break;
    }
  }
  return s;
}

// A union of random words of 3 to 8 letters over a, b, c: about `symbols` characters.
std::string dictionary(size_t symbols, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < symbols) {
    if (!s.empty()) s.push_back('|');
    for (uint32_t i = 3 + rng() % 6; i > 0; --i) s.push_back(static_cast<char>('a' + rng() % 3));
  }
  return s;
}

void run(benchmark::State& state, const std::string& expr) {
  double total = 0;
  uint32_t states = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    symdyn::DFA D;
    symdyn::RegexError error;
    symdyn::regex_to_dfa(expr, 3, D, error);
    total += seconds(start);
    states = D.numStates();
  }
  // The reference: the same Thompson automaton through the subset construction alone.
  double reference = 0;
  uint32_t subsets = 0;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    symdyn::FA M;
    symdyn::RegexError error;
    symdyn::regex_to_fa(expr, 3, M, error);
    symdyn::DFA D;
    subsets = symdyn::fa_to_dfa(M, D, true);
    reference += seconds(start) / 3;
  }
  state.counters["symbols"] = static_cast<double>(expr.size());
  state.counters["minimal_states"] = states;
  state.counters["subsets"] = subsets;
  state.counters["ratio_vs_subsets"] =
      (total / static_cast<double>(state.iterations())) / reference;
}
void BM_RegexToMinimalDfa(benchmark::State& state) {
  run(state, pattern(static_cast<size_t>(state.range(0)), 26));
}
void BM_RegexDictionary(benchmark::State& state) {
  run(state, dictionary(static_cast<size_t>(state.range(0)), 26));
}
BENCHMARK(BM_RegexDictionary)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexToMinimalDfa)
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

const symdyn::DFA& random_dfa() {
  static const symdyn::DFA dfa = [] {
    constexpr int32_t n = 1000;
    symdyn::DFA D(n, 2);
    std::mt19937 rng(10000);
    for (int32_t& t : D.trmat) t = static_cast<int32_t>(rng() % n);
    for (int32_t q = 0; q < n; ++q)
      if (rng() % 2) D.finst.insert(q);
    return D;
  }();
  return dfa;
}

// The plain sweep: one GMP number per state and length, additions through mpz_class.
std::vector<mpz_class> plain_counts(const symdyn::DFA& D, uint32_t upto) {
  const int32_t n = static_cast<int32_t>(D.numStates()), k = static_cast<int32_t>(D.numSymbols());
  std::vector<mpz_class> cur(n), next(n), out(upto + 1);
  for (const int32_t f : D.finst) cur[f] = 1;
  out[0] = cur[D.initial];
  for (uint32_t len = 1; len <= upto; ++len) {
    for (int32_t q = 0; q < n; ++q) {
      next[q] = 0;
      for (int32_t a = 0; a < k; ++a) next[q] += cur[D.trans(q, a)];
    }
    cur.swap(next);
    out[len] = cur[D.initial];
  }
  return out;
}

void BM_CountWords(benchmark::State& state) {
  const symdyn::DFA& D = random_dfa();
  constexpr uint32_t upto = 10000;
  double total = 0;
  std::vector<mpz_class> counts;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    counts = symdyn::count_words(D, upto);
    total += seconds(start);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::vector<mpz_class> plain = plain_counts(D, upto);
  const double reference = seconds(start);
  state.counters["agrees"] = plain == counts ? 1 : 0;
  state.counters["bits_at_10000"] =
      static_cast<double>(mpz_sizeinbase(counts[upto].get_mpz_t(), 2));
  state.counters["ratio_vs_plain"] = reference / (total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CountWords)->Unit(benchmark::kMillisecond);

}  // namespace
