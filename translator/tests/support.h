// Helpers of the zeltable tests: running the program in a scratch directory
// and running translate() on in-memory streams.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "translator.h"

namespace zt {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A fresh scratch directory per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/zeltable-test-XXXXXX";
        char* d = mkdtemp(tmpl);
        path_ = d != nullptr ? d : "/tmp";
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RunResult {
    int rc = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// Runs the zeltable program in dir with args; stdinFile (relative to dir)
// becomes standard input when given.
inline RunResult runProgram(const std::filesystem::path& dir, const std::vector<std::string>& args,
                            const std::string& stdinFile = "") {
    std::string cmd = "cd " + shellQuote(dir.string()) + " && " + shellQuote(ZELTABLE_EXE);
    for (const std::string& a : args) cmd += " " + shellQuote(a);
    cmd += stdinFile.empty() ? " </dev/null" : " <" + shellQuote(stdinFile);
    cmd += " >.stdout 2>.stderr";
    RunResult r;
    int status = std::system(cmd.c_str());
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(dir / ".stdout");
    r.err = readFile(dir / ".stderr");
    return r;
}

// An in-memory output stream.
class MemStream {
public:
    MemStream() : f_(open_memstream(&buf_, &len_)) {}
    ~MemStream() {
        if (f_ != nullptr) std::fclose(f_);
        std::free(buf_);
    }
    FILE* file() const { return f_; }
    std::string text() {
        std::fflush(f_);
        return std::string(buf_, len_);
    }

private:
    char* buf_ = nullptr;
    size_t len_ = 0;
    FILE* f_;
};

// translate() over in-memory streams, all outputs switched on.
struct Translation {
    int result = -1;
    std::string err, dat, c, h, test;
};
inline Translation translateText(const std::string& table) {
    MemStream err, dat, c, h, test;
    zel::table::Streams s{err.file(), dat.file(), c.file(), h.file(), test.file()};
    Translation t;
    t.result = zel::table::translate(table, s);
    t.err = err.text();
    t.dat = dat.text();
    t.c = c.text();
    t.h = h.text();
    t.test = test.text();
    return t;
}

// Replaces the date of the "Translating <table> on <date>" line by "<date>".
inline std::string maskDate(std::string text) {
    size_t at = text.rfind("Translating ", 0) == 0 ? 0 : text.find("\nTranslating ");
    if (at == std::string::npos) return text;
    size_t eol = text.find('\n', at + 1);
    size_t on = text.rfind(" on ", eol);
    if (eol == std::string::npos || on == std::string::npos || on < at) return text;
    text.replace(on + 4, eol - on - 4, "<date>");
    return text;
}

inline const char* kVersionLine = "Kodrex version 1.00 - 4172-309\n";

}  // namespace zt
