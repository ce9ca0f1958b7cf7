// Opening files in the document: reopening the open file by the document's
// own name, as a reload does, opens it again (unloading first must not lose
// the name it was given).
#include "document/velarin_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"

namespace velarin {
namespace {

TEST(VelarinDocument, ReopensItsOwnFileByItsOwnName) {
  const std::vector<uint8_t> units = {0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x09, 0xF0};
  const std::string path = test::WriteFixture("document_reopen.264", units);
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(path, true));
  ASSERT_TRUE(document.LoadFile(document.FileName(), true));
  EXPECT_EQ(document.FileName(), path);
  EXPECT_EQ(document.FileSize(), static_cast<int64_t>(units.size()));
  ASSERT_NE(document.Mapper(), nullptr);
}

}  // namespace
}  // namespace velarin
