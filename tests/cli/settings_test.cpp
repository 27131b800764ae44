// What the commands refuse before any work: a memory setting that is no size, and options
// that the synopses make exclusive.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_cli.h"

namespace symdyn::testing_cli {
namespace {

TEST(MemorySetting, AValueThatIsNoSizeEndsTheRunBeforeAnyWork) {
  const std::vector<std::string> bad = {"abc", "0", "", "1x", "-5", "2.5.1G"};
  std::vector<std::string> scripts;
  for (const std::string& v : bad) {
    scripts.push_back("SYMDYN_MAX_MEMORY='" + v + "' exec " + kSymdyn + " classify 110");
    scripts.push_back("SYMDYN_MAX_MEMORY='" + v + "' exec " + kSymdyn +
                      " --max-memory 1G sweep --rules 1 --lengths 5");
    scripts.push_back("SYMDYN_MAX_MEMORY='" + v + "' exec " + kOrbit + " 110 10");
  }
  // Sizes run as before.
  for (const char* v : {"64M", "1G", "1.5G", "100000000"})
    scripts.push_back(std::string("SYMDYN_MAX_MEMORY='") + v + "' exec " + kSymdyn +
                      " classify 110");
  const std::vector<Result> results = run_scripts(scripts);
  for (size_t i = 0; i < bad.size(); ++i) {
    const std::string line = "error: SYMDYN_MAX_MEMORY: not a size: '" + bad[i] +
                             "' (expected a size such as 512M or 2G)\n";
    for (size_t j = 0; j < 3; ++j) {
      const Result& r = results[3 * i + j];
      EXPECT_EQ(r.status, j == 2 ? 1 : 2) << bad[i] << " " << j;  // the orbit tool's status is 1
      EXPECT_EQ(r.err, line) << bad[i] << " " << j;
      EXPECT_EQ(r.out, "") << bad[i] << " " << j;
    }
  }
  for (size_t i = 3 * bad.size(); i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << results[i].err;
    EXPECT_EQ(results[i].out, "110,0,0\n");
  }
}

// The synopsis of a command: the usage line of its help and the lines that continue it.
std::string synopsis_of(const std::string& command) {
  const Result help = symdyn({command, "--help"});
  std::istringstream in(help.out);
  std::string line;
  std::string text;
  while (std::getline(in, line) && !line.empty()) text += line + "\n";
  return text.substr(std::string("usage: symdyn ").size());
}

// The groups "[A | B]" or "(A | B)" of a synopsis as lists of alternatives, each the list of
// its option words with "=1" appended to those the synopsis shows with a value.
std::vector<std::vector<std::vector<std::string>>> alternatives(const std::string& s) {
  std::vector<std::vector<std::vector<std::string>>> groups;
  std::vector<size_t> starts;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '[' || s[i] == '(') starts.push_back(i + 1);
    if ((s[i] != ']' && s[i] != ')') || starts.empty()) continue;
    const std::string inner = s.substr(starts.back(), i - starts.back());
    starts.pop_back();
    // Split at the bars of this level only.
    std::vector<std::string> parts(1);
    int depth = 0;
    for (size_t j = 0; j < inner.size(); ++j) {
      const char c = inner[j];
      depth += (c == '[' || c == '(') - (c == ']' || c == ')');
      if (depth == 0 && inner.compare(j, 3, " | ") == 0) {
        parts.emplace_back();
        j += 2;
      } else {
        parts.back() += c;
      }
    }
    if (parts.size() < 2) continue;
    std::vector<std::vector<std::string>> group;
    for (const std::string& part : parts) {
      // The words of the alternative: an option, and after it a metavariable in capitals.
      std::vector<std::string> words;
      std::string word;
      for (char c : part + " ") {
        if (c == ' ' || c == '\n' || c == '[' || c == ']' || c == '(' || c == ')') {
          if (!word.empty()) words.push_back(word);
          word.clear();
        } else {
          word += c;
        }
      }
      std::vector<std::string> names;
      for (size_t w = 0; w < words.size(); ++w) {
        if (words[w].size() < 2 || words[w][0] != '-') continue;
        const bool valued =
            w + 1 < words.size() && std::isupper(static_cast<unsigned char>(words[w + 1][0]));
        names.push_back(words[w] + (valued ? "=1" : ""));
      }
      group.push_back(names);
    }
    groups.push_back(group);
  }
  return groups;
}

TEST(ExclusiveOptions, EveryPairThatASynopsisMakesExclusiveIsRefused) {
  const Result help = symdyn({"--help"});
  // The command list: lines "  NAME  summary" between "commands:" and the next blank line.
  std::vector<std::string> commands;
  std::istringstream in(help.out);
  bool listing = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "commands:") {
      listing = true;
    } else if (line.empty()) {
      listing = false;
    } else if (listing && line.compare(0, 2, "  ") == 0) {
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  ASSERT_GE(commands.size(), 13u);
  int pairs = 0;
  bool sync_seen = false;
  for (const std::string& command : commands) {
    for (const auto& group : alternatives(synopsis_of(command))) {
      for (size_t i = 0; i < group.size(); ++i) {
        for (size_t j = i + 1; j < group.size(); ++j) {
          for (const std::string& a : group[i]) {
            for (const std::string& b : group[j]) {
              const Result r = symdyn({command, a, b});
              const std::string name_a = a.substr(0, a.find('='));
              const std::string name_b = b.substr(0, b.find('='));
              EXPECT_EQ(r.status, 2) << command << " " << a << " " << b;
              EXPECT_NE(
                  r.err.find("options '" + name_a + "' and '" + name_b + "' exclude each other"),
                  std::string::npos)
                  << command << " " << a << " " << b << ": " << r.err;
              ++pairs;
              sync_seen |= command == "sync" && name_a == "--exact" && name_b == "--shortest";
            }
          }
        }
      }
    }
  }
  EXPECT_TRUE(sync_seen);
  EXPECT_GE(pairs, 1);
  // One of the two alone is no such error.
  const std::string machine = file_with("sync.sa", "SA 2 1 1 1 1 2 1 1\n");
  const Result alone = symdyn({"sync", machine, "--shortest"});
  EXPECT_EQ(alone.status, 0) << alone.err;
}

}  // namespace
}  // namespace symdyn::testing_cli
