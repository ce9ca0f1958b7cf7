// Partitioned slices (nal_unit_type 2, 3, 4), made by splitting the CAVLC
// slices of an x264 stream: read in partitions they give the macroblocks the
// whole slices give, and a missing partition stops the reader where its data
// are first needed, in the walk and in the checker.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "analysis/macroblock_walk.h"
#include "checker_test_support.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "fixtures.h"
#include "partitioned_stream.h"
#include "timeline_test_support.h"

namespace velarin::test {
namespace {

// Several slices per picture, so that each partition group must find its own
// slice_id; intra macroblocks in P pictures from the moving pattern.
std::string BaselineStream() {
  return X264Stream("partition-source.264", "--profile baseline --keyint 5 --scenecut 0 --slices 3 --qp 30", 10,
                    "176x144");
}

// Every field of a record the reader fills, bits and first_bit aside (they
// count the bits of partition A alone).
std::string Fields(const TMacroblock& m) {
  std::string t = "mb " + std::to_string(m.mb_addr) + " " + MbTypeName(m.mb_type) + " cbp " +
                  std::to_string(m.coded_block_pattern) + " qp " + std::to_string(m.QPY) + " delta " +
                  std::to_string(m.mb_qp_delta) + " chroma mode " + std::to_string(m.intra_chroma_pred_mode) +
                  " field " + std::to_string(m.field);
  const auto add = [&](const char* Name, const auto& Array) {
    t += std::string(" ") + Name + ":";
    for (const auto& v : Array) t += " " + std::to_string(v);
  };
  for (const TSubMbType sub : m.sub_mb_type) t += std::string(" ") + SubMbTypeInfo(sub).Name;
  add("prev", m.prev_intra_pred_mode_flag);
  add("rem", m.rem_intra_pred_mode);
  for (const auto& list : m.ref_idx) add("ref", list);
  for (const auto& list : m.mvd)
    for (const auto& block : list) add("mvd", block);
  for (const auto& component : m.total_coeff) add("coeff", component);
  add("dc", m.dc_total_coeff);
  for (const auto& component : m.chroma_ac_total_coeff) add("ac", component);
  return t;
}

struct TWalkedSlice {
  int64_t Offset = 0;
  uint32_t nal_unit_type = 0;
  TSliceData Data;
};

std::vector<TWalkedSlice> Walk(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  const TTimelineRun run(WriteFixture(Name, Bytes));
  std::vector<TWalkedSlice> slices;
  const auto records = [&](int64_t Index, TH264Map& Record) { return run.mapper.MapRecord(Index, Record); };
  WalkMacroblocks(run.file, records, run.mapper.MapCount(), [&](const TSliceMacroblocks& s) {
    slices.push_back({s.Offset, s.Slice->nal_unit_type, *s.Data});
    return true;
  });
  return slices;
}

// The children of the slice_data( ) node of the unit at Offset, once opened.
std::vector<std::string> SliceDataNodes(const std::string& Path, int64_t Offset) {
  TVelarinDocument document;
  if (!document.LoadFile(Path, true)) {
    ADD_FAILURE() << Path;
    return {};
  }
  while (!document.Mapper()->Finished() && document.Mapper()->Running())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  TPackDecoder decoder(document);
  TSyntaxTree tree;
  TPackSelection selection;
  decoder.UpdatePack(Offset, tree, selection);
  std::vector<std::string> texts;
  for (TNodeId node = 0; node < tree.Count(); ++node) {
    if (tree.Text(node) != "slice_data( )") continue;
    EXPECT_TRUE(decoder.FillDeferred(tree, node, [](int32_t) {}));
    for (const TNodeId child : tree.Children(node)) texts.push_back(tree.Text(child));
  }
  return texts;
}

// Whether the macroblock's residual (or PCM samples) lie in partition B (intra) or C (inter).
bool NeedsPartition(const TMacroblock& Mb, bool Intra) {
  if (IsIntra(Mb.mb_type) != Intra || IsSkip(Mb.mb_type)) return false;
  return Mb.mb_type == TMbType::I_PCM || IsIntra16x16(Mb.mb_type) || Mb.coded_block_pattern != 0;
}

class PartitionedSlices : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string source = BaselineStream();
    if (source.empty()) GTEST_SKIP() << "x264 or ffmpeg is not installed";
    Original = ReadWholeFile(source);
    Units = PartitionSlices(Original);
    Whole = Walk("partition-whole.264", Original);
  }
  std::vector<uint8_t> Original;
  std::vector<TPartitionedUnit> Units;
  std::vector<TWalkedSlice> Whole;
};

TEST_F(PartitionedSlices, GiveTheMacroblocksOfTheWholeSlices) {
  int count[5] = {};
  for (const TPartitionedUnit& u : Units)
    if (u.Type >= 1 && u.Type <= 4) ++count[u.Type];
  ASSERT_EQ(count[1], 0) << "every non-IDR slice is split";
  ASSERT_GT(count[2], 6);
  // Intra macroblocks with residual in P pictures, inter ones with residual.
  ASSERT_GT(count[3], 0);
  ASSERT_GT(count[4], 0);
  const std::vector<TWalkedSlice> parted = Walk("partitioned.264", JoinUnits(Units));
  ASSERT_EQ(parted.size(), Whole.size());
  for (size_t i = 0; i < Whole.size(); ++i) {
    SCOPED_TRACE("slice " + std::to_string(i));
    ASSERT_FALSE(Whole[i].Data.Failed) << Whole[i].Data.Error.Reason;
    EXPECT_FALSE(parted[i].Data.Failed) << parted[i].Data.Error.Reason << " at mb " << parted[i].Data.Error.mb_addr;
    EXPECT_EQ(parted[i].nal_unit_type, Whole[i].nal_unit_type == 1 ? 2u : Whole[i].nal_unit_type);
    ASSERT_EQ(parted[i].Data.Macroblocks.size(), Whole[i].Data.Macroblocks.size());
    for (size_t m = 0; m < Whole[i].Data.Macroblocks.size(); ++m)
      ASSERT_EQ(Fields(parted[i].Data.Macroblocks[m]), Fields(Whole[i].Data.Macroblocks[m]));
  }
  // The tree of a partition A reads its slice's B and C too.
  const std::string path = WriteFixture("partitioned-check.264", JoinUnits(Units));
  for (size_t i = 0; i < Whole.size(); ++i) {
    if (parted[i].nal_unit_type != 2) continue;
    const std::vector<std::string> nodes = SliceDataNodes(path, parted[i].Offset);
    ASSERT_EQ(nodes.size(), Whole[i].Data.Macroblocks.size());
    const TMacroblock& last = Whole[i].Data.Macroblocks.back();
    EXPECT_EQ(nodes.back().rfind("macroblock_layer( ) #" + std::to_string(last.mb_addr) + " ", 0), 0u) << nodes.back();
    break;
  }
  const TCollectedFindings findings = CheckFile(path);
  for (const TCheckMessage& m : findings.Messages)
    EXPECT_FALSE(m.Group == TCheckGroup::SliceData && m.Type == TCheckType::Error) << FormatCheckMessage(m);
}

TEST_F(PartitionedSlices, StopWhereAMissingPartitionIsFirstNeeded) {
  struct TCase {
    int Dropped;  // nal_unit_type
    bool Intra;
    const char* Says;
  };
  const TCase cases[] = {{3, true, "partition B, which carries the residual of intra macroblocks, is missing"},
                         {4, false, "partition C, which carries the residual of inter macroblocks, is missing"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Says);
    // The second split slice that has the partition: not the first of the stream.
    int seen = 0;
    int slice = -1;
    std::vector<TPartitionedUnit> kept;
    for (const TPartitionedUnit& u : Units) {
      if (u.Type == c.Dropped && seen++ == 1) {
        slice = u.Slice;
        continue;
      }
      kept.push_back(u);
    }
    ASSERT_GE(slice, 0);
    // The split slices are the original's non-IDR ones, in order.
    size_t whole = 0;
    for (int split = -1; whole < Whole.size(); ++whole)
      if (Whole[whole].nal_unit_type == 1 && ++split == slice) break;
    ASSERT_LT(whole, Whole.size());
    int32_t needing = -1;
    for (const TMacroblock& mb : Whole[whole].Data.Macroblocks)
      if (needing < 0 && NeedsPartition(mb, c.Intra)) needing = mb.mb_addr;
    ASSERT_GE(needing, 0);

    const std::vector<uint8_t> bytes = JoinUnits(kept);
    const std::vector<TWalkedSlice> parted = Walk("partition-dropped.264", bytes);
    ASSERT_EQ(parted.size(), Whole.size());
    for (size_t i = 0; i < parted.size(); ++i) {
      const TSliceData& d = parted[i].Data;
      if (i != whole) {
        EXPECT_FALSE(d.Failed) << "slice " << i << ": " << d.Error.Reason;
        continue;
      }
      ASSERT_TRUE(d.Failed);
      EXPECT_EQ(d.Error.Reason, c.Says);
      EXPECT_EQ(d.Error.mb_addr, needing);
      ASSERT_FALSE(d.Macroblocks.empty());
      EXPECT_EQ(d.Macroblocks.back().mb_addr, needing);
    }
    const std::string path = WriteFixture("partition-dropped-check.264", bytes);
    const std::vector<std::string> nodes = SliceDataNodes(path, parted[whole].Offset);
    ASSERT_FALSE(nodes.empty());
    EXPECT_NE(nodes.back().find(std::string("[reading stopped at macroblock ") + std::to_string(needing)),
              std::string::npos) << nodes.back();
    EXPECT_NE(nodes.back().find(c.Says), std::string::npos) << nodes.back();
    const TCollectedFindings findings = CheckFile(path);
    int reported = 0;
    for (const TCheckMessage& m : findings.Messages) {
      if (m.Group != TCheckGroup::SliceData || m.Type != TCheckType::Error) continue;
      ++reported;
      EXPECT_NE(m.Text.find(c.Says), std::string::npos) << m.Text;
      EXPECT_NE(m.Text.find("(macroblock " + std::to_string(needing) + ","), std::string::npos) << m.Text;
      EXPECT_EQ(m.Offset, parted[whole].Offset);
    }
    EXPECT_EQ(reported, 1);
  }
}

}  // namespace
}  // namespace velarin::test
