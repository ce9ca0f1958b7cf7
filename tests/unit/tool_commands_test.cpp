// The Remove, Extract and Hex Edit commands run through a scripted host: the
// questions asked, the files written (or not) and what happens to the open
// document and to files already under the chosen name.
#include "tools/tool_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "document/open_generated_file.h"
#include "document/velarin_document.h"
#include "fifo_reader.h"
#include "fixtures.h"
#include "log.h"
#include "log_capture.h"
#include "scripted_prompt.h"

namespace velarin {
namespace {
namespace fs = std::filesystem;
using TBytes = std::vector<uint8_t>;

class TRecordingProgress : public TProgressWindow {
 public:
  void Show() override { Shown = Visible = true; }
  void AddMessage(const std::string& Text) override { Lines.push_back(Text); }
  void UpdateLastMessage(const std::string& Text) override {
    if (!Lines.empty()) Lines.back() = Text;
    ++Updates;
    if (OnUpdate) std::exchange(OnUpdate, nullptr)();
  }
  void Close() override { Visible = false; }
  bool IsCanceled() override { return CancelAtUpdate > 0 && Updates >= CancelAtUpdate; }
  void Linger(int) override {}
  std::vector<std::string> Lines;
  bool Shown = false, Visible = false;
  int Updates = 0;
  int CancelAtUpdate = 0;
  std::function<void()> OnUpdate;  // runs once, at the first update
};

class TScriptedHost : public TToolHost {
 public:
  TPrompt& Prompt() override { return FPrompt; }
  bool AskOkCancel(const std::string& Text) override {
    FPrompt.Seen.push_back({TPromptKind::Confirmation, Text});
    if (OkCancel.empty()) return false;
    const bool answer = OkCancel.front();
    OkCancel.pop_front();
    return answer;
  }
  bool ChooseOutputFile(std::string& FileName) override {
    Proposed.push_back(FileName);
    if (Outputs.empty()) return false;
    FileName = Outputs.front();
    Outputs.pop_front();
    return true;
  }
  TProgressWindow& Progress() override { return FProgress; }
  void SetBusy(bool Busy) override { BusyDepth += Busy ? 1 : -1; }
  void ProcessMessages() override {}
  char DecimalSeparator() override { return ','; }
  void OpenGeneratedFile(const std::string& FileName) override { Opened.push_back(FileName); }
  bool EditFile(TReadWriteFile& File, const std::string& Caption, int64_t Offset, int64_t Size) override {
    EditCalls.push_back({Caption, Offset, Size});
    return Edit ? Edit(File) : false;
  }
  void ReloadDocument() override { ++Reloads; }

  test::TScriptedPrompt FPrompt;
  TRecordingProgress FProgress;
  std::deque<std::string> Outputs;
  std::deque<bool> OkCancel;  // answers to the OK/Cancel questions
  std::vector<std::string> Opened;
  std::vector<std::string> Proposed;  // the names the save dialog was given
  struct TEditCall {
    std::string Caption;
    int64_t Offset, Size;
  };
  std::vector<TEditCall> EditCalls;
  std::function<bool(TReadWriteFile&)> Edit;
  int Reloads = 0;
  int BusyDepth = 0;
};

TBytes Unit(uint8_t Header, size_t PayloadSize) {
  TBytes unit{0, 0, 0, 1, Header};
  for (size_t i = 0; i < PayloadSize; ++i) unit.push_back(static_cast<uint8_t>(0x40 + i % 100));
  return unit;
}

// SPS, PPS, then access units of AUD, SEI and a slice, past several reads.
TBytes StreamBytes(int AccessUnits, TBytes* WithoutSei = nullptr) {
  TBytes all, noSei;
  auto add = [&](const TBytes& unit, bool sei) {
    all.insert(all.end(), unit.begin(), unit.end());
    if (!sei) noSei.insert(noSei.end(), unit.begin(), unit.end());
  };
  add(Unit(0x67, 12), false);
  add(Unit(0x68, 4), false);
  for (int i = 0; i < AccessUnits; ++i) {
    add(Unit(0x09, 1), false);
    add(Unit(0x06, 30), true);
    add(Unit(i % 10 == 0 ? 0x65 : 0x41, 3000), false);
  }
  if (WithoutSei) *WithoutSei = noSei;
  return all;
}

std::vector<std::string> FolderEntries(const std::string& Folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct TOpenStream {
  std::string Folder, Path;
  TBytes Bytes, WithoutSei;
  TVelarinDocument Document;
};

void OpenStream(TOpenStream& Stream, const std::string& Name, int AccessUnits = 400) {
  Stream.Folder = test::FreshFolder(Name).string();
  Stream.Path = Stream.Folder + "/stream.264";
  Stream.Bytes = StreamBytes(AccessUnits, &Stream.WithoutSei);
  std::ofstream(Stream.Path, std::ios::binary)
      .write(reinterpret_cast<const char*>(Stream.Bytes.data()), static_cast<std::streamsize>(Stream.Bytes.size()));
  ASSERT_TRUE(Stream.Document.LoadFile(Stream.Path, true));
}

TEST(RemoveCommand, WritesTheFilteredCopyWithProgressAndOffersIt) {
  TOpenStream stream;
  OpenStream(stream, "remove-sei");
  ASSERT_GT(stream.Bytes.size(), 2u * 512000);
  TScriptedHost host;
  const std::string out = stream.Folder + "/no-sei.264";
  host.Outputs = {out};
  ASSERT_TRUE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
  EXPECT_EQ(test::ReadWholeFile(out), stream.WithoutSei);
  EXPECT_EQ(host.Opened, std::vector<std::string>{out});
  EXPECT_EQ(host.Proposed, std::vector<std::string>{stream.Folder + "/stream_no_sei.264"});
  EXPECT_TRUE(host.FPrompt.Seen.empty());
  EXPECT_TRUE(host.FProgress.Shown);
  EXPECT_FALSE(host.FProgress.Visible);
  EXPECT_EQ(host.FProgress.Lines, (std::vector<std::string>{"Removing SEI...", "Progress : 100,00 %", "Done."}));
  EXPECT_GE(host.FProgress.Updates, 3);  // one per read, then the final line
  EXPECT_EQ(host.BusyDepth, 0);
  // Only the output itself was added to the folder: no temporary file is left.
  EXPECT_EQ(FolderEntries(stream.Folder), (std::vector<std::string>{"no-sei.264", "stream.264"}));
}

TEST(RemoveCommand, WarnsWhenRemovedParameterSetsDifferFromTheKeptOne) {
  TOpenStream stream;
  OpenStream(stream, "remove-sets", 20);
  // A second, different SPS and a slice after the stream.
  for (const TBytes& unit : {Unit(0x67, 13), Unit(0x65, 100)})
    stream.Bytes.insert(stream.Bytes.end(), unit.begin(), unit.end());
  std::ofstream(stream.Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(stream.Bytes.data()), static_cast<std::streamsize>(stream.Bytes.size()));
  ASSERT_TRUE(stream.Document.LoadFile(stream.Path, true));
  for (const bool differs : {true, false}) {
    TScriptedHost host;
    const std::string out = stream.Folder + (differs ? "/no-sps.264" : "/no-pps.264");
    host.Outputs = {out};
    ASSERT_TRUE(RunRemoveCommand(*FindRemoveCommand(differs ? 7 : 8), stream.Document, host));
    EXPECT_EQ(host.Opened, std::vector<std::string>{out});
    if (differs) {
      ASSERT_EQ(host.FPrompt.Seen.size(), 1u);
      EXPECT_EQ(host.FPrompt.Seen[0].Kind, TPromptKind::Warning);
      EXPECT_EQ(host.FPrompt.Seen[0].Text,
                "1 of the 1 removed SPS units differ from the first one, which was kept: the new file may not decode "
                "as the original does.");
    } else {
      EXPECT_TRUE(host.FPrompt.Seen.empty());
    }
  }
}

TEST(RemoveCommand, ASourceThatShrinksIsReportedAndNothingIsWritten) {
  TOpenStream stream;
  OpenStream(stream, "remove-shrink");
  ASSERT_GT(stream.Bytes.size(), 2u * 512000);
  TScriptedHost host;
  const std::string out = stream.Folder + "/no-sei.264";
  host.Outputs = {out};
  // The progress window's first update comes after the first read.
  host.FProgress.OnUpdate = [&] { ASSERT_EQ(::truncate(stream.Path.c_str(), 600000), 0); };
  EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
  EXPECT_EQ(host.FPrompt.Texts(),
            std::vector<std::string>{"The stream file became shorter while it was being read. The file " + out +
                                     " was not written."});
  EXPECT_TRUE(host.Opened.empty());
  EXPECT_EQ(FolderEntries(stream.Folder), std::vector<std::string>{"stream.264"});
}

TEST(RemoveCommand, RefusesToWriteOntoTheOpenDocument) {
  TOpenStream stream;
  OpenStream(stream, "remove-self", 40);
  const std::string link = stream.Folder + "/link.264", hard = stream.Folder + "/hard.264";
  ASSERT_EQ(::symlink(stream.Path.c_str(), link.c_str()), 0);
  ASSERT_EQ(::link(stream.Path.c_str(), hard.c_str()), 0);
  for (const std::string& target :
       {stream.Path, link, hard,
        stream.Folder + "/../" + fs::path(stream.Folder).filename().string() + "/stream.264"}) {
    TScriptedHost host;
    host.Outputs = {target};
    host.OkCancel = {true};  // would replace it, were it asked
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(9), stream.Document, host)) << target;
    ASSERT_EQ(host.FPrompt.Seen.size(), 1u) << target;
    EXPECT_EQ(host.FPrompt.Seen[0].Kind, TPromptKind::Error);
    EXPECT_EQ(host.FPrompt.Seen[0].Text,
              "The file " + target + " is the open stream itself. Choose another name for the output file.");
    EXPECT_FALSE(host.FProgress.Shown);
    EXPECT_EQ(test::ReadWholeFile(stream.Path), stream.Bytes) << target;
  }
  EXPECT_EQ(FolderEntries(stream.Folder), (std::vector<std::string>{"hard.264", "link.264", "stream.264"}));
}

TEST(RemoveCommand, ExistingFileQuestionsAndFailures) {
  TOpenStream stream;
  OpenStream(stream, "remove-existing", 30);
  const std::string existing = stream.Folder + "/existing.264";
  const TBytes old{1, 2, 3};
  std::ofstream(existing, std::ios::binary).write("\x01\x02\x03", 3);
  fs::create_directories(stream.Folder + "/a-folder");
  const std::string replaceText = "The file " + existing + " already exists. Do you want to replace it?";

  {  // Cancel keeps the file and writes nothing.
    TScriptedHost host;
    host.Outputs = {existing};
    host.OkCancel = {false};
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
    EXPECT_EQ(host.FPrompt.Texts(), std::vector<std::string>{replaceText});
    EXPECT_EQ(host.FPrompt.Seen[0].Kind, TPromptKind::Confirmation);
    EXPECT_EQ(test::ReadWholeFile(existing), old);
    EXPECT_FALSE(host.FProgress.Shown);
  }
  {  // OK replaces it.
    TScriptedHost host;
    host.Outputs = {existing};
    host.OkCancel = {true};
    EXPECT_TRUE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
    EXPECT_EQ(test::ReadWholeFile(existing), stream.WithoutSei);
  }
  {  // A folder under the name cannot be replaced.
    TScriptedHost host;
    host.Outputs = {stream.Folder + "/a-folder"};
    host.OkCancel = {true};
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
    EXPECT_EQ(host.FPrompt.Texts().back(), "Cannot delete " + stream.Folder + "/a-folder file.");
    EXPECT_TRUE(fs::is_directory(stream.Folder + "/a-folder"));
  }
  {  // A folder that does not exist takes no file.
    TScriptedHost host;
    host.Outputs = {stream.Folder + "/missing/out.264"};
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
    EXPECT_EQ(host.FPrompt.Texts(),
              std::vector<std::string>{"Cannot write " + stream.Folder + "/missing/out.264 file."});
  }
  {  // The save dialog canceled: nothing at all.
    TScriptedHost host;
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
    EXPECT_TRUE(host.FPrompt.Seen.empty());
  }
  {  // No document.
    TScriptedHost host;
    host.Outputs = {stream.Folder + "/x.264"};
    TVelarinDocument none;
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), none, host));
    EXPECT_EQ(host.FPrompt.Texts(), std::vector<std::string>{"There is no file loaded."});
  }
}

TEST(RemoveCommand, CancelLeavesNoPartialFileAndKeepsAnExistingOne) {
  TOpenStream stream;
  OpenStream(stream, "remove-cancel", 600);
  const std::string fresh = stream.Folder + "/fresh.264", existing = stream.Folder + "/existing.264";
  std::ofstream(existing, std::ios::binary).write("old", 3);
  for (const std::string& target : {fresh, existing}) {
    TScriptedHost host;
    host.Outputs = {target};
    host.OkCancel = {true};
    host.FProgress.CancelAtUpdate = 1;  // Cancel pressed during the first read
    EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(6), stream.Document, host));
    EXPECT_FALSE(host.FProgress.Visible);
    EXPECT_EQ(host.FProgress.Lines.back(), "Canceled.");
    EXPECT_EQ(host.FPrompt.Texts().back(), "The operation was canceled. The file " + target + " was not written.");
    EXPECT_TRUE(host.Opened.empty());
    EXPECT_EQ(host.BusyDepth, 0);
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(test::ReadWholeFile(existing), (TBytes{'o', 'l', 'd'}));
  EXPECT_EQ(FolderEntries(stream.Folder), (std::vector<std::string>{"existing.264", "stream.264"}));
}

TEST(ProposedOutputName, KeepsTheFolderAndTheExtension) {
  struct TCase {
    const char *Input, *Extension, *Proposed;
  };
  const TCase cases[] = {
      {"/data/clip.264", "", "/data/clip_x.264"},   {"/data/clip.h264", ".bmp", "/data/clip_x.bmp"},
      {"/data/clip", "", "/data/clip_x.264"},       {"/data.d/clip", "", "/data.d/clip_x.264"},
      {"/data/.hidden", "", "/data/.hidden_x.264"}, {"clip.tar.264", "", "clip.tar_x.264"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ProposedOutputName(c.Input, "x", c.Extension), c.Proposed) << c.Input;
}

TEST(RemoveCommand, TableAndProgressLine) {
  EXPECT_EQ(FindRemoveCommand(7)->KeepCount, 1);
  EXPECT_EQ(FindRemoveCommand("pps")->NALUnitType, 8);
  EXPECT_EQ(FindRemoveCommand("non-idr")->NALUnitType, 1);
  EXPECT_EQ(FindRemoveCommand(5), nullptr);
  EXPECT_EQ(FindRemoveCommand("idr"), nullptr);
  EXPECT_EQ(FormatProgressLine(512000, 1536000, '.'), "Progress : 33.33 %");
  EXPECT_EQ(FormatProgressLine(1, 3, ','), "Progress : 33,33 %");
  EXPECT_EQ(FormatProgressLine(0, 0, '.'), "Progress : 100.00 %");
}

TEST(ExtractSelectedAU, WritesExactlyTheSelectedUnit) {
  TOpenStream stream;
  OpenStream(stream, "extract", 20);
  const TNALPack second{16 + 1, 9, 1, 0x68, -1};  // the PPS: after the 17-byte SPS
  TScriptedHost host;
  const std::string out = stream.Folder + "/pps.264";
  host.Outputs = {out};
  ASSERT_TRUE(RunExtractSelectedAU(stream.Document, &second, host));
  EXPECT_EQ(test::ReadWholeFile(out), TBytes(stream.Bytes.begin() + 17, stream.Bytes.begin() + 26));
  EXPECT_EQ(host.Opened, std::vector<std::string>{out});
  EXPECT_EQ(host.Proposed, std::vector<std::string>{stream.Folder + "/stream_0x0000000000000011.264"});

  struct Case {
    const char* name;
    const TNALPack* pack;
    std::vector<std::string> texts;
  };
  const TNALPack tooBig{0, 104857601, 1, 0x65, 2}, empty{0, 0, 1, 0x65, 2}, beyond{0, 1 << 20, 1, 0x65, 2};
  const Case cases[] = {
      {"no row selected", nullptr, {"There is no AU selected."}},
      {"over 100 MiB", &tooBig, {"AU too big"}},
      {"no bytes", &empty, {}},
      {"beyond the end of the file",
       &beyond,
       {"The stream file became shorter while it was being read. The file " + stream.Folder +
        "/x.264 was not written."}},
  };
  for (const Case& c : cases) {
    TScriptedHost failing;
    failing.Outputs = {stream.Folder + "/x.264"};
    EXPECT_FALSE(RunExtractSelectedAU(stream.Document, c.pack, failing)) << c.name;
    EXPECT_EQ(failing.FPrompt.Texts(), c.texts) << c.name;
    EXPECT_FALSE(fs::exists(stream.Folder + "/x.264")) << c.name;
  }
  EXPECT_EQ(FolderEntries(stream.Folder), (std::vector<std::string>{"pps.264", "stream.264"}));
}

TEST(ExtractSelectedAU, ExactlyOneHundredMebibytesIsExtracted) {
  const std::string folder = test::FreshFolder("extract-100").string();
  const std::string path = folder + "/big.264";
  {
    std::ofstream file(path, std::ios::binary);
    file.write("\0\0\0\x01\x65", 5);
  }
  fs::resize_file(path, 104857600 + 10);  // sparse: the rest reads as zeros
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(104857599);
    file.put('\x7E');
  }
  TVelarinDocument document;
  ASSERT_TRUE(document.LoadFile(path, true));
  const TNALPack whole{0, 104857600, 1, 0x65, 2};
  TScriptedHost host;
  host.Outputs = {folder + "/unit.264"};
  ASSERT_TRUE(RunExtractSelectedAU(document, &whole, host));
  document.UnloadFile();
  EXPECT_EQ(fs::file_size(folder + "/unit.264"), 104857600u);
  std::ifstream in(folder + "/unit.264", std::ios::binary);
  char head[5];
  in.read(head, 5);
  EXPECT_EQ(std::string(head, 5), std::string("\0\0\0\x01\x65", 5));
  in.seekg(104857599);
  EXPECT_EQ(in.get(), 0x7E);
  fs::remove_all(folder);
}

TEST(HexEditSelectedAU, OpensTheEditorAndOffersTheReload) {
  TOpenStream stream;
  OpenStream(stream, "hexedit", 5);
  const TNALPack pps{17, 9, 1, 0x68, -1};
  {
    TScriptedHost host;
    host.Edit = [](TReadWriteFile& File) { return File.WriteAt(22, "\x99", 1); };
    host.FPrompt.Answers = {true};
    EXPECT_TRUE(RunHexEditSelectedAU(stream.Document, &pps, host));
    ASSERT_EQ(host.EditCalls.size(), 1u);
    EXPECT_EQ(host.EditCalls[0].Caption, " [Picture parameter set]");
    EXPECT_EQ(host.EditCalls[0].Offset, 17);
    EXPECT_EQ(host.EditCalls[0].Size, 9);
    EXPECT_EQ(host.FPrompt.Texts(), std::vector<std::string>{"Do you want to reload the file with the new changes?"});
    EXPECT_EQ(host.Reloads, 1);
    EXPECT_EQ(host.BusyDepth, 0);
    TBytes expected = stream.Bytes;
    expected[22] = 0x99;
    EXPECT_EQ(test::ReadWholeFile(stream.Path), expected);
  }
  {  // Closed with Cancel: no question, no reload.
    TScriptedHost host;
    EXPECT_FALSE(RunHexEditSelectedAU(stream.Document, &pps, host));
    EXPECT_EQ(host.EditCalls.size(), 1u);
    EXPECT_TRUE(host.FPrompt.Seen.empty());
    EXPECT_EQ(host.Reloads, 0);
  }
  const TNALPack tooBig{0, 104857601, 1, 0x65, 2};
  TVelarinDocument none;
  struct Case {
    const char* name;
    const TVelarinDocument* document;
    const TNALPack* pack;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"no document", &none, &pps, {"There is no file loaded."}},
      {"no row", &stream.Document, nullptr, {"There is no AU selected."}},
      {"too big", &stream.Document, &tooBig, {"AU too big"}},
  };
  for (const Case& c : cases) {
    TScriptedHost host;
    EXPECT_FALSE(RunHexEditSelectedAU(*c.document, c.pack, host)) << c.name;
    EXPECT_EQ(host.FPrompt.Texts(), c.texts) << c.name;
    EXPECT_TRUE(host.EditCalls.empty()) << c.name;
  }
}

TEST(OpenGeneratedFile, OpensTheNewFileOrFallsBackToThePreviousOne) {
  TOpenStream stream;
  OpenStream(stream, "open-generated", 5);
  const std::string other = stream.Folder + "/other.264";
  fs::copy_file(stream.Path, other);
  const TDocumentSwitch documentSwitch = DocumentSwitch(stream.Document);

  test::TScriptedPrompt declined;
  declined.Answers = {false};
  OpenGeneratedFile(declined, other, documentSwitch);
  EXPECT_EQ(stream.Document.FileName(), stream.Path);
  EXPECT_EQ(declined.Texts(),
            std::vector<std::string>{"The operation has completed. Do you want to open the newly generated file?"});

  test::TScriptedPrompt accepted;
  accepted.Answers = {true};
  OpenGeneratedFile(accepted, other, documentSwitch);
  EXPECT_EQ(stream.Document.FileName(), other);

  std::vector<std::string> logged;
  test::TScriptedPrompt failing;
  {
    test::TLogCapture log;
    failing.Answers = {true};
    OpenGeneratedFile(failing, stream.Folder + "/gone.264", documentSwitch);
    logged = log.Lines;
  }
  EXPECT_EQ(stream.Document.FileName(), other);  // the previous document is back
  EXPECT_EQ(failing.Texts().back(), "There was an error while opening the generated file.");
  EXPECT_EQ(logged, std::vector<std::string>{"Error in TForm1.OpenGeneratedFile - cannot open generated file."});
}

// A reload reads where the list stands before the document goes and puts the
// list back only once the file is loaded again.
TEST(ReloadDocument, PutsTheListBackWhereItStoodAfterALoad) {
  struct TCase {
    bool Loads;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      {true, {"place", "unload", "load", "restore 4096 7"}},
      {false, {"place", "unload", "load"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> calls;
    const TDocumentSwitch documentSwitch{
        [] { return std::string("open.264"); }, [&] { calls.push_back("unload"); },
        [&](const std::string&, bool) {
          calls.push_back("load");
          return c.Loads;
        },
        [&] {
          calls.push_back("place");
          return TListPlace{4096, 7};
        },
        [&](const TListPlace& Place) {
          calls.push_back("restore " + std::to_string(Place.PageOffset) + " " + std::to_string(Place.SelectedRow));
        }};
    EXPECT_EQ(ReloadDocument(documentSwitch), c.Loads);
    EXPECT_EQ(calls, c.Calls) << c.Loads;
  }
}

// The output goes where a user who names a FIFO, a device, a link or a
// private file expects: into the FIFO and the device as they are (with
// nothing offered for opening), through links to the file they name, and
// over an existing file keeping its mode; for Remove and Extract alike.
TEST(ToolOutputs, FifosDevicesLinksAndModesAreWrittenAsTheyAre) {
  TOpenStream stream;
  OpenStream(stream, "tool-targets", 30);
  const TNALPack pps{17, 9, 1, 0x68, -1};
  struct TTool {
    const char* Name;
    std::function<bool(TScriptedHost&)> Run;
    TBytes Expected;
  };
  const TTool tools[] = {
      {"remove", [&](TScriptedHost& Host) { return RunRemoveCommand(*FindRemoveCommand(6), stream.Document, Host); },
       stream.WithoutSei},
      {"extract", [&](TScriptedHost& Host) { return RunExtractSelectedAU(stream.Document, &pps, Host); },
       TBytes(stream.Bytes.begin() + 17, stream.Bytes.begin() + 26)},
  };
  for (const TTool& tool : tools) {
    SCOPED_TRACE(tool.Name);
    const fs::path folder = test::FreshFolder(std::string("tool-targets-") + tool.Name);
    auto run = [&](const fs::path& Target, bool Offered) {
      TScriptedHost host;
      host.Outputs = {Target.string()};
      host.OkCancel = {true};  // replace what is there
      EXPECT_TRUE(tool.Run(host)) << Target << ": " << testing::PrintToString(host.FPrompt.Texts());
      EXPECT_EQ(host.Opened.size(), Offered ? 1u : 0u) << Target;
    };

    const fs::path fifo = folder / "fifo";
    test::TFifoReader reader(fifo.string());
    ASSERT_TRUE(reader.IsOpen());
    run(fifo, false);
    EXPECT_EQ(reader.Finish(), tool.Expected);
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);

    // A null device of the test's own, not the system's.
    const fs::path device = folder / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
      run(device, false);
      EXPECT_EQ(fs::symlink_status(device).type(), fs::file_type::character);
    }

    fs::create_directories(folder / "real");
    std::ofstream(folder / "real" / "old.264") << "old";
    fs::create_symlink("real/old.264", folder / "link.264");
    fs::create_symlink("real/new.264", folder / "dangling.264");
    for (const char* link : {"link.264", "dangling.264"}) {
      run(folder / link, true);
      EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    }
    EXPECT_EQ(test::ReadWholeFile((folder / "real" / "old.264").string()), tool.Expected);
    EXPECT_EQ(test::ReadWholeFile((folder / "real" / "new.264").string()), tool.Expected);
    EXPECT_EQ(FolderEntries((folder / "real").string()), (std::vector<std::string>{"new.264", "old.264"}));

    const fs::path private_ = folder / "private.264";
    std::ofstream(private_) << "old";
    fs::permissions(private_, fs::perms::owner_read | fs::perms::owner_write);
    run(private_, true);
    EXPECT_EQ(fs::status(private_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::ReadWholeFile(private_.string()), tool.Expected);
  }
}

// Whatever a host throws ends the command with its log line, never in the
// window's event loop.
TEST(ToolOutputs, AnythingThrownEndsTheCommandWithItsLogLine) {
  TOpenStream stream;
  OpenStream(stream, "tool-throws", 5);
  struct TThrowingHost : TScriptedHost {
    bool ChooseOutputFile(std::string&) override { throw 42; }
  };
  const TNALPack pps{17, 9, 1, 0x68, -1};
  test::TLogCapture log;
  TThrowingHost host;
  EXPECT_FALSE(RunRemoveCommand(*FindRemoveCommand(9), stream.Document, host));
  EXPECT_FALSE(RunExtractSelectedAU(stream.Document, &pps, host));
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"Error in TForm1.RemoveAUD1Click call...",
                                                 "Error in TForm1.ExtractSelectedAU1Click call..."}));
}

}  // namespace
}  // namespace velarin
