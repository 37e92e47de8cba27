// Diagnostics of zelasn1 -- the interface every compiler phase reports
// through. Messages are named by their catalogue number (ZELC0401 ... ZELC0202);
// each is written as one line of the message listing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "front/tree.h"

// Message numbers. The value is the four-digit number of the catalogue;
// the first digit is the message's level.
enum MessageNumber : int {
  ZELC0401 = 401, ZELC0402, ZELC0403, ZELC0404, ZELC0405, ZELC0406, ZELC0407,
  ZELC0408, ZELC0409, ZELC0410, ZELC0411, ZELC0412, ZELC0413, ZELC0414,
  ZELC0415, ZELC0416, ZELC0417, ZELC0418, ZELC0419, ZELC0420, ZELC0421,
  ZELC0422, ZELC0423, ZELC0424, ZELC0425, ZELC0426, ZELC0427, ZELC0428,
  ZELC0429, ZELC0430, ZELC0431, ZELC0432, ZELC0433, ZELC0434, ZELC0435,
  ZELC0436, ZELC0437, ZELC0438, ZELC0439, ZELC0440, ZELC0441, ZELC0442,
  ZELC0443, ZELC0444, ZELC0445, ZELC0446, ZELC0447, ZELC0448, ZELC0449,
  ZELC0450, ZELC0451, ZELC0452, ZELC0453, ZELC0454, ZELC0455, ZELC0456,
  ZELC0457, ZELC0458, ZELC0459, ZELC0460, ZELC0461, ZELC0462, ZELC0463,
  ZELC0464, ZELC0465, ZELC0466, ZELC0467, ZELC0468, ZELC0469, ZELC0470,
  ZELC0471, ZELC0472, ZELC0473, ZELC0474, ZELC0475, ZELC0476, ZELC0477,
  ZELC0478, ZELC0479, ZELC0480, ZELC0481, ZELC0482, ZELC0483, ZELC0484,
  ZELC0485, ZELC0486, ZELC0487, ZELC0488,
  ZELC0301 = 301, ZELC0302, ZELC0303, ZELC0304, ZELC0305, ZELC0306, ZELC0307,
  ZELC0308, ZELC0309,
  ZELC0201 = 201, ZELC0202,
  // Messages of the macro support, outside the catalogue's numbers.
  ZELC0490 = 490, ZELC0320 = 320, ZELC0321 = 321, ZELC0322 = 322, ZELC0323 = 323,
};

// One catalogue record: level and printf-style text ("%s" and "%%" only),
// starting with the message number and ending with a newline.
struct Message {
  int32_t level;
  const char* text;
};

constexpr int kCatalogueSize = 99;
// The catalogue in its order: ZELC0401..0488, ZELC0301..0309, ZELC0201, 0202.
extern const Message messageCatalogue[kCatalogueSize];

// Messages added to the catalogue's (macro definitions and instances), with
// numbers of their own.
constexpr int kExtensionMessageCount = 5;
extern const Message extensionMessages[kExtensionMessageCount];

// The catalogue or extension record of `number`, or null when there is none.
const Message* findMessage(int number);

// Reports `number` at (line, column) with up to three argument texts
// (null when absent) filling the "%s" conversions in order.
void reportMessage(Compilation& comp, int number, int32_t line, int32_t column, const char* arg1 = nullptr,
                   const char* arg2 = nullptr, const char* arg3 = nullptr);
// The same at a source position (both halves widened with their sign).
void reportMessageAt(Compilation& comp, int number, SourcePos pos, const char* arg1 = nullptr,
                     const char* arg2 = nullptr, const char* arg3 = nullptr);
// ZELC0452 with `text` at the position of the token the lexer delivered last.
void reportSyntaxError(Compilation& comp, const char* text);

// Run counters.
struct DiagnosticCounts {
  int warnings;
  int errors;
  int returnCode;  // highest level reported so far
};

int warningCount(Compilation& comp);
int errorCount(Compilation& comp);
int returnCode(Compilation& comp);
// The return code becomes the larger of itself and `code`.
void raiseReturnCode(Compilation& comp, int code);
// Counts, return code and an early end (abortCompilation) back to 0.
void resetDiagnostics(Compilation& comp);

// Listing pieces printed by the driver.
void printListingHeader(FILE* out);
void printListingTrailer(FILE* out, int warnings, int errors, int code);

// Formats a catalogue text with its arguments ("%s" takes the next
// argument, a null one prints as "(null)"; "%%" prints "%").
void formatMessage(FILE* out, const char* text, const char* arg1, const char* arg2,
                   const char* arg3);

// Ends `comp` early with exit code `code` (used after
// ZELC0417): nothing more is reported, and the driver returns `code`
// without the later phases and the trailer. Everything already written to
// the listing and table streams stays. The first abort's code is kept.
void abortCompilation(Compilation& comp, int code);
