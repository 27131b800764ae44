// Runs built programs from the tests: one at a time with optional standard input, or several
// shell scripts side by side, capturing output and exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace symdyn::testing_cli {

const std::string kBinDir = SYMDYN_BIN_DIR;
const std::string kSymdyn = kBinDir + "/symdyn";
const std::string kOrbit = kBinDir + "/orbit";

struct Result {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

namespace detail {

// In a forked child: runs `path` with `argv`, or ends the child with status 127.
[[noreturn]] inline void exec_or_exit(const std::string& path,
                                      const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(path.c_str(), args.data());
  _exit(127);
}

struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
  std::string input;
  std::size_t written = 0;
  Result result;
};

inline Child start(const std::string& path, const std::vector<std::string>& argv,
                   const std::string& input) {
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  Child c;
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    exec_or_exit(path, argv);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  c.in = in_pipe[1];
  c.out = out_pipe[0];
  c.err = err_pipe[0];
  c.input = input;
  fcntl(c.in, F_SETFL, O_NONBLOCK);
  if (c.input.empty()) {
    close(c.in);
    c.in = -1;
  }
  return c;
}

// Feeds every child's input and drains its output until all of them have finished.
inline void finish(std::vector<Child>& children) {
  char buffer[65536];
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::pair<Child*, int>> owners;  // which child, 0 in / 1 out / 2 err
    for (auto& c : children) {
      if (c.in >= 0) {
        fds.push_back({c.in, POLLOUT, 0});
        owners.push_back({&c, 0});
      }
      if (c.out >= 0) {
        fds.push_back({c.out, POLLIN, 0});
        owners.push_back({&c, 1});
      }
      if (c.err >= 0) {
        fds.push_back({c.err, POLLIN, 0});
        owners.push_back({&c, 2});
      }
    }
    if (fds.empty()) break;
    if (poll(fds.data(), fds.size(), -1) < 0) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Child& c = *owners[i].first;
      if (owners[i].second == 0) {
        const ssize_t put = write(c.in, c.input.data() + c.written, c.input.size() - c.written);
        if (put > 0) c.written += static_cast<std::size_t>(put);
        if (put < 0 || c.written == c.input.size()) {
          close(c.in);
          c.in = -1;
        }
        continue;
      }
      int& fd = owners[i].second == 1 ? c.out : c.err;
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        (owners[i].second == 1 ? c.result.out : c.result.err)
            .append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fd);
        fd = -1;
      }
    }
  }
  for (auto& c : children) {
    int wstatus = 0;
    if (c.pid > 0) waitpid(c.pid, &wstatus, 0);
    c.result.status = c.pid > 0 && WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
}

}  // namespace detail

/// Runs `path` with argv[0] `name` and the given arguments, feeding `input` on stdin.
inline Result run_program(const std::string& path, const std::string& name,
                          const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<std::string> argv{name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<detail::Child> children;
  children.push_back(detail::start(path, argv, input));
  detail::finish(children);
  return children[0].result;
}

/// The symdyn program with these arguments.
inline Result symdyn(const std::vector<std::string>& args, const std::string& input = "") {
  return run_program(kSymdyn, "symdyn", args, input);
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
