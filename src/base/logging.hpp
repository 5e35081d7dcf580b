#pragma once
// One logging facade for the whole core. Each module asks for the logger of its
// module path (its target, e.g. "quillpane_lib::db"); levels come per target from
// the QUILLPANE_LOG variable ("info", "quillpane_lib::pty=debug,warn", ...).
// Unset: only errors are written.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace quillpane::logging {

inline constexpr const char* kEnvVar = "QUILLPANE_LOG";

struct Directive {
  std::string target;  // empty: applies to every target
  spdlog::level::level_enum level;
};

// Parses "target=level" and bare "level" directives separated by commas.
// Unknown levels and empty entries are skipped.
std::vector<Directive> parse_directives(std::string_view text);

// The level for a target: the directive with the longest target that is the
// target itself or one of its "::"-separated prefixes; error when none matches.
spdlog::level::level_enum level_for(const std::vector<Directive>& directives,
                                    std::string_view target);

// Reads the environment variable and sets up the sink. Safe to call again
// (tests); later calls replace the directives.
void init();
void init_with(std::string_view directives);

// The logger of one module path; created on first use with its level.
std::shared_ptr<spdlog::logger> get(const std::string& target);

}  // namespace quillpane::logging
