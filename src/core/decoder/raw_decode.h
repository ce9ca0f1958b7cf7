// Decoding a whole stream to a raw picture file, for the window's Decode
// Stream To and the command line's decode alike: one run, one failure policy.
// A failure leaves nothing under the chosen name and says why; only a user's
// cancel may keep what was decoded.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace velarin {

class Tzeb_val_avc_class;

enum class TRawDecodeEnd { Finished, Cancelled, Failed };

struct TRawDecodeResult {
  TRawDecodeEnd End = TRawDecodeEnd::Failed;
  std::string Message;  // why it failed, a sentence for the user
  int64_t Pictures = 0;
  int64_t IncorrectPictures = 0;  // pictures whose size differs from the first one's
};

struct TRawDecodeJob {
  std::string Input;
  std::string Output;
  uint32_t FourCC = 0;
  bool KeepOnCancel = false;  // a cancelled run commits what it wrote
};

// Runs the job through Binding (loaded, its preview set up). Stop is asked
// after each chunk; Decoded counts the input bytes the decoder took, for a
// progress display on another thread.
TRawDecodeResult DecodeToRawFile(Tzeb_val_avc_class& Binding, const TRawDecodeJob& Job,
                                 const std::function<bool()>& Stop, std::atomic<int64_t>& Decoded);

}  // namespace velarin
