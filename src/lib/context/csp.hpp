#pragma once
// The content-security policy sent with every served page.
#include <span>
#include <string>
#include <string_view>

namespace quillpane::csp {

// The policy text: default-src, script-src, style-src, img-src, connect-src
// and font-src, in that order, each "name source source..." and joined by
// "; ". Every script digest (Base64 SHA-256) becomes a 'sha256-...' source of
// script-src, so only the embedded scripts may run.
std::string build(std::span<const std::string_view> script_hashes);

}  // namespace quillpane::csp
