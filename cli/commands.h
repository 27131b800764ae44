// The subcommands of the symdyn program.
#pragma once

#include "args.h"

namespace symdyn::cli {

// A const object at namespace scope has internal linkage unless it is first declared extern. The
// .cpp file that defines one of these, as with kClassifyCommand and kDrawCommand, therefore
// includes this header, or the linker would not find the name. A new command needs its declaration
// here besides its definition.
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
extern const Command kRegexCommand;
extern const Command kLanguageCommand;
extern const Command kCountCommand;
extern const Command kWordsCommand;
extern const Command kSampleCommand;
extern const Command kToregexCommand;
extern const Command kConvertCommand;
extern const Command kInverseCommand;
extern const Command kBasinsCommand;
extern const Command kRingsCommand;
extern const Command kShiftCommand;
extern const Command kImageCommand;
extern const Command kEmptyCommand;
extern const Command kUniversalCommand;

}  // namespace symdyn::cli
