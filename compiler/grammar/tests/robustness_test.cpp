// Bad input never crashes the parser: truncated examples, random token
// soups and deep nesting all end with a result of 0 or 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "parse_fixture.h"

namespace {

// The example schemas without their comment lines (a comment may hold an
// apostrophe, which would make the quote count below meaningless).
std::vector<std::string> exampleSources() {
  std::vector<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(ZEL_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".asn") continue;
    std::ifstream in(entry.path());
    std::string line, text;
    while (std::getline(in, line)) {
      size_t start = line.find_first_not_of(' ');
      if (start != std::string::npos && line.compare(start, 2, "--") == 0 &&
          line.compare(start, 3, "--%") != 0)
        continue;
      text += line + "\n";
    }
    sources.push_back(text);
  }
  return sources;
}

// A cut inside a quoted item would make the lexer end the program (an item
// that never ends), so cuts are made only where every quote is closed.
bool quotesClosed(const std::string& text, size_t length) {
  int single = 0, dbl = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\'' && dbl % 2 == 0) ++single;
    if (text[i] == '"' && single % 2 == 0) ++dbl;
  }
  return single % 2 == 0 && dbl % 2 == 0;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Macro definitions and instances and the X.208 forms without colon.
std::string macroSample() { return readFile(std::string(ZEL_GRAMMAR_TEST_DATA) + "/macros.asn"); }

// Later notation: built-in UTF8String and its peers, a comment right after a
// word (OPTIONAL--), a character string longer than the item limit.
std::string laterNotationSample() {
  return readFile(std::string(ZEL_SEMANTIC_TEST_DATA) + "/later-notation-OK.asn");
}

// A character string of 300 characters, beyond the limit that words keep.
const std::string kLongString = "\"" + std::string(300, 'd') + "\"";

TEST(GrammarRobustness, TruncatedExamples) {
  int runs = 0;
  std::vector<std::string> sources = exampleSources();
  sources.push_back(macroSample());
  ASSERT_GT(sources.back().size(), 1000u);
  sources.push_back(laterNotationSample());
  ASSERT_NE(sources.back().find("OPTIONAL--"), std::string::npos);
  for (const std::string& text : sources) {
    for (size_t cut = 0; cut < text.size(); cut += 7) {
      if (!quotesClosed(text, cut)) continue;
      for (bool zeld : {false, true}) {
        ParseOptions options;
        options.zeld = zeld;
        ParseRun run(text.substr(0, cut), options);
        ASSERT_TRUE(run.result() == 0 || run.result() == 1) << cut;
        ++runs;
      }
    }
  }
  EXPECT_GT(runs, 1000);
}

TEST(GrammarRobustness, RandomTokenSoup) {
  static const char* const kWords[] = {
      "M", "DEFINITIONS", "::=", "BEGIN", "END", "EXPORTS", "IMPORTS", "FROM", ";", ",",
      "T", "U", "v", "w", "INTEGER", "BOOLEAN", "SEQUENCE", "SET", "OF", "CHOICE", "{", "}",
      "(", ")", "[", "]", "<", "|", ".", "..", "...", ":", "1", "-2", "'0F'H", "'01'B",
      "\"s\"", "OPTIONAL", "DEFAULT", "IMPLICIT", "EXPLICIT", "TAGS", "APPLICATION",
      "UNIVERSAL", "PRIVATE", "ZELTL", "ZELLT", "ZELSEGLL", "ZELSEGISS", "ZELUNKNLT",
      "ZELUNIQUE", "ZELFLEN", "ZELLENGTH", "ZELOccursWhenLKAHD", "SIZE", "MIN", "MAX",
      "WITH", "COMPONENT", "COMPONENTS", "PRESENT", "ABSENT", "INCLUDES", "ANY", "DEFINED",
      "BY", "BIT", "STRING", "OCTET", "NULL", "OBJECT", "IDENTIFIER", "REAL", "ENUMERATED",
      "TRUE", "FALSE", "PLUS-INFINITY", "EXTERNAL", "IA5String", "UTCTime", "--%", "%--",
      "ANY_TABLE", "ANY_TABLE_REF", "UTF8String", "BMPString", "UniversalString", "OPTIONAL--",
      "w--", "a-", "--", kLongString.c_str(), "\n"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> length(1, 400);
  for (int round = 0; round < 1500; ++round) {
    std::string source;
    int n = length(random);
    for (int i = 0; i < n; ++i) {
      source += kWords[word(random)];
      source += ' ';
    }
    ParseOptions options;
    options.zeld = round % 2 == 1;
    ParseRun run(source, options);
    ASSERT_TRUE(run.result() == 0 || run.result() == 1) << source;
  }
}

// Soups behind a module header whose imports make the SMI macros known,
// so that macro bodies, instances, SYNTAX clauses and BITS are reached.
TEST(GrammarRobustness, MacroTokenSoup) {
  static const char* const kWords[] = {
      "M", "MACRO", "::=", "BEGIN", "END", "TYPE", "NOTATION", "VALUE", "value", "type", ">",
      "<", "|", "\"SYNTAX\"", "OBJECT-TYPE", "TEXTUAL-CONVENTION", "TRAP-TYPE", "OTHER",
      "SYNTAX", "ACCESS", "STATUS", "DESCRIPTION", "BITS", "{", "}", "(", ")", ",", ";", "x",
      "y", "T", "1", "INTEGER", "OCTET", "STRING", "SEQUENCE", "OF", "IDENTIFIER", "OBJECT",
      ":", "\"d\"", "..", "SIZE", "FROM", "IMPORTS", "DEFINITIONS", "MODULE-IDENTITY",
      "OBJECT-IDENTITY", "NOTIFICATION-TYPE", "OBJECT-GROUP", "MODULE-COMPLIANCE",
      "AGENT-CAPABILITIES", "EXTERNAL", "ANY", "OPTIONAL--", kLongString.c_str(), "\n"};
  const std::string header =
      "A DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM RFC-1212 TEXTUAL-CONVENTION FROM SNMPv2-TC "
      "TRAP-TYPE FROM RFC-1215 MODULE-IDENTITY, OBJECT-IDENTITY, NOTIFICATION-TYPE FROM SNMPv2-SMI "
      "OBJECT-GROUP, MODULE-COMPLIANCE, AGENT-CAPABILITIES FROM SNMPv2-CONF;\n"
      "OTHER MACRO ::= BEGIN END\n";
  std::mt19937 random(20261224);
  std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> length(1, 300);
  for (int round = 0; round < 1500; ++round) {
    std::string source = header;
    int n = length(random);
    for (int i = 0; i < n; ++i) {
      source += kWords[word(random)];
      source += ' ';
    }
    ParseRun run(source);
    ASSERT_TRUE(run.result() == 0 || run.result() == 1) << source;
  }
}

TEST(GrammarRobustness, RandomBytesWithoutQuotes) {
  std::mt19937 random(77);
  std::uniform_int_distribution<int> byte(1, 254);
  for (int round = 0; round < 500; ++round) {
    std::string source;
    for (int i = 0; i < 300; ++i) {
      char c = static_cast<char>(byte(random));
      if (c == '\'' || c == '"') c = ' ';
      source += c;
    }
    ParseRun run(source);
    ASSERT_TRUE(run.result() == 0 || run.result() == 1);
  }
}

TEST(GrammarRobustness, DeepNestingOfEveryKindOverflows) {
  struct Nesting {
    const char* start;
    const char* opener;
  };
  const Nesting kNestings[] = {{"T ::= ", "SEQUENCE { a "}, {"T ::= ", "[1] "},
                               {"T ::= ", "SET OF "},        {"T ::= ", "CHOICE { a "},
                               {"T ::= ", "INTEGER ( "},     {"v T ::= ", "{ a "},
                               {"v T ::= ", "{ "}};
  for (const Nesting& nesting : kNestings) {
    SCOPED_TRACE(nesting.opener);
    std::string source = nesting.start;
    for (int i = 0; i < 500; ++i) source += nesting.opener;
    ParseRun run(source);
    std::vector<std::string> lines = run.messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("YACC stack overflow; increase YYMAXDEPTH above 150"),
              std::string::npos)
        << lines.back();
    EXPECT_EQ(run.result(), 1);
  }
}

}  // namespace
