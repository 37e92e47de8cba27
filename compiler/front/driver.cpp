// Command line, streams, banner and option summary of zelasn1.
#include "front/driver.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/constants.h"
#include "common/infooption.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "front/tree.h"

namespace {

// This is a function of its own so that handleInfoOption() can pass it on as a callback, without
// the blank line that printBanner() puts in front.
void printBannerLine() { std::printf("ZELASN1 ASN.1 schema compiler, %s\n", zel::kVersionLine); }

}  // namespace

void printBanner() {
  std::fputs("\n", stdout);
  printBannerLine();
}

int handleInfoOption(int argc, char** argv) { return zel::infoOption(argc, argv, printUsage, printBannerLine); }

void printUsage() {
  static const char* const lines[] = {
      "\n Syntax:\n\tZELASN1 [options]\n\n Options:\n",
      "\tfn\twhere fn is a path/filename for input ASN.1 file\n",
      "\t/Efn\twhere fn is a path/filename for errors\n",
      "\t\tdefault is to the console (stdout)\n",
      "\t/Tfn\twhere fn is a path/filename for table file output\n",
      "\t\tdefault is no output\n",
      "\t/Dfn\twhere fn is a path/filename for debugging output\n",
      "\t/Wn \twhere n is the minimum warning message level\n",
      "\t\tdefault is 3\n",
      "\t/SCRIPT\tto allow the source to have script symbols\n",
      "\t/NOSCRIPT\tto disallow the source from having script symbols\n",
      "\t\tdefault is NOSCRIPT\n",
      "\t/ZELD\tto compile ZELD extensions\n",
      "\t/NOZELD\tto disallow ZELD extensions\n",
      "\t\tdefault is NOZELD\n",
      "\n",
      "Note: the input file is NOT preceded with '-' or '/'\n",
      "Note: other options may be preceded with '-' instead of '/'\n",
      "Note: options are in any order; later options override earlier ones\n",
  };
  for (const char* line : lines) std::fputs(line, stdout);
}

namespace {

// Decimal integer with leading blanks and an optional sign; text that is
// not a number reads as 0 (out-of-range values saturate).
long readLevel(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  return value;
}

void upcaseInPlace(char* text) {
  // The cast is needed because toupper() is undefined for negative values, which a plain char
  // above 127 can have. The caller's argv string itself is changed, so a rejected "/scripts" is
  // reported as "/SCRIPTS".
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

bool unknownArgument(const char* arg) {
  std::printf("Argument %s is unknown\n", arg);
  // The constant false lets parseOption() report the argument and stop processing in a single
  // return statement.
  return false;
}

// One option argument (starting with '/' or '-'); false ends processing.
bool parseOption(Compilation& comp, char* arg) {
  CompilerSettings& s = comp.settings;
  // For a lone "-" or "/" this reads the terminator, which falls through to the default case and
  // is reported as unknown.
  int letter = std::toupper(static_cast<unsigned char>(arg[1]));
  switch (letter) {
    case '?':
      printUsage();
      return false;
    case 'D':
      s.debugRequested = true;
      // A bare "/D" asks for debug output but keeps a path given by an earlier "/Dfn". With no
      // earlier path, parseOptions() sends the output to the console.
      if (arg[2]) s.debugPath = arg + 2;
      return true;
    case 'E':
      // A bare "/E" stores an empty path, which parseOptions() reads as the console, so it cancels
      // an earlier "/Efn". "/T" works the same way and goes back to no table.
      s.listingPath = arg + 2;
      return true;
    case 'T':
      s.tablePath = arg + 2;
      return true;
    case 'W': {
      // "/W" and "/Wx" both read as 0 and so take the fallback to 3 below. The fallback is not an
      // error, and option processing goes on.
      long level = readLevel(arg + 2);
      if (level < 1 || level > 4) {
        std::fputs("/W parameter must be between 1 and 4, defaulting to 3\n", stdout);
        level = 3;
      }
      s.warningLevel = static_cast<int>(level);
      return true;
    }
    case 'S':
      upcaseInPlace(arg);
      // The first letter only selects the case, and the whole word must match: "/script" is
      // accepted, "/S" is not.
      if (std::strcmp(arg + 1, "SCRIPT") != 0) return unknownArgument(arg);
      s.scriptSymbols = true;
      return true;
    case 'N':
      upcaseInPlace(arg);
      if (std::strcmp(arg + 1, "NOSCRIPT") == 0) {
        s.scriptSymbols = false;
        return true;
      }
      if (std::strcmp(arg + 1, "NOZELD") == 0) {
        s.zeld = 0;
        return true;
      }
      return unknownArgument(arg);
    case 'Z':
      upcaseInPlace(arg);
      if (std::strcmp(arg + 1, "ZELD") != 0) return unknownArgument(arg);
      s.zeld = 1;
      return true;
    default:
      return unknownArgument(arg);
  }
}

}  // namespace

// The loop starts at index 0, so the caller must pass the arguments without the program name,
// which would otherwise be taken as the input file. A bad option returns -1 before any stream is
// opened.
int parseOptions(Compilation& comp, int argc, char** argv) {
  CompilerSettings& s = comp.settings;
  CompilerStreams& streams = comp.streams;
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    char* arg = argv[i];
    // Only the first "--" is a separator; a second one is taken as an input path.
    if (!optionsEnded && std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    // An absolute path such as "/tmp/a.asn" starts with '/' and would be parsed as an option, so
    // it has to follow "--".
    if (optionsEnded || (arg[0] != '?' && arg[0] != '/' && arg[0] != '-')) {
      // The later input wins; the user hears that the earlier one is unread.
      if (!s.inputPath.empty())
        std::fprintf(stderr, "zelasn1: warning: two input files given; \"%s\" is not read, \"%s\" is\n",
                     s.inputPath.c_str(), arg);
      s.inputPath = arg;
      continue;
    }
    if (arg[0] == '?') {
      printUsage();
      return -1;
    }
    if (!parseOption(comp, arg)) return -1;
  }
  // The options set only 0 or 1, so a 2 found here was there before they were read. It becomes 0,
  // which leaves two states for the rest of the run.
  if (s.zeld == 2) s.zeld = 0;

  int result = 0;
  if (s.inputPath.empty()) {
    streams.input = stdin;
    s.shownInput = "standard input";
  } else {
    streams.input = std::fopen(s.inputPath.c_str(), "r");
    s.shownInput = s.inputPath;
    if (!streams.input) {
      std::printf("\n Unable to open input file \"%s\"\n", s.inputPath.c_str());
      // A failed open is only noted, and the remaining streams are still tried, so one run reports
      // every file that cannot be opened.
      result = -1;
    }
  }
  if (s.listingPath.empty()) {
    streams.listing = stdout;
    s.shownListing = "standard output";
  } else {
    streams.listing = std::fopen(s.listingPath.c_str(), "w");
    s.shownListing = s.listingPath;
    if (!streams.listing) {
      std::printf("Error opening error output file, '%s'\n", s.listingPath.c_str());
      result = -1;
    }
  }
  if (s.tablePath.empty()) {
    // Null means that no table was asked for, unlike the listing, which falls back to the console.
    streams.table = nullptr;
    s.shownTable = "none";
  } else {
    streams.table = std::fopen(s.tablePath.c_str(), "w");
    s.shownTable = s.tablePath;
    if (!streams.table) {
      std::printf("Error opening table output file, '%s', file\n", s.tablePath.c_str());
      result = -1;
    }
  }
  if (s.debugRequested) {
    if (s.debugPath.empty()) {
      streams.debug = stdout;
      s.shownDebug = "standard output";
    } else {
      streams.debug = std::fopen(s.debugPath.c_str(), "w");
      s.shownDebug = s.debugPath;
      if (!streams.debug) {
        std::printf("Error opening debug output file, '%s', file\n", s.debugPath.c_str());
        result = -1;
      }
    }
  }
  return result;
}

void printOptionSummary(Compilation& comp, const char* dateText) {
  const CompilerSettings& s = comp.settings;
  FILE* out = comp.streams.listing ? comp.streams.listing : stdout;
  std::string date;
  // A caller that supplies the date gets a summary that does not depend on the clock.
  if (dateText) {
    date = dateText;
  } else {
    std::time_t now = std::time(nullptr);
    char buffer[64];
    std::tm local{};
    localtime_r(&now, &local);
    // The format ends in a newline and the line printed below adds another, so a generated date is
    // followed by an extra blank line. A date passed in is printed as given.
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y\n", &local);
    date = buffer;
  }
  std::fprintf(out, "\nCompiling %s on %s\n", s.shownInput.c_str(), date.c_str());
  std::fputs("\nOptions:\n", out);
  std::fprintf(out, "          table: %s\n", s.shownTable.c_str());
  std::fprintf(out, "          error: %s\n", s.shownListing.c_str());
  std::fprintf(out, "  warning level: %d\n", s.warningLevel);
  std::fprintf(out, " script control: %s\n", s.scriptSymbols ? "script" : "noscript");
  std::fprintf(out, " ZELD extension: %s\n\n", s.zeld == 1 ? "ZELD" : "NOZELD");
  // The table header closes the summary, so this function must run before the first message is
  // reported for the rows to appear beneath it.
  printListingHeader(out);
}

void resetRunState(Compilation& comp) {
  // This drops every part, including the lexer's, so it has to precede lexerReset(). The input
  // stream must already be set, which parseOptions() does.
  comp.resetRunState();
  lexerReset(comp, comp.streams.input, comp.settings.scriptSymbols);
}

void lexWholeInput(Compilation& comp) {
  newGlobalModule(comp);
  // The tokens are discarded, so this runs the lexer without the parser. Nothing here tests
  // aborted(), so the loop ends only when nextToken() delivers TK_EOF.
  while (nextToken(comp) != TK_EOF) {
  }
}
