// The demultiplexer worker on a stand-in library whose delivery is set per
// test: blocks reach the reader whole and in order through the 10 MiB
// buffer, the end is seen, and a stop while the worker waits for room ends
// the delivery.
#include "demux/zeb_demux_ex.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace velarin {
namespace {

constexpr int64_t kMiB = 1 << 20;

class ZebDemuxExTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FEvents = std::string(::testing::TempDir()) + "demux-ex-events-" + std::to_string(::getpid()) + ".txt";
    std::remove(FEvents.c_str());
    ::setenv("FAKE_DEMUX_EVENTS", FEvents.c_str(), 1);
    // The same library instance the worker binds, to set its delivery.
    FLibrary = ::dlopen((std::string(VELARIN_FAKE_DEMUX_DIR) + "fake_accepts.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(FLibrary, nullptr);
    FSetDelivery = reinterpret_cast<void (*)(int32_t, int32_t)>(::dlsym(FLibrary, "FakeSetDelivery"));
    ASSERT_NE(FSetDelivery, nullptr);
    FDemux = TZebDemuxEx::Create(VELARIN_FAKE_DEMUX_DIR, {{"fake_accepts.so", ""}});
    ASSERT_TRUE(FDemux);
    ASSERT_TRUE(FDemux->LoadFile("/any/container"));
  }
  void TearDown() override {
    FDemux.reset();
    if (FLibrary) ::dlclose(FLibrary);
    ::unsetenv("FAKE_DEMUX_EVENTS");
    std::remove(FEvents.c_str());
  }
  bool HasEvent(const std::string& Prefix) const {
    std::ifstream in(FEvents);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(Prefix, 0) == 0) return true;
    return false;
  }
  // Reads everything with reads of at most ReadSize bytes; Sizes gets each read's count.
  std::vector<uint8_t> ReadAll(int64_t ReadSize, std::vector<int64_t>* Sizes = nullptr) {
    std::vector<uint8_t> all, part(static_cast<size_t>(ReadSize));
    for (;;) {
      const int64_t got = FDemux->ReadData(part.data(), ReadSize);
      if (got <= 0) break;
      if (Sizes) Sizes->push_back(got);
      all.insert(all.end(), part.begin(), part.begin() + got);
    }
    return all;
  }
  static void ExpectPattern(const std::vector<uint8_t>& Bytes, int64_t Length) {
    ASSERT_EQ(static_cast<int64_t>(Bytes.size()), Length);
    for (int64_t i = 0; i < Length; ++i)
      if (Bytes[static_cast<size_t>(i)] != i * 7 % 251) FAIL() << "byte " << i << " out of order";
  }

  std::string FEvents;
  void* FLibrary = nullptr;
  void (*FSetDelivery)(int32_t, int32_t) = nullptr;
  std::unique_ptr<TZebDemuxEx> FDemux;
};

TEST_F(ZebDemuxExTest, ReadsSmallerThanABlockGetItInOrderThenTheEnd) {
  FSetDelivery(1000, 3);
  ASSERT_TRUE(FDemux->StartDemultiplexingStream(0));
  std::vector<int64_t> sizes;
  const std::vector<uint8_t> bytes = ReadAll(300, &sizes);
  ExpectPattern(bytes, 3000);
  for (int64_t size : sizes) EXPECT_LE(size, 300);
  EXPECT_GE(sizes.size(), 10u);
  // After the end, reads keep answering 0 and stopping is immediate.
  uint8_t more[16];
  EXPECT_EQ(FDemux->ReadData(more, sizeof more), 0);
  EXPECT_TRUE(FDemux->DeliveryComplete());
  EXPECT_TRUE(FDemux->StopDemultiplexing());
  EXPECT_FALSE(HasEvent("fake_accepts AbortDemux"));
  EXPECT_TRUE(HasEvent("fake_accepts DemuxStreamCallBack 0"));

  // A new delivery may follow the finished one.
  FSetDelivery(10, 2);
  ASSERT_TRUE(FDemux->StartDemultiplexingStream(1));
  ExpectPattern(ReadAll(1 * kMiB), 20);
  EXPECT_TRUE(HasEvent("fake_accepts DemuxStreamCallBack 1"));
}

// Taking the buffer instead of copying from it: every byte once and in order,
// across blocks larger than the buffer; a spare of another size is refused.
TEST_F(ZebDemuxExTest, TakenBuffersHoldTheDeliveryInOrder) {
  auto wrong = std::make_unique<TBuffer>(kDemuxBufferSize / 2, 0);
  FSetDelivery(static_cast<int32_t>(12 * kMiB + 5), 3);
  ASSERT_TRUE(FDemux->StartDemultiplexingStream(0));
  EXPECT_EQ(FDemux->TakeData(wrong), 0);
  EXPECT_EQ(wrong->Size(), kDemuxBufferSize / 2);
  auto spare = std::make_unique<TBuffer>(kDemuxBufferSize, 0);
  std::vector<uint8_t> all;
  int takes = 0;
  for (int64_t got; (got = FDemux->TakeData(spare)) > 0; ++takes) {
    ASSERT_EQ(spare->GetLen(), got);
    ASSERT_LE(got, kDemuxBufferSize);
    all.insert(all.end(), spare->GetHead(), spare->GetHead() + got);
  }
  ExpectPattern(all, 3 * (12 * kMiB + 5));
  EXPECT_GE(takes, 4);
  EXPECT_TRUE(FDemux->DeliveryComplete());
}

TEST_F(ZebDemuxExTest, ABlockLargerThanTheBufferArrivesInPieces) {
  FSetDelivery(static_cast<int32_t>(25 * kMiB + 3), 2);
  ASSERT_TRUE(FDemux->StartDemultiplexingStream(0));
  std::vector<int64_t> sizes;
  const std::vector<uint8_t> bytes = ReadAll(kDemuxBufferSize, &sizes);
  ExpectPattern(bytes, 2 * (25 * kMiB + 3));
  EXPECT_TRUE(FDemux->DeliveryComplete());
}

TEST_F(ZebDemuxExTest, StopWhileTheWorkerWaitsForRoomDropsTheBlock) {
  FSetDelivery(static_cast<int32_t>(4 * kMiB), 10);
  ASSERT_TRUE(FDemux->StartDemultiplexingStream(0));
  // Two blocks fill 8 MiB of the buffer; the third cannot fit and waits.
  while (!HasEvent("fake_accepts sent 1")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_FALSE(HasEvent("fake_accepts sent 2"));
  EXPECT_TRUE(FDemux->StopDemultiplexing());
  // Stop returned only after the library came back from its delivery.
  EXPECT_TRUE(HasEvent("fake_accepts AbortDemux 1000"));
  EXPECT_TRUE(HasEvent("fake_accepts delivered"));
  EXPECT_FALSE(FDemux->DeliveryComplete());
  // What was buffered before the stop is still read; the waiting block is not.
  ExpectPattern(ReadAll(kDemuxBufferSize), 8 * kMiB);
}

TEST_F(ZebDemuxExTest, DestroyWhileTheWorkerWaitsForRoomEnds) {
  FSetDelivery(static_cast<int32_t>(6 * kMiB), 10);
  ASSERT_TRUE(FDemux->StartDemultiplexingStream(0));
  while (!HasEvent("fake_accepts sent 0")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  FDemux.reset();
  EXPECT_TRUE(HasEvent("fake_accepts delivered"));
}

}  // namespace
}  // namespace velarin
