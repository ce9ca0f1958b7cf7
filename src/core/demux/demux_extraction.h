// Extracting one stream of a container into a file, and the flow that asks
// the user which stream to extract (LoadFileForDemux) and opens the result
// (TryDemuxFile). The stream dialog is behind an interface, so the flow runs
// the same with the window's dialog and in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "demux/zeb_demux_ex.h"
#include "document/open_flow.h"
#include "document/prompt.h"
#include "tools/output_file.h"
#include "tools/tool_commands.h"

namespace velarin {

enum class TExtractionEnd {
  Complete,
  Cancelled,    // Cancel in the processing window
  WriteFailed,  // the output took fewer bytes than it was given
  Incomplete,   // the container broke off or the library gave up before the stream's end
};

struct TExtractionResult {
  TExtractionEnd End = TExtractionEnd::Incomplete;
  int64_t Bytes = 0;  // written to the output
};

// The demultiplexing loop: starts delivery of stream Index, writes what
// arrives to Out in reads of up to 10 MiB, shows "Demultiplexing..." and
// "Size : N bytes" in Progress (when given) and stops at the end, at a write
// failure or at Cancel. The delivery is always stopped before returning.
TExtractionResult ExtractDemuxStream(TZebDemuxEx& Demux, int32_t Index, TByteSink& Out, TProgressWindow* Progress);

// The output as the dialog writes it: the named file itself, created afresh.
class TDirectOutputFile : public TByteSink {
 public:
  ~TDirectOutputFile() override { Close(); }
  bool Create(const std::string& FileName);
  bool Write(const uint8_t* Data, int64_t Count) override;
  bool Close();

 private:
  int FHandle = -1;
};

constexpr const char* kReplaceQuestion = "The file %s already exists. Do you want to replace it?";
constexpr const char* kCannotDelete = "Cannot delete %s file.";
constexpr const char* kOutputIsInput = "The output file cannot be the container %s itself.";
constexpr const char* kCannotCreateOutput = "Cannot create %s file.";

// Text with its "%s" replaced by FileName.
std::string WithFileName(const std::string& Text, const std::string& FileName);

// The checks on a file chosen with "...": never the container itself; an
// existing file only when the user confirms (AskOkCancel), and then it is
// deleted at once. False when the choice is dropped.
bool AcceptChosenOutput(const std::string& Chosen, const std::string& FileNameIn,
                        const std::function<bool(const std::string&)>& AskOkCancel, TPrompt& Prompt);

// The stream dialog as the flow sees it.
class TDemuxStreamDialog {
 public:
  virtual ~TDemuxStreamDialog() = default;
  // Shows the streams of the accepted container modally. True when it closed
  // with OK, FileNameOut then naming the output and Incomplete telling
  // whether the extraction stopped before the end of the stream.
  virtual bool Execute(TZebDemuxEx& Demux, const std::string& FileNameIn, int32_t MediaType,
                       const std::string& SaveFolder, std::string& FileNameOut, bool& Incomplete) = 0;
};

// Offers FileName to the libraries in LibraryFolder ("" for the program's
// folder) and shows the dialog; true when the dialog was shown. Cancelled
// tells a dismissed dialog; SaveFolder becomes the folder of the output.
bool LoadFileForDemux(const std::string& FileName, int32_t MediaType, std::string& FileNameOut, bool& Cancelled,
                      std::string& SaveFolder, TDemuxStreamDialog& Dialog, const std::string& LibraryFolder,
                      bool* Incomplete = nullptr);

constexpr const char* kIncompleteExtraction =
    "The extraction did not reach the end of the stream: %s holds only the part extracted before it stopped.";

// Extracts an H.264 stream of the container FileName through the dialog and
// loads it into Host; tells the user when the extracted file is incomplete.
bool TryDemuxFile(TDocumentHost& Host, const std::string& FileName, bool& Cancelled, std::string& SaveFolder,
                  TDemuxStreamDialog& Dialog, TPrompt& Prompt, const std::string& LibraryFolder = "");

}  // namespace velarin
