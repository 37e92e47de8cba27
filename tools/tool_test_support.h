// Pieces of the tests that run the interactive tools (zelttool, zeltdats) as
// programs: a command run through the shell with its output collected, and
// the check of the banner their dialogues open with.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace zeltooltest {

// The banner's star line, without its newline, and the version line the
// title line ends with.
inline const std::string kStars(80, '*');
inline const std::string kVersionText = "Kodrex version 1.00 - 4172-309";

// The exit status a parent sees when a program ends with `result` (a
// library result handed on as the exit code).
constexpr int exitStatus(int result) { return result & 0xFF; }

struct CommandOutput {
    std::string out;
    int status;  // exit code, or -1000 - signal when killed
};

// Runs `command` through the shell and collects its standard output.
inline CommandOutput runCommand(const std::string& command) {
    FILE* p = popen(command.c_str(), "r");
    CommandOutput r{"", -1};
    if (p == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1000 - WTERMSIG(st);
    return r;
}

// Checks the banner at the start of `out`: a star line, the title line with
// the version line, "<program> Program invoked on " and the 24-character
// date, an empty line and a star line and an empty line. Returns the
// position after it (the size of `out` when it is not there).
inline size_t bannerEnd(const std::string& out, const std::string& program) {
    const std::string head = kStars + "\n";
    EXPECT_EQ(out.compare(0, head.size(), head), 0) << out;
    const size_t banner = out.find('\n', head.size());
    if (banner == std::string::npos) {
        ADD_FAILURE() << "no title line: " << out;
        return out.size();
    }
    EXPECT_NE(out.substr(head.size(), banner - head.size()).find(kVersionText), std::string::npos) << out;
    const std::string invoked = "\n" + program + " Program invoked on ";
    EXPECT_EQ(out.compare(banner + 1, invoked.size(), invoked), 0) << out;
    const size_t date = banner + 1 + invoked.size();
    const size_t dateEnd = out.find('\n', date);
    EXPECT_EQ(dateEnd - date, 24u) << out;
    const std::string tail = "\n\n" + kStars + "\n\n";
    EXPECT_EQ(out.compare(dateEnd, tail.size(), tail), 0) << out;
    return dateEnd == std::string::npos ? out.size() : std::min(out.size(), dateEnd + tail.size());
}

}  // namespace zeltooltest
