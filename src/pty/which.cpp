/*
 * Reduces a run of `which` to one optional: failing to start and exiting with an error both give
 * none, so callers cannot tell them apart.
 */
#include "pty/which.hpp"

#include "base/process/process.hpp"
#include "base/text/utf8.hpp"

namespace quillpane::pty {

std::optional<std::string> run_which(const std::string& name, const std::optional<std::string>& search_path) {
  process::Command command("which", {name});
  if (search_path) command.set_env("PATH", *search_path);
  auto output = process::run(command);
  if (!output || !output->success()) return std::nullopt;
  return text::to_valid_utf8(output->out);
}

}  // namespace quillpane::pty
