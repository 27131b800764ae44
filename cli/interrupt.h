// SIGINT and SIGTERM: the first asks the running computation to stop at its next check (it
// throws Cancelled and the command unwinds, removing its temporary output); a second one
// removes the temporary outputs and ends the process at once.
#pragma once

namespace symdyn::cli {

/// Installs the handlers.
void install_interrupt_handlers();

/// 128 + the signal number once SIGINT or SIGTERM arrived (130, 143), else 0.
int interrupt_status();

}  // namespace symdyn::cli
