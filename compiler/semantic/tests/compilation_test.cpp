// Compilations side by side: each Compilation object carries a whole run,
// so two of them -- with their phases interleaved on one thread, or on
// threads of their own -- give the listings and table files that separate
// runs give.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compile_fixture.h"
#include "front/compilation.h"

namespace {

std::string readExample(const std::string& name) {
  std::ifstream in(std::string(ZEL_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One source with its zeld setting, and what a separate run made of it.
struct Source {
  std::string text;
  bool zeld;
};

const std::vector<Source>& sources() {
  static const std::vector<Source> list = {
      {readExample("x509-certificates.asn"), false},
      {readExample("record-layout-zeld.asn"), true},
      {readExample("kerberos-tickets.asn"), false},
      {readExample("snmp-smi-and-messages.asn"), false},
      // Errors: an unresolved reference and a duplicate.
      {"A DEFINITIONS ::= BEGIN T ::= Missing U ::= INTEGER U ::= BOOLEAN END\n", false},
      // An over-long item ends the run after ZELC0417.
      {"B DEFINITIONS ::= BEGIN X ::= INTEGER " + std::string(300, 'y') + " END\n", false},
  };
  return list;
}

// A compilation of one source whose phases the test calls one by one.
class PhasedRun {
 public:
  explicit PhasedRun(const Source& source) : text_(source.text) {
    input_ = fmemopen(text_.data(), text_.size(), "r");
    c_.settings.zeld = source.zeld ? 1 : 0;
    c_.streams.input = input_;
    c_.streams.listing = listing_.file();
  }
  ~PhasedRun() { std::fclose(input_); }

  void reset() { resetRunState(c_); }
  void parse() { parseInput(c_); }
  void check() {
    if (c_.aborted()) return;
    int code = checkModules(c_);
    if (code > c_.counts.returnCode) c_.counts.returnCode = code;
  }
  void write() {
    if (c_.aborted() || c_.counts.returnCode > 3) return;
    writeTableFile(c_, table_.file());
  }
  void all() {
    reset();
    parse();
    check();
    write();
  }

  zeltest::Compiled result() {
    return zeltest::Compiled{listing_.text(), table_.text(), c_.counts.returnCode};
  }
  int abortCode() const { return c_.abortCode; }

 private:
  std::string text_;
  FILE* input_ = nullptr;
  zeltest::MemoryStream listing_, table_;
  Compilation c_;
};

// What a separate run, each in a compilation of its own, gives.
std::vector<zeltest::Compiled> separateRuns() {
  std::vector<zeltest::Compiled> out;
  for (const Source& s : sources()) out.push_back(zeltest::compileSource(s.text, s.zeld));
  return out;
}

void expectSame(const zeltest::Compiled& got, const zeltest::Compiled& want, size_t index) {
  SCOPED_TRACE(index);
  EXPECT_EQ(got.listing, want.listing);
  EXPECT_EQ(got.table, want.table);
  EXPECT_EQ(got.returnCode, want.returnCode);
}

}  // namespace

// The separate runs themselves: every example writes a table, the faulty
// sources write none, and the over-long item ends its run with exit code 4.
TEST(Compilations, SeparateRunsAreTheReference) {
  std::vector<zeltest::Compiled> want = separateRuns();
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(want[i].table, "") << i;
  EXPECT_EQ(want[4].returnCode, 4);
  EXPECT_NE(want[4].listing.find("ZELC0403"), std::string::npos);
  EXPECT_NE(want[4].listing.find("ZELC0401"), std::string::npos);
  EXPECT_EQ(want[5].table, "");
  EXPECT_NE(want[5].listing.find("ZELC0417"), std::string::npos);
  PhasedRun aborted(sources()[5]);
  aborted.all();
  EXPECT_EQ(aborted.abortCode(), 4);
}

// All compilations alive at once, each phase run over every one of them
// before the next phase starts, and in reverse order every other phase.
TEST(Compilations, InterleavedPhasesOnOneThread) {
  std::vector<zeltest::Compiled> want = separateRuns();
  std::vector<std::unique_ptr<PhasedRun>> runs;
  for (const Source& s : sources()) runs.push_back(std::make_unique<PhasedRun>(s));
  for (auto& r : runs) r->reset();
  for (auto& r : runs) r->parse();
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) (*it)->check();
  for (auto& r : runs) r->write();
  for (size_t i = 0; i < runs.size(); ++i) expectSame(runs[i]->result(), want[i], i);
}

// Each source compiled on a thread of its own, all at the same time, twice
// over, while the main thread compiles them in its own compilation.
TEST(Compilations, ConcurrentRunsOnThreads) {
  std::vector<zeltest::Compiled> want = separateRuns();
  const size_t n = sources().size();
  std::vector<zeltest::Compiled> got(2 * n);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < 2 * n; ++i)
    threads.emplace_back([&got, i, n] {
      PhasedRun run(sources()[i % n]);
      run.all();
      got[i] = run.result();
    });
  std::vector<zeltest::Compiled> again = separateRuns();
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < 2 * n; ++i) expectSame(got[i], want[i % n], i);
  for (size_t i = 0; i < n; ++i) expectSame(again[i], want[i], i);
}
