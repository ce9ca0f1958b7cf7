// Opening a file the way the window's ways in do it: the Open command and the
// command line ask whether to open a file that is no H.264 elementary stream
// anyway; a dropped file is only ever opened when it is one (or a container
// the demultiplexer extracts a stream from).
#pragma once

#include <string>

#include "document/prompt.h"

namespace velarin {

enum class TOpenSource { Menu, CommandLine, Drop };

// What the flow drives: the window (or a test's stand-in).
class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;
  virtual bool LoadFile(const std::string& FileName, bool UnsecureLoad) = 0;
  virtual bool UnloadFile() = 0;
  // Offers to extract an elementary stream of a container and loads it; false
  // when there is none (Cancelled: the user dismissed the choice).
  virtual bool TryDemuxFile(const std::string& FileName, bool& Cancelled) = 0;
};

constexpr const char* kNotAStreamQuestion =
    "This is not a valid AVC/H.264 video stream.\r\nDo you want to open it anyway?";

// True when a document was opened.
bool OpenStreamFile(TDocumentHost& Host, const std::string& FileName, TOpenSource Source, TPrompt& Prompt);

}  // namespace velarin
