// The stream model's rules: where a primary picture begins, which fields pair,
// where an access unit begins, when a re-sent parameter set takes effect; and
// the picture count of a stream whose picture repeats its first slice, as the
// timeline, the checker and FFmpeg give it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "bit_writer.h"
#include "bitstream/bit_stream4.h"
#include "bitstream/emulation_prevention.h"
#include "bitstream/start_code.h"
#include "checker_test_support.h"
#include "fixtures.h"
#include "stream/access_unit_boundary.h"
#include "stream/parameter_set_store.h"
#include "stream/picture_boundary.h"
#include "stream/picture_tracker.h"
#include "stream/stream_model.h"
#include "timeline_test_support.h"

namespace velarin {
namespace {

// A first slice of a reference frame with pic_order_cnt_type 0.
TSliceKey BaseKey() {
  TSliceKey k{};
  k.frame_num = 3;
  k.pic_parameter_set_id = 0;
  k.nal_ref_idc = 2;
  k.pic_order_cnt_type = 0;
  k.pic_order_cnt_lsb = 6;
  return k;
}

struct TBoundaryCase {
  const char* name;
  std::function<void(TSliceKey&)> open;  // changes to the open picture's first slice
  std::function<void(TSliceKey&)> next;  // changes to the next slice
  bool newPicture;
};

TEST(PictureBoundary, FirstSliceOfANewPrimaryPicture) {
  const auto none = [](TSliceKey&) {};
  const TBoundaryCase cases[] = {
      // H.264 7.4.1.2.4: the same header is the same picture, whatever first_mb_in_slice says.
      {"same header (a repeated first slice)", none, none, false},
      {"frame_num differs", none, [](TSliceKey& k) { k.frame_num = 4; }, true},  // 7.4.1.2.4
      {"pic_parameter_set_id differs", none, [](TSliceKey& k) { k.pic_parameter_set_id = 1; }, true},  // 7.4.1.2.4
      {"field_pic_flag differs", none, [](TSliceKey& k) { k.field_pic_flag = 1; }, true},  // 7.4.1.2.4
      // 7.4.1.2.4: bottom_field_flag present in both and different.
      {"bottom_field_flag of two fields differs", [](TSliceKey& k) { k.field_pic_flag = 1; },
       [](TSliceKey& k) { k.field_pic_flag = 1, k.bottom_field_flag = 1; }, true},
      {"nal_ref_idc 2 then 1: both reference", none, [](TSliceKey& k) { k.nal_ref_idc = 1; }, false},  // 7.4.1.2.4
      {"nal_ref_idc 2 then 0", none, [](TSliceKey& k) { k.nal_ref_idc = 0; }, true},                    // 7.4.1.2.4
      {"pic_order_cnt_lsb differs (type 0)", none, [](TSliceKey& k) { k.pic_order_cnt_lsb = 8; }, true},  // 7.4.1.2.4
      {"delta_pic_order_cnt_bottom differs (type 0)", none, [](TSliceKey& k) { k.delta_pic_order_cnt_bottom = 1; },
       true},  // 7.4.1.2.4
      // 7.4.1.2.4: with type 1 the lsb is absent; delta_pic_order_cnt[0] and [1] decide.
      {"delta_pic_order_cnt[0] differs (type 1)", [](TSliceKey& k) { k.pic_order_cnt_type = 1; },
       [](TSliceKey& k) { k.pic_order_cnt_type = 1, k.delta_pic_order_cnt[0] = 2; }, true},
      {"delta_pic_order_cnt[1] differs (type 1)", [](TSliceKey& k) { k.pic_order_cnt_type = 1; },
       [](TSliceKey& k) { k.pic_order_cnt_type = 1, k.delta_pic_order_cnt[1] = -2; }, true},
      {"type 2: only frame_num and the flags tell", [](TSliceKey& k) { k.pic_order_cnt_type = 2; },
       [](TSliceKey& k) { k.pic_order_cnt_type = 2, k.pic_order_cnt_lsb = 9; }, false},
      {"IdrPicFlag differs", none, [](TSliceKey& k) { k.IDR = true; }, true},  // 7.4.1.2.4
      {"idr_pic_id of two IDR slices differs", [](TSliceKey& k) { k.IDR = true; },
       [](TSliceKey& k) { k.IDR = true, k.idr_pic_id = 1; }, true},  // 7.4.1.2.4
      {"idr_pic_id of non-IDR slices is no element", none, [](TSliceKey& k) { k.idr_pic_id = 1; }, false},
      // 7.4.3.3: every slice of a picture carries the same dec_ref_pic_marking,
      // so operation 5 in one of two slices sets them apart.
      {"operation 5 in the next slice only", none, [](TSliceKey& k) { k.MMCO5 = true; }, true},
      {"operation 5 in the open picture only", [](TSliceKey& k) { k.MMCO5 = true; }, none, true},
      {"operation 5 in both", [](TSliceKey& k) { k.MMCO5 = true; }, [](TSliceKey& k) { k.MMCO5 = true; }, false},
      // 7.4.3: a redundant slice belongs to the primary picture it repeats, even with another header.
      {"redundant slice, same header", none, [](TSliceKey& k) { k.redundant_pic_cnt = 1; }, false},
      {"redundant slice, other frame_num", none, [](TSliceKey& k) { k.redundant_pic_cnt = 1, k.frame_num = 9; },
       false},
      // H.7.4.1.2.4 and G.7.4.1.2.4: another view component or layer representation is another picture.
      {"MVC view_id differs", none, [](TSliceKey& k) { k.view_id = 1; }, true},
      {"SVC dependency_id differs", none, [](TSliceKey& k) { k.dependency_id = 1; }, true},
  };
  for (const TBoundaryCase& c : cases) {
    TSliceKey open = BaseKey(), next = BaseKey();
    c.open(open);
    c.next(next);
    EXPECT_EQ(FirstSliceOfNewPicture(open, next), c.newPicture) << c.name;
  }
}

struct TFieldCase {
  const char* name;
  std::function<void(TSliceKey&)> previous;
  bool previousIsSecond;
  std::function<void(TSliceKey&)> next;
  bool secondField;
};

TEST(PictureBoundary, SecondFieldOfAFrame) {
  const auto top = [](TSliceKey& k) { k.field_pic_flag = 1; };
  const auto bottom = [](TSliceKey& k) { k.field_pic_flag = 1, k.bottom_field_flag = 1; };
  const TFieldCase cases[] = {
      // Clause 3 (complementary field pairs): consecutive fields of opposite parity and one frame_num.
      {"top then bottom, one frame_num", top, false, bottom, true},
      {"top then top", top, false, top, false},
      {"frame_num differs", top, false, [&](TSliceKey& k) { bottom(k), k.frame_num = 4; }, false},
      {"the previous field completed a pair", top, true, bottom, false},
      {"a frame, then a field", [](TSliceKey&) {}, false, bottom, false},
      // Clause 3: the second field of a complementary reference field pair is no IDR picture ...
      {"an IDR field after a field", top, false, [&](TSliceKey& k) { bottom(k), k.IDR = true; }, false},
      {"a non-IDR field after an IDR field", [&](TSliceKey& k) { top(k), k.IDR = true; }, false, bottom, true},
      // ... and holds no operation 5.
      {"operation 5 in the second field", top, false, [&](TSliceKey& k) { bottom(k), k.MMCO5 = true; }, false},
      // 8.2.1: after operation 5 the first field's frame_num counts as 0.
      {"operation 5 in the first field, next frame_num 0", [&](TSliceKey& k) { top(k), k.MMCO5 = true; }, false,
       [&](TSliceKey& k) { bottom(k), k.frame_num = 0; }, true},
      {"operation 5 in the first field, next frame_num unchanged", [&](TSliceKey& k) { top(k), k.MMCO5 = true; },
       false, bottom, false},
  };
  for (const TFieldCase& c : cases) {
    TSliceKey previous = BaseKey(), next = BaseKey();
    c.previous(previous);
    c.next(next);
    EXPECT_EQ(SecondFieldOf(previous, c.previousIsSecond, next), c.secondField) << c.name;
  }
}

// One unit of a sequence: a type, and for base slices whether the slice begins a primary picture.
struct TUnit {
  uint32_t type;
  bool newPicture = false;
};

// Where access units begin: for each unit, 'A' when an access unit begins at
// it, '.' when not. A unit that opens one only if a picture follows is marked
// once the slice after it tells.
std::string Starts(const std::vector<TUnit>& Units) {
  TAccessUnitBoundary boundary;
  std::string marks(Units.size(), '.');
  int pending = -1;
  for (size_t i = 0; i < Units.size(); ++i) {
    const TUnit& u = Units[i];
    if (u.type >= 1 && u.type <= 5 && u.type != 3 && u.type != 4) {
      const TSliceStart start = boundary.TakeSlice(u.newPicture);
      if (start == TSliceStart::AtOpening) marks[static_cast<size_t>(pending)] = 'A';
      if (start == TSliceStart::Here) marks[i] = 'A';
      pending = -1;
      continue;
    }
    const TOpening opening = boundary.TakeOther(u.type);
    if (opening == TOpening::Certain) marks[i] = 'A';
    if (opening == TOpening::Certain || (opening == TOpening::Pending && pending < 0)) pending = static_cast<int>(i);
  }
  return marks;
}

TEST(AccessUnitBoundary, FirstUnitOfAnAccessUnit) {
  constexpr bool kNew = true;
  struct TCase {
    const char* name;
    std::vector<TUnit> units;
    const char* starts;
  } cases[] = {
      // 7.4.1.2.3: the first VCL unit of a primary picture, with nothing before it.
      {"slices only", {{5, kNew}, {5}, {1, kNew}}, "A.A"},
      // 7.4.1.2.3: the first of SPS, PPS, SEI after the last VCL unit opens it.
      {"SPS, PPS and SEI before a picture", {{1, kNew}, {7}, {8}, {6}, {5, kNew}}, "AA..."},
      {"SEI before the first picture", {{6}, {5, kNew}}, "A."},
      {"delimiter", {{1, kNew}, {9}, {1, kNew}}, "AA."},
      // 7.4.1.2.3: nal_unit_type 14 to 18 open one; 15 is the subset SPS.
      {"prefix unit 14", {{1, kNew}, {14}, {1, kNew}}, "AA."},
      {"subset SPS 15", {{1, kNew}, {15}, {1, kNew}}, "AA."},
      {"reserved 16 to 18", {{1, kNew}, {16}, {17}, {18}, {1, kNew}}, "AA..."},
      // 7.4.2.1.2: an SPS extension follows its SPS and opens nothing of its own.
      {"SPS extension 13", {{1, kNew}, {13}, {1, kNew}}, "A.A"},
      {"filler 12 opens nothing", {{1, kNew}, {12}, {1, kNew}}, "A.A"},
      // The picture's last VCL unit is known only once the next picture begins:
      // a prefix unit before another slice of the same picture opens nothing.
      {"prefix before a slice of the same picture", {{1, kNew}, {14}, {1}, {14}, {1, kNew}}, "A..A."},
      {"coded slice extension 20 leaves the opening to the base", {{1, kNew}, {20}, {14}, {1, kNew}}, "A.A."},
      // 7.4.1.2.3: the end of sequence is the last unit of its access unit.
      {"after end of sequence", {{1, kNew}, {10}, {5, kNew}}, "A.A"},
      {"end of stream after end of sequence", {{1, kNew}, {10}, {11}, {7}, {5, kNew}}, "A..A."},
      // 7.4.1.2.3: a delimiter is always the first unit of its access unit.
      {"delimiter inside a picture", {{1, kNew}, {9}, {1}}, "AA."},
      {"a run of delimiters", {{9}, {9}, {9}, {1, kNew}}, "AAA."},
  };
  for (const TCase& c : cases) {
    std::vector<TUnit> units = c.units;
    EXPECT_EQ(Starts(units), c.starts) << c.name;
  }
}

// A set record whose content is the bytes given.
TStoredSPS Sps(uint32_t Id, uint32_t Profile, std::vector<uint8_t> Content) {
  TStoredSPS set{std::make_shared<Tseq_parameter_set_rbsp>(), std::move(Content), 0};
  set.SPS->seq_parameter_set_data.seq_parameter_set_id = Id;
  set.SPS->seq_parameter_set_data.profile_idc = Profile;
  return set;
}

TStoredPPS Pps(uint32_t Id, uint32_t SpsId, uint32_t Entropy, std::vector<uint8_t> Content) {
  TStoredPPS set{std::make_shared<Tpic_parameter_set_rbsp>(), std::move(Content), 0};
  set.PPS->pic_parameter_set_id = Id;
  set.PPS->seq_parameter_set_id = SpsId;
  set.PPS->entropy_coding_mode_flag = Entropy;
  return set;
}

TEST(ParameterSetStore, ReSentSetsTakeEffectWhereADecoderActivatesThem) {
  TParameterSetStore store;
  TSliceSets sets;
  EXPECT_EQ(store.Activate(0, true, sets), TSetLookup::NoPPS);
  EXPECT_TRUE(store.PutSPS(Sps(0, 66, {1})));
  EXPECT_TRUE(store.PutPPS(Pps(0, 1, 0, {1})));
  EXPECT_EQ(store.Activate(0, true, sets), TSetLookup::NoSPS) << "the PPS names SPS 1";
  EXPECT_TRUE(store.PutPPS(Pps(0, 0, 0, {2})));
  ASSERT_EQ(store.Activate(0, true, sets), TSetLookup::Found);
  EXPECT_EQ(sets.SPS->seq_parameter_set_data.profile_idc, 66u);

  // 7.4.1.2.1: the active SPS changes only at an IDR picture.
  EXPECT_FALSE(store.PutSPS(Sps(0, 66, {1}))) << "the same content again";
  EXPECT_TRUE(store.PutSPS(Sps(0, 100, {3})));
  EXPECT_EQ(store.NewestSPS()->seq_parameter_set_data.profile_idc, 100u);
  EXPECT_EQ(store.LatestSPS(0)->SPS->seq_parameter_set_data.profile_idc, 100u);
  ASSERT_EQ(store.Activate(0, false, sets), TSetLookup::Found);
  EXPECT_EQ(sets.SPS->seq_parameter_set_data.profile_idc, 66u) << "a non-IDR slice keeps the active SPS";
  ASSERT_EQ(store.Activate(0, true, sets), TSetLookup::Found);
  EXPECT_EQ(sets.SPS->seq_parameter_set_data.profile_idc, 100u) << "the IDR picture activates the new copy";

  // 7.4.1.2.1: a PPS takes effect when a slice refers to it.
  EXPECT_TRUE(store.PutPPS(Pps(0, 0, 1, {4})));
  ASSERT_EQ(store.Activate(0, false, sets), TSetLookup::Found);
  EXPECT_EQ(sets.PPS->entropy_coding_mode_flag, 1u);
  // A PPS carries as many scaling lists as its SPS's chroma format asks for:
  // the same bytes parsed under another chroma format are another set.
  TStoredPPS chroma444 = Pps(0, 0, 0, {4});
  chroma444.chroma_format_idc = 3;
  EXPECT_TRUE(store.PutPPS(std::move(chroma444)));
  ASSERT_EQ(store.Activate(0, false, sets), TSetLookup::Found);
  EXPECT_EQ(sets.PPS->entropy_coding_mode_flag, 0u);
  EXPECT_EQ(store.PPS(0)->chroma_format_idc, 3u);

  // An SPS that is not the active one is replaced at once.
  EXPECT_TRUE(store.PutSPS(Sps(1, 77, {5})));
  EXPECT_TRUE(store.PutSPS(Sps(1, 88, {6})));
  EXPECT_EQ(store.SPS(1)->SPS->seq_parameter_set_data.profile_idc, 88u);
  EXPECT_FALSE(store.PutSPS(Sps(32, 66, {7}))) << "ids beyond 31 are dropped";
  EXPECT_EQ(store.SPS(32), nullptr);
}

TEST(PictureTracker, CountsPicturesFramesAndRepeatedSlices) {
  TPictureTracker tracker;
  TSliceKey frame = BaseKey();
  EXPECT_TRUE(tracker.Take(frame, 0).NewPicture);
  EXPECT_FALSE(tracker.Take(frame, 40).RepeatedSlice);
  const TPictureStep repeated = tracker.Take(frame, 0);
  EXPECT_FALSE(repeated.NewPicture);
  EXPECT_TRUE(repeated.RepeatedSlice);
  TSliceKey redundant = frame;
  redundant.redundant_pic_cnt = 1;
  EXPECT_FALSE(tracker.Take(redundant, 0).RepeatedSlice) << "a redundant slice repeats by design";

  TSliceKey top = BaseKey(), bottom = BaseKey();
  top.frame_num = bottom.frame_num = 4;
  top.field_pic_flag = bottom.field_pic_flag = 1;
  bottom.bottom_field_flag = 1;
  EXPECT_FALSE(tracker.Take(top, 0).SecondField);
  const TPictureStep second = tracker.Take(bottom, 0);
  EXPECT_TRUE(second.NewPicture);
  EXPECT_TRUE(second.SecondField);
  EXPECT_FALSE(second.RepeatedSlice) << "each picture has its own slices";
  EXPECT_EQ(tracker.Pictures(), 3);
  EXPECT_EQ(tracker.Frames(), 2);
}

// The slice data reader starts where the model's parse of the header ended:
// the test slices carry 0xA55A right after their header.
TEST(StreamModel, HeaderBitsEndWhereTheSliceDataBegins) {
  struct TCase {
    const char* name;
    test::TSpsFields sps;
    bool bottomPicOrder;
    test::TSliceFields slice;
  };
  test::TSpsFields fields;
  fields.frame_mbs_only = false;
  const TCase cases[] = {
      {"IDR frame", {}, false, {.kind = test::kSliceI, .idr = true}},
      {"P frame, first_mb 17, QP delta -20", {}, true, {.qp_delta = -20, .first_mb = 17}},
      {"bottom field of a B picture", fields, true, {.kind = test::kSliceB, .field = 2, .poc_lsb = 5}},
      {"list 0 modified, 3 entries active", {}, false,
       {.frame_num = 2, .l0_active = 3, .l0_modification = {{0, 1}, {1, 0}, {2, 4}}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStreamModel model;
    TUnitStep step;
    std::vector<uint8_t> rbsp;
    for (const std::vector<uint8_t>& unit : {test::WriteSps(c.sps), test::WritePps(c.bottomPicOrder),
                                             test::WriteSlice(c.sps, c.bottomPicOrder, c.slice)}) {
      rbsp.assign(unit.size() + kBitStreamGuardBytes, 0);
      const int32_t size = RemoveEmulationPreventionBytes(unit.data() + 4, static_cast<int32_t>(unit.size() - 4),
                                                          rbsp.data());
      auto read = [&](int32_t MaxBytes, const uint8_t*& Rbsp, int32_t& Size) {
        Rbsp = rbsp.data();
        Size = std::min(size, MaxBytes);
        return true;
      };
      step = model.Take(unit[4] & 0x1F, 0, read);
    }
    ASSERT_EQ(step.Slice, TSliceParse::Parsed);
    TBitStream4 reader;
    ASSERT_EQ(reader.SetData(rbsp.data(), static_cast<int32_t>(rbsp.size() - kBitStreamGuardBytes)), S_OK);
    reader.DumpBits(model.Slice().HeaderBits);
    EXPECT_EQ(reader.ReadBitsDW(16), 0xA55Au) << "header bits " << model.Slice().HeaderBits;
  }
}

// The units of an Annex B stream as [start, end) byte ranges.
std::vector<std::pair<size_t, size_t>> UnitRanges(const std::vector<uint8_t>& Data) {
  std::vector<std::pair<size_t, size_t>> units;
  size_t at = 0;
  while (at < Data.size()) {
    const TStartCodeSearch unit =
        FindNextStartCode(Data.data() + at, static_cast<int32_t>(std::min<size_t>(Data.size() - at, INT32_MAX)));
    units.emplace_back(at, at + static_cast<size_t>(unit.Length));
    at += static_cast<size_t>(unit.Length);
  }
  return units;
}

int64_t CodedPicturesInSummary(const std::string& Output) {
  std::smatch m;
  return std::regex_search(Output, m, std::regex(R"(\d+ frames \((\d+) coded pictures\))")) ? std::stoll(m[1]) : -1;
}

TEST(StreamModel, ARepeatedFirstSliceIsCountedOnceEverywhereAndReported) {
  constexpr int kFrames = 20;
  const std::string source = test::X264Stream("six-slices.264", "--slices 6 --bframes 2", kFrames);
  if (source.empty() || !test::HaveProgram("ffprobe")) GTEST_SKIP() << "x264, ffmpeg or ffprobe missing";
  const std::vector<uint8_t> bytes = test::ReadWholeFile(source);
  const auto units = UnitRanges(bytes);
  // The first slice of the sixth picture, sent once more right after itself.
  int picture = -1;
  size_t copied = 0;
  for (size_t i = 0; i < units.size() && picture < 5; ++i) {
    const size_t header = units[i].first + (bytes[units[i].first + 2] == 1 ? 3 : 4);
    const uint8_t type = bytes[header] & 0x1F;
    if ((type == 1 || type == 5) && (bytes[header + 1] & 0x80) != 0 && ++picture == 5) copied = i;
  }
  ASSERT_EQ(picture, 5);
  std::vector<uint8_t> spliced(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(units[copied].second));
  const int64_t repeatedAt = static_cast<int64_t>(spliced.size());
  spliced.insert(spliced.end(), bytes.begin() + static_cast<std::ptrdiff_t>(units[copied].first),
                 bytes.begin() + static_cast<std::ptrdiff_t>(units[copied].second));
  spliced.insert(spliced.end(), bytes.begin() + static_cast<std::ptrdiff_t>(units[copied].second), bytes.end());
  const std::string stream = test::WriteFixture("six-slices-repeated.264", spliced);

  std::string timeline;
  ASSERT_EQ(test::RunCommand(std::string(VELARIN_CLI_PATH) + " timeline --format csv '" + stream + "'", &timeline), 0)
      << timeline;
  const int64_t rows = std::count(timeline.begin(), timeline.end(), '\n') - 1;  // less the heading

  // FFmpeg's decoder begins a picture at every first_mb_in_slice 0, so it
  // counts the copy as a picture of its own: its count of the stream before
  // the splice is the one to agree with.
  std::string counted;
  ASSERT_EQ(test::RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                             "-of csv=p=0 '" + source + "'",
                             &counted),
            0);

  const test::TCollectedFindings findings = test::CheckFile(stream);
  std::string summary;
  for (const TCheckMessage& m : findings.OfType(TCheckType::Info)) summary += m.Text + "\n";

  EXPECT_EQ(rows, kFrames) << timeline;
  EXPECT_EQ(std::stoll(counted), kFrames) << counted;
  EXPECT_EQ(CodedPicturesInSummary(summary), kFrames) << summary;

  std::vector<TCheckMessage> repeated;
  for (const TCheckMessage& m : findings.OfType(TCheckType::Error))
    if (m.Text.find("repeated slice header") != std::string::npos) repeated.push_back(m);
  ASSERT_EQ(repeated.size(), 1u) << findings.Text(TCheckType::Error);
  EXPECT_EQ(repeated[0].Offset, repeatedAt);
  EXPECT_EQ(repeated[0].Frame, 5);
  // The untouched stream has no such finding: the check tells the copy, not the slices.
  for (const TCheckMessage& m : test::CheckFile(source).OfType(TCheckType::Error))
    EXPECT_EQ(m.Text.find("repeated slice header"), std::string::npos) << m.Text;
}

}  // namespace
}  // namespace velarin
