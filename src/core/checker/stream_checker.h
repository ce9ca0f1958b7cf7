// The conformance checker's walk over one H.264 byte stream: the file is split
// into NAL units by the indexer's window scanner, each unit's raw bytes are
// scanned once for the byte patterns H.264 forbids, the parameter sets, SEI
// and slice headers are read with the syntax parsers, and the check groups
// switched on report to the sink in stream order. The HRD runs once the walk
// is done, over the units it found.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "checker/check_message.h"

namespace velarin {

class TStreamChecker {
 public:
  // DecoderFolder holds the decoder library for the decode group; without one
  // that group does not run.
  TStreamChecker(std::string FileName, uint32_t Groups, TCheckSink& Sink, std::string DecoderFolder = {});
  ~TStreamChecker();
  TStreamChecker(const TStreamChecker&) = delete;
  TStreamChecker& operator=(const TStreamChecker&) = delete;

  // Checks the whole file unless Stop is raised. False when the file cannot
  // be read, or shrinks while it is read (Failure() says why); findings about
  // the stream's content go to the sink.
  bool Run(const std::atomic<bool>& Stop);
  const std::string& Failure() const { return FFailure; }
  // Threads that read the slices' data beside the walk, before Run; by
  // default one per processor. The findings are the same with any number.
  void SetSliceDataWorkers(int Workers) { FSliceDataWorkers = Workers; }
  // Percent of the file walked, 0 to 100; 100 only once Run has finished.
  double Progress() const;
  int64_t Errors() const { return FErrors; }
  int64_t Warnings() const { return FWarnings; }

 private:
  std::string FFileName;
  uint32_t FGroups;
  std::string FDecoderFolder;
  TCheckSink& FSink;
  std::string FFailure;
  std::atomic<int64_t> FDone{0};
  std::atomic<int64_t> FDecoded{0};  // bytes given to the decoder
  bool FDecoding = false;            // the decode check follows the walk
  std::atomic<int64_t> FSize{0};
  std::atomic<bool> FFinished{false};
  int64_t FErrors = 0;
  int64_t FWarnings = 0;
  int FSliceDataWorkers;
};

}  // namespace velarin
