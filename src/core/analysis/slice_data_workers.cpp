#include "analysis/slice_data_workers.h"

#include <algorithm>

#include "bitstream/bit_stream4.h"

namespace velarin {
namespace {

// Size bytes of Rbsp and the guard bytes after them, into Bytes.
const uint8_t* Keep(std::vector<uint8_t>& Bytes, const uint8_t* Rbsp, int32_t Size) {
  Bytes.assign(Rbsp, Rbsp + Size + kBitStreamGuardBytes);
  return Bytes.data();
}

// The store's own copy of the set when it is still the one the slice uses,
// else a copy of it (the store moved on).
template <class TSet, class TStored>
void Share(std::shared_ptr<const TSet>& Held, const TSet* Used, const TStored* Stored,
           std::shared_ptr<TSet> TStored::*Member) {
  if (Used == nullptr) {
    Held.reset();
  } else if (Held.get() != Used) {
    if (Stored != nullptr && (Stored->*Member).get() == Used)
      Held = Stored->*Member;
    else
      Held = std::make_shared<const TSet>(*Used);
  }
}

}  // namespace

void TSliceDataJob::TakeSlice(const TStreamModel& Model) {
  FSlice = Model.Slice();
  TSliceSets& sets = FSlice.Sets;
  Share(FSPS, sets.SPS, Model.Sets().SPS(sets.SPSId), &TStoredSPS::SPS);
  Share(FPPS, sets.PPS, Model.Sets().PPS(FSlice.Header.pic_parameter_set_id), &TStoredPPS::PPS);
  sets.SPS = FSPS.get();
  sets.PPS = FPPS.get();
  FInput = TSliceDataInput{};
  FInput.DataBit = FSlice.HeaderBits;
  FInput.nal_unit_type = FSlice.nal_unit_type;
  FInput.SPS = sets.SPS;
  FInput.PPS = sets.PPS;
  FInput.Header = &FSlice.Header;
  FRead = false;
}

void TSliceDataJob::Take(const TStreamModel& Model, const uint8_t* Rbsp, int32_t Size) {
  TakeSlice(Model);
  FInput.Rbsp = Keep(FBytes[0], Rbsp, Size);
  FInput.Size = Size;
}

void TSliceDataJob::Take(const TStreamModel& Model, const TPartitionGroup& Partitions) {
  TakeSlice(Model);
  TSliceDataInput parts;
  Partitions.Fill(parts);
  FInput.Rbsp = Keep(FBytes[0], parts.Rbsp, parts.Size);
  FInput.Size = parts.Size;
  TSliceDataPartition* outs[2] = {&FInput.PartitionB, &FInput.PartitionC};
  const TSliceDataPartition* ins[2] = {&parts.PartitionB, &parts.PartitionC};
  for (int p = 0; p < 2; ++p) {
    *outs[p] = *ins[p];
    if (ins[p]->Rbsp != nullptr) outs[p]->Rbsp = Keep(FBytes[p + 1], ins[p]->Rbsp, ins[p]->Size);
  }
}

void TSliceDataJob::LetGoOfLargeBuffers() {
  constexpr size_t kLarge = static_cast<size_t>(TSliceDataWorkers::kLargeSliceBytes);
  for (std::vector<uint8_t>& bytes : FBytes)
    if (bytes.capacity() > kLarge) std::vector<uint8_t>().swap(bytes);
  if (FData.Macroblocks.capacity() * sizeof(TMacroblock) > kLarge) std::vector<TMacroblock>().swap(FData.Macroblocks);
}

TSliceDataWorkers::TSliceDataWorkers(int Workers) {
  Workers = std::max(Workers, 0);
  // Two jobs a worker: one being read while the next waits for it.
  const int jobs = Workers == 0 ? 1 : 2 * Workers + 1;
  for (int i = 0; i < jobs; ++i) FJobs.push_back(std::make_unique<TSliceDataJob>());
  for (int i = 0; i < Workers; ++i) FThreads.emplace_back([this] { Work(); });
}

TSliceDataWorkers::~TSliceDataWorkers() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FStop = true;
  }
  FWork.notify_all();
  for (std::thread& thread : FThreads) thread.join();
}

int TSliceDataWorkers::ForThisMachine() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 1 ? static_cast<int>(std::min(processors, 16u)) : 0;
}

TSliceDataJob* TSliceDataWorkers::Free(int64_t Bytes, const TTaker& Take) {
  const int64_t jobs = static_cast<int64_t>(FJobs.size());
  const int64_t inHand = Bytes > kLargeSliceBytes ? 1 : jobs;
  while (FHandedIn - FReleased >= inHand)
    if (!HandBack(true, false, Take)) return nullptr;
  return FJobs[static_cast<size_t>(FHandedIn % jobs)].get();
}

bool TSliceDataWorkers::Read(TSliceDataJob* Job, const TTaker& Take) {
  if (FThreads.empty()) {
    Job->Read();
    Job->FRead = true;
    ++FHandedIn;
  } else {
    {
      const std::lock_guard<std::mutex> lock(FMutex);
      Job->FRead = false;
      ++FHandedIn;
    }
    FWork.notify_one();
  }
  return HandBack(false, false, Take);
}

bool TSliceDataWorkers::HandBack(bool Wait, bool All, const TTaker& Take) {
  while (TSliceDataJob* job = Oldest(Wait)) {
    const bool go = Take(*job);
    job->LetGoOfLargeBuffers();
    ++FReleased;
    if (!go) return false;
    Wait = All;
  }
  return true;
}

TSliceDataJob* TSliceDataWorkers::Oldest(bool Wait) {
  if (FReleased == FHandedIn) return nullptr;
  TSliceDataJob* job = FJobs[static_cast<size_t>(FReleased % static_cast<int64_t>(FJobs.size()))].get();
  std::unique_lock<std::mutex> lock(FMutex);
  if (Wait) FDone.wait(lock, [job] { return job->FRead; });
  return job->FRead ? job : nullptr;
}

void TSliceDataWorkers::Work() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FWork.wait(lock, [this] { return FStop || FStarted < FHandedIn; });
    if (FStop) return;
    TSliceDataJob* job = FJobs[static_cast<size_t>(FStarted++ % static_cast<int64_t>(FJobs.size()))].get();
    lock.unlock();
    job->Read();
    lock.lock();
    job->FRead = true;
    FDone.notify_all();
  }
}

}  // namespace velarin
