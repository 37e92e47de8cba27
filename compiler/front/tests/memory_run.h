// A fresh run of the front door over an in-memory input, with the listing
// captured in memory: the lexer, tree and grammar tests and the parse
// benchmark start their runs through it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "front/tree.h"

struct RunOptions {
  bool script = false;  // /SCRIPT
  bool zeld = false;    // /ZELD
  int warningLevel = 3;
};

// Settings of `options`, `input` and `listing` as the streams of `comp`,
// the lexer at the start of `input` with nothing pushed back, an empty tree
// and counts 0.
inline void startRun(Compilation& comp, FILE* input, FILE* listing, RunOptions options) {
  resetSettings(comp);
  comp.settings.warningLevel = options.warningLevel;
  comp.settings.scriptSymbols = options.script;
  comp.settings.zeld = options.zeld ? 1 : 0;
  comp.streams.input = input;
  comp.streams.listing = listing;
  lexerReset(comp, input, options.script);
  resetTree(comp);
  resetDiagnostics(comp);
}

// Owns the compilation, the input (a copy of `input`; an empty file when
// `input` is empty) and the listing stream for the object's lifetime.
class MemoryRun {
 public:
  MemoryRun(const std::string& input, RunOptions options) : input_(input) {
    in_ = input_.empty() ? std::tmpfile() : fmemopen(input_.data(), input_.size(), "r");
    listing_ = open_memstream(&buffer_, &size_);
    startRun(comp, in_, listing_, options);
  }
  ~MemoryRun() {
    comp.streams.listing = nullptr;
    comp.streams.input = nullptr;
    lexerReset(comp, nullptr, false);
    if (in_) std::fclose(in_);
    if (listing_) std::fclose(listing_);
    std::free(buffer_);
  }
  MemoryRun(const MemoryRun&) = delete;
  MemoryRun& operator=(const MemoryRun&) = delete;

  // The compilation the run works on.
  Compilation comp;

  // Everything written to the listing so far.
  std::string listing() {
    std::fflush(listing_);
    return std::string(buffer_ ? buffer_ : "", size_);
  }

 private:
  std::string input_;
  FILE* in_ = nullptr;
  FILE* listing_ = nullptr;
  char* buffer_ = nullptr;
  size_t size_ = 0;
};
