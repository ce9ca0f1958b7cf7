// The output of a command, written where and how the user expects of any
// program that writes a file. A regular file, new or existing, gets its bytes
// under a temporary name in its own folder and takes the chosen name by a
// rename only once everything was written, so a failure or a cancel never
// leaves a partial file there and an existing file survives until its
// replacement is complete (keeping its permissions, owner and group). A
// symbolic link is followed to the file it names, which is the one written.
// A FIFO, a device or anything else that is not a regular file is written
// directly: it cannot be replaced, and nothing of it is removed on failure.
#pragma once

#include <cstdint>
#include <string>

namespace velarin {

// Where a filter writes what it keeps.
class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // True when all Count bytes were taken.
  virtual bool Write(const uint8_t* Data, int64_t Count) = 0;
};

class TOutputFile : public TByteSink {
 public:
  TOutputFile() = default;
  ~TOutputFile() override { Discard(); }
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Opens the output for Target; false (errno set) when Target is a folder,
  // an existing file the user may not write, or its folder takes no new file.
  // Opening a FIFO waits for its reader, as any writer of one does.
  bool Create(const std::string& Target);
  bool Write(const uint8_t* Data, int64_t Count) override;
  // Completes the output: the temporary file takes the target's place, or
  // the FIFO or device is closed. On failure the temporary file is removed
  // and an existing target is untouched.
  bool Commit();
  // Abandons the output: removes the temporary file and leaves the target
  // as it was (a FIFO or device keeps what it was given).
  void Discard();
  bool IsOpen() const { return FHandle >= 0; }
  // The temporary file, or "" when the target is written directly.
  const std::string& TemporaryName() const { return FTemporary; }
  // Bytes written since Create.
  int64_t Written() const { return FWritten; }

 private:
  int FHandle = -1;
  std::string FTarget;  // the file a chain of symbolic links ends at
  std::string FTemporary;
  int64_t FWritten = 0;
};

// Whether two paths name the same file (same device and inode, so also
// through other paths, hard links and symbolic links). False when either
// does not exist.
bool IsSameFile(const std::string& A, const std::string& B);

// Whether Target may take the output of a command that reads Input: never
// the input itself (whatever the path that names it) and never a folder.
// Every command that writes a file asks this before it writes.
enum class TOutputTarget { Writable, IsInput, IsFolder };
TOutputTarget CheckOutputTarget(const std::string& Input, const std::string& Target);

}  // namespace velarin
