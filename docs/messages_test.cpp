// The message reference (docs/messages.md) against the programs: every
// message of the compiler's catalogue (with the messages of its extensions
// beyond the catalogue) and every numbered message in the
// translator's sources has an entry with its level and its exact text, and
// the reference holds no entry that neither program has. A failure prints
// the entry to add.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "front/diag.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct Entry {
  std::string level;
  std::set<std::string> texts;
  bool catalogueWords = false;  // "- Text: as the catalogue words it": any catalogue text
};

// The text line of an entry that points at the catalogue instead of
// repeating its words.
const std::string kCatalogueWords = "- Text: as the catalogue words it (see the listing)";

// "### ZELC0401" starts an entry; "- Level: 4 ..." and "- Text: `...`" follow.
std::map<std::string, Entry> readReference() {
  std::map<std::string, Entry> entries;
  std::istringstream in(readFile(ZEL_MESSAGES_MD));
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.rfind("### ", 0) == 0) {
      current = line.substr(4);
      EXPECT_EQ(entries.count(current), 0u) << current << " is listed twice";
      entries[current];
    } else if (!current.empty() && line.rfind("- Level: ", 0) == 0) {
      entries[current].level = line.substr(9, 1);
    } else if (!current.empty() && line.rfind("- Text: `", 0) == 0 && line.back() == '`') {
      entries[current].texts.insert(line.substr(9, line.size() - 10));
    } else if (!current.empty() && line == kCatalogueWords) {
      entries[current].catalogueWords = true;
    }
  }
  return entries;
}

std::string skeleton(const std::string& number, const std::string& level, const std::string& text) {
  return "### " + number + "\n\n- Level: " + level + (level == "4" ? " (error)" : " (warning)") + "\n- Text: `" +
         text + "`\n- Cause: ...\n- Change: ...\n";
}

void expectEntry(std::map<std::string, Entry>& entries, const std::string& number, const std::string& level,
                 const std::string& text) {
  auto it = entries.find(number);
  if (it == entries.end()) {
    ADD_FAILURE() << number << " is missing from docs/messages.md; add:\n" << skeleton(number, level, text);
    return;
  }
  EXPECT_EQ(it->second.level, level) << number;
  if (it->second.catalogueWords && it->second.texts.empty()) return;
  EXPECT_EQ(it->second.texts.count(text), 1u) << number << ": the reference does not hold the text `" << text << "`";
}

TEST(MessageReference, EveryCompilerMessageWithLevelAndText) {
  auto entries = readReference();
  ASSERT_FALSE(entries.empty());
  std::set<std::string> catalogue;
  std::vector<Message> messages(std::begin(messageCatalogue), std::end(messageCatalogue));
  messages.insert(messages.end(), std::begin(extensionMessages), std::end(extensionMessages));
  for (const Message& m : messages) {
    std::string text = m.text;
    std::string number = text.substr(0, 8);
    catalogue.insert(number);
    // As printed: without the number and the newline, "%%" as one "%".
    std::string printed;
    for (size_t i = 9; i + 1 < text.size(); ++i) {
      printed += text[i];
      if (text[i] == '%' && text[i + 1] == '%') ++i;
    }
    expectEntry(entries, number, std::to_string(m.level), printed);
    EXPECT_EQ(entries[number].texts.size() + (entries[number].catalogueWords ? 1 : 0), 1u) << number;
  }
  for (const auto& [number, entry] : entries) {
    if (number.rfind("ZELC", 0) == 0) {
      EXPECT_EQ(catalogue.count(number), 1u) << number << " is not in the catalogue";
    }
  }
}

// The translator's messages are the string literals "ZELTnnnn ..." of its
// sources; one number may have several texts.
TEST(MessageReference, EveryTranslatorMessageWithItsTexts) {
  auto entries = readReference();
  std::set<std::string> numbers;
  for (const auto& file : std::filesystem::directory_iterator(ZEL_TRANSLATOR_DIR)) {
    if (file.path().extension() != ".cpp") continue;
    std::string source = readFile(file.path());
    for (size_t at = source.find("\"ZELT"); at != std::string::npos; at = source.find("\"ZELT", at + 1)) {
      std::string number = source.substr(at + 1, 8);
      if (source.size() < at + 10 || source[at + 9] != ' ' ||
          number.find_first_not_of("0123456789", 4) != std::string::npos)
        continue;
      // The literal's text up to its closing quote, C escapes undone.
      std::string text;
      size_t i = at + 10;
      for (; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) {
          char c = source[++i];
          text += c == 'n' ? '\n' : c;
        } else {
          text += source[i];
        }
      }
      if (!text.empty() && text.back() == '\n') text.pop_back();
      numbers.insert(number);
      expectEntry(entries, number, "4", text);
    }
  }
  EXPECT_GE(numbers.size(), 12u);
  for (const auto& [number, entry] : entries) {
    if (number.rfind("ZELT", 0) == 0) {
      EXPECT_EQ(numbers.count(number), 1u) << number << " is issued nowhere";
    }
  }
}

}  // namespace
