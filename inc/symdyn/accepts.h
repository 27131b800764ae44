// Whether a machine accepts one word: the membership test of the three machine kinds.
#pragma once

#include <cstdint>
#include <vector>

namespace symdyn {

class SA;
class FA;
class DFA;

/// Whether some path of M labelled by `word` (symbols 0 .. k-1; EPSILON moves read nothing)
/// starts anywhere and ends anywhere: the words a semiautomaton accepts, as includesFSM reads
/// an SA. An SA without states accepts nothing, any other accepts the empty word.
bool sa_accepts(const SA& M, const std::vector<int32_t>& word);

/// Whether some path of A labelled by `word` leads from an initial to a final state.
bool fa_accepts(const FA& A, const std::vector<int32_t>& word);

/// Whether reading `word` from D's initial state ends in a final state (false without states).
bool dfa_accepts(const DFA& D, const std::vector<int32_t>& word);

}  // namespace symdyn
