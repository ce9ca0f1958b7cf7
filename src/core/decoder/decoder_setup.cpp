#include "decoder/decoder_setup.h"

#include "log.h"
#include "tools/output_target_problem.h"

namespace velarin {

std::unique_ptr<Tzeb_val_avc_class> InitializeH264Decoder(const std::string& LibraryFolder, uint32_t ModuleFlags,
                                                          uint32_t FourCC, uint32_t FrameReordering) {
  try {
    if ((ModuleFlags & kModuleKindH264Video) == 0) return nullptr;
    auto decoder = std::make_unique<Tzeb_val_avc_class>();
    if (decoder->InitializeLib(LibraryFolder) != 0) {
      Log("Error in TForm1.InitializeH264Decoder - could not initialize libraries.");
      return nullptr;
    }
    if (decoder->InitializePreview(FourCC, FrameReordering) != 0) {
      Log("Error in TForm1.InitializeH264Decoder - could not initialize preview.");
      return nullptr;
    }
    return decoder;
  } catch (...) {
    Log("Error in TForm1.InitializeH264Decoder call...");
    return nullptr;
  }
}

bool UninitializeH264Decoder(std::unique_ptr<Tzeb_val_avc_class>& Decoder) {
  try {
    if (Decoder == nullptr) return true;
    if (Decoder->UninitializePreview() != 0)
      Log("Error in TForm1.UninitializeH264Decoder - could not uninitialize preview.");
    if (Decoder->UninitializeLib() != 0)
      Log("Error in TForm1.UninitializeH264Decoder - could not uninitialize libraries.");
    Decoder.reset();
    return true;
  } catch (...) {
    Log("Error in TForm1.UninitializeH264Decoder call...");
    return false;
  }
}

bool MayWriteChosenFile(const std::string& Input, const std::string& FileName,
                        const std::function<bool(const std::string&)>& AskOkCancel,
                        const std::function<void(const std::string&)>& ShowError) {
  const auto refusal = [&](TOutputTarget Check) { return OutputTargetProblem(Check, FileName); };
  return ConfirmChosenOutput(Input, FileName, refusal, AskOkCancel, ShowError);
}

}  // namespace velarin
