// Runs built programs from the tests: one at a time with optional standard input, or several
// shell scripts side by side, capturing output and exit status.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "support.h"

namespace symdyn::testing_cli {

using test_support::Result;
using test_support::run_program;
using test_support::slurp;
namespace detail = test_support::detail;

const std::string kBinDir = SYMDYN_BIN_DIR;
const std::string kSymdyn = kBinDir + "/symdyn";
const std::string kOrbit = kBinDir + "/orbit";

/// A path in the test directory for this test process alone: ctest runs the tests side by
/// side, so two tests that used one name would read each other's files.
/// The files are removed when the process ends.
inline std::string scratch_path(const std::string& name) {
  struct Scratch {
    std::vector<std::string> paths;
    ~Scratch() {
      for (const std::string& p : paths) unlink(p.c_str());
    }
  };
  static Scratch scratch;
  scratch.paths.push_back(::testing::TempDir() + "symdyn_" + std::to_string(getpid()) + "_" + name);
  return scratch.paths.back();
}

/// Writes `text` to a fresh scratch file and answers its path.
inline std::string file_with(const std::string& name, const std::string& text) {
  const std::string path = scratch_path(name);
  std::ofstream(path) << text;
  return path;
}

/// The symdyn program with these arguments.
inline Result symdyn(const std::vector<std::string>& args, const std::string& input = "") {
  return run_program(kSymdyn, "symdyn", args, input);
}

/// A running symdyn command with its output thrown away; its standard input is `input` when
/// given. The caller waits for it.
inline pid_t start_symdyn(const std::vector<std::string>& args, int input = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (input >= 0) dup2(input, 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>("symdyn")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kSymdyn.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

/// A command line of symdyn and what it must answer: status, standard output, standard error.
struct CommandCase {
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

/// Runs every case and compares its answers byte for byte.
inline void expect_cases(const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    const Result r = symdyn(c.args);
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    EXPECT_EQ(r.status, c.status) << line << r.err;
    EXPECT_EQ(r.out, c.out) << line;
    EXPECT_EQ(r.err, c.err) << line;
  }
}

/// The semiautomaton text of the "k-th letter from the end is a" machine: k + 2 states, and
/// 2^(k+1) once determinized, so its DFA file is large.
inline std::string nth_from_end(int k) {
  std::string text = "SA\n" + std::to_string(k + 2) + " 2\n1 1 1\n1 2 1\n1 1 2\n";
  for (int q = 2; q <= k + 1; ++q) {
    text += std::to_string(q) + " 1 " + std::to_string(q + 1) + "\n";
    text += std::to_string(q) + " 2 " + std::to_string(q + 1) + "\n";
  }
  return text;
}

/// The symdyn program with its standard error on a terminal (a raw pseudo-terminal that the
/// test reads) and its standard output on a pipe: what a user watches while the results go
/// to a file.
inline Result symdyn_on_terminal(const std::vector<std::string>& args) {
  Result r;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return r;
  int out_pipe[2];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || pipe(out_pipe) != 0) {
    close(master);
    return r;
  }
  // The terminal side is opened before the fork, so it is never without an owner until the
  // program has ended.
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::vector<std::string> argv{"symdyn"};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(out_pipe[1], 1);
    dup2(slave, 2);
    for (int fd : {master, slave, nothing, out_pipe[0], out_pipe[1]}) close(fd);
    detail::exec_or_exit(kSymdyn, argv);
  }
  close(out_pipe[1]);
  close(slave);
  int out = out_pipe[0];
  int err = master;
  char buffer[65536];
  while (out >= 0 || err >= 0) {
    std::vector<pollfd> fds;
    if (out >= 0) fds.push_back({out, POLLIN, 0});
    if (err >= 0) fds.push_back({err, POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      const ssize_t got = read(p.fd, buffer, sizeof buffer);
      if (got > 0) {
        (p.fd == out ? r.out : r.err).append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      // End of output; a terminal whose other side is closed reads as an error (EIO).
      close(p.fd);
      (p.fd == out ? out : err) = -1;
    }
  }
  int wstatus = 0;
  if (pid > 0) waitpid(pid, &wstatus, 0);
  r.status = pid > 0 && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return r;
}

/// Runs every script with /bin/sh at the same time; the results in script order.
inline std::vector<Result> run_scripts(const std::vector<std::string>& scripts) {
  std::vector<detail::Child> children;
  for (const auto& s : scripts) children.push_back(detail::start("/bin/sh", {"sh", "-c", s}, ""));
  detail::finish(children);
  std::vector<Result> results;
  for (auto& c : children) results.push_back(c.result);
  return results;
}

}  // namespace symdyn::testing_cli
