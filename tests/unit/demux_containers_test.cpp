// The demultiplexer libraries on real containers: files made here with
// ffmpeg from an x264 stream, one per container family, and the public
// container streams. Each file is taken by its own library only; the stream
// table of `velarin-cli demux` matches ffprobe; an extracted stream matches
// what ffmpeg's own stream copy writes; damaged files fail cleanly, and cut
// ones give what they hold.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "demux/demux_media_types.h"
#include "demux/zeb_demux.h"
#include "demux/zeb_demux_ex.h"
#include "demux/zeb_demux_exports.h"
#include "fixtures.h"
#include "log.h"

namespace velarin {
namespace {

using test::Cli;

namespace fs = std::filesystem;
using test::RunCommand;

struct TContainer {
  std::string Name;
  std::string Path;
  std::string Library;  // the one library that takes it
};

std::string Source() {
  // B-frames and a GOP shorter than the stream: reordered timestamps and several key frames.
  return test::X264Stream("demux_source.264", "--keyint 25 --bframes 2", 60);
}

std::string CopyInto(const std::string& Name, const std::string& Format, const std::string& Extra = "") {
  const std::string source = Source();
  if (source.empty()) return "";
  return test::FfmpegFixture(Name,
                             "-fflags +genpts -r 25 -f h264 -i '" + source + "' -c copy " + Extra + " -f " + Format);
}

// Every container family; "" paths when ffmpeg or x264 is missing.
std::vector<TContainer> Containers() {
  const std::string source = Source();
  const std::string twoPrograms =
      source.empty() ? ""
                     : test::FfmpegFixture("demux_two_programs.ts",
                                           "-fflags +genpts -r 25 -f h264 -i '" + source +
                                               "' -fflags +genpts -r 25 -f h264 -i '" + source +
                                               "' -map 0 -map 1 -c copy -bsf:v setts=ts=N -program program_num=1:st=0 "
                                               "-program program_num=2:st=1 -f mpegts");
  return {
      {"MP4", CopyInto("demux.mp4", "mp4"), "zeb_demux_mp4.so"},
      {"MOV", CopyInto("demux.mov", "mov"), "zeb_demux_mp4.so"},
      {"3GP", CopyInto("demux.3gp", "3gp"), "zeb_demux_mp4.so"},
      {"TS with two programs", twoPrograms, "zeb_demux_mp2.so"},
      {"PS", CopyInto("demux.mpg", "vob"), "zeb_demux_mp2.so"},
      {"AVI", CopyInto("demux.avi", "avi"), "zeb_demux_avi.so"},
      {"ASF", CopyInto("demux.asf", "asf"), "zeb_demux_asf.so"},
      {"MXF", CopyInto("demux.mxf", "mxf"), "zeb_demux_mxf.so"},
      {"MKV", CopyInto("demux.mkv", "matroska", "-bsf:v setts=ts=N*40:time_base=1/1000"), "zeb_demux_mkv.so"},
      {"WAV (PCM only)", test::FfmpegFixture("demux.wav", "-f lavfi -i sine=d=1 -c:a pcm_s16le -f wav"),
       "zeb_demux_wav.so"},
      {"QuickTime ProRes",
       test::FfmpegFixture("demux_prores.mov",
                           "-f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine=d=0.2 -frames:v 5 "
                           "-c:v prores_ks -c:a pcm_s16be -shortest -f mov"),
       "zeb_demux_prores.so"},
  };
}

std::string Quoted(const std::string& Path) { return "'" + Path + "'"; }

std::vector<std::vector<std::string>> CsvRows(const std::string& Text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(Text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// What ffprobe says of each stream: codec, id, program number.
struct TProbeStream {
  std::string Codec, Type;
  long Id = -1;  // -1 where ffprobe shows none (formats whose ids it does not print)
  long Program = 0;
};

std::vector<TProbeStream> Probe(const std::string& Path) {
  std::string out;
  RunCommand("ffprobe -v quiet -show_entries stream=index,codec_name,codec_type,id -of csv=p=0 " + Quoted(Path), &out);
  std::vector<TProbeStream> streams;
  // Files with programs list their streams once more inside the programs.
  for (const auto& row : CsvRows(out)) {
    if (row.size() < 4 || std::stoul(row[0]) != streams.size()) continue;
    TProbeStream stream{row[1], row[2]};
    if (row[3].rfind("0x", 0) == 0) stream.Id = std::stol(row[3], nullptr, 16);
    streams.push_back(stream);
  }
  out.clear();
  RunCommand("ffprobe -v quiet -show_entries program=program_num:program_stream=index -of compact " + Quoted(Path),
             &out);
  std::istringstream lines(out);
  long program = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto num = line.find("program_num=");
    if (num != std::string::npos) program = std::stol(line.substr(num + 12));
    const auto index = line.find("stream|index=");
    if (index != std::string::npos) {
      const size_t i = std::stoul(line.substr(index + 13));
      // A stream listed in several programs counts for the first.
      if (i < streams.size() && streams[i].Program == 0) streams[i].Program = program;
    }
  }
  return streams;
}

// ffprobe's codec names for the media types of the files used here.
std::string ExpectedMediaType(const std::string& Codec) {
  static const std::map<std::string, int32_t> kCodes = {
      {"h264", 10},       {"aac", 140},    {"eac3", 151},     {"ac3", 150}, {"pcm_s16le", 201},
      {"pcm_s16be", 230}, {"prores", 127}, {"mpeg2video", 3}, {"mp2", 131}, {"hevc", 13}};
  const auto it = kCodes.find(Codec);
  return MediaTypeName(it == kCodes.end() ? 0 : it->second);
}

int FirstOfType(const std::vector<TProbeStream>& Streams, const std::string& Type) {
  for (size_t i = 0; i < Streams.size(); ++i)
    if (Streams[i].Type == Type) return static_cast<int>(i);
  return -1;
}

void ExpectTableMatchesFfprobe(const std::string& Path) {
  const test::TCliRun table = Cli("demux " + Quoted(Path) + " --format csv");
  ASSERT_EQ(table.Status, 0) << table.Said;
  const auto rows = CsvRows(table.Said);
  const std::vector<TProbeStream> probed = Probe(Path);
  ASSERT_FALSE(probed.empty());
  ASSERT_EQ(rows.size(), probed.size() + 1) << table.Said;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"index", "program", "stream", "code", "media type"}));
  for (size_t i = 0; i < probed.size(); ++i) {
    const auto& row = rows[i + 1];
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0], std::to_string(i));
    EXPECT_EQ(row[4], ExpectedMediaType(probed[i].Codec)) << "stream " << i << " " << probed[i].Codec;
    EXPECT_EQ(std::stol(row[1]), probed[i].Program) << "stream " << i;
    if (probed[i].Id >= 0) {
      EXPECT_EQ(std::stol(row[2]), probed[i].Id) << "stream " << i;
    }
  }
}

std::string OutputPath(const std::string& Name) {
  return std::string(::testing::TempDir()) + std::to_string(::getpid()) + "-" + Name;
}

// Whether a temporary file of Output is left beside it. Only its own count:
// the folder is shared with other tests and programs writing at the same time.
bool TemporaryLeftBeside(const std::string& Output) {
  const std::string prefix = "." + fs::path(Output).filename().string() + ".velarin-";
  for (const auto& entry : fs::directory_iterator(fs::path(Output).parent_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

class DemuxContainers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe missing";
    FContainers = Containers();
    for (const TContainer& container : FContainers)
      if (container.Path.empty()) GTEST_SKIP() << "ffmpeg or x264 cannot make the " << container.Name << " file";
  }
  std::vector<TContainer> FContainers;
};

TEST_F(DemuxContainers, EachFileIsTakenByItsOwnLibraryOnly) {
  const bool logged = SetLogToStderr(false);
  for (const TContainer& container : FContainers) {
    std::vector<std::string> takers;
    for (const TDemuxLibraryName& name : DemuxLibraryNames()) {
      TZebDemux demux(name.Library, name.Companion);
      ASSERT_TRUE(demux.LoadZebDemuxLibrary(VELARIN_PLUGIN_DIR)) << name.Library;
      if (demux.LoadFile(container.Path)) takers.push_back(name.Library);
    }
    EXPECT_EQ(takers, std::vector<std::string>{container.Library}) << container.Name;
  }
  SetLogToStderr(logged);
}

TEST_F(DemuxContainers, StreamTablesMatchFfprobe) {
  for (const TContainer& container : FContainers) {
    SCOPED_TRACE(container.Name);
    ExpectTableMatchesFfprobe(container.Path);
  }
}

// libavformat leaves a Matroska stream's id at 0; the table shows the file's
// own track numbers, whatever they are.
TEST_F(DemuxContainers, MatroskaStreamsShowTheirTrackNumbers) {
  const std::string source = Source();
  const std::string mkv = test::FfmpegFixture(
      "demux_tracks.mkv", "-fflags +genpts -r 25 -f h264 -i '" + source +
                              "' -f lavfi -i sine=d=1 -map 1 -map 0 -c:v copy -bsf:v setts=ts=N*40:time_base=1/1000 "
                              "-c:a pcm_s16le -shortest -f matroska");
  ASSERT_FALSE(mkv.empty());
  std::vector<uint8_t> bytes = test::ReadWholeFile(mkv);
  // TrackNumber 1 and 2 of the two track entries become 5 and 7.
  const uint8_t tracksId[] = {0x16, 0x54, 0xAE, 0x6B}, trackNumber[] = {0xD7, 0x81};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(tracksId), std::end(tracksId));
  ASSERT_NE(at, bytes.end());
  for (uint8_t number : {5, 7}) {
    at = std::search(at, bytes.end(), std::begin(trackNumber), std::end(trackNumber));
    ASSERT_NE(at, bytes.end());
    at[2] = number;
    at += 3;
  }
  const std::string renumbered = test::WriteFixture("demux_tracks_5_7.mkv", bytes);
  struct TCase {
    std::string Path;
    std::vector<std::string> Streams;
  } cases[] = {{mkv, {"1", "2"}}, {renumbered, {"5", "7"}}};
  for (const TCase& c : cases) {
    const test::TCliRun table = Cli("demux " + Quoted(c.Path) + " --format csv");
    ASSERT_EQ(table.Status, 0) << table.Said;
    const auto rows = CsvRows(table.Said);
    ASSERT_EQ(rows.size(), 3u) << table.Said;
    EXPECT_EQ((std::vector<std::string>{rows[1][2], rows[2][2]}), c.Streams) << c.Path;
    EXPECT_EQ(rows[2][4], "AVC/H.264 video");
  }
}

// Annex B sources pass the filter unchanged and length-prefixed ones are
// converted by the same filter ffmpeg uses, so the bytes must be identical.
TEST_F(DemuxContainers, ExtractedStreamsAreTheBytesFfmpegCopies) {
  for (const TContainer& container : FContainers) {
    SCOPED_TRACE(container.Name);
    const std::vector<TProbeStream> probed = Probe(container.Path);
    int index = FirstOfType(probed, "video");
    // Streams other than H.264 arrive packet by packet, as ffmpeg's data muxer writes them.
    std::string reference = "-map 0:v:0 -c copy -bsf:v h264_mp4toannexb -f h264";
    if (index < 0 || probed[index].Codec != "h264")
      reference = "-map 0:" + std::to_string(index < 0 ? 0 : index) + " -c copy -f data";
    if (index < 0) index = 0;
    const std::string ours = OutputPath("ours.bin"), theirs = OutputPath("theirs.bin");
    const test::TCliRun run =
        Cli("demux " + Quoted(container.Path) + " --stream " + std::to_string(index) + " " + ours);
    ASSERT_EQ(run.Status, 0) << run.Said;
    ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Quoted(container.Path) + " " + reference + " " + theirs), 0);
    const auto bytes = test::ReadWholeFile(ours);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == test::ReadWholeFile(theirs)) << bytes.size() << " bytes, ffmpeg " << fs::file_size(theirs);
    fs::remove(ours);
    fs::remove(theirs);
  }
}

// The public containers, some of them captures that begin inside a GOP.
// ffmpeg's stream copy drops the frames before the first key frame (unless
// -copyinkf), our extraction keeps every byte: ours must equal the copy with
// -copyinkf, and the plain copy must be the end of ours.
TEST(DemuxPublicContainers, TablesAndStreamsMatchFfmpeg) {
  const std::vector<std::string> files = test::StreamFiles("containers");
  if (files.empty()) GTEST_SKIP() << "VELARIN_STREAMS has no containers folder";
  if (!test::HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ExpectTableMatchesFfprobe(file);
    const std::vector<TProbeStream> probed = Probe(file);
    const int index = FirstOfType(probed, "video");
    ASSERT_GE(index, 0);
    ASSERT_EQ(probed[index].Codec, "h264");
    const std::string ours = OutputPath("public.264"), all = OutputPath("all.264"), plain = OutputPath("plain.264");
    const test::TCliRun run = Cli("demux " + Quoted(file) + " --stream " + std::to_string(index) + " " + ours);
    ASSERT_EQ(run.Status, 0) << run.Said;
    const std::string copy = "ffmpeg -v quiet -y -i " + Quoted(file) + " -map 0:v:0 -c:v copy";
    ASSERT_EQ(RunCommand(copy + " -copyinkf -bsf:v h264_mp4toannexb -f h264 " + all), 0);
    ASSERT_EQ(RunCommand(copy + " -bsf:v h264_mp4toannexb -f h264 " + plain), 0);
    const auto bytes = test::ReadWholeFile(ours), allBytes = test::ReadWholeFile(all),
               plainBytes = test::ReadWholeFile(plain);
    EXPECT_TRUE(bytes == allBytes) << bytes.size() << " bytes, ffmpeg -copyinkf " << allBytes.size();
    ASSERT_LE(plainBytes.size(), bytes.size());
    EXPECT_TRUE(std::equal(plainBytes.begin(), plainBytes.end(), bytes.end() - plainBytes.size()));
    for (const auto& path : {ours, all, plain}) fs::remove(path);
  }
}

std::string Truncated(const std::string& Path, const std::string& Name, double Part) {
  std::vector<uint8_t> bytes = test::ReadWholeFile(Path);
  bytes.resize(static_cast<size_t>(bytes.size() * Part));
  return test::WriteFixture(Name, bytes);
}

// Damaged files: a message and a non-zero status, never a crash or a hang,
// and no output file that looks complete.
TEST_F(DemuxContainers, DamagedContainersFailCleanly) {
  std::vector<uint8_t> garbage(100000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 % 256);
  struct TCase {
    std::string Name, Path, Message;
  } cases[] = {
      {"MP4 cut before its index", Truncated(FContainers[0].Path, "cut_index.mp4", 0.6),
       "no demultiplexer library accepts this file"},
      {"no container at all", test::WriteFixture("garbage.bin", garbage), "no demultiplexer library accepts this file"},
      {"empty file", test::WriteFixture("empty.mp4", {}), "no demultiplexer library accepts this file"},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const std::string out = OutputPath("damaged.264");
    fs::remove(out);
    const test::TCliRun run = Cli("demux " + Quoted(test.Path) + " --stream 0 " + out);
    EXPECT_EQ(run.Status, 1) << run.Said;
    EXPECT_NE(run.Said.find(test.Message), std::string::npos) << run.Said;
    EXPECT_FALSE(fs::exists(out));
    // Nothing of the failed attempt stays beside the output either.
    EXPECT_FALSE(TemporaryLeftBeside(out));
  }
}

// What the command wrote to OUT, its status and whether it warned that OUT
// holds only part of the stream; OUT and anything left beside it are removed.
struct TExtraction {
  test::TCliRun Run;
  std::vector<uint8_t> Bytes;
  bool Written = false, Warned = false, LeftTemporary = false;
};

TExtraction Extract(const std::string& Container, int Stream = 0) {
  TExtraction extraction;
  const std::string out = OutputPath("extracted.264");
  fs::remove(out);
  extraction.Run = Cli("demux " + Quoted(Container) + " --stream " + std::to_string(Stream) + " " + out);
  extraction.Written = fs::exists(out);
  extraction.Bytes = test::ReadWholeFile(out);
  extraction.Warned = extraction.Run.Said.find("holds only the part extracted before it stopped") != std::string::npos;
  extraction.LeftTemporary = TemporaryLeftBeside(out);
  fs::remove(out);
  return extraction;
}

// What ffmpeg's stream copy makes of the first video stream of Container.
std::vector<uint8_t> FfmpegCopy(const std::string& Container) {
  const std::string out = OutputPath("ffmpeg-copy.264");
  RunCommand("ffmpeg -v quiet -y -i " + Quoted(Container) + " -map 0:v:0 -c copy -bsf:v h264_mp4toannexb -f h264 " +
             Quoted(out));
  std::vector<uint8_t> bytes = test::ReadWholeFile(out);
  fs::remove(out);
  return bytes;
}

// A count of samples in a header is no promise: ffmpeg's AVI muxer indexes an
// empty chunk for every tick of its time base without a picture, which
// libavformat never delivers. The extraction reaches the file's end all the
// same and is complete.
TEST_F(DemuxContainers, AviWithEmptyIndexEntriesIsExtractedWhole) {
  const std::string avi =
      test::FfmpegFixture("demux_empty_entries.avi",
                          "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 60 -c:v libx264 -bf 2 "
                          "-enc_time_base 1:50 -f avi");
  ASSERT_FALSE(avi.empty());
  std::string counts;
  RunCommand(
      "ffprobe -v error -count_packets -show_entries stream=nb_frames,nb_read_packets -of csv=p=0 " + Quoted(avi),
      &counts);
  ASSERT_EQ(counts, "120,60\n") << "the fixture no longer declares more pictures than it holds";
  const TExtraction extraction = Extract(avi);
  EXPECT_EQ(extraction.Run.Status, 0) << extraction.Run.Said;
  EXPECT_FALSE(extraction.Warned) << extraction.Run.Said;
  EXPECT_TRUE(extraction.Bytes == FfmpegCopy(avi)) << extraction.Bytes.size() << " bytes";
}

// A file cut before the extraction gives what it holds. Where the container
// declares more than is left (box, chunk, segment or object sizes, an MXF
// footer's place) the command says the output is incomplete and ends with 3;
// a transport or program stream declares no length, and its cut is its end.
TEST_F(DemuxContainers, ContainersCutBeforeTheRunGiveWhatTheyHold) {
  const std::string faststart = CopyInto("demux_faststart.mp4", "mp4", "-movflags +faststart");
  ASSERT_FALSE(faststart.empty());
  struct TCase {
    std::string Name, Path;
    bool Declared;  // the container says it was longer
  } cases[] = {
      {"MP4 cut inside its samples", Truncated(faststart, "cut_samples.mp4", 0.6), true},
      {"AVI", Truncated(FContainers[5].Path, "cut.avi", 0.5), true},
      {"TS", Truncated(FContainers[3].Path, "cut.ts", 0.5), false},
      {"PS", Truncated(FContainers[4].Path, "cut.mpg", 0.5), false},
      {"ASF", Truncated(FContainers[6].Path, "cut.asf", 0.5), true},
      {"MXF", Truncated(FContainers[7].Path, "cut.mxf", 0.5), true},
      {"MKV", Truncated(FContainers[8].Path, "cut.mkv", 0.5), true},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const TExtraction extraction = Extract(test.Path);
    EXPECT_EQ(extraction.Run.Status, test.Declared ? 3 : 0) << extraction.Run.Said;
    EXPECT_EQ(extraction.Warned, test.Declared) << extraction.Run.Said;
    EXPECT_FALSE(extraction.LeftTemporary);
    ASSERT_TRUE(extraction.Written);
    EXPECT_FALSE(extraction.Bytes.empty());
    EXPECT_TRUE(extraction.Bytes == FfmpegCopy(test.Path))
        << extraction.Bytes.size() << " bytes, ffmpeg " << FfmpegCopy(test.Path).size();
  }
}

// A stream that delivers nothing is no extraction: a message, status 1, no file.
TEST_F(DemuxContainers, StreamsWithoutDataWriteNothing) {
  const std::string noSamples = test::FfmpegFixture(
      "demux_no_samples.mp4",
      "-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 0 -c:v libx264 -movflags frag_keyframe+empty_moov -f mp4");
  ASSERT_FALSE(noSamples.empty());
  std::vector<uint8_t> mkv = test::ReadWholeFile(FContainers[8].Path);
  const uint8_t cluster[] = {0x1F, 0x43, 0xB6, 0x75};
  const auto at = std::search(mkv.begin(), mkv.end(), std::begin(cluster), std::end(cluster));
  ASSERT_LT(at + 4, mkv.end());
  // The cluster's identifier and size stay (without them libavformat refuses the file), nothing of its content.
  int sizeLength = 1;
  while (sizeLength < 8 && (at[4] & (0x80 >> (sizeLength - 1))) == 0) ++sizeLength;
  mkv.erase(at + 4 + sizeLength, mkv.end());
  const std::string cutAtCluster = test::WriteFixture("demux_cut_at_cluster.mkv", mkv);
  for (const std::string& container : {noSamples, cutAtCluster}) {
    SCOPED_TRACE(container);
    const TExtraction extraction = Extract(container);
    EXPECT_EQ(extraction.Run.Status, 1) << extraction.Run.Said;
    EXPECT_NE(extraction.Run.Said.find("stream 0 holds no data"), std::string::npos) << extraction.Run.Said;
    EXPECT_FALSE(extraction.Written);
    EXPECT_FALSE(extraction.LeftTemporary);
  }
}

// A delivery that runs ahead of its reader waits for room; a stop then ends
// it within the abort's time-out, and the worker says it is incomplete.
TEST(DemuxRealLibrary, StopEndsARunningDelivery) {
  // Lossless noise: a stream of well over the 10 MiB buffer.
  const std::string mp4 = test::FfmpegFixture(
      "demux_large.mp4",
      "-f lavfi -i testsrc2=size=640x480:rate=25 -vf noise=alls=80:allf=t -frames:v 40 -c:v libx264 -qp 0 -f mp4");
  if (mp4.empty()) GTEST_SKIP() << "ffmpeg with libx264 missing";
  auto demux = TZebDemuxEx::Create(VELARIN_PLUGIN_DIR);
  ASSERT_TRUE(demux);
  ASSERT_TRUE(demux->LoadFile(mp4));
  ASSERT_TRUE(demux->StartDemultiplexingStream(0));
  std::vector<uint8_t> part(1 << 20);
  const auto readAll = [&] {
    int64_t total = 0;
    for (int64_t got; (got = demux->ReadData(part.data(), static_cast<int64_t>(part.size()))) > 0;) total += got;
    return total;
  };
  int64_t stopped = demux->ReadData(part.data(), static_cast<int64_t>(part.size()));
  ASSERT_GT(stopped, 0);
  // The worker waits for room with the buffer full: the stop ends it there,
  // and what was delivered before is all a reader gets.
  EXPECT_TRUE(demux->StopDemultiplexing());
  EXPECT_FALSE(demux->DeliveryComplete());
  stopped += readAll();
  // A new delivery of the same stream then runs to its end.
  ASSERT_TRUE(demux->StartDemultiplexingStream(0));
  const int64_t total = readAll();
  EXPECT_TRUE(demux->DeliveryComplete());
  EXPECT_GT(total, int64_t{10} << 20);
  EXPECT_LT(stopped, total);
}

// The export the viewer binds but does not call writes the same bytes, and
// nothing at all for a container that breaks off.
TEST_F(DemuxContainers, DemuxStreamToFileWritesTheStream) {
  void* library = ::dlopen(VELARIN_PLUGIN_DIR "zeb_demux_avi.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  const auto load = reinterpret_cast<TLoadFileFunc>(::dlsym(library, "LoadFile"));
  const auto toFile = reinterpret_cast<TDemuxStreamToFileFunc>(::dlsym(library, "DemuxStreamToFile"));
  const auto unload = reinterpret_cast<TUnloadFileFunc>(::dlsym(library, "UnloadFile"));
  const std::string avi = FContainers[5].Path, out = OutputPath("to_file.264"), theirs = OutputPath("to_file_ref.264");
  ASSERT_EQ(load(avi.c_str()), 0);
  EXPECT_NE(toFile(1, out.c_str()), 0);  // there is no stream 1
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(toFile(0, out.c_str()), 0);
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -i " + Quoted(avi) + " -map 0:v:0 -c copy -bsf:v h264_mp4toannexb -f h264 " +
                       theirs),
            0);
  EXPECT_TRUE(test::ReadWholeFile(out) == test::ReadWholeFile(theirs));
  fs::remove(out);
  ASSERT_EQ(load(Truncated(avi, "to_file_cut.avi", 0.5).c_str()), 0);
  EXPECT_NE(toFile(0, out.c_str()), 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(unload(), 0);
  ::dlclose(library);
  fs::remove(theirs);
}

TEST_F(DemuxContainers, CommandLineRefusals) {
  const std::string mp4 = FContainers[0].Path;
  const auto before = test::ReadWholeFile(mp4);
  struct TCase {
    std::string Arguments;
    int Status;
    std::string Message;
  } cases[] = {
      {"demux " + Quoted(mp4) + " --stream 0 " + Quoted(mp4), 1, "is the input file itself"},
      {"demux " + Quoted(mp4) + " --stream 7 " + OutputPath("x.264"), 2, "there is no stream 7"},
      {"demux " + Quoted(mp4) + " --stream 0", 2, "needs a stream number and an output file"},
      {"demux " + Quoted(mp4) + " --stream 0 /nonexistent-folder/out.264", 1, "cannot write"},
      {"demux /nonexistent/file.mp4", 1, "not found"},
  };
  for (const TCase& test : cases) {
    const test::TCliRun run = Cli(test.Arguments);
    EXPECT_EQ(run.Status, test.Status) << test.Arguments << "\n" << run.Said;
    EXPECT_NE(run.Said.find(test.Message), std::string::npos) << test.Arguments << "\n" << run.Said;
  }
  EXPECT_TRUE(test::ReadWholeFile(mp4) == before);
}

TEST_F(DemuxContainers, TableFormats) {
  const std::string ts = FContainers[3].Path;
  const test::TCliRun text = Cli("demux " + Quoted(ts));
  ASSERT_EQ(text.Status, 0);
  EXPECT_EQ(text.Said,
            "index   program   stream    code    media type\n"
            "0       1         256       10      AVC/H.264 video\n"
            "1       2         257       10      AVC/H.264 video\n");
  const test::TCliRun json = Cli("demux " + Quoted(ts) + " --format json");
  ASSERT_EQ(json.Status, 0);
  EXPECT_NE(json.Said.find(
                R"({"index": "1", "program": "2", "stream": "257", "code": "10", "media type": "AVC/H.264 video"})"),
            std::string::npos)
      << json.Said;
}

}  // namespace
}  // namespace velarin
