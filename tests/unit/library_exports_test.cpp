// The export table over a stand-in library with two exports: which entry
// points a table fills, when it refuses the library and the line it logs.
#include "io/library_exports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/dynamic_library.h"
#include "log_capture.h"

namespace velarin {
namespace {

using TAnswer = int32_t (*)();
using TTwice = int32_t (*)(int32_t);

TEST(LibraryExports, FillsRefusesAndLogsByTheTable) {
  TDynamicLibrary library;
  ASSERT_TRUE(library.Load(VELARIN_FAKE_EXPORTS));
  const std::string missingLine = "Error in TBinding.Load - fake_exports.so lacks the export Missing.";
  struct TCase {
    const char* Name;
    bool MissingRequired;  // a required export the library lacks, between the two it has
    bool MissingOptional;  // an optional one it lacks, first in the table
    bool Bound;
    std::vector<std::string> Log;
  } cases[] = {
      {"both present", false, false, true, {}},
      {"an optional one absent", false, true, true, {}},
      {"a required one absent", true, false, false, {missingLine}},
      {"both absent", true, true, false, {missingLine}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TAnswer answer = nullptr;
    TTwice twice = nullptr;
    TAnswer missingRequired = nullptr;
    TAnswer missingOptional = nullptr;
    std::vector<TLibraryExport> table;
    if (c.MissingOptional) table.push_back({"MissingToo", ExportSlot(missingOptional), false});
    table.push_back({"FakeAnswer", ExportSlot(answer)});
    if (c.MissingRequired) table.push_back({"Missing", ExportSlot(missingRequired)});
    table.push_back({"FakeTwice", ExportSlot(twice)});
    test::TLogCapture log;
    EXPECT_EQ(BindLibraryExports(library, table, "TBinding.Load"), c.Bound);
    EXPECT_EQ(log.Lines, c.Log);
    EXPECT_EQ(missingOptional, nullptr);
    EXPECT_EQ(missingRequired, nullptr);
    if (c.Bound) {
      ASSERT_NE(answer, nullptr);
      ASSERT_NE(twice, nullptr);
      EXPECT_EQ(answer(), 42);
      EXPECT_EQ(twice(21), 42);
      EXPECT_EQ(BoundLibraryExports(table), 2);
      ClearLibraryExports(table);
    }
    // A refused library leaves nothing bound, also what came before the missing export.
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(twice, nullptr);
    EXPECT_EQ(BoundLibraryExports(table), 0);
  }
}

}  // namespace
}  // namespace velarin
