// The images of the full shift under the iterates of a cellular automaton, step by step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace symdyn {

struct CA;

/// One step t of `image_steps`: the automata of the t-step image (the de Bruijn
/// semiautomaton of the rule composed t times) and how it differs from the (t-1)-step image.
struct ImageStep {
  uint32_t step = 0;
  uint32_t subset = 0;    ///< states of its subset automaton
  uint32_t minimal = 0;   ///< states of the minimal automaton
  uint32_t fischer = 0;   ///< states of the Fischer cover
  uint64_t arcs = 0;      ///< arcs of the Fischer cover
  double entropy = 0;     ///< ln of the Perron root of the Fischer cover
  uint32_t excluded = 0;  ///< length of a shortest block of step t-1 that step t lacks, or 0
  bool stable = false;    ///< the t-step image equals the (t-1)-step image
};

/// What makes `image_steps` refuse (ca, steps), as its message, or "": a CA with a rule
/// table, steps >= 1, and the rule composed `steps` times within 31 bits.
std::string image_steps_problem(const CA& ca, uint32_t steps);

/// The rows for t = 1 .. steps (step 0 is the full shift on ca.k letters). Each step composes
/// the previous step's rule with ca and runs fischer_automaton on its de Bruijn
/// semiautomaton, so the sizes are those of that construction; the image of the full shift is
/// irreducible, so its Fischer cover gives the entropy. Charges the memory budget and polls
/// for cancellation. Needs image_steps_problem == "".
std::vector<ImageStep> image_steps(const CA& ca, uint32_t steps);

}  // namespace symdyn
