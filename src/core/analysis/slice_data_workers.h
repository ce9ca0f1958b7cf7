// Reads slices' data on worker threads while a walk goes on through the
// stream, and hands them back in the order they were handed in. The slice
// data reader spends nearly all of a walk's time, and one slice's reading
// needs nothing of another's: with a job per slice holding copies of all its
// reading needs, the walk takes the next units while the workers read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "slice_data/partition_group.h"
#include "slice_data/slice_data.h"
#include "stream/stream_model.h"

namespace velarin {

// One slice to read: its bytes, its header and its sets as the model had them
// when the slice was taken, and once read, its records.
class TSliceDataJob {
 public:
  // The slice the model took last, with Rbsp (Size bytes and the reader's
  // guard bytes after them) its unit's RBSP from the header byte.
  void Take(const TStreamModel& Model, const uint8_t* Rbsp, int32_t Size);
  // The same for a partition A, with its partitions B and C; the model still
  // holds partition A's slice.
  void Take(const TStreamModel& Model, const TPartitionGroup& Partitions);

  // The slice's context; its Sets stay valid while the job is held.
  const TSliceContext& Slice() const { return FSlice; }
  // The records, once the job is handed back.
  const TSliceData& Data() const { return FData; }

  // The walk's own: where it found the slice (its unit's index and offset,
  // its place in its picture, its picture, whether it began one) and its
  // place among the walk's other findings.
  int64_t Unit = -1;
  int64_t Offset = 0;
  int32_t SliceInPicture = 0;
  int64_t Frame = 0;
  bool NewPicture = false;
  int64_t Mark = 0;

 private:
  friend class TSliceDataWorkers;
  void TakeSlice(const TStreamModel& Model);
  void Read() { ReadSliceData(FInput, FData); }
  // Frees the buffers a large slice made grow.
  void LetGoOfLargeBuffers();

  TSliceContext FSlice;
  // Shared with the store, which replaces its sets but never changes them.
  std::shared_ptr<const Tseq_parameter_set_rbsp> FSPS;
  std::shared_ptr<const Tpic_parameter_set_rbsp> FPPS;
  std::vector<uint8_t> FBytes[3];  // the slice or partition A, then B and C
  TSliceDataInput FInput;
  TSliceData FData;
  bool FRead = false;
};

class TSliceDataWorkers {
 public:
  // Workers threads read the jobs; with none, each is read on the caller's
  // thread as it is handed in.
  explicit TSliceDataWorkers(int Workers);
  // Waits for the jobs being read; the others are dropped.
  ~TSliceDataWorkers();
  TSliceDataWorkers(const TSliceDataWorkers&) = delete;
  TSliceDataWorkers& operator=(const TSliceDataWorkers&) = delete;

  // One per processor beside the caller's thread, none on a single processor.
  static int ForThisMachine();

  // Told each job read, in the order the jobs were handed in; false stops.
  using TTaker = std::function<bool(const TSliceDataJob&)>;

  // Slices of more bytes than this are held one at a time: the jobs in hand
  // are handed back first, and the job lets go of its buffers once taken back.
  static constexpr int64_t kLargeSliceBytes = int64_t{64} << 20;

  // A job to fill with a slice of Bytes bytes. While every job is handed in
  // (or any, for a large slice), the oldest is first handed to Take once
  // read and taken back; null when Take said stop.
  TSliceDataJob* Free(int64_t Bytes, const TTaker& Take);
  // Has the job Free gave read, then hands Take the jobs already read.
  bool Read(TSliceDataJob* Job, const TTaker& Take);
  // Hands Take the jobs handed in and not yet taken back, waiting for each
  // to be read; false when Take said stop.
  bool Finish(const TTaker& Take) { return HandBack(true, true, Take); }
  // Every job handed in was taken back.
  bool Idle() const { return FReleased == FHandedIn; }

 private:
  // Hands Take the jobs read, in order: the oldest once it is read when
  // Wait, then those read after it (every one, waiting, when All).
  bool HandBack(bool Wait, bool All, const TTaker& Take);
  // The oldest job handed in and not taken back, once it is read (waiting
  // for it when Wait); null when none.
  TSliceDataJob* Oldest(bool Wait);
  void Work();

  std::vector<std::unique_ptr<TSliceDataJob>> FJobs;  // a ring: job n is FJobs[n % size]
  int64_t FReleased = 0;                              // jobs taken back
  int64_t FHandedIn = 0;
  int64_t FStarted = 0;  // jobs a worker has begun to read
  bool FStop = false;
  std::mutex FMutex;
  std::condition_variable FWork;
  std::condition_variable FDone;
  std::vector<std::thread> FThreads;
};

}  // namespace velarin
