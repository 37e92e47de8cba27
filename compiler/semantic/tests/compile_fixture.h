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

// Compiles `source`; `zeld` turns on /ZELD, `warningLevel` is /W.
inline Compiled compileSource(const std::string& source, bool zeld = false, int warningLevel = 3) {
  Compiled out;
  std::string copy = source;
  FILE* input = fmemopen(copy.data(), copy.size(), "r");
  MemoryStream listing;
  resetSettings();
  compilerSettings().zeld = zeld ? 1 : 0;
  compilerSettings().warningLevel = warningLevel;
  compilerStreams().input = input;
  compilerStreams().listing = listing.file();
  resetRunState();
  parseInput();
  // A compilation ended early (an over-long item) runs no later phase.
  if (!currentCompilation().aborted()) raiseReturnCode(checkModules());
  if (returnCode() <= 3 && !currentCompilation().aborted()) {
    MemoryStream table;
    raiseReturnCode(writeTableFile(table.file()));
    out.table = table.text();
  }
  out.listing = listing.text();
  out.returnCode = returnCode();
  compilerStreams().input = nullptr;
  compilerStreams().listing = nullptr;
  std::fclose(input);
  return out;
}

}  // namespace zeltest
