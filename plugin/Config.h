#pragma once
// The plug-in's build-time identity, shared by the configuration record that the framework base
// receives, by the AAX effect description and by the editor.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvo_config {

inline constexpr char kProductName[] = "KORVO";
inline constexpr char kMakerName[] = "Quillmarsh";
inline constexpr char kChannelIOText[] = "1-1 2-2";    // mono in/out, then stereo in/out
inline constexpr int32_t kVersionNumber = 0x00010000;  // 1.0.0
inline constexpr char kProductCode[] = "KRV1";         // also the saved state's chunk identifier
inline constexpr char kMakerCode[] = "Qmsh";

// The editor's unit space, the size it has until resized (the framework's reported size and the
// graphics object's), and the limits every resize clamps into.
inline constexpr int32_t kEditorWidth = 600;
inline constexpr int32_t kEditorHeight = 600;
inline constexpr int32_t kMinEditorSize = 300;
inline constexpr int32_t kMaxEditorSize = 1200;

namespace detail {

// "com." + the maker's name in small letters + ".aax." + the product name, with its terminator.
inline constexpr std::size_t kEffectIdentifierSize =
    sizeof("com.") - 1 + sizeof(kMakerName) - 1 + sizeof(".aax.") - 1 + sizeof(kProductName);

constexpr std::array<char, kEffectIdentifierSize> MakeEffectIdentifier() {
  std::array<char, kEffectIdentifierSize> id{};
  std::size_t at = 0;
  auto append = [&](const char* text, bool lower) {
    for (; *text != '\0'; ++text)
      id[at++] =
          lower && *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
  };
  append("com.", false);
  append(kMakerName, true);
  append(".aax.", false);
  append(kProductName, false);
  return id;
}

inline constexpr auto kEffectIdentifierText = MakeEffectIdentifier();

}  // namespace detail

// The AAX effect identifier: the maker's reverse domain, ".aax.", the product name.
inline constexpr const char* kEffectIdentifier = detail::kEffectIdentifierText.data();

}  // namespace korvo_config
