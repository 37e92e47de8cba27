// The table file: whole-file goldens of schemas that compile (named -OK),
// the layout rules of the writer, and the writer's two failure paths.
//
// Goldens: tests/data/<name>.asn compiles to tests/data/<name>.tbl, and each
// example schema examples/<name>.asn to tests/data/examples/<name>.tbl. Run
// with ZEL_REGENERATE_GOLDEN=1 to rewrite the golden files after a reviewed
// change of the output.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "table_reader.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool regenerate() {
  const char* v = std::getenv("ZEL_REGENERATE_GOLDEN");
  return v && *v == '1';
}

// Compiles every schema of `dir` and compares its table file with the
// golden of the same stem in `goldenDir`. Returns how many were compared.
int compareGoldens(const fs::path& dir, const fs::path& goldenDir) {
  int compared = 0;
  if (!fs::is_directory(dir)) return 0;
  std::vector<fs::path> schemas;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".asn") schemas.push_back(e.path());
  std::sort(schemas.begin(), schemas.end());
  for (const fs::path& schema : schemas) {
    SCOPED_TRACE(schema.string());
    bool zeld = schema.stem().string().find("zeld") != std::string::npos;
    zeltest::Compiled out = zeltest::compileSource(readFile(schema), zeld);
    if (out.returnCode > 3) {
      // Schemas that must not compile carry no golden table file.
      EXPECT_EQ(out.table, "");
      continue;
    }
    fs::path golden = goldenDir / (schema.stem().string() + ".tbl");
    if (regenerate()) {
      fs::create_directories(goldenDir);
      std::ofstream(golden, std::ios::binary) << out.table;
    }
    if (!fs::exists(golden)) {
      ADD_FAILURE() << "no golden " << golden;
      continue;
    }
    EXPECT_EQ(out.table, readFile(golden));
    zeltest::ParsedTable parsed = zeltest::parseTableText(out.table);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    for (const auto& m : parsed.modules) {
      size_t records = 0;
      for (const auto& a : m.assignments) records += a.records.size();
      EXPECT_EQ(records, static_cast<size_t>(m.elements)) << m.name;
      EXPECT_EQ(m.heads.size(), m.assignments.size()) << m.name;
    }
    ++compared;
  }
  return compared;
}

TEST(Golden, SchemasOfThisSuite) {
  EXPECT_GE(compareGoldens(ZEL_SEMANTIC_TEST_DATA, ZEL_SEMANTIC_TEST_DATA), 3);
}

TEST(Golden, ExampleSchemas) {
  fs::path examples = ZEL_EXAMPLES_DIR;
  if (!fs::is_directory(examples) || fs::is_empty(examples)) GTEST_SKIP() << "no example schemas";
  compareGoldens(examples, fs::path(ZEL_SEMANTIC_TEST_DATA) / "examples");
}

TEST(Layout, SymbolTableNameAndBlocks) {
  struct Case {
    const char* source;
    const char* tableName;
    std::vector<std::string> blocks;
  } cases[] = {
      {"A DEFINITIONS ::= BEGIN T ::= INTEGER END\n", "A", {"A"}},
      {"A DEFINITIONS ::= BEGIN T ::= INTEGER END\n"
       "B DEFINITIONS ::= BEGIN END\n"
       "C DEFINITIONS ::= BEGIN U ::= BOOLEAN END\n",
       "A",
       {"A", "C"}},  // a module without assignments writes no block
      {"T ::= INTEGER\n", "GLOBAL-MODULE", {"GLOBAL-MODULE"}},
      {"A DEFINITIONS ::= BEGIN IMPORTS X FROM Far; END\n", "A", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    zeltest::Compiled out = zeltest::compileSource(c.source);
    ASSERT_EQ(out.listing, "");
    zeltest::ParsedTable t = zeltest::parseTableText(out.table);
    ASSERT_TRUE(t.ok) << t.error;
    EXPECT_EQ(t.symbolTableName, c.tableName);
    ASSERT_FALSE(t.symbols.empty());
    EXPECT_EQ(t.symbols[0], "GLOBAL-MODULE");
    std::vector<std::string> blocks;
    for (const auto& m : t.modules) blocks.push_back(m.name);
    EXPECT_EQ(blocks, c.blocks);
  }
}

TEST(Layout, ModuleNameStaysInSymbolTableWithoutBlock) {
  zeltest::Compiled out = zeltest::compileSource("A DEFINITIONS ::= BEGIN IMPORTS X FROM Far; END\n");
  zeltest::ParsedTable t = zeltest::parseTableText(out.table);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.symbols, (std::vector<std::string>{"GLOBAL-MODULE", "A", "Far", "X"}));
  EXPECT_EQ(t.symbolLength, 14 + 2 + 4 + 2);
}

TEST(Layout, ExportOfUndefinedSymbolWritesIndexZero) {
  // The export check reports the undefined symbol as an error, so zelasn1
  // writes no file; the writer itself still gives such an entry index 0.
  Compilation comp;
  zeltest::Compiled out = zeltest::compileSource(
      comp, "A DEFINITIONS ::= BEGIN EXPORTS T, Gone; X ::= BOOLEAN T ::= INTEGER END\n");
  EXPECT_EQ(out.returnCode, 4);
  EXPECT_EQ(out.table, "");
  zeltest::MemoryStream file;
  writeTableFile(comp, file.file());
  zeltest::ParsedTable t = zeltest::parseTableText(file.text());
  ASSERT_TRUE(t.ok) << t.error;
  ASSERT_EQ(t.modules.size(), 1u);
  EXPECT_EQ(t.modules[0].exports, (std::vector<std::pair<std::string, int>>{{"T", 2}, {"Gone", 0}}));
  EXPECT_EQ(t.modules[0].tagging, "explicit");
}

TEST(Layout, ImplicitTaggingLine) {
  zeltest::Compiled out = zeltest::compileSource("A DEFINITIONS IMPLICIT TAGS ::= BEGIN T ::= [1] INTEGER END\n");
  zeltest::ParsedTable t = zeltest::parseTableText(out.table);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.modules.at(0).tagging, "implicit");
  EXPECT_EQ(t.find("T")->records.at(1), "0 \"DEFAULT IMPLICIT\" 0 1 -1 1 3");
}

// More than 65535 bytes of names: ZELC0202 without a position, and the file
// is written all the same (the translator rejects it).
TEST(Limits, SymbolTableOverLimitWarnsAndWrites) {
  std::string source = "Big DEFINITIONS ::= BEGIN\n";
  for (int i = 0; i < 7000; ++i) source += "Type-number-" + std::to_string(i) + " ::= INTEGER\n";
  source += "END\n";
  zeltest::Compiled quiet = zeltest::compileSource(source);
  EXPECT_EQ(quiet.listing, "");  // level 2 is below the default warning level
  EXPECT_EQ(quiet.returnCode, 0);
  Compilation comp;
  zeltest::Compiled out = zeltest::compileSource(comp, source, false, 1);
  uint32_t total = symbolTotalLength(comp);
  ASSERT_GT(total, 65535u);
  EXPECT_EQ(out.listing, "   0   0 W2 ZELC0202 Total length of symbols is " + std::to_string(total) +
                             "; the maximum is 65535\n");
  EXPECT_EQ(out.returnCode, 2);
  ASSERT_FALSE(out.table.empty());
  EXPECT_NE(out.table.find("symbol table len: " + std::to_string(total) + "\n"), std::string::npos);
}

// A character string value holding a newline cannot be carried by the
// symbol-table body: it is rejected, and no table file is written.
TEST(Limits, NewlineInCharacterStringIsRejected) {
  zeltest::Compiled out = zeltest::compileSource(
      "A DEFINITIONS ::= BEGIN\nv IA5String ::= \"two\nlines\"\nEND\n");
  EXPECT_EQ(out.returnCode, 4);
  EXPECT_EQ(out.table, "");
  EXPECT_NE(out.listing.find("ZELC0452 The character string value \"two\\nlines\" holds a newline, which the "
                             "table file cannot carry\n"),
            std::string::npos)
      << out.listing;
}

// A record the writer cannot format ends the compilation with exit code 1
// after ZELC0402, before anything is written to the table file.
TEST(Writer, RecordCodeAbove45EndsTheCompilation) {
  Compilation comp;
  zeltest::Compiled out =
      zeltest::compileSource(comp, "A DEFINITIONS ::= BEGIN T ::= BOOLEAN U ::= INTEGER END\n");
  ASSERT_EQ(out.returnCode, 0);
  auto* module = static_cast<ModuleNode*>(comp.tree.modules->next->item);
  for (ListCell* c = module->types; c; c = c->next)
    static_cast<TypeAssignment*>(c->item)->fragments->next->record[0] = 47;
  zeltest::MemoryStream listing, table;
  comp.streams.listing = listing.file();
  writeTableFile(comp, table.file());
  comp.streams.listing = nullptr;
  EXPECT_EQ(comp.abortCode, 1);
  EXPECT_EQ(listing.text(), "   0   0 E4 ZELC0402 Internal error: genfrags  \n");
  EXPECT_EQ(table.text(), "");
}

#ifdef ZELASN1_PATH
// Runs zelasn1 in `dir` (an argument starting with "/" is an option, so the
// input is named relative to it); returns the exit status.
int runProgram(const fs::path& dir, const std::string& args) {
  std::string cmd = "cd '" + dir.string() + "' && " + ZELASN1_PATH + " " + args + " > listing";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The program writes the same table file as the in-process phases, and only
// when no error was reported; an error leaves the named file empty.
TEST(Program, WritesTableFileOnlyWithoutErrors) {
  fs::path dir = fs::temp_directory_path() / ("zelc-semantic-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(ZEL_SEMANTIC_TEST_DATA) / "modules-OK.asn", dir / "modules.asn",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(runProgram(dir, "/Tout.tbl modules.asn"), 3);  // one level-3 warning
  EXPECT_EQ(readFile(dir / "out.tbl"), readFile(fs::path(ZEL_SEMANTIC_TEST_DATA) / "modules-OK.tbl"));

  std::ofstream(dir / "bad.asn") << "A DEFINITIONS ::= BEGIN T ::= Missing END\n";
  EXPECT_EQ(runProgram(dir, "/Tout.tbl bad.asn"), 4);
  ASSERT_TRUE(fs::exists(dir / "out.tbl"));
  EXPECT_EQ(fs::file_size(dir / "out.tbl"), 0u);

  // Without /T no table file is written at all.
  fs::remove(dir / "out.tbl");
  EXPECT_EQ(runProgram(dir, "modules.asn"), 3);
  EXPECT_FALSE(fs::exists(dir / "out.tbl"));
  fs::remove_all(dir);
}
#endif

}  // namespace
