// Message catalogue, reporting and listing pieces.
#include "front/diag.h"

#include <cstdio>
#include <cstdlib>

#include "front/compilation.h"
#include "front/lexer.h"
#include "front/settings.h"

// The catalogue, in its fixed order. Each text is the number, one blank, the
// message and a newline.
constexpr Message messageCatalogue[kCatalogueSize] = {
    {4, "ZELC0401 " "\"%s\" has a duplicate definition at line %s, column %s" "\n"},
    {4, "ZELC0402 " "Internal error: %s %s %s" "\n"},
    {4, "ZELC0403 " "%s \"%s\" referenced but not defined in module \"%s\"" "\n"},
    {4, "ZELC0404 " "Value range subtype not legal for parent type" "\n"},
    {4, "ZELC0405 " "Size constraint subtype not legal for parent type" "\n"},
    {4, "ZELC0406 " "ANY DEFINED BY reference \"%s\" is undefined" "\n"},
    {4, "ZELC0407 " "Component \"%s\" referenced by ANY DEFINED BY must not be OPTIONAL" "\n"},
    {4, "ZELC0408 " "Component \"%s\" referenced by ANY DEFINED BY must be a subtype of INTEGER or OBJECT IDENTIFIER" "\n"},
    {4, "ZELC0409 " "ANY DEFINED BY may only be used in a SEQUENCE or SET" "\n"},
    {4, "ZELC0410 " "Illegal ANY DEFINED BY syntax" "\n"},
    {4, "ZELC0411 " "Expected '-' or a digit" "\n"},
    {4, "ZELC0412 " "Identifier must not end in a dash - ignored" "\n"},
    {4, "ZELC0413 " "Expected '%s' for an assignment item, \"::=\"" "\n"},
    {4, "ZELC0414 " "Expected '0' or '1' in binary string item" "\n"},
    {4, "ZELC0415 " "Expected hexadecimal digit in string item" "\n"},
    {4, "ZELC0416 " "Expected 'B' or 'H'" "\n"},
    {4, "ZELC0417 " "Too many characters in item, aborting compilation" "\n"},
    {4, "ZELC0418 " "Skipping unrecognized character '%s'" "\n"},
    {4, "ZELC0419 " "\"%s\" is a recursive %s definition" "\n"},
    {4, "ZELC0420 " "Script symbol \"%s\" is not recognized" "\n"},
    {4, "ZELC0421 " "Expected \"STRING\" following \"%s\"" "\n"},
    {4, "ZELC0422 " "Illegal module definition" "\n"},
    {4, "ZELC0423 " "Illegal %s symbol list, skipping to ';'" "\n"},
    {4, "ZELC0424 " "Expected an assignment" "\n"},
    {4, "ZELC0425 " "\"%s\" is an illegal %s assignment" "\n"},
    {4, "ZELC0426 " "Illegal %s named number list" "\n"},
    {4, "ZELC0427 " "\"%s\" is an illegal named number" "\n"},
    {4, "ZELC0428 " "\"%s\" must begin with a lowercase letter" "\n"},
    {4, "ZELC0429 " "Illegal named bit list" "\n"},
    {4, "ZELC0430 " "Named bit value must be greater than or equal to zero" "\n"},
    {4, "ZELC0431 " "\"%s\" illegal named bit" "\n"},
    {4, "ZELC0432 " "Illegal element after comma" "\n"},
    {4, "ZELC0433 " "Numeric REAL value base must be 2 or 10" "\n"},
    {4, "ZELC0434 " "Illegal subtype specification" "\n"},
    {4, "ZELC0435 " "Expected a '-' to terminate syntactic extension" "\n"},
    {4, "ZELC0436 " "Illegal ANY_TABLE_REF" "\n"},
    {4, "ZELC0437 " "ANY_TABLE_REF, \"%s\", does not refer to an ANY_TABLE" "\n"},
    {4, "ZELC0438 " "\"%s\" is an illegal ANY_TABLE assignment" "\n"},
    {4, "ZELC0439 " "Illegal tag" "\n"},
    {4, "ZELC0440 " "OBJECT IDENTIFIER value component \"%s\" is not defined" "\n"},
    {4, "ZELC0441 " "OBJECT IDENTIFIER value conversion error -- compiler limitation" "\n"},
    {4, "ZELC0442 " "OBJECT IDENTIFIER value reference \"%s\" is invalid" "\n"},
    {4, "ZELC0443 " "Incompatible value for the associated type at line %s, column %s" "\n"},
    {4, "ZELC0444 " "Implicitly tagging a CHOICE or ANY is illegal" "\n"},
    {4, "ZELC0445 " "\"%s\" is defined as a type, but it has an incompatible reference" "\n"},
    {4, "ZELC0446 " "\"%s\" is already used in line %s, column %s" "\n"},
    {4, "ZELC0447 " "The type referenced in the SelectionType is not a CHOICE" "\n"},
    {4, "ZELC0448 " "CHOICE alternative \"%s\" is not found" "\n"},
    {4, "ZELC0449 " "This tag must be distinct from the tag at line %s, column %s" "\n"},
    {4, "ZELC0450 " "ANY cannot be used where distinct tags are necessary" "\n"},
    {4, "ZELC0451 " "Recursive CHOICE reference is illegal" "\n"},
    {4, "ZELC0452 " "%s" "\n"},
    {4, "ZELC0453 " "This alternative is not found in the CHOICE type at line %s, column %s" "\n"},
    {4, "ZELC0454 " "Missing or illegal tag before \"%s\"" "\n"},
    {4, "ZELC0455 " "This defined value for the named %s must refer to a number" "\n"},
    {4, "ZELC0456 " "Named %s \"%s\" has the same value as \"%s\"" "\n"},
    {4, "ZELC0457 " "Imported symbol \"%s\" must be exported from module \"%s\"" "\n"},
    {4, "ZELC0458 " "Illegal assigned object identifier reference for module \"%s\"" "\n"},
    {4, "ZELC0459 " "Illegal numeric real value - extra component(s)" "\n"},
    {4, "ZELC0460 " "Illegal numeric real value - missing exponent" "\n"},
    {4, "ZELC0461 " "Illegal numeric real value - missing base" "\n"},
    {4, "ZELC0462 " "Illegal numeric real value - missing mantissa" "\n"},
    {4, "ZELC0463 " "Illegal numeric real value - the mantissa must be a signed number" "\n"},
    {4, "ZELC0464 " "Illegal numeric real value - the exponent must be a signed number" "\n"},
    {4, "ZELC0465 " "The EXPORT clause must precede the IMPORTS clause" "\n"},
    {4, "ZELC0466 " "Only one %s clause is allowed per module " "\n"},
    {4, "ZELC0467 " "\"%s\" Type not valid for Vortan Zoned Element Layout Definitions Encoding" "\n"},
    {4, "ZELC0468 " "\"%s\" Illegal Tag Class for Vortan Zoned Element Layout Definitions Encoding" "\n"},
    {4, "ZELC0469 " "'%s' Illegal Value for Vortan Zoned Element Layout Definitions Encoding" "\n"},
    {4, "ZELC0470 " "Illegal ZEL variable IDENTIFIER length: min '1', max '4'" "\n"},
    {4, "ZELC0471 " "Illegal ZELUNIQUE value length, maximum length is '4'" "\n"},
    {4, "ZELC0472 " "Illegal segment length: min '%s', max '%s'" "\n"},
    {4, "ZELC0473 " "Illegal segment prefix length, correct length is '%s'" "\n"},
    {4, "ZELC0474 " "Illegal %s Class Number" "\n"},
    {4, "ZELC0475 " "Illegal ZELLENGTH Class Number, maximum value is '4'" "\n"},
    {4, "ZELC0476 " "If Vortan ZEL Definitions are used primitive ASN.1 type \"%s\" must be tagged with a ZELD Tag Class" "\n"},
    {4, "ZELC0477 " "Illegal ZELD Tag Class for the ASN.1 type \"%s\"" "\n"},
    {4, "ZELC0478 " "The \"%s\" Tag Class requires the ZEL IDENTIFIER value if it tags a \"%s\" element" "\n"},
    {4, "ZELC0479 " "ZELD Lookahead offset outside the range: min '%s', max '%s'" "\n"},
    {4, "ZELC0480 " "Illegal Tag Class \"%s\" for the \"%s\" element" "\n"},
    {4, "ZELC0481 " "Illegal Tag Class \"ZELUNKNLT\" for types requiring explicit IDENTIFIER or LENGTH" "\n"},
    {4, "ZELC0482 " "Illegal Tag Class \"%s\" for the \"%s\" alternative" "\n"},
    {4, "ZELC0483 " "The \"%s\" Tag Class requires the Class Number if it tags a \"%s\" alternative" "\n"},
    {4, "ZELC0484 " "More than one level of segmentation, or segmentation inside defined length ZEL variable" "\n"},
    {4, "ZELC0485 " "If Vortan ZEL Definitions are used all types cannot be EXPLICIT tagged" "\n"},
    {4, "ZELC0486 " "Illegal look-ahead test-value length, maximum length is '%s'" "\n"},
    {4, "ZELC0487 " "Illegal ZEL variable IDENTIFIER value: min '00'H, max '7FFFFFFF'H" "\n"},
    {4, "ZELC0488 " "Illegal look-ahead test value: min '00'H, max '7FFFFFFF'H" "\n"},
    {3, "ZELC0301 " "This alternative reference is to a CHOICE type defined in another module" "\n"},
    {3, "ZELC0302 " "External reference \"%s\" should be in IMPORTS list" "\n"},
    {3, "ZELC0303 " "Not in a syntactic extension - \"%%--\" is out of context" "\n"},
    {3, "ZELC0304 " "This tag is made EXPLICIT because it tags %s type" "\n"},
    {3, "ZELC0305 " "A comment inside a syntactic extension is not portable" "\n"},
    {3, "ZELC0306 " "Special character only allowed in syntactic extension" "\n"},
    {3, "ZELC0307 " "A syntactic guard start, \"--%%\", inside a syntactic extension is not portable" "\n"},
    {3, "ZELC0308 " "This NamedType should have an identifier" "\n"},
    {3, "ZELC0309 " "No \".* asn.1 on\" introducer was found" "\n"},
    {2, "ZELC0201 " "%s not supported at runtime" "\n"},
    {2, "ZELC0202 " "Total length of symbols is %s; the maximum is %s" "\n"},
};

// Each text must start with "ZELC" and four digits, because CatalogueIndex reads the message
// number from characters 4 to 7. The number has to stay below 500 to be findable. The level field,
// not the digits, decides filtering, counting and the return code, so the two must be kept in
// agreement by hand.
constexpr Message extensionMessages[kExtensionMessageCount] = {
    {4, "ZELC0490 " "The instance of macro \"%s\" has no SYNTAX clause" "\n"},
    {3, "ZELC0320 " "The instance of macro \"%s\" is not interpreted; its clauses are skipped" "\n"},
    {3, "ZELC0321 " "The value of the instance of macro \"%s\" is neither a number nor an object identifier value; the assignment is skipped" "\n"},
    {3, "ZELC0322 " "The input ends after the END of macro \"%s\"; module \"%s\" has no END of its own and ends there" "\n"},
    {3, "ZELC0323 " "Macro \"%s\" is neither defined nor imported; its instance has the meaning the SNMP SMI gives it" "\n"},
};
// The bounds come from the header, so a missing row would be a null entry.
namespace {
// An array with fewer initialisers than its bound gets its remaining rows zeroed, so a forgotten
// row shows up as a null text. Being constexpr, the scan can run inside the static_asserts below.
constexpr bool allRowsSet(const Message* rows, int count) {
  for (int i = 0; i < count; ++i)
    if (rows[i].text == nullptr) return false;
  return true;
}
}  // namespace
// CatalogueIndex::add reads every text without a null check and relies on these two assertions.
// They prove only that a row is present, not that its number is right or unique.
static_assert(allRowsSet(messageCatalogue, kCatalogueSize));
static_assert(allRowsSet(extensionMessages, kExtensionMessageCount));

// The counts cover messages that were really written. A warning below the warning level, an
// unknown number or a report after an abort leaves them unchanged.
int warningCount(Compilation& comp) { return comp.counts.warnings; }
int errorCount(Compilation& comp) { return comp.counts.errors; }
// This is normally the highest level reported, but raiseReturnCode() can lift it without any
// message having been written.
int returnCode(Compilation& comp) { return comp.counts.returnCode; }

namespace {

// Message number -> record, built on first use.
struct CatalogueIndex {
  // Valid subscripts are 1 to 499, and slot 0 stays null. The size 500 is repeated in the range
  // checks of add() and findMessage(), so all three must change together when higher numbers are
  // introduced.
  const Message* slot[500] = {};
  void add(const Message* messages, int count) {
    for (int i = 0; i < count; ++i) {
      const char* t = messages[i].text;
      // The number comes from the text itself, so the order of the rows does not matter for
      // lookup. For "ZELC0401 ..." characters 4 to 7 are '0', '4', '0' and '1', giving 0 + 400 + 0
      // + 1 = 401.
      int number = (t[4] - '0') * 1000 + (t[5] - '0') * 100 + (t[6] - '0') * 10 + (t[7] - '0');
      // The slot points into the constant tables, which live as long as the program, so nothing is
      // copied or owned. If two rows carried the same number, the one added last would win.
      if (number > 0 && number < 500) slot[number] = &messages[i];
    }
  }
  CatalogueIndex() {
    // The catalogue goes in first, so an extension row with the same number would replace the
    // catalogue's record.
    add(messageCatalogue, kCatalogueSize);
    add(extensionMessages, kExtensionMessageCount);
  }
};

const CatalogueIndex& catalogueIndex() {
  // A function-local static is initialised once even when several threads arrive together, which
  // matters because compilations may run on different threads. After that the index is only read,
  // so they can share it without a lock.
  static const CatalogueIndex index;
  return index;
}


}  // namespace

const Message* findMessage(int number) {
  // The range check must come before the subscript. Numbers inside the range but without a row
  // also give null: 310 and 489, for instance, lie in gaps between the tables' numbers.
  if (number <= 0 || number >= 500) return nullptr;
  return catalogueIndex().slot[number];
}

// The text is interpreted here rather than handed to printf, so a missing argument is harmless and
// a '%' inside an argument is written literally.
void formatMessage(FILE* out, const char* text, const char* arg1, const char* arg2,
                   const char* arg3) {
  const char* args[3] = {arg1, arg2, arg3};
  int next = 0;
  // Looking at p[1] stays within the string: p[0] is not the terminator here, so p[1] is at worst
  // the terminator itself.
  for (const char* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      // A fourth "%s" has no argument left and is treated like a null one, so it prints "(null)"
      // instead of reading past args.
      const char* a = next < 3 ? args[next] : nullptr;
      ++next;
      fputs(a ? a : "(null)", out);
      // This steps over the 's', and the loop's own increment steps over the '%'. Both conversions
      // are two characters long and need this extra step.
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      // The text of ZELC0303 contains "%%--", which therefore appears in the listing as "%--".
      fputc('%', out);
      ++p;
    } else {
      // A '%' followed by anything other than 's' or '%' also ends up here and is copied as it
      // stands.
      fputc(*p, out);
    }
  }
}

void raiseReturnCode(Compilation& comp, int code) {
  DiagnosticCounts& counts = comp.counts;
  // The code only ever rises, so calls may come in any order. The warning and error counts are not
  // touched.
  if (code > counts.returnCode) counts.returnCode = code;
}

void resetDiagnostics(Compilation& comp) {
  // Only the diagnostic state is cleared. Compilation::resetRunState() clears the same fields and
  // also drops the tree and the parts.
  comp.counts = {0, 0, 0};
  comp.abortCode = 0;
}

// All filtering happens before the first byte is written, so a message is either written, counted
// and reflected in the return code, or has no effect at all.
void reportMessage(Compilation& comp, int number, int32_t line, int32_t column, const char* arg1,
                   const char* arg2, const char* arg3) {
  const Message* message = findMessage(number);
  // An unknown number is dropped silently, without a line in the listing or a change to the
  // counts.
  if (!message) return;
  if (comp.aborted()) return;  // the run has ended; nothing follows its last message
  int level = message->level;
  // With warning level 3, a level 2 message such as ZELC0201 is dropped while level 3 ones are
  // written. Level 4 is exempt from the test, so setting the level to 4 hides the warnings and
  // keeps the errors.
  if (level < 4 && level < comp.settings.warningLevel) return;
  // The listing stream may still be null, for example before parseOptions() has set it, so
  // standard output stands in.
  FILE* out = comp.streams.listing ? comp.streams.listing : stdout;
  fprintf(out, level >= 4 ? "%4i %3i E%i " : "%4i %3i W%i ", line, column, level);
  formatMessage(out, message->text, arg1, arg2, arg3);
  if (level >= 4)
    ++comp.counts.errors;
  else
    ++comp.counts.warnings;
  // The level doubles as the exit code, so a run whose worst message is a level 3 warning has
  // return code 3.
  if (level > comp.counts.returnCode) comp.counts.returnCode = level;
}

void reportMessageAt(Compilation& comp, int number, SourcePos pos, const char* arg1, const char* arg2,
                     const char* arg3) {
  reportMessage(comp, number, pos.line, pos.column, arg1, arg2, arg3);
}

void reportSyntaxError(Compilation& comp, const char* text) {
  // The text of ZELC0452 is a bare "%s", so the parser's message travels as an argument and any
  // '%' in it is not taken as a conversion.
  reportMessageAt(comp, ZELC0452, lastTokenPos(comp), text);
}

void printListingHeader(FILE* out) {
  // The dashes in the second line show the column widths that reportMessage() formats to, so a
  // change of width has to be made in both places.
  fputs("Line Col Lv Number   Message Text\n", out);
  fputs("---- --- -- -------- -----------------\n", out);
}

void printListingTrailer(FILE* out, int warnings, int errors, int code) {
  fputs("---- --- -- End of Messages -----\n", out);
  // Only a count of exactly 1 takes the singular. Values 1, 0 and 3 print "1 Warning", "0 Errors"
  // and "Return code 3".
  fprintf(out, "\n%i Warning%s\n%i Error%s\nReturn code %i\n", warnings, warnings == 1 ? "" : "s",
          errors, errors == 1 ? "" : "s", code);
}

void abortCompilation(Compilation& comp, int code) {
  // Control returns to the caller as usual, so code that must stop has to test aborted() itself.
  // The code must be nonzero, since 0 means "not aborted", and it is stored apart from
  // counts.returnCode.
  if (!comp.aborted()) comp.abortCode = code;
}
