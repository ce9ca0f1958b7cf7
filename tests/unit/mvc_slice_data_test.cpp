// The slice data of non-base views (nal_unit_type 20 without the SVC flag)
// are AVC slice data under the subset SPS's sequence data: every such slice
// of the public MVC streams reads to its end. The units are walked here with
// the syntax parsers alone, apart from the stream model and the tree.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "document/pack_decoder.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"
#include "fixtures.h"
#include "nal_split.h"
#include "slice_data/slice_data.h"
#include "syntax/nal_unit_header_mvc_extension.h"
#include "syntax/pic_parameter_set_rbsp.h"
#include "syntax/seq_parameter_set_rbsp.h"
#include "syntax/slice_header.h"
#include "syntax/subset_seq_parameter_set_rbsp.h"

namespace velarin::test {
namespace {

constexpr int32_t kMvcHeaderBytes = 4;  // the header byte and nal_unit_header_mvc_extension( )

struct TViewSlices {
  int Read = 0;      // type 20 slices read to their end
  int Stopped = 0;   // read, but the reader stopped early
  int NoSets = 0;    // their PPS or subset SPS never came
  std::string First;  // the first stop, for the failure message
};

TViewSlices ReadViewSlices(const std::string& Path) {
  TViewSlices result;
  const std::vector<uint8_t> bytes = ReadWholeFile(Path);
  std::map<uint32_t, std::unique_ptr<Tseq_parameter_set_rbsp>> subsets;  // their sequence data, by id
  std::map<uint32_t, std::vector<uint8_t>> ppss;  // payloads by id: parsed against the slice's subset SPS
  std::vector<uint8_t> rbsp;
  auto subset = std::make_unique<Tsubset_seq_parameter_set_rbsp>();
  for (const TNALSpan& span : SplitNALUnits(bytes)) {
    if (!span.HasHeader() || (span.Type != 8 && span.Type != 15 && span.Type != 20)) continue;
    const size_t header = span.Header();
    rbsp.assign(span.End - header + kBitStreamGuardBytes, 0);
    const int32_t size =
        RemoveEmulationPreventionBytes(bytes.data() + header, static_cast<int32_t>(span.End - header), rbsp.data());
    if (size < kMvcHeaderBytes + 1) continue;
    TBitStream4 reader;
    reader.SetData(rbsp.data() + 1, size - 1);
    if (span.Type == 15) {
      if (!Parse_subset_seq_parameter_set_rbsp(reader, *subset)) continue;
      auto sps = std::make_unique<Tseq_parameter_set_rbsp>();
      sps->seq_parameter_set_data = subset->seq_parameter_set_data;
      subsets[subset->seq_parameter_set_data.seq_parameter_set_id] = std::move(sps);
      continue;
    }
    if (span.Type == 8) {
      ppss[reader.Read_ue()] = std::vector<uint8_t>(rbsp.begin() + 1, rbsp.begin() + size);
      continue;
    }
    if (reader.Read1BitDW() != 0) continue;  // an SVC slice
    Tnal_unit_header_mvc_extension mvc{};
    Parse_nal_unit_header_mvc_extension(reader, mvc);
    TBitStream4 slice;
    slice.SetData(rbsp.data() + kMvcHeaderBytes, size - kMvcHeaderBytes);
    TBitStream4 peek = slice;
    peek.Read_ue();  // first_mb_in_slice
    peek.Read_ue();  // slice_type
    const auto pps = ppss.find(peek.Read_ue());
    if (pps == ppss.end()) {
      ++result.NoSets;
      continue;
    }
    std::vector<uint8_t> ppsBytes = pps->second;
    ppsBytes.resize(ppsBytes.size() + kBitStreamGuardBytes, 0);
    TBitStream4 ppsReader;
    ppsReader.SetData(ppsBytes.data(), static_cast<int32_t>(pps->second.size()));
    ppsReader.Read_ue();
    const auto sps = subsets.find(ppsReader.Read_ue());
    if (sps == subsets.end()) {
      ++result.NoSets;
      continue;
    }
    const Tseq_parameter_set_data& data = sps->second->seq_parameter_set_data;
    ppsReader.SetData(ppsBytes.data(), static_cast<int32_t>(pps->second.size()));
    Tpic_parameter_set_rbsp ppsRecord{};
    Parse_pic_parameter_set_rbsp(ppsReader, data.chroma_format_idc, ppsRecord);
    Tslice_header sliceHeader{};
    const uint32_t nal_ref_idc = (rbsp[0] >> 5) & 3;
    if (!Parse_slice_header(slice, 20, nal_ref_idc, sliceHeader, ppsRecord, *sps->second, mvc.non_idr_flag)) {
      ADD_FAILURE() << Path << ": slice header at " << span.Offset;
      continue;
    }
    TSliceDataInput input;
    input.Rbsp = rbsp.data();
    input.Size = size;
    input.DataBit = 8 * int64_t{kMvcHeaderBytes + slice.ByteIndex()} + slice.BitsTaken();
    input.nal_unit_type = 20;
    input.SPS = sps->second.get();
    input.PPS = &ppsRecord;
    input.Header = &sliceHeader;
    TSliceData out;
    if (ReadSliceData(input, out)) {
      ++result.Read;
    } else if (result.Stopped++ == 0) {
      result.First = "unit at " + std::to_string(span.Offset) + ", mb " + std::to_string(out.Error.mb_addr) + ": " +
                     out.Error.Reason + " (" + out.Error.Clause + ")";
    }
  }
  return result;
}

TEST(MvcSliceData, EveryViewSliceReadsToItsEnd) {
  const std::vector<std::string> files = StreamFiles("mvc");
  if (files.empty()) GTEST_SKIP() << "the conformance streams are not available (VELARIN_STREAMS)";
  int total = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const TViewSlices s = ReadViewSlices(file);
    std::printf("  %s: %d view slices read, %d without sets\n", file.c_str(), s.Read, s.NoSets);
    EXPECT_EQ(s.Stopped, 0) << s.First;
    total += s.Read;
  }
  EXPECT_GT(total, 0);
}

// The slice_data( ) node of the first type 20 unit of a stream: a view's
// opens into one node per macroblock, read from where its header ends; an
// SVC layer's says that its data are not read.
TEST(MvcSliceData, ExtensionSliceTrees) {
  struct TCase {
    const char* Stream;  // under $VELARIN_STREAMS
    bool Svc;
  };
  const TCase cases[] = {{"mvc/MVCDS-4.264", false},
                         {"mvc/gen_mvc_3views_qcif_order021_cavlc_vsi.264", false},
                         {"svc/gen_svc_ess_crop_spatial_slices.264", true}};
  if (StreamsDir().empty()) GTEST_SKIP() << "the conformance streams are not available (VELARIN_STREAMS)";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stream);
    const std::string path = StreamsDir() + "/" + c.Stream;
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    size_t offset = bytes.size();
    for (const TNALSpan& span : SplitNALUnits(bytes))
      if (span.Type == 20 && offset == bytes.size()) offset = span.Offset;
    ASSERT_LT(offset, bytes.size());
    TVelarinDocument document;
    ASSERT_TRUE(document.LoadFile(path, true));
    while (!document.Mapper()->Finished() && document.Mapper()->Running())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TPackDecoder decoder(document);
    TSyntaxTree tree;
    TPackSelection selection;
    ASSERT_TRUE(decoder.UpdatePack(static_cast<int64_t>(offset), tree, selection));
    TNodeId node = kNoNode;
    for (TNodeId n = 0; n < tree.Count(); ++n)
      if (tree.Text(n) == "slice_data( )") node = n;
    ASSERT_NE(node, kNoNode);
    if (c.Svc) {
      EXPECT_FALSE(tree.IsDeferred(node));
      ASSERT_EQ(tree.Children(node).size(), 1u);
      EXPECT_EQ(tree.Text(tree.Children(node)[0]), "[slice data of SVC enhancement layers are not read]");
      continue;
    }
    ASSERT_TRUE(decoder.FillDeferred(tree, node, [](int32_t) {}));
    ASSERT_FALSE(tree.Children(node).empty());
    for (const TNodeId child : tree.Children(node))
      EXPECT_EQ(tree.Text(child).rfind("macroblock_layer( ) #", 0), 0u) << tree.Text(child);
  }
}

}  // namespace
}  // namespace velarin::test
