// Setting up and releasing the decoder binding of an open document, with the
// log lines the main window writes when a step fails.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "decoder_library/zeb_val_avc.h"

namespace velarin {

// The module kind of H.264 video, which the decoder library serves.
constexpr uint32_t kModuleKindH264Video = 0x200;

// Loads the library of LibraryFolder and sets up its preview; null (logged) when a step fails.
std::unique_ptr<Tzeb_val_avc_class> InitializeH264Decoder(const std::string& LibraryFolder, uint32_t ModuleFlags,
                                                          uint32_t FourCC, uint32_t FrameReordering);
// Tears the preview down and releases the library; true unless an exception escaped.
bool UninitializeH264Decoder(std::unique_ptr<Tzeb_val_avc_class>& Decoder);

// The questions about a file the user chose to write from the stream Input
// (ConfirmChosenOutput): never the stream itself nor a folder, and one that
// exists only when the user confirms. True when the file may be written.
bool MayWriteChosenFile(const std::string& Input, const std::string& FileName,
                        const std::function<bool(const std::string&)>& AskOkCancel,
                        const std::function<void(const std::string&)>& ShowError);

}  // namespace velarin
