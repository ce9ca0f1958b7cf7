// TBuffer: the byte queue between file reads and a stream filter. Bytes are
// appended at the tail and consumed from the head; the storage grows only when
// an append does not fit. It has no lock: a user that shares it between
// threads locks around it.
#pragma once

#include <cstdint>
#include <memory>

namespace velarin {

class TBuffer {
 public:
  // Allocates Size bytes when Size > 0; a negative Increment counts as 0.
  TBuffer(int64_t Size, int64_t Increment);
  virtual ~TBuffer() = default;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  virtual uint8_t* GetHead();  // first unconsumed byte
  virtual int64_t GetLen();    // unconsumed bytes
  virtual uint8_t* GetTail();  // one past the last stored byte
  // New storage of Value bytes holding the unconsumed bytes at its start. A
  // Value below the unconsumed length keeps only what fits.
  virtual void SetSize(int64_t Value);
  // A Value below the write position becomes the read position; any other
  // value empties the queue.
  virtual void SetFirst(int64_t Value);
  virtual int64_t GetLeft();  // free bytes after the tail
  virtual void Compact();     // moves the unconsumed bytes to the start
  virtual void AddData(const void* Data, int64_t DataSize);
  virtual void Empty();

  int64_t Size() const { return FSize; }
  int64_t First() const { return FFirst; }
  int64_t Last() const { return FLast; }
  // Marks Count bytes written straight into the tail (at most GetLeft()).
  void Commit(int64_t Count);

  double FTimeStart = 0;  // stored for the users, never read here
  double FTimeEnd = 0;

 private:
  std::unique_ptr<uint8_t[]> FBuf;
  int64_t FSize = 0;
  int64_t FLast = 0;
  int64_t FFirst = 0;
  int64_t FIncrement = 0;
};

}  // namespace velarin
