// Opening a document for a command, with the messages the command line gives.
#pragma once

#include "cli_options.h"
#include "document/velarin_document.h"
#include "index/h264_mapper_thread.h"

namespace velarin::cli {

// True when File can be read as a stream file (a regular file); says why not
// on standard error otherwise.
bool CheckReadable(const std::string& File);
// Says on standard error why File is not opened as a stream (a container, or
// no valid start codes, SPS and PPS near its start).
void ReportNotAStream(const std::string& File);
// Opens the document, or says on standard error why not.
bool OpenDocument(const TOptions& Options, TVelarinDocument& Document);
// Waits for the indexer to reach the end; false (with a message) when it stopped early.
bool WaitForIndexer(const TOptions& Options, TH264MapperThread& Mapper);
// After the indexer ended: when the file shrank while it was read, says so on
// standard error (the output covers what was left) and answers true.
bool ReportShrink(const TOptions& Options, TVelarinDocument& Document);
// The same in two steps, for a command that leaves out what lies past a cut:
// before its output, notes a shrink and answers the size the file had when it
// was opened (-1: no shrink); after it, says so.
int64_t NoteShrinkBeforeOutput(TVelarinDocument& Document);
void SayShrink(const TOptions& Options, int64_t OpenedSize, const TVelarinDocument& Document);
// Waits until the map holds record Index or the indexer ends; false when it never will.
bool WaitForRecord(TH264MapperThread& Mapper, int64_t Index, TH264Map& Map);
// The unit that --index N or --offset 0xHEX names (the caller made sure of
// exactly one): Offset receives its first start-code byte. An offset inside
// a unit's start code stands for that unit; an offset where no unit starts
// is refused with a message. 0, or the exit status on failure.
int ChosenUnitOffset(const TOptions& Options, TVelarinDocument& Document, int64_t& Offset);

}  // namespace velarin::cli
