// Lexer: a table of inputs with the tokens and listing lines they give,
// positions, the push-back stack, the item limit and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "front/arena.h"
#include "front/compilation.h"
#include "front/diag.h"
#include "front/lexer.h"
#include "front/settings.h"
#include "test_support.h"

namespace {

// Tokens written compactly: the code, ":text" for names and strings,
// "#value" for numbers.
std::string render(const std::vector<Lexed>& tokens) {
  // Tokens are joined by one blank. A string token keeps its colon even when its text is empty, so
  // that ''B shows as "310:" and differs from a token that carries no text.
  std::string out;
  for (const Lexed& t : tokens) {
    if (!out.empty()) out += ' ';
    out += std::to_string(t.code);
    if (t.code == TK_NUMBER)
      out += "#" + std::to_string(t.number);
    else if (!t.text.empty() || t.code == TK_CSTRING || t.code == TK_HSTRING || t.code == TK_BSTRING)
      out += ":" + t.text;
  }
  return out;
}

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores. The input is a std::string because some rows contain a NUL
// byte, which would cut a plain C string short.
struct LexCase {
  const char* name;
  std::string input;
  bool script;
  const char* tokens;
  std::string listing;
};

// Lets the test framework print a failing row by its name.
std::ostream& operator<<(std::ostream& os, const LexCase& c) { return os << c.name; }

// Every token list ends in 0, the end of input, and an empty listing asserts that nothing was
// reported. In "-5 - 5" the lone minus stands in column 4, but the error names column 5, the
// character that should have been a digit or a dash. Numbers outside 32 bits are clamped to the
// nearest limit without a message. The literal is split after \xFF because a hex escape takes in
// every hex digit that follows, and "b" is one.
const LexCase kCases[] = {
    {"case_of_first_letter", "integer Integer INTEGER", false, "306:integer 307:Integer 257 0", ""},
    {"inner_dashes", "a-b-c\n", false, "306:a-b-c 0", ""},
    // "--" ends a word and begins a comment, as after a blank; a word that
    // ends in a single dash is still an error.
    {"double_dash_after_word_begins_comment", "a--b", false, "306:a 0", ""},
    {"optional_then_comment", "OPTIONAL--  comment\nx", false, "271 306:x 0", ""},
    {"comment_after_word_closed_on_line", "a-b--c--d", false, "306:a-b 306:d 0", ""},
    {"guard_start_after_word", "a--%b %-- c", false, "306:a 306:b 306:c 0", ""},
    {"comment_after_word_inside_extension", "--% a-- b\nc", false, "306:a 306:c 0",
     "   1   6 W3 ZELC0305 A comment inside a syntactic extension is not portable\n"},
    {"word_ending_in_dash", "Ab- x", false, "307:Ab 306:x 0",
     "   1   4 E4 ZELC0412 Identifier must not end in a dash - ignored\n"},
    {"negative_number_and_lone_minus", "-5 - 5", false, "308#-5 308#5 0",
     "   1   5 E4 ZELC0411 Expected '-' or a digit\n"},
    {"colon_blank_equals", ": =", false, "305 0",
     "   1   3 E4 ZELC0418 Skipping unrecognized character '='\n"},
    {"two_colons_without_equals", "::x", false, "306:x 0",
     "   1   3 E4 ZELC0413 Expected '=' for an assignment item, \"::=\"\n"},
    {"assignment", "T::=U", false, "307:T 302 307:U 0", ""},
    {"ranges_and_dots", "1..2 ... . x.y", false, "308#1 303 308#2 304 335 306:x 335 306:y 0", ""},
    {"symbols", "()[]{},;<|", false, "331 332 325 326 329 330 328 327 333 334 0", ""},
    {"doubled_quote", "\"a\"\"b\" \"\"", false, "311:a\"b 311: 0", ""},
    {"string_across_lines", "\"a\nb\" x", false, "311:a\nb 306:x 0", ""},
    // A 0xFF byte reads as the end-of-input character, but the input goes on.
    {"byte_ff_inside_string", std::string("\"a\xFF" "b\" x"), false, "311:a\xFF" "b 306:x 0", ""},
    {"hex_and_bit_strings", "'ABC'H '1010'B ''B", false, "309:ABC 310:1010 310: 0", ""},
    {"lower_case_hex_digit", "x 'A1f'H", false, "306:x 309: 0",
     "   1   6 E4 ZELC0415 Expected hexadecimal digit in string item\n"},
    {"bad_binary_digit", "'012'B", false, "310: 0",
     "   1   4 E4 ZELC0414 Expected '0' or '1' in binary string item\n"},
    {"bad_string_suffix", "'12'X", false, "307:X 0", "   1   5 E4 ZELC0416 Expected 'B' or 'H'\n"},
    {"comment_closed_on_line", "a -- note -- b\nc", false, "306:a 306:b 306:c 0", ""},
    {"comment_to_line_end", "a -- note - still\nb -- at end", false, "306:a 306:b 0", ""},
    {"extension_tag", "--% [ZELLT 'C1'H] %--", false, "325 339 309:C1 326 0", ""},
    {"underscore_inside_extension", "--% a_b %-- c_d", false, "306:a_b 306:c_d 0",
     "   1  14 W3 ZELC0306 Special character only allowed in syntactic extension\n"},
    {"extension_ends_at_line_end", "--% a\nb_c", false, "306:a 306:b_c 0",
     "   2   2 W3 ZELC0306 Special character only allowed in syntactic extension\n"},
    {"guard_end_out_of_context", "%-- x", false, "306:x 0",
     "   1   1 W3 ZELC0303 Not in a syntactic extension - \"%--\" is out of context\n"},
    {"percent_without_dashes", "--% %x", false, "306:x 0",
     "   1   6 W3 ZELC0303 Not in a syntactic extension - \"%--\" is out of context\n"},
    {"nested_guard_start", "--% a --% b", false, "306:a 306:b 0",
     "   1   7 W3 ZELC0307 A syntactic guard start, \"--%\", inside a syntactic extension is not "
     "portable\n"},
    {"comment_inside_extension", "--% a -- b\nc", false, "306:a 306:c 0",
     "   1   7 W3 ZELC0305 A comment inside a syntactic extension is not portable\n"},
    {"unknown_character", "a $ b", false, "306:a 306:b 0",
     "   1   3 E4 ZELC0418 Skipping unrecognized character '$'\n"},
    {"keep_text_keywords", "EXTERNAL IA5String UTCTime ObjectDescriptor", false,
     "268:EXTERNAL 319:IA5String 323:UTCTime 324:ObjectDescriptor 0", ""},
    {"extension_keywords", "--% ANY_TABLE ANY_TABLE_REF ZELTL ZELOccursWhileLKAHD ZELUNKNLT %--", false,
     "336 337 338 347 348 0", ""},
    {"hyphenated_keywords", "PLUS-INFINITY MINUS-INFINITY", false, "294 295 0", ""},
    {"number_beyond_32_bits", "99999999999 -99999999999", false, "308#2147483647 308#-2147483648 0",
     ""},
    {"byte_ff_ends_input", std::string("a\xFF b"), false, "306:a 0", ""},
    {"nul_byte", std::string("a\0b", 3), false, "306:a 306:b 0",
     // The NUL ends the argument text, as in any C string.
     "   1   2 E4 ZELC0418 Skipping unrecognized character ''\n"},
    {"high_bytes", "\x80z\xC3", false, "306:z 0",
     "   1   1 E4 ZELC0418 Skipping unrecognized character '\x80'\n"
     "   1   3 E4 ZELC0418 Skipping unrecognized character '\xC3'\n"},
    {"unterminated_comment_at_end", "a --", false, "306:a 0", ""},
    // Script documents.
    {"script_without_introducer", "A ::= B\n", true, "0",
     "   2   1 W3 ZELC0309 No \".* asn.1 on\" introducer was found\n"},
    {"script_symbols", ".* asn.1 on\nA &colon.&colon.&eq. B\n.* ASN.1 OFF\nC ::= D\n", true,
     "307:A 302 307:B 0", ""},
    {"introducer_words_any_case_and_extra", "text\n.*   Asn.1   On  extra\nx\n", true, "306:x 0", ""},
    {"first_word_must_stand_apart", ".*asn.1 on\nx\n", true, "0",
     "   3   1 W3 ZELC0309 No \".* asn.1 on\" introducer was found\n"},
    {"control_lines_skipped", ".* asn.1 on\na\n.sp 1\n:h1.Title\nb\n", true, "306:a 306:b 0", ""},
    {"symbol_period_is_not_control", ".* asn.1 on\n&period.x\n", true, "335 306:x 0", ""},
    {"unknown_script_symbol", ".* asn.1 on\na &foo b\n", true, "306:a 306:b 0",
     "   2   3 E4 ZELC0420 Script symbol \"&foo\" is not recognized\n"},
    {"script_symbol_cut_to_eleven", ".* asn.1 on\n&abcdefghijklm\n", true, "306:klm 0",
     "   2   1 E4 ZELC0420 Script symbol \"&abcdefghij\" is not recognized\n"},
    {"symbols_plain_without_script", "a &colon", false, "306:a 306:colon 0",
     "   1   3 E4 ZELC0418 Skipping unrecognized character '&'\n"},
};

class LexTable : public ::testing::TestWithParam<LexCase> {};

TEST_P(LexTable, TokensAndListing) {
  const LexCase& c = GetParam();
  FrontRun run(c.input, c.script);
  EXPECT_EQ(render(lexAll(run.comp)), c.tokens);
  // The listing is read after all tokens, since messages appear only as the lexer passes the
  // characters that cause them.
  EXPECT_EQ(run.listing(), c.listing);
}

INSTANTIATE_TEST_SUITE_P(Cases, LexTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Lines and columns count from 1 and a tab counts as one column, so the brace after it is at 3:2.
// The hex string is placed at its opening quote, 3:4, and the end of input after the last line
// end, at 4:1.
TEST(Lexer, PositionsOfTokens) {
  FrontRun run("A ::=\n  b  -- c\n\t{ 'AB'H\n");
  auto tokens = lexAll(run.comp);
  ASSERT_EQ(tokens.size(), 6u);
  int expected[][2] = {{1, 1}, {1, 3}, {2, 3}, {3, 2}, {3, 4}, {4, 1}};
  for (size_t i = 0; i < tokens.size(); ++i) {
    EXPECT_EQ(tokens[i].line, expected[i][0]) << i;
    EXPECT_EQ(tokens[i].column, expected[i][1]) << i;
  }
}

// The comparisons are of addresses, not of characters: equal names must share one pointer, so that
// names can be compared by pointer alone. "foo" and "Foo" differ in case and so have different
// pointers. A keyword that keeps its text yields the same pointer that internName gives for that
// spelling.
TEST(Lexer, NamesAreInternedAndKeywordTextShared) {
  FrontRun run("foo Foo foo IA5String IA5String");
  nextToken(run.comp);
  const char* a = currentTokenValue(run.comp).text;
  nextToken(run.comp);
  const char* b = currentTokenValue(run.comp).text;
  nextToken(run.comp);
  EXPECT_EQ(currentTokenValue(run.comp).text, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, internName(run.comp, "foo"));
  nextToken(run.comp);
  const char* k = currentTokenValue(run.comp).text;
  nextToken(run.comp);
  EXPECT_EQ(currentTokenValue(run.comp).text, k);
  EXPECT_EQ(k, internName(run.comp, "IA5String"));
}

// Strictly ascending byte order also rules out two entries with the same text.
TEST(Lexer, KeywordTableSortedAndComplete) {
  for (int i = 1; i < kKeywordCount; ++i)
    EXPECT_LT(std::strcmp(keywordTable[i - 1].text, keywordTable[i].text), 0) << i;
  // Every keyword code 257..301, 312..324 and 336..348 exactly once.
  std::vector<int> seen(349, 0);
  for (const Keyword& k : keywordTable) {
    ++seen[k.code];
    EXPECT_EQ(findKeyword(k.text), &k);
    bool keep = k.code == TK_EXTERNAL || (k.code >= 312 && k.code <= 324);
    EXPECT_EQ(k.keepText, keep ? 1 : 0) << k.text;
  }
  // The codes skipped here are 302..311 and 325..335: assignment sign, dots, colon, identifiers,
  // numbers, strings and punctuation, which have no entry in the keyword table.
  for (int code = 257; code <= 348; ++code) {
    bool keyword = code <= 301 || (code >= 312 && code <= 324) || code >= 336;
    EXPECT_EQ(seen[code], keyword ? 1 : 0) << code;
  }
  // The lookup is case-sensitive, so "Integer" is an ordinary name although INTEGER is a keyword.
  EXPECT_EQ(findKeyword("Integer"), nullptr);
  EXPECT_EQ(findKeyword(""), nullptr);
}

// The code and the value are pushed separately and need not match: the value of "a" comes back
// under TK_ASSIGN.
TEST(Lexer, PushBackIsLastInFirstOut) {
  FrontRun run("a b");
  ASSERT_EQ(nextToken(run.comp), TK_LCIDENT);
  TokenValue a = currentTokenValue(run.comp);
  ASSERT_EQ(nextToken(run.comp), TK_LCIDENT);
  TokenValue b = currentTokenValue(run.comp);
  pushBackToken(run.comp, TK_LCIDENT, b);
  pushBackToken(run.comp, TK_ASSIGN, a);
  EXPECT_EQ(nextToken(run.comp), TK_ASSIGN);
  EXPECT_EQ(currentTokenValue(run.comp).text, a.text);
  // Delivering a pushed-back token also brings back its position: column 1 of "a", although the
  // lexer had already read "b" at column 3.
  EXPECT_EQ(lastTokenPos(run.comp).column, 1);
  EXPECT_EQ(nextToken(run.comp), TK_LCIDENT);
  EXPECT_EQ(currentTokenValue(run.comp).text, b.text);
  // With the stack empty, the lexer goes on with the real input, which is used up.
  EXPECT_EQ(nextToken(run.comp), TK_EOF);
  pushBackToken(run.comp, TK_END, a);
  // Had the reset not dropped the pushed token, the next call would return TK_END.
  resetPushBack(run.comp);
  EXPECT_EQ(nextToken(run.comp), TK_EOF);
}

// A caller may ask again after the end; the lexer must go on answering with the end of input.
TEST(Lexer, EndOfInputRepeats) {
  FrontRun run("x");
  EXPECT_EQ(nextToken(run.comp), TK_LCIDENT);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nextToken(run.comp), TK_EOF);
}

// The item buffer: the longest item has 198 characters counting the one
// that ends it; one more ends the compilation with exit code 4.
TEST(LexerLimit, LongestAcceptedItem) {
  // 197 letters and the blank that ends them make 198 characters, exactly the limit.
  std::string word(197, 'a');
  FrontRun run(word + " b");
  auto tokens = lexAll(run.comp);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].text, word);
}


// Character strings are not limited: any length, doubled quotes and line
// ends inside; the arena holds the text once (memory in proportion).
TEST(LexerLimit, CharacterStringsOfAnyLength) {
  // The first two lengths lie on either side of the limit for other items; the others add a
  // doubled quote, a line end and a text of 4 MiB.
  const std::string cases[] = {
      std::string(198, 'x'),
      std::string(199, 'x'),
      std::string(1000, 'y') + "\"\"" + std::string(1000, 'z'),
      std::string(40000, 'w') + "\n" + std::string(40000, 'v'),
      std::string(4 * 1024 * 1024, 'D'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    FrontRun run("\"" + text + "\" next");
    // Taken after the run is set up, so that only what the lexer allocates is counted.
    const size_t arenaBefore = arenaBytesUsed(run.comp);
    auto tokens = lexAll(run.comp);
    std::string expected = text;
    // The source holds 1000 + 2 + 1000 characters between its quotes and the token 2001, because
    // the doubled quote stands for one.
    if (size_t at = expected.find("\"\""); at != std::string::npos) expected.erase(at, 1);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].code, TK_CSTRING);
    EXPECT_EQ(tokens[0].text, expected);
    EXPECT_EQ(tokens[1].text, "next");
    EXPECT_EQ(run.listing(), "");
    // The bound leaves no room for a second copy of a long text. Growing a buffer in the arena and
    // leaving the outgrown ones behind would exceed it for the 4 MiB string.
    EXPECT_LT(arenaBytesUsed(run.comp) - arenaBefore, text.size() + 4096);
  }
}

// An over-long item ends the compilation with exit code 4: ZELC0417 is the
// listing's last line, the lexer delivers only the end of input from there
// on (the rest of the input and pushed-back tokens included), and nothing
// is reported any more.
TEST(LexerLimit, OverlongItemsEndTheCompilation) {
  // The first row is one letter longer than the longest accepted item: 198 letters and the blank
  // make 199. Most rows give only the start of the expected line, and the first gives all of it.
  const struct {
    std::string input;
    bool script;
    const char* last;  // the listing's last line
  } cases[] = {
      {std::string(198, 'a') + " next", false, "   1   1 E4 ZELC0417 Too many characters in item, aborting compilation\n"},
      {std::string(198, '7') + "\nnext", false, "   1   1 E4 ZELC0417"},   // number
      {"'" + std::string(300, '0') + "'B", false, "   1   1 E4 ZELC0417"},  // bit string
      {"'" + std::string(50, '0'), false, "   1   1 E4 ZELC0417"},  // unterminated: end of input fills the buffer
      {"x \"" + std::string(50, 'c'), false, "   1   3 E4 ZELC0417"},  // a character string open at the end
      {"\"" + std::string(50, 'x'), false, "   1   1 E4 ZELC0417"},   // a character string open at the end
      {std::string(10 * 1024 * 1024, 'Q'), false, "   1   1 E4 ZELC0417"},  // a 10 MB line
      // In a script document a control line is an item too.
      {".* asn.1 on\n." + std::string(200, 'c') + "\n", true, "   2   1 E4 ZELC0417"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 20));
    FrontRun run(c.input, c.script);
    std::vector<Lexed> tokens = lexAll(run.comp, std::string::npos);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().code, TK_EOF);
    // The abort is recorded in the compilation instead of ending the process, so the test can go
    // on and examine the state.
    EXPECT_EQ(run.comp.abortCode, 4);
    // Even a token pushed back after the abort must not come out again; the end of input takes
    // precedence over the stack.
    pushBackToken(run.comp, TK_END, currentTokenValue(run.comp));
    EXPECT_EQ(nextToken(run.comp), TK_EOF);
    // This message must be neither listed nor counted. If it were, it would be the last line and
    // the checks below would fail.
    reportMessage(run.comp, ZELC0418, 9, 9, "$");
    std::string listing = run.listing();
    // The listing ends in a line end, so the search starts one character before it. For "x\ny\n"
    // the size is 4, the search starts at 2 and finds 1, and the last line begins at 2. Finding
    // nothing means there is only one line, starting at 0.
    size_t lastLine = listing.rfind('\n', listing.size() - 2);
    lastLine = lastLine == std::string::npos ? 0 : lastLine + 1;
    EXPECT_EQ(listing.compare(lastLine, std::strlen(c.last), c.last), 0) << listing;
    // The first and the last occurrence coincide, so the message appears exactly once.
    EXPECT_EQ(listing.find("ZELC0417"), listing.rfind("ZELC0417")) << listing;
    // In these cases each listing line is one error, so the number of line ends must equal the
    // error count.
    EXPECT_EQ(errorCount(run.comp), static_cast<int>(std::count(listing.begin(), listing.end(), '\n')));
  }
}

// Character strings (DESCRIPTION texts of MIB modules run to thousands of
// characters) have no length limit; the other items keep theirs.
TEST(LexerLimit, LongStringsKeepADoubledQuote) {
  // Lengths just below and at the item limit, then well above it, up to 1 MiB.
  for (size_t n : {size_t{197}, size_t{198}, size_t{300}, size_t{1} << 20}) {
    std::string text(n, 'x');
    text[n / 2] = '"';
    // The second part begins with the quote put at n / 2, so the extra one before it doubles it.
    // For n = 300 the source has 150 + 2 + 149 = 301 characters between the delimiters and the
    // token 300.
    FrontRun run("a \"" + text.substr(0, n / 2) + "\"" + text.substr(n / 2) + "\" b");
    std::vector<std::pair<int, std::string>> strings;
    int code;
    while ((code = nextToken(run.comp)) != TK_EOF)
      if (code == TK_CSTRING) strings.emplace_back(code, currentTokenValue(run.comp).text);
    // If the doubled quote were taken for the end of the string, two strings would be delivered
    // instead of one.
    ASSERT_EQ(strings.size(), 1u) << n;
    EXPECT_EQ(strings[0].second.size(), n) << n;  // the doubled quote counts once
    EXPECT_EQ(strings[0].second[n / 2], '"');
    EXPECT_EQ(run.listing(), "");
  }
}

// Blanks and comment text are skipped without being collected as an item, so the item limit does
// not apply to them and neither run of 10 MiB causes a message.
TEST(LexerHostile, TenMegabyteLinesOfBlanksAndComments) {
  std::string input = std::string(10 * 1024 * 1024, ' ') + "a -- " +
                      std::string(10 * 1024 * 1024, 'c') + "\nb";
  FrontRun run(input);
  auto tokens = lexAll(run.comp);
  EXPECT_EQ(render(tokens), "306:a 306:b 0");
  EXPECT_EQ(run.listing(), "");
}

// Text before the introducer is passed over, not read as items; otherwise this long line would end
// in ZELC0417 before "q" is reached.
TEST(LexerHostile, TenMegabytesSkippedInScriptMode) {
  std::string input = std::string(10 * 1024 * 1024, 'z') + "\n.* asn.1 on\nq";
  FrontRun run(input, true);
  EXPECT_EQ(render(lexAll(run.comp)), "306:q 0");
}

// Random bytes, lexed in a child process so that ZELC0417 may end it: the
// lexer must finish every input with a listing exit code.
TEST(LexerHostile, RandomBytesNeverCrash) {
  // The fixed seed makes the same inputs come up in every run, so a failing round can be repeated.
  std::mt19937 rng(12345);
  // The length is given because the literal begins with a NUL byte, which would otherwise leave
  // the string empty.
  const std::string alphabet = std::string("\0\xFF\x80\xC3\n\t '\"-%&.:_AZaz09()[]{}<|;,=$", 33);
  std::string dir = ::testing::TempDir();
  // Odd rounds draw from all byte values. Even rounds draw from the alphabet of quotes, dashes,
  // dots and other characters with a meaning to the lexer, which reach its special cases far more
  // often. Every third round adds /SCRIPT, so both kinds of input occur with and without it.
  for (int round = 0; round < 60; ++round) {
    size_t n = 1 + rng() % 2000;
    std::string input;
    for (size_t i = 0; i < n; ++i)
      input += (round % 2) ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()];
    std::string path = dir + "/zelc_random_" + std::to_string(round) + ".asn";
    writeFile(path, input);
    std::string out;
    // The echo is the shell's last command, so runCommand itself returns 0 and the program's own
    // status arrives as text in out.
    int code = runCommand(std::string("timeout 20 ") + ZELC_FRONT_EXE + (round % 3 ? "" : " /SCRIPT") +
                              " " + path + " > /dev/null 2>&1; echo $?",
                          &out);
    ASSERT_EQ(code, 0);
    int status = std::stoi(out);
    // A crash gives a status above 128 and a run stopped after 20 seconds gives 124, so both fail
    // here; so does 1, the exit code for exhausted memory.
    EXPECT_TRUE(status == 0 || status == 2 || status == 3 || status == 4)
        << "round " << round << " status " << status;
  }
}
