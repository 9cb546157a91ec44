#pragma once
// The plug-in's build-time identity, shared by the configuration record that the framework base
// receives and by the AAX effect description.

#include <cstdint>

namespace korvo_config {

inline constexpr char kProductName[] = "KORVO";
inline constexpr char kMakerName[] = "Quillmarsh";
inline constexpr char kChannelIOText[] = "1-1 2-2";    // mono in/out, then stereo in/out
inline constexpr int32_t kVersionNumber = 0x00010000;  // 1.0.0
inline constexpr char kProductCode[] = "KRV1";         // also the saved state's chunk identifier
inline constexpr char kMakerCode[] = "Qmsh";

}  // namespace korvo_config
