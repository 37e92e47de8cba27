// In-process compilation of an ASN.1 source text for the tests and the
// benchmark of the semantic pass: the same phases as zelasn1 (parse, the
// semantic pass, the table file when no error was reported), with the
// listing and the table file captured in memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "front/compilation.h"
#include "front/diag.h"
#include "front/driver.h"
#include "grammar/parser.h"
#include "front/settings.h"
#include "front/tree.h"
#include "semantic/semantic.h"
#include "semantic/tablefile.h"

namespace zeltest {

struct Compiled {
  std::string listing;  // message lines only
  std::string table;    // empty when no table file was written
  int returnCode = 0;
};

// Captures what is written to a FILE* in a string.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&data_, &size_)) {}
  ~MemoryStream() {
    if (file_) std::fclose(file_);
    std::free(data_);
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;
  FILE* file() const { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(data_ ? data_ : "", size_);
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  FILE* file_;
};

// Compiles `source` in `comp`, which keeps the tree and the indexes for
// the caller to inspect; `zeld` turns on /ZELD, `warningLevel` is /W.
inline Compiled compileSource(Compilation& comp, const std::string& source, bool zeld = false,
                              int warningLevel = 3) {
  Compiled out;
  std::string copy = source;
  FILE* input = fmemopen(copy.data(), copy.size(), "r");
  MemoryStream listing;
  resetSettings(comp);
  comp.settings.zeld = zeld ? 1 : 0;
  comp.settings.warningLevel = warningLevel;
  comp.streams.input = input;
  comp.streams.listing = listing.file();
  resetRunState(comp);
  parseInput(comp);
  // A compilation ended early (an over-long item) runs no later phase.
  if (!comp.aborted()) raiseReturnCode(comp, checkModules(comp));
  if (returnCode(comp) <= 3 && !comp.aborted()) {
    MemoryStream table;
    raiseReturnCode(comp, writeTableFile(comp, table.file()));
    out.table = table.text();
  }
  out.listing = listing.text();
  out.returnCode = returnCode(comp);
  comp.streams.input = nullptr;
  comp.streams.listing = nullptr;
  std::fclose(input);
  return out;
}

// The same in a compilation of its own.
inline Compiled compileSource(const std::string& source, bool zeld = false, int warningLevel = 3) {
  Compilation comp;
  return compileSource(comp, source, zeld, warningLevel);
}

}  // namespace zeltest
