/*
 * Runs other programs, either waiting for them with their output collected (run) or leaving them
 * to themselves (start_detached). Both go through spawn, which builds the child's environment,
 * finds the program on the child's own search path and sets up its descriptors. run then drains
 * both pipes before it reaps the child, while start_detached leaves the reaping to a thread.
 * Variables registered with set_own_variable are held back from the inherited environment.
 */
#include "base/process/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "base/logging.hpp"
#include "base/os_error.hpp"
#include "base/process/spawn_setup.hpp"
#include "base/unique_fd.hpp"

extern char** environ;

namespace quillpane::process {

namespace {

// Written before any thread starts, read-only afterwards.
std::vector<std::string>& own_variables() {
  static std::vector<std::string> names;
  return names;
}

constexpr std::string_view kFallbackPath = "/usr/bin:/bin";

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return err(os_error(errno));
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

std::string_view name_of(std::string_view entry) {
  const auto eq = entry.find('=');
  return eq == std::string_view::npos ? entry : entry.substr(0, eq);
}

std::vector<std::string> child_environment(const std::vector<EnvChange>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (!is_own_variable(name_of(*e))) env.emplace_back(*e);
  // Changes come after the filter, so a command can still pass one of our own variables on
  // purpose.
  for (const auto& change : changes) {
    // Removing the old entry first avoids duplicates and lets the last change to a name win; a
    // change without a value just unsets it.
    std::erase_if(env, [&](const std::string& entry) { return name_of(entry) == change.name; });
    if (change.value) env.push_back(change.name + "=" + *change.value);
  }
  return env;
}

std::string_view search_path_of(const std::vector<std::string>& env) {
  for (const auto& entry : env) {
    // Five characters skip "PATH=". The view points into env, which must outlive its use.
    if (name_of(entry) == "PATH") return std::string_view(entry).substr(5);
  }
  return kFallbackPath;
}

struct Stdio {
  int out = -1;  // -1: /dev/null
  int err = -1;
};

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// A NUL would cut a text short, and the child would get another program,
// argument or folder than the one asked for.
bool any_nul(const Command& command) {
  if (has_nul(command.program) || (command.cwd && has_nul(*command.cwd))) return true;
  for (const auto& arg : command.args)
    if (has_nul(arg)) return true;
  for (const auto& change : command.env)
    if (has_nul(change.name) || (change.value && has_nul(*change.value))) return true;
  return false;
}

// Starts the child; start failures (a failed chdir or exec of the child
// included) come back synchronously.
Result<pid_t> spawn(const Command& command, Stdio stdio, SpawnSetup::Session session) {
  if (any_nul(command)) return err(os_error(EINVAL));
  auto env = child_environment(command.env);
  // The child's changed PATH decides here, not ours. The search has to finish before env is moved
  // away below.
  const auto program = TRY(find_program(command.program, search_path_of(env)));

  SpawnSetup setup(session);
  setup.open(STDIN_FILENO, "/dev/null", O_RDONLY);
  if (stdio.out >= 0) setup.dup2(stdio.out, STDOUT_FILENO);
  else setup.open(STDOUT_FILENO, "/dev/null", O_WRONLY);
  if (stdio.err >= 0) setup.dup2(stdio.err, STDERR_FILENO);
  else setup.open(STDERR_FILENO, "/dev/null", O_WRONLY);
  // Descriptors opened elsewhere without close-on-exec must not leak either.
  setup.close_from(STDERR_FILENO + 1);
  if (command.cwd) setup.chdir(*command.cwd);
  // The found path is what gets executed, while argv[0] keeps the name as the command gave it.
  return setup.spawn(program, ExecArgs::argv(command.program, command.args), ExecArgs(std::move(env)));
}

struct ExitStatus {
  std::optional<int> code;
  int signal = 0;
};

ExitStatus reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // With any other error there is no status to be had, so neither a code nor a signal is
    // reported.
    if (errno != EINTR) return {std::nullopt, 0};
  }
  if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
  if (WIFSIGNALED(status)) return {std::nullopt, WTERMSIG(status)};
  return {};
}

enum class Drained { ToTheEnd, PastLimit };

// Reads both pipes until each reaches end of file, whichever fills first, or
// until standard output passes `max_out`.
Result<Drained> drain(UniqueFd& out_fd, UniqueFd& err_fd, std::string& out, std::string& err_text,
                   std::optional<std::size_t> max_out) {
  char buffer[65536];
  // The poll list is rebuilt each round, so a pipe that was closed drops out and the loop ends
  // once both are gone.
  while (out_fd || err_fd) {
    pollfd fds[2];
    nfds_t count = 0;
    UniqueFd* owners[2];
    std::string* sinks[2];
    if (out_fd) {
      fds[count] = {out_fd.get(), POLLIN, 0};
      owners[count] = &out_fd;
      sinks[count++] = &out;
    }
    if (err_fd) {
      fds[count] = {err_fd.get(), POLLIN, 0};
      owners[count] = &err_fd;
      sinks[count++] = &err_text;
    }
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return err(os_error(errno));
    }
    for (nfds_t i = 0; i < count; ++i) {
      // Reading a pipe that reported nothing could block while the other one fills up.
      if (fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        std::string& sink = *sinks[i];
        const auto size = static_cast<std::size_t>(n);
        if (&sink == &err_text) {
          // Text past the cap is still read but dropped, so that the child does not stall on a
          // full pipe. With room for 10 bytes and 100 read, 10 are kept; the inner min keeps the
          // subtraction from wrapping.
          sink.append(buffer, std::min(size, kMaxErrorOutput - std::min(kMaxErrorOutput, sink.size())));
        } else if (max_out && sink.size() + size > *max_out) {
          // With a limit of 10, 8 bytes held and 5 read, 2 are kept. Output of exactly 10 bytes
          // does not count as past the limit.
          sink.append(buffer, *max_out - sink.size());
          return Drained::PastLimit;
        } else {
          sink.append(buffer, size);
        }
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of file and a lasting read error both retire just this pipe; what was read so far is
        // kept.
        owners[i]->reset();
      }
    }
  }
  return Drained::ToTheEnd;
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

Result<std::string> find_program(std::string_view name, std::string_view search_path) {
  if (name.empty()) return err(os_error(ENOENT));
  // A name with a slash is no subject for the search and is returned unchecked.
  if (name.find('/') != std::string_view::npos) return std::string(name);
  std::size_t start = 0;
  while (start <= search_path.size()) {
    auto end = search_path.find(':', start);
    if (end == std::string_view::npos) end = search_path.size();
    const auto element = search_path.substr(start, end - start);
    // Empty and relative elements are skipped, so the result does not depend on the current
    // folder. For "git" in "/usr/bin:/bin", /usr/bin/git is tried first, then /bin/git.
    if (!element.empty() && element.front() == '/') {
      std::string candidate(element);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return err(os_error(ENOENT));
}

Result<std::string> find_program(std::string_view name) {
  const char* path = std::getenv("PATH");
  // The fallback is for an unset PATH; an empty one stays empty and finds nothing.
  return find_program(name, path != nullptr ? std::string_view(path) : kFallbackPath);
}

Result<Output> run(const Command& command) {
  auto out_pipe = TRY(make_pipe());
  auto err_pipe = TRY(make_pipe());
  auto started = spawn(command, {out_pipe.write.get(), err_pipe.write.get()}, SpawnSetup::Session::Ours);
  // Our copies of the write ends must be closed before draining, or the pipes would never reach
  // end of file.
  out_pipe.write.reset();
  err_pipe.write.reset();
  const pid_t pid = TRY(std::move(started));

  Output output;
  const auto drained = drain(out_pipe.read, err_pipe.read, output.out, output.err, command.max_output);
  if (!drained || *drained == Drained::PastLimit) {
    // Never leave a child behind: stop it before reaping.
    ::kill(pid, SIGKILL);
    // The child may have ended by itself before the signal arrived, so the status is read rather
    // than assumed.
    const auto status = reap(pid);
    if (!drained) return err(drained.error());
    output.out_too_large = true;
    output.exit_code = status.code;
    output.signal = status.signal;
    return output;
  }
  // Draining ends with the pipes, not with the child, so this waits on if the child closed its
  // output early.
  const auto status = reap(pid);
  output.exit_code = status.code;
  output.signal = status.signal;
  return output;
}

Result<pid_t> start_detached(const Command& command) {
  const pid_t child = TRY(spawn(command, {}, SpawnSetup::Session::New));
  // Waiting in a thread of its own keeps the ended child from staying a zombie without holding up
  // the caller.
  std::thread([child] { reap(child); }).detach();
  logging::get("quillpane_lib::process")->debug("started {} as {}", command.program, child);
  return child;
}

void set_own_variable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
  // Setting the same variable again changes its value but records the name just once.
  if (!is_own_variable(name)) own_variables().push_back(name);
}

bool is_own_variable(std::string_view name) {
  return std::ranges::find(own_variables(), name) != own_variables().end();
}

}  // namespace quillpane::process
