#include "document/open_flow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "document/velarin_document.h"
#include "fixtures.h"
#include "scripted_prompt.h"

namespace velarin {
namespace {

// The document alone as the host; records which loads were tried.
class TDocumentOnly : public TDocumentHost {
 public:
  bool LoadFile(const std::string& FileName, bool UnsecureLoad) override {
    Loads.push_back(UnsecureLoad ? "unsecure" : "secure");
    return Document.LoadFile(FileName, UnsecureLoad);
  }
  bool UnloadFile() override { return Document.UnloadFile(); }
  bool TryDemuxFile(const std::string&, bool& Cancelled) override {
    Cancelled = DemuxCancels;
    Loads.push_back("demux");
    return false;
  }
  TVelarinDocument Document;
  std::vector<std::string> Loads;
  bool DemuxCancels = false;
};

TEST(OpenFlow, StreamsOpenAtOnce) {
  const std::string stream = test::X264Stream("open_flow.264", "--keyint 10", 5);
  if (stream.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  for (const TOpenSource source : {TOpenSource::Menu, TOpenSource::CommandLine, TOpenSource::Drop}) {
    TDocumentOnly host;
    test::TScriptedPrompt prompt;
    EXPECT_TRUE(OpenStreamFile(host, stream, source, prompt));
    EXPECT_TRUE(host.Document.IsOpen());
    EXPECT_EQ(host.Loads, std::vector<std::string>{"secure"});
    EXPECT_TRUE(prompt.Seen.empty());
  }
}

TEST(OpenFlow, OtherFilesAskOrAreRefused) {
  const std::string stream = test::X264Stream("open_flow.264", "--keyint 10", 5);
  const std::string mp4 = test::Container(stream, "open_flow.mp4");
  if (mp4.empty()) GTEST_SKIP() << "x264 or ffmpeg missing";
  const std::string noise = test::WriteFixture("noise.bin", std::vector<uint8_t>(5000, 0x5A));
  const std::string empty = test::WriteFixture("empty.bin", {});
  struct TCase {
    std::string File;
    TOpenSource Source;
    bool Answer;
    bool Opened;
    std::vector<std::string> Messages;
  } cases[] = {
      {mp4, TOpenSource::Menu, false, false, {kNotAStreamQuestion}},
      {mp4, TOpenSource::CommandLine, true, true, {kNotAStreamQuestion}},
      {noise, TOpenSource::Menu, true, true, {kNotAStreamQuestion}},
      {empty, TOpenSource::CommandLine, true, true, {kNotAStreamQuestion}},
      {mp4, TOpenSource::Drop, true, false, {"Unsupported file format."}},
      {noise, TOpenSource::Drop, true, false, {"Unsupported file format."}},
  };
  for (const TCase& c : cases) {
    TDocumentOnly host;
    test::TScriptedPrompt prompt;
    prompt.Answers = {c.Answer};
    EXPECT_EQ(OpenStreamFile(host, c.File, c.Source, prompt), c.Opened) << c.File;
    EXPECT_EQ(host.Document.IsOpen(), c.Opened) << c.File;
    EXPECT_EQ(prompt.Texts(), c.Messages) << c.File;
  }
  // A dismissed demultiplexer choice ends the command quietly.
  TDocumentOnly host;
  host.DemuxCancels = true;
  test::TScriptedPrompt prompt;
  EXPECT_FALSE(OpenStreamFile(host, mp4, TOpenSource::Menu, prompt));
  EXPECT_EQ(host.Loads, (std::vector<std::string>{"secure", "demux"}));
  EXPECT_TRUE(prompt.Seen.empty());
}

TEST(OpenFlow, PathsThatCannotBeReadSaySo) {
  const std::string folder = std::filesystem::path(test::WriteFixture("marker", {})).parent_path().string();
  const std::string fifo = folder + "/open_flow_fifo" + std::to_string(::getpid());
  ::mkfifo(fifo.c_str(), 0600);
  struct TCase {
    std::string File;
    std::string Message;
  } cases[] = {
      {folder + "/no-such-file.264", "File not found."},
      {folder, folder + " is a folder, not a stream file."},
      {fifo, fifo + " is not a regular file."},
  };
  for (const TCase& c : cases)
    for (const TOpenSource source : {TOpenSource::Menu, TOpenSource::CommandLine, TOpenSource::Drop}) {
      TDocumentOnly host;
      test::TScriptedPrompt prompt;
      prompt.Answers = {true};
      EXPECT_FALSE(OpenStreamFile(host, c.File, source, prompt));
      EXPECT_FALSE(host.Document.IsOpen());
      EXPECT_TRUE(host.Loads.empty());
      EXPECT_EQ(prompt.Texts(), std::vector<std::string>{c.Message});
    }
  std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace velarin
