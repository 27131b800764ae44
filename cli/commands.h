// The subcommands of the symdyn program.
#pragma once

#include "args.h"

namespace symdyn::cli {

extern const Command kClassifyCommand;
extern const Command kCensusCommand;
extern const Command kSweepCommand;
extern const Command kPeriodCommand;
extern const Command kDrawCommand;
extern const Command kEvolveCommand;
extern const Command kDotCommand;
extern const Command kMinimizeCommand;
extern const Command kDeterminizeCommand;
extern const Command kFischerCommand;
extern const Command kSyncCommand;
extern const Command kIncludesCommand;
extern const Command kEquivalentCommand;
extern const Command kSemigroupCommand;

}  // namespace symdyn::cli
