// Lexical analyser: a state machine over the input characters, with
// syntactic extensions ("--%" ... "%--"), comments and script documents.
#include "front/lexer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "front/arena.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/tree.h"

// Keyword table, in byte order of the text (binary search relies on it).
constexpr Keyword keywordTable[kKeywordCount] = {
    {"ABSENT", TK_ABSENT, 0},
    {"ANY", TK_ANY, 0},
    {"ANY_TABLE", TK_ANY_TABLE, 0},
    {"ANY_TABLE_REF", TK_ANY_TABLE_REF, 0},
    {"APPLICATION", TK_APPLICATION, 0},
    {"BEGIN", TK_BEGIN, 0},
    {"BIT", TK_BIT, 0},
    {"BOOLEAN", TK_BOOLEAN, 0},
    {"BY", TK_BY, 0},
    {"CHOICE", TK_CHOICE, 0},
    {"COMPONENT", TK_COMPONENT, 0},
    {"COMPONENTS", TK_COMPONENTS, 0},
    {"DEFAULT", TK_DEFAULT, 0},
    {"DEFINED", TK_DEFINED, 0},
    {"DEFINITIONS", TK_DEFINITIONS, 0},
    {"END", TK_END, 0},
    {"ENUMERATED", TK_ENUMERATED, 0},
    {"EXPLICIT", TK_EXPLICIT, 0},
    {"EXPORTS", TK_EXPORTS, 0},
    {"EXTERNAL", TK_EXTERNAL, 1},
    {"FALSE", TK_FALSE, 0},
    {"FROM", TK_FROM, 0},
    {"GeneralString", TK_GeneralString, 1},
    {"GeneralizedTime", TK_GeneralizedTime, 1},
    {"GraphicString", TK_GraphicString, 1},
    {"IA5String", TK_IA5String, 1},
    {"IDENTIFIER", TK_IDENTIFIER, 0},
    {"IMPLICIT", TK_IMPLICIT, 0},
    {"IMPORTS", TK_IMPORTS, 0},
    {"INCLUDES", TK_INCLUDES, 0},
    {"INTEGER", TK_INTEGER, 0},
    {"ISO646String", TK_ISO646String, 1},
    {"MAX", TK_MAX, 0},
    {"MIN", TK_MIN, 0},
    {"MINUS-INFINITY", TK_MINUS_INFINITY, 0},
    {"NULL", TK_NULL, 0},
    {"NumericString", TK_NumericString, 1},
    {"OBJECT", TK_OBJECT, 0},
    {"OCTET", TK_OCTET, 0},
    {"OF", TK_OF, 0},
    {"OPTIONAL", TK_OPTIONAL, 0},
    {"ObjectDescriptor", TK_ObjectDescriptor, 1},
    {"PLUS-INFINITY", TK_PLUS_INFINITY, 0},
    {"PRESENT", TK_PRESENT, 0},
    {"PRIVATE", TK_PRIVATE, 0},
    {"PrintableString", TK_PrintableString, 1},
    {"REAL", TK_REAL, 0},
    {"SEQUENCE", TK_SEQUENCE, 0},
    {"SET", TK_SET, 0},
    {"SIZE", TK_SIZE, 0},
    {"STRING", TK_STRING, 0},
    {"T61String", TK_T61String, 1},
    {"TAGS", TK_TAGS, 0},
    {"TRUE", TK_TRUE, 0},
    {"TeletexString", TK_TeletexString, 1},
    {"UNIVERSAL", TK_UNIVERSAL, 0},
    {"UTCTime", TK_UTCTime, 1},
    {"VideotexString", TK_VideotexString, 1},
    {"VisibleString", TK_VisibleString, 1},
    {"WITH", TK_WITH, 0},
    {"ZELFLEN", TK_ZELFLEN, 0},
    {"ZELLENGTH", TK_ZELLENGTH, 0},
    {"ZELLT", TK_ZELLT, 0},
    {"ZELOccursUntilLKAHD", TK_ZELOccursUntilLKAHD, 0},
    {"ZELOccursWhenLKAHD", TK_ZELOccursWhenLKAHD, 0},
    {"ZELOccursWhileLKAHD", TK_ZELOccursWhileLKAHD, 0},
    {"ZELSEGISS", TK_ZELSEGISS, 0},
    {"ZELSEGLL", TK_ZELSEGLL, 0},
    {"ZELTL", TK_ZELTL, 0},
    {"ZELUNIQUE", TK_ZELUNIQUE, 0},
    {"ZELUNKNLT", TK_ZELUNKNLT, 0},
};
// The bound comes from the header, so a missing row would be a null entry:
// every row must be set, and in byte order for the binary search.
static_assert([] {
  for (int i = 0; i < kKeywordCount; ++i)
    if (keywordTable[i].text == nullptr ||
        (i > 0 && std::string_view(keywordTable[i - 1].text) >= std::string_view(keywordTable[i].text)))
      return false;
  return true;
}());

const Keyword* findKeyword(const char* text) {
  int low = 0, high = kKeywordCount - 1;
  while (low <= high) {
    int mid = (low + high) / 2;
    int cmp = std::strcmp(text, keywordTable[mid].text);
    if (cmp == 0) return &keywordTable[mid];
    if (cmp < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return nullptr;
}

namespace {

constexpr int kEnd = -1;  // the end-of-input character (end of file or 0xFF)

enum State {
  START,
  IDLE,
  DASH,
  DASH2,
  COMMENT,
  COMMENT_DASH,
  WORD,
  WORD_DASH,
  NUMBER,
  COLON,
  COLON2,
  DOT,
  DOT2,
  QUOTE,
  QUOTE_END,
  DQUOTE,
  DQUOTE_END,
  PERCENT,
  PERCENT_DASH,
  CONTROL,
  OFF,
  OFF_LINE,
};

struct Lexer : CompilationPart {
  explicit Lexer(Compilation& compilation) : comp(compilation) {}
  // The compilation the lexer reports to and copies strings into.
  Compilation& comp;
  FILE* input = nullptr;
  bool scriptMode = false;
  // Flags.
  bool asn1On = true;
  bool introducerSeen = false;
  bool inComment = false;
  bool inExtension = false;
  bool fromSymbol = false;
  bool macroBody = false;
  bool aborted = false;  // an over-long item ended the compilation
  // Positions.
  int line = 1;
  int column = 0;
  SourcePos charPos{0, 0};  // of the current character
  SourcePos itemPos{0, 0};  // of the first character of the current item
  SourcePos dashPos{0, 0};  // of the latest dash inside a word
  // Scanner.
  State state = START;
  int ch = kEnd;
  bool keep = false;  // the current character is not consumed
  // The item being scanned. It holds kItemBufferSize characters at most,
  // except for a character string, which may be of any length: the buffer
  // then grows with it.
  std::vector<char> buffer = std::vector<char>(kItemBufferSize);
  int length = 0;
  TokenValue value{};
  SourcePos lastDelivered{0, 0};
  std::vector<std::pair<int, TokenValue>> pushed;
};


// The lexer of `comp`.
Lexer& lexer(Compilation& comp) { return comp.part<Lexer>(PartId::kLexer); }

SourcePos makePos(int line, int column) { return SourcePos{line, column}; }

// Line and column counters stop at the largest 32-bit number rather than
// wrapping on an input of more than 2^31 lines or a line that long.
void bump(int& counter) {
  if (counter < INT_MAX) ++counter;
}

int readByte(Lexer& lex) {
  int c = lex.input ? std::getc(lex.input) : EOF;
  return (c == EOF || c == 0xFF) ? kEnd : c;
}

bool isBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

struct ScriptSymbol {
  const char* text;
  char character;
};
const ScriptSymbol kScriptSymbols[] = {
    {"&colon", ':'}, {"&mrk", ':'},      {"&tab", ' '},    {"&rbl", ' '},
    {"&lbrc", '{'},  {"&lbrace", '{'},   {"&rbrc", '}'},   {"&rbrace", '}'},
    {"&lbrk", '['},  {"&lbracket", '['}, {"&rbrk", ']'},   {"&rbracket", ']'},
    {"&period", '.'}, {"&dot", '.'},     {"&us", '_'},     {"&eq", '='},
    {"&equals", '='}, {"&eqsym", '='},   {"&percent", '%'},
};

// Longest script symbol collected, "&" included.
constexpr size_t kScriptSymbolMax = 12;

// Text of one character for a message.
std::string charText(int c) { return std::string(1, static_cast<char>(c == kEnd ? 0xFF : c)); }

int readSourceChar(Lexer& lex) {
  int c = readByte(lex);
  bump(lex.column);
  lex.charPos = makePos(lex.line, lex.column);
  lex.fromSymbol = false;
  if (c == '&' && lex.scriptMode && lex.asn1On && !lex.inComment) {
    SourcePos ampersand = lex.charPos;
    std::string symbol = "&";
    int ender = kEnd;
    for (;;) {
      int next = readByte(lex);
      if (next == kEnd || next == '.' || isBlank(next)) {
        ender = next;
        break;
      }
      bump(lex.column);
      symbol += static_cast<char>(next);
      if (symbol.size() == kScriptSymbolMax) {
        // Cut to the first 11 characters; the twelfth ends the symbol.
        ender = static_cast<unsigned char>(symbol.back());
        symbol.pop_back();
        break;
      }
    }
    const ScriptSymbol* found = nullptr;
    for (const ScriptSymbol& s : kScriptSymbols)
      if (symbol == s.text) found = &s;
    if (found) {
      // The character that ended the symbol is dropped.
      c = found->character;
      lex.charPos = ampersand;
      lex.fromSymbol = true;
      return c;
    }
    reportMessageAt(lex.comp, ZELC0420, ampersand, symbol.c_str());
    c = ender;
    lex.charPos = makePos(lex.line, lex.column);
  }
  if (c == '\n') {
    bump(lex.line);
    lex.column = 0;
    lex.inExtension = false;
  }
  return c;
}

void resetBuffer(Lexer& lex) { lex.length = 0; }

// ZELC0417 at the current item, which ends the compilation: from here on
// the lexer delivers only the end of input.
void abortOnLongItem(Lexer& lex) {
  reportMessageAt(lex.comp, ZELC0417, lex.itemPos);
  abortCompilation(lex.comp, 4);
  lex.aborted = true;
}

// Reads the next character and appends it to the item buffer; an item that
// reaches kItemBufferSize characters ends the compilation (false), unless it
// is a character string (scanned in DQUOTE and DQUOTE_END), for which the
// buffer grows instead.
bool advance(Lexer& lex) {
  lex.ch = readSourceChar(lex);
  if (lex.length >= kItemBufferSize - 1) {
    // The buffer never holds fewer than kItemBufferSize characters, so only
    // a long item gets here.
    if (lex.state != DQUOTE && lex.state != DQUOTE_END) {
      abortOnLongItem(lex);
      return false;
    }
    if (static_cast<size_t>(lex.length) == lex.buffer.size()) {
      if (lex.buffer.size() > static_cast<size_t>(INT_MAX / 2)) memoryExhausted();
      lex.buffer.resize(lex.buffer.size() * 2);
    }
  }
  lex.buffer[static_cast<size_t>(lex.length++)] = static_cast<char>(lex.ch == kEnd ? 0xFF : lex.ch);
  return true;
}

// True once the input has really ended (a 0xFF byte also reads as the
// end-of-input character, but the input goes on after it).
bool inputEnded(Lexer& lex) { return !lex.input || std::feof(lex.input) || std::ferror(lex.input); }

// Keeps the current character as the first character of the next item.
void keepCurrent(Lexer& lex) {
  lex.keep = true;
  lex.buffer[0] = static_cast<char>(lex.ch == kEnd ? 0xFF : lex.ch);
  lex.length = 1;
}

int deliver(Lexer& lex, int code, SourcePos pos) {
  lex.value.code = code;
  lex.value.pos = pos;
  return code;
}

// A word of `n` characters at the start of the buffer.
int classifyWord(Lexer& lex, int n) {
  std::string text(lex.buffer.data(), static_cast<size_t>(n));
  const Keyword* keyword = findKeyword(text.c_str());
  if (keyword) {
    if (keyword->keepText) lex.value.text = internName(lex.comp, text.c_str(), text.size());
    return deliver(lex, keyword->code, lex.itemPos);
  }
  lex.value.text = internName(lex.comp, text.c_str(), text.size());
  int code = (text[0] >= 'a' && text[0] <= 'z') ? TK_LCIDENT : TK_TYPEREFERENCE;
  return deliver(lex, code, lex.itemPos);
}

// The value of the number of `n` characters at the start of the buffer,
// held to the signed 32-bit range; *beyond tells on which side digits
// outside it lie.
int32_t numberValue(Lexer& lex, int n, int8_t* beyond) {
  std::string text(lex.buffer.data(), static_cast<size_t>(n));
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  *beyond = v > INT32_MAX ? 1 : v < INT32_MIN ? -1 : 0;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

// Bit (bit=true) or hexadecimal string: the characters between the quotes
// are buffer[1 .. length-3]; the buffer ends with the closing quote and B/H.
int quotedString(Lexer& lex, bool bit) {
  int n = lex.length - 3;
  const char* digits = lex.buffer.data() + 1;
  for (int i = 0; i < n; ++i) {
    char c = digits[i];
    bool good = bit ? (c == '0' || c == '1') : (isDigit(c) || (c >= 'A' && c <= 'F'));
    if (!good) {
      reportMessage(lex.comp, bit ? ZELC0414 : ZELC0415, lex.itemPos.line, lex.itemPos.column + i + 1);
      n = 0;
      break;
    }
  }
  lex.value.text = arenaCopy(lex.comp, digits, static_cast<size_t>(n));
  return deliver(lex, bit ? TK_BSTRING : TK_HSTRING, lex.itemPos);
}

// Splits a control line (buffer without its last character) at spaces and
// tells whether it reads ".*" "ASN.1" `third`.
bool controlLineIs(Lexer& lex, const char* third) {
  std::string line(lex.buffer.data(), static_cast<size_t>(lex.length > 0 ? lex.length - 1 : 0));
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size() && words.size() < 3) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    words.push_back(line.substr(start, i - start));
  }
  if (words.size() < 3 || words[0] != ".*") return false;
  auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  return upper(words[1]) == "ASN.1" && upper(words[2]) == third;
}

}  // namespace

int readSourceChar(Compilation& comp) { return readSourceChar(lexer(comp)); }

void lexerReset(Compilation& comp, FILE* input, bool scriptMode) {
  Lexer& lex = lexer(comp);
  lex.input = input;
  lex.scriptMode = scriptMode;
  lex.asn1On = true;
  lex.introducerSeen = false;
  lex.inComment = false;
  lex.inExtension = false;
  lex.fromSymbol = false;
  lex.macroBody = false;
  lex.aborted = false;
  lex.line = 1;
  lex.column = 0;
  lex.charPos = makePos(0, 0);
  lex.itemPos = makePos(0, 0);
  lex.dashPos = makePos(0, 0);
  lex.state = START;
  lex.ch = kEnd;
  lex.keep = false;
  lex.length = 0;
  std::vector<char>(kItemBufferSize).swap(lex.buffer);
  lex.value = TokenValue{};
  lex.lastDelivered = makePos(0, 0);
  lex.pushed.clear();
}

namespace {

int scanToken(Lexer& lex) {
  if (lex.aborted) return TK_EOF;
  for (;;) {
    if (lex.state == START) {
      resetBuffer(lex);
      if (lex.scriptMode) {
        lex.asn1On = false;
        lex.introducerSeen = false;
        lex.state = OFF;
      } else {
        lex.asn1On = true;
        lex.state = IDLE;
      }
      lex.inComment = false;
      lex.keep = false;
    }
    if (lex.keep)
      lex.keep = false;
    else if (!advance(lex))
      return deliver(lex, TK_EOF, lex.charPos);
    const int c = lex.ch;

    switch (lex.state) {
      case IDLE:
        if (c != kEnd && isBlank(c)) {
          resetBuffer(lex);
          break;
        }
        lex.itemPos = lex.charPos;
        if (isLetter(c)) {
          lex.state = WORD;
        } else if (isDigit(c)) {
          lex.state = NUMBER;
        } else if (c == '(' || c == ')' || c == ',' || c == ';' || c == '<' || c == '[' ||
                   c == ']' || c == '{' || c == '}' || c == '|') {
          int code = c == '('   ? TK_LPAREN
                     : c == ')' ? TK_RPAREN
                     : c == ',' ? TK_COMMA
                     : c == ';' ? TK_SEMICOLON
                     : c == '<' ? TK_LESS
                     : c == '[' ? TK_LBRACKET
                     : c == ']' ? TK_RBRACKET
                     : c == '{' ? TK_LBRACE
                     : c == '}' ? TK_RBRACE
                                : TK_BAR;
          resetBuffer(lex);
          return deliver(lex, code, lex.charPos);
        } else if (c == '"') {
          lex.state = DQUOTE;
        } else if (c == '\'') {
          lex.state = QUOTE;
        } else if (c == '-') {
          lex.state = DASH;
        } else if (c == '%') {
          if (!lex.inExtension) reportMessageAt(lex.comp, ZELC0303, lex.charPos);
          lex.state = PERCENT;
        } else if (c == '.' || c == ':') {
          if (lex.scriptMode && lex.charPos.column == 1 && !lex.fromSymbol)
            lex.state = CONTROL;
          else
            lex.state = c == '.' ? DOT : COLON;
        } else if (c == '>' && lex.macroBody) {
          resetBuffer(lex);
          return deliver(lex, TK_GREATER, lex.charPos);
        } else if (c == kEnd) {
          keepCurrent(lex);
          return deliver(lex, TK_EOF, lex.charPos);
        } else {
          reportMessageAt(lex.comp, ZELC0418, lex.charPos, charText(c).c_str());
          resetBuffer(lex);
        }
        break;

      case DASH:
        if (c == '-') {
          lex.state = DASH2;
        } else if (isDigit(c)) {
          lex.state = NUMBER;
        } else {
          reportMessageAt(lex.comp, ZELC0411, lex.charPos);
          resetBuffer(lex);
          lex.state = IDLE;
        }
        break;

      case DASH2:
        if (c == '%') {
          if (lex.inExtension) reportMessageAt(lex.comp, ZELC0307, lex.itemPos);
          lex.inExtension = true;
          resetBuffer(lex);
          lex.state = IDLE;
        } else {
          if (lex.inExtension) reportMessageAt(lex.comp, ZELC0305, lex.itemPos);
          lex.inComment = true;
          lex.state = COMMENT;
          keepCurrent(lex);
          resetBuffer(lex);  // comment text never fills the buffer
        }
        break;

      case COMMENT:
        resetBuffer(lex);
        if (c == '\n' || c == kEnd) {
          lex.inComment = false;
          lex.state = IDLE;
          if (c == kEnd) keepCurrent(lex);
        } else if (c == '-') {
          lex.state = COMMENT_DASH;
        }
        break;

      case COMMENT_DASH:
        resetBuffer(lex);
        if (c == '-' || c == '\n' || c == kEnd) {
          lex.inComment = false;
          lex.state = IDLE;
          if (c == kEnd) keepCurrent(lex);
        } else {
          lex.state = COMMENT;
        }
        break;

      case WORD:
        if (isLetter(c) || isDigit(c)) break;
        if (c == '-') {
          lex.dashPos = lex.charPos;
          lex.state = WORD_DASH;
        } else if (c == '_') {
          if (!lex.inExtension) reportMessageAt(lex.comp, ZELC0306, lex.charPos);
        } else {
          int code = classifyWord(lex, lex.length - 1);
          lex.state = IDLE;
          keepCurrent(lex);
          return code;
        }
        break;

      case WORD_DASH:
        if (isLetter(c) || isDigit(c)) {
          lex.state = WORD;
        } else if (c == '-') {
          // "--" ends the word and begins a comment (or a syntactic
          // extension), exactly as it would after a blank.
          int code = classifyWord(lex, lex.length - 2);
          lex.itemPos = lex.dashPos;
          resetBuffer(lex);
          lex.state = DASH2;
          return code;
        } else {
          reportMessageAt(lex.comp, ZELC0412, lex.charPos);
          int code = classifyWord(lex, lex.length - 2);
          resetBuffer(lex);
          lex.state = IDLE;
          return code;
        }
        break;

      case NUMBER:
        if (isDigit(c)) break;
        lex.value.number = numberValue(lex, lex.length - 1, &lex.value.beyond);
        lex.state = IDLE;
        keepCurrent(lex);
        return deliver(lex, TK_NUMBER, lex.itemPos);

      case COLON:
        if (c == ':') {
          lex.state = COLON2;
        } else {
          lex.state = IDLE;
          keepCurrent(lex);
          return deliver(lex, TK_COLON, lex.itemPos);
        }
        break;

      case COLON2:
        lex.state = IDLE;
        if (c == '=') {
          resetBuffer(lex);
          return deliver(lex, TK_ASSIGN, lex.itemPos);
        }
        reportMessageAt(lex.comp, ZELC0413, lex.charPos, "=");
        keepCurrent(lex);
        break;

      case DOT:
        if (c == '.') {
          lex.state = DOT2;
        } else {
          lex.state = IDLE;
          keepCurrent(lex);
          return deliver(lex, TK_DOT, lex.itemPos);
        }
        break;

      case DOT2:
        lex.state = IDLE;
        if (c == '.') {
          resetBuffer(lex);
          return deliver(lex, TK_ELLIPSIS, lex.itemPos);
        }
        keepCurrent(lex);
        return deliver(lex, TK_RANGE, lex.itemPos);

      case QUOTE:
        if (c == '\'') lex.state = QUOTE_END;
        break;

      case QUOTE_END:
        lex.state = IDLE;
        if (c == 'B' || c == 'H') {
          int code = quotedString(lex, c == 'B');
          resetBuffer(lex);
          return code;
        }
        reportMessageAt(lex.comp, ZELC0416, lex.charPos);
        keepCurrent(lex);
        break;

      case DQUOTE:
        if (c == '"') {
          lex.state = DQUOTE_END;
        } else if (c == kEnd && inputEnded(lex)) {
          // A character string still open at the end of the input never
          // ends: it is an over-long item, as any other item would become.
          abortOnLongItem(lex);
          return deliver(lex, TK_EOF, lex.charPos);
        }
        break;

      case DQUOTE_END:
        if (c == '"') {
          --lex.length;  // a doubled quote stands for one quote
          lex.state = DQUOTE;
        } else {
          lex.value.text = arenaCopy(lex.comp, lex.buffer.data() + 1, static_cast<size_t>(lex.length - 3));
          lex.state = IDLE;
          keepCurrent(lex);
          return deliver(lex, TK_CSTRING, lex.itemPos);
        }
        break;

      case PERCENT:
        if (c == '-') {
          lex.state = PERCENT_DASH;
        } else {
          reportMessageAt(lex.comp, ZELC0303, lex.charPos);
          lex.state = IDLE;
          keepCurrent(lex);
        }
        break;

      case PERCENT_DASH:
        lex.state = IDLE;
        if (c == '-') {
          lex.inExtension = false;
          resetBuffer(lex);
        } else {
          reportMessageAt(lex.comp, ZELC0303, lex.charPos);
          keepCurrent(lex);
        }
        break;

      case CONTROL:
        if (c == '\n' || c == kEnd) {
          if (controlLineIs(lex, "OFF")) {
            lex.asn1On = false;
            lex.state = OFF;
          } else {
            lex.state = IDLE;
          }
          resetBuffer(lex);
          if (c == kEnd) keepCurrent(lex);
        }
        break;

      case OFF:
        if (c == '.' && lex.charPos.column == 1) {
          lex.itemPos = lex.charPos;
          lex.state = OFF_LINE;
        } else if (c == kEnd) {
          keepCurrent(lex);
          if (!lex.introducerSeen) reportMessageAt(lex.comp, ZELC0309, lex.charPos);
          return deliver(lex, TK_EOF, lex.charPos);
        } else {
          resetBuffer(lex);
        }
        break;

      case OFF_LINE:
        if (c == '\n' || c == kEnd) {
          if (controlLineIs(lex, "ON")) {
            lex.asn1On = true;
            lex.introducerSeen = true;
            lex.state = IDLE;
          } else {
            lex.state = OFF;
          }
          resetBuffer(lex);
          if (c == kEnd) keepCurrent(lex);
        }
        break;

      default:
        reportMessageAt(lex.comp, ZELC0402, lex.charPos, "lexmain", "", "");
        lex.state = IDLE;
        resetBuffer(lex);
        break;
    }
  }
}

int nextToken(Lexer& lex) {
  if (lex.aborted) return TK_EOF;
  if (!lex.pushed.empty()) {
    auto [code, value] = lex.pushed.back();
    lex.pushed.pop_back();
    lex.value = value;
    lex.lastDelivered = value.pos;
    return code;
  }
  int code = scanToken(lex);
  lex.lastDelivered = lex.value.pos;
  return code;
}

}  // namespace

int scanToken(Compilation& comp) { return scanToken(lexer(comp)); }

int nextToken(Compilation& comp) { return nextToken(lexer(comp)); }

int nextToken(Compilation& comp, TokenValue& value) {
  Lexer& lex = lexer(comp);
  int code = nextToken(lex);
  value = lex.value;
  return code;
}

const TokenValue& currentTokenValue(Compilation& comp) { return lexer(comp).value; }

void pushBackToken(Compilation& comp, int code, const TokenValue& value) {
  lexer(comp).pushed.emplace_back(code, value);
}

void resetPushBack(Compilation& comp) { lexer(comp).pushed.clear(); }

void lexerSetMacroBody(Compilation& comp, bool on) { lexer(comp).macroBody = on; }

SourcePos lastTokenPos(Compilation& comp) { return lexer(comp).lastDelivered; }

SourcePos currentCharPos(Compilation& comp) { return lexer(comp).charPos; }
