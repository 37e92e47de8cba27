// zelasn1: the ASN.1 schema compiler. Runs the phases in order: command
// line and streams, option summary, parsing, semantic analysis, table file,
// listing trailer; the exit code is the highest message level reported.
#include <cstdio>
#include <new>

#include "front/compilation.h"
#include "front/diag.h"
#include "front/driver.h"
#include "front/settings.h"

// The front-door tests build this file with ZELC_FRONT_ONLY: the lexer then
// runs over the whole input in place of the parser, and the later phases
// are left out, so that those tests see the front door alone.
#ifndef ZELC_FRONT_ONLY
#include "grammar/parser.h"
#include "semantic/semantic.h"
#include "semantic/tablefile.h"
#define ZELC_HAVE_PARSER 1
#define ZELC_HAVE_SEMANTIC 1
#define ZELC_HAVE_TABLEFILE 1
#endif

namespace {

// One run over `comp`. A compilation ended early (an over-long item, a
// record the table writer cannot format) returns its exit code without the
// later phases and without the trailer.
int runCompiler(Compilation& comp, int argc, char** argv) {
  if (int code = handleInfoOption(argc - 1, argv + 1); code >= 0) return code;
  printBanner();
  if (parseOptions(comp, argc - 1, argv + 1) != 0) return 4;
  printOptionSummary(comp);
  resetRunState(comp);

  // Parsing: the lexer feeds the parser, whose actions build the syntax
  // tree; its own result is not used.
#ifdef ZELC_HAVE_PARSER
  (void)parseInput(comp);
#else
  lexWholeInput(comp);
#endif
  if (comp.aborted()) return comp.abortCode;

  // Semantic analysis over all modules in source order (builds the
  // fragments as it checks them).
#ifdef ZELC_HAVE_SEMANTIC
  raiseReturnCode(comp, checkModules(comp));
#endif

  // The table file, only when no error was reported and /T named a file.
#ifdef ZELC_HAVE_TABLEFILE
  if (returnCode(comp) <= 3 && comp.streams.table)
    raiseReturnCode(comp, writeTableFile(comp, comp.streams.table));
  if (comp.aborted()) return comp.abortCode;
#endif

  FILE* listing = comp.streams.listing ? comp.streams.listing : stdout;
  printListingTrailer(listing, warningCount(comp), errorCount(comp), returnCode(comp));
  return returnCode(comp);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Compilation compilation;
    int code = runCompiler(compilation, argc, argv);
    std::fflush(nullptr);
    return code;
  } catch (const std::bad_alloc&) {
    std::fputs("Memory exhausted\n", stderr);
    return 1;
  }
}
