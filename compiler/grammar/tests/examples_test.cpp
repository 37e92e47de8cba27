// The bundled example schemas parse without a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "parse_fixture.h"

namespace {

TEST(GrammarExamples, EveryExampleParsesWithoutMessage) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZEL_EXAMPLES_DIR)) {
    if (entry.path().extension() != ".asn") continue;
    ++seen;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    ParseOptions options;
    // The file name alone switches the ZELD rules on, so a schema that needs them must have "zeld"
    // in its name.
    options.zeld = entry.path().filename().string().find("zeld") != std::string::npos;
    ParseRun run(text.str(), options);
    SCOPED_TRACE(entry.path().string());
    EXPECT_TRUE(run.messages().empty());
    EXPECT_EQ(run.result(), 0);
    // The global module takes one place in the list, so a second entry shows a named module.
    EXPECT_GT(listLength(run.comp.tree.modules), 1u);
  }
  // Without this floor, an empty directory would pass.
  EXPECT_GE(seen, 5);
}

}  // namespace
