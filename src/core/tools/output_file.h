// The output of a tool command. Bytes go to a fresh file next to the target
// and replace the target by a rename only once everything was written, so a
// failure or a cancel never leaves a partial file under the chosen name and an
// existing file survives until its replacement is complete.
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

  // Creates the temporary file in Target's folder; false (errno set) when the
  // folder does not take it.
  bool Create(const std::string& Target);
  bool Write(const uint8_t* Data, int64_t Count) override;
  // Closes the temporary file and renames it to the target; on failure the
  // temporary file is removed and the target is untouched.
  bool Commit();
  // Removes the temporary file; the target is untouched.
  void Discard();
  bool IsOpen() const { return FHandle >= 0; }
  const std::string& TemporaryName() const { return FTemporary; }
  // Bytes written since Create.
  int64_t Written() const { return FWritten; }

 private:
  int FHandle = -1;
  std::string FTarget;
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
