#pragma once
// How both process starters (programs run by the core, shells on terminals)
// start a child: posix_spawn's attributes and file actions, released on every
// path. glibc starts the child without copying our memory (a clone that shares
// it until exec), so the large UI process spawns as fast as a small one, and
// reports a failed file action or exec as the spawn's own result.
//
// Every child starts with an empty signal mask and the default disposition of
// every signal: whatever we block or ignore (SIGPIPE, ...) must not reach it.
#include <spawn.h>
#include <sys/types.h>

#include <string>

#include "base/process/exec_args.hpp"
#include "base/result.hpp"

namespace quillpane::process {

class SpawnSetup {
 public:
  // New: the child leads a new session (and process group) of its own.
  enum class Session { Ours, New };

  explicit SpawnSetup(Session session);
  ~SpawnSetup();
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Steps the child takes in this order, after the new session if any, before
  // exec. Opening a terminal without O_NOCTTY in a new session makes it the
  // child's controlling terminal.
  void open(int fd, const std::string& path, int flags);
  void dup2(int from, int to);
  void chdir(const std::string& folder);
  void close_from(int lowest);  // every descriptor from `lowest` up

  // Starts `program` (a path, not looked up). Error: the errno text of the
  // step that failed (a setup call above, a step in the child, or exec).
  Result<pid_t> spawn(const std::string& program, const ExecArgs& argv, const ExecArgs& envp);

 private:
  void note(int rc);

  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
  int error_ = 0;  // the first failed setup call's
};

}  // namespace quillpane::process
