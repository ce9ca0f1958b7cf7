// The maker's details that the report files carry.
#pragma once

namespace velarin {

inline constexpr const char* kMakerName = "Torvane";
inline constexpr const char* kMakerWebAddress = "www.torvane.example";
inline constexpr const char* kMakerWebLink = "https://www.torvane.example";
inline constexpr const char* kMakerMail = "support@torvane.example";
inline constexpr const char* kMakerTelephone = "+1 555 0100";

}  // namespace velarin
