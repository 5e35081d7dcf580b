/*
 * Runs directive texts through parse_directives and level_for together and compares the level a
 * target ends up with.
 */
#include "base/logging.hpp"

#include <gtest/gtest.h>

namespace quillpane::logging {
namespace {

TEST(Logging, LevelPerTargetFromDirectives) {
  using spdlog::level::level_enum;
  struct Case {
    const char* directives;
    const char* target;
    level_enum expected;
  };
  // The table covers the error default, a module below a named target, a longer name that merely
  // starts alike, the longest match winning over shorter ones, blanks around names, an unknown
  // level that is skipped, and a bare target, which means trace.
  const Case cases[] = {
      {"", "quillpane_lib::db", spdlog::level::err},
      {"info", "quillpane_lib::db", spdlog::level::info},
      {"quillpane_lib::pty=debug", "quillpane_lib::pty", spdlog::level::debug},
      {"quillpane_lib::pty=debug", "quillpane_lib::pty::session", spdlog::level::debug},
      {"quillpane_lib::pty=debug", "quillpane_lib::ptyx", spdlog::level::err},
      {"quillpane_lib::pty=debug", "quillpane_lib::db", spdlog::level::err},
      {"warn,quillpane_lib=info,quillpane_lib::db=trace", "quillpane_lib::db", spdlog::level::trace},
      {"warn,quillpane_lib=info,quillpane_lib::db=trace", "quillpane_lib::commands", spdlog::level::info},
      {"warn,quillpane_lib=info", "other", spdlog::level::warn},
      {" quillpane_lib = debug , bogus=loud", "quillpane_lib", spdlog::level::debug},
      {"quillpane_lib::db", "quillpane_lib::db", spdlog::level::trace},
  };
  for (const auto& c : cases)
    EXPECT_EQ(level_for(parse_directives(c.directives), c.target), c.expected)
        << c.directives << " / " << c.target;
}

}  // namespace
}  // namespace quillpane::logging
