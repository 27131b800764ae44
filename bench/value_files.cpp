// Value files of a semiautomaton with a million transitions and of a 1000-state DFA over 100
// letters: writing them with write_atom and reading them back with read_atom.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <symdyn/ioatom.h>
#include <symdyn/values.h>

namespace {

using symdyn::UList;

// The process id in the name keeps benchmark processes that run at the same time from overwriting
// each other's files.
std::string scratch_file(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("symdyn-bench-") + std::to_string(getpid()) + "-" + name))
      .string();
}

UList big_sa() {
  symdyn::SA m(1000, 4);
  // All three remainders depend only on i % 1000, so the triples recur: i = 1 and i = 1001 both
  // give 1, 1 and 7.
  for (int32_t i = 0; i < 1000000; ++i) m.addTransition(i % 1000, i % 4, (i * 7) % 1000);
  return UList(new symdyn::SAAtom(m));
}

UList big_dfa() {
  symdyn::DFA d(1000, 100);
  // The remainder keeps every target within the states 0 .. 999.
  for (size_t i = 0; i < d.trmat.size(); ++i) d.trmat[i] = static_cast<int32_t>((i * 31) % 1000);
  for (int32_t q = 0; q < 1000; q += 3) d.finst.insert(q);
  return UList(new symdyn::DFAAtom(d));
}

// The caller builds the value before the loop, so an iteration times one write and one read of the
// same file, which is removed after the last.
void write_then_read(benchmark::State& state, const UList& value, const char* name) {
  const std::string file = scratch_file(name);
  for (auto _ : state) {
    symdyn::write_atom(value, UList(file));
    const UList back = symdyn::read_atom(UList(file));
    benchmark::DoNotOptimize(back.get());
  }
  std::filesystem::remove(file);
}

void BM_WriteReadSA(benchmark::State& state) {
  write_then_read(state, big_sa(), "sa");
}
void BM_WriteReadDFA(benchmark::State& state) {
  write_then_read(state, big_dfa(), "dfa");
}

BENCHMARK(BM_WriteReadSA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReadDFA)->Unit(benchmark::kMillisecond);

}  // namespace
