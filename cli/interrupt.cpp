#include "interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include <symdyn/atomicfile.h>
#include <symdyn/budget.h>

namespace symdyn::cli {

namespace {

volatile std::sig_atomic_t caught = 0;

void on_signal(int sig) {
  if (caught != 0) {
    remove_temporary_files();
    _exit(128 + caught);
  }
  caught = sig;
  request_cancel();
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read waiting on a pipe or a terminal returns, so the command notices.
  action.sa_flags = 0;
  for (int sig : {SIGINT, SIGTERM}) {
    // A signal the caller ignores (a background job's SIGINT, nohup) stays ignored.
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  // Past a file size limit a write then fails with "File too large" and the command reports
  // it, instead of being killed with its temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
}

int interrupt_status() {
  return caught != 0 ? 128 + caught : 0;
}

}  // namespace symdyn::cli
