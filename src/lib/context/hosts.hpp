#pragma once
// Origins and URL schemes that pages reach; the content-security policy, the
// updater and the web views must agree on them, so they live in one place.
#include <string_view>

namespace quillpane::hosts {

// The maker's web service: update checks ("/api/update-check") and release
// notes ("/api/changelog").
inline constexpr std::string_view kUpdateService = "https://quillpane.ferroglen.app";
// The code-hosting service from which the community colour schemes are refreshed.
inline constexpr std::string_view kCodeHostApi = "https://api.github.com";
inline constexpr std::string_view kCodeHostRaw = "https://raw.githubusercontent.com";
// A local development server that pages may show images from and connect to.
inline constexpr std::string_view kLoopbackService = "http://localhost:4321";

// Pages are served from app://localhost/.
inline constexpr std::string_view kAppScheme = "app";
// Files on disk, as asset://localhost/<percent-encoded absolute path>.
inline constexpr std::string_view kAssetScheme = "asset";
// The same local-file protocol in its http origin form.
inline constexpr std::string_view kAssetHttpOrigin = "http://asset.localhost";
// Command calls from pages.
inline constexpr std::string_view kIpcScheme = "ipc";

}  // namespace quillpane::hosts
