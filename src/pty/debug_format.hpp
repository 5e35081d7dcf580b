#pragma once
// The quoted, escaped forms that the "[PTY]" log lines use for texts and
// optional texts: "a\nb", Some("main"), None.
#include <optional>
#include <string>
#include <string_view>

namespace quillpane::pty {

std::string debug_quoted(std::string_view text);
std::string debug_optional(const std::optional<std::string>& text);

// The first `count` characters (code points) of valid UTF-8 `text`.
std::string_view first_chars(std::string_view text, std::size_t count);

}  // namespace quillpane::pty
