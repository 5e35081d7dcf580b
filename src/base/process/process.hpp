#pragma once
// The one way the core runs external programs (git, which, xdg-open, editors).
// Argument vectors only, never a shell. The child gets /dev/null as standard
// input and inherits no descriptor of ours but the pipes it is given. A program
// that cannot be started is reported synchronously as an error text.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace quillpane::process {

// Sets a variable that libraries of this process read at start, which the
// programs it starts (terminals included) must not inherit. Only before any
// thread starts: the environment is not safe to change beside threads, so it
// stays set and is left out of the children's environment instead.
void set_own_variable(const std::string& name, const std::string& value);
bool is_own_variable(std::string_view name);

// One change to the inherited environment: set `name` to `value`, or remove
// it when `value` is empty (nullopt).
struct EnvChange {
  std::string name;
  std::optional<std::string> value;
};

struct Command {
  // An absolute path, or a bare name looked up over the absolute, non-empty
  // elements of PATH (the child's PATH when `env` sets one). A name with a "/"
  // in it is used as it stands.
  std::string program;
  std::vector<std::string> args;       // argv[1..]
  std::optional<std::string> cwd;      // working folder of the child
  std::vector<EnvChange> env;          // applied in order over our environment
  // run(): standard output past this many bytes ends the child (SIGKILL) and
  // sets Output::out_too_large; none keeps everything.
  std::optional<std::size_t> max_output;

  Command() = default;
  Command(std::string program_, std::vector<std::string> args_ = {})
      : program(std::move(program_)), args(std::move(args_)) {}

  Command& in(std::string folder) {
    cwd = std::move(folder);
    return *this;
  }
  Command& set_env(std::string name, std::string value) {
    env.push_back({std::move(name), std::move(value)});
    return *this;
  }
  Command& unset_env(std::string name) {
    env.push_back({std::move(name), std::nullopt});
    return *this;
  }
  // LC_ALL=C: for runs whose output text is matched against English words.
  Command& c_locale() { return set_env("LC_ALL", "C"); }
  Command& limit_output(std::size_t bytes) {
    max_output = bytes;
    return *this;
  }
};

// Standard error is kept up to this size and the rest read and dropped, so a
// child that floods it neither blocks nor grows us.
inline constexpr std::size_t kMaxErrorOutput = 16 * 1024 * 1024;

struct Output {
  std::optional<int> exit_code;  // empty when the child was ended by a signal
  int signal = 0;                // the ending signal, 0 otherwise
  std::string out;               // standard output, raw bytes
  std::string err;               // standard error, raw bytes (the first kMaxErrorOutput kept)
  bool out_too_large = false;    // ended for passing Command::max_output; `out` holds that many

  bool success() const { return exit_code == 0; }
};

// Runs the command to completion, draining standard output and standard error
// concurrently, and reaps the child (killed first when its output passed the
// command's limit). The error is the start failure's cause
// ("No such file or directory", ...); a non-zero exit is not an error.
Result<Output> run(const Command& command);

// Starts the command and leaves it running in its own session; the child is
// reaped by its pid in the background. Standard output and error go to
// /dev/null. Returns the child's pid.
Result<pid_t> start_detached(const Command& command);

// The absolute path of `name` in `search_path` (":"-separated): the first
// regular, executable file among its absolute, non-empty elements. Relative
// and empty elements are skipped so that the current folder is never searched.
Result<std::string> find_program(std::string_view name, std::string_view search_path);

// Same over this process's PATH (a fallback of "/usr/bin:/bin" when unset).
Result<std::string> find_program(std::string_view name);

}  // namespace quillpane::process
