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
#include "io/output_file.h"
#include "tools/output_target_problem.h"

namespace velarin {

enum class TExtractionEnd {
  Complete,
  Cancelled,    // the caller asked to stop
  WriteFailed,  // the output took fewer bytes than it was given
  Incomplete,   // the container broke off or the library gave up before the stream's end
  NoData,       // the delivery ended without a byte: there is nothing to keep
};

struct TExtractionResult {
  TExtractionEnd End = TExtractionEnd::Incomplete;
  int64_t Bytes = 0;  // written to the output
};

// Answers whether the extraction goes on, with the bytes written so far;
// asked after every write.
using TExtractionGoing = std::function<bool(int64_t Bytes)>;

// The demultiplexing loop: starts delivery of stream Index and writes what
// arrives to Out in reads of up to 10 MiB until the end, a write failure or
// Going answering false. The delivery is always stopped before returning.
// Runs on any thread but the one of Demux's worker; nothing here touches a window.
TExtractionResult ExtractDemuxStream(TZebDemuxEx& Demux, int32_t Index, TByteSink& Out,
                                     const TExtractionGoing& Going = {});

// The processing window's lines while a stream is extracted.
constexpr const char* kDemultiplexingLine = "Demultiplexing...";
std::string ExtractedSizeLine(int64_t Bytes);

constexpr const char* kOutputIsInput = "The output file cannot be the container %s itself.";
constexpr const char* kOutputIsFolder = "%s is a folder; choose a file to extract the stream into.";
constexpr const char* kCannotCreateOutput = "Cannot create %s file.";
constexpr const char* kNoStreamData = "The stream holds no data: nothing was extracted into %s.";

// Text with its "%s" replaced by FileName.
std::string WithFileName(const std::string& Text, const std::string& FileName);

// Why Target cannot take a stream of the container FileNameIn (it is the
// container itself, or a folder), or "" when it can.
std::string OutputRefusal(TOutputTarget Check, const std::string& FileNameIn, const std::string& Target);
inline std::string OutputRefusal(const std::string& FileNameIn, const std::string& Target) {
  return OutputRefusal(CheckOutputTarget(FileNameIn, Target), FileNameIn, Target);
}

// The checks on a file chosen with "..." (ConfirmChosenOutput): never the
// container itself nor a folder (OutputRefusal, shown); an existing file only
// when the user confirms. The file stays as it is: the extraction replaces it
// once its own output is complete. False when the choice is dropped.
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
