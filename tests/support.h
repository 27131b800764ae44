// Helpers shared by the tests of every folder: values built and printed, machines, files,
// and built programs run with their output and exit status captured.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <symdyn/atom.h>
#include <symdyn/ca.h>
#include <symdyn/dfa.h>
#include <symdyn/intset.h>
#include <symdyn/uvector.h>

namespace symdyn::test_support {

/// A rule of `width` cells over `k` states with every table entry drawn from `rng` in turn.
inline mpz_class random_rule(std::mt19937_64& rng, uint32_t width, uint32_t k) {
  uvector digits(power(static_cast<int32_t>(k), static_cast<int32_t>(width)));
  for (auto& d : digits) d = static_cast<int32_t>(rng() % k);
  mpz_class rule;
  from_digits(digits, rule, static_cast<int32_t>(k));
  return rule;
}

/// `n` cells over `k` states, each drawn from `rng` in turn.
inline uvector random_cells(std::mt19937_64& rng, std::size_t n, uint32_t k) {
  uvector cells(n);
  for (auto& c : cells) c = static_cast<int32_t>(rng() % k);
  return cells;
}

/// The printed form of a value.
inline std::string printed(const UList& x) {
  return printed_form(x);
}

/// The proper list of the given values.
inline UList list(std::initializer_list<UList> items) {
  UList out;
  for (auto it = items.end(); it != items.begin();) out = cons(*--it, std::move(out));
  return out;
}

/// The list of the given ints.
inline UList ints(std::initializer_list<int32_t> xs) {
  UList out;
  for (auto it = std::rbegin(xs); it != std::rend(xs); ++it) out = cons(UList(*it), out);
  return out;
}

/// A set of the given capacity holding `members`, inserted in order.
inline IntSet set_of(int32_t capacity, std::initializer_list<int32_t> members) {
  IntSet s(capacity);
  for (int32_t m : members) s.insert(m);
  return s;
}

/// A DFA from its letter-major matrix, initial state and final states (inserted in order).
inline DFA make_dfa(int32_t n, int32_t k, const uvector& trmat, int32_t initial,
                    const uvector& finals) {
  DFA D(n, k);
  D.trmat = trmat;
  D.initial = initial;
  for (const int32_t f : finals) D.finst.insert(f);
  return D;
}

/// The lines of a text, without their ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> rows;
  std::string row;
  std::istringstream in(text);
  while (std::getline(in, row)) rows.push_back(row);
  return rows;
}

/// The whole content of a file.
inline std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// A fresh directory per test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "symdyn-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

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

}  // namespace symdyn::test_support
