#include "base/process/spawn_setup.hpp"

#include <signal.h>

#include <cstddef>

#include "base/os_error.hpp"

namespace quillpane::process {
namespace {

// The one list of signals set back to their default in every child: all of
// them (SIGKILL and SIGSTOP cannot be changed).
sigset_t signals_reset_in_child() {
  sigset_t all;
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  // glibc keeps its two own signals (32 and 33) out of sigfillset and refuses
  // them to sigaddset, and its spawn ignores them in the child unless they are
  // in this set: ignored, they would stay ignored past exec.
  constexpr std::size_t kBits = 8 * sizeof(all.__val[0]);
  for (int sig : {32, 33}) all.__val[(sig - 1) / kBits] |= 1UL << ((sig - 1) % kBits);
  return all;
}

}  // namespace

SpawnSetup::SpawnSetup(Session session) {
  note(posix_spawnattr_init(&attr_));
  note(posix_spawn_file_actions_init(&actions_));
  sigset_t none;
  sigemptyset(&none);
  note(posix_spawnattr_setsigmask(&attr_, &none));
  const sigset_t reset = signals_reset_in_child();
  note(posix_spawnattr_setsigdefault(&attr_, &reset));
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (session == Session::New) flags |= POSIX_SPAWN_SETSID;
  note(posix_spawnattr_setflags(&attr_, flags));
}

SpawnSetup::~SpawnSetup() {
  posix_spawn_file_actions_destroy(&actions_);
  posix_spawnattr_destroy(&attr_);
}

void SpawnSetup::note(int rc) {
  if (rc != 0 && error_ == 0) error_ = rc;
}

void SpawnSetup::open(int fd, const std::string& path, int flags) {
  note(posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, 0));
}

void SpawnSetup::dup2(int from, int to) { note(posix_spawn_file_actions_adddup2(&actions_, from, to)); }

void SpawnSetup::chdir(const std::string& folder) {
  note(posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str()));
}

void SpawnSetup::close_from(int lowest) { note(posix_spawn_file_actions_addclosefrom_np(&actions_, lowest)); }

Result<pid_t> SpawnSetup::spawn(const std::string& program, const ExecArgs& argv, const ExecArgs& envp) {
  if (error_ != 0) return err(os_error(error_));
  pid_t pid = -1;
  if (int rc = ::posix_spawn(&pid, program.c_str(), &actions_, &attr_, argv.data(), envp.data()); rc != 0)
    return err(os_error(rc));
  return pid;
}

}  // namespace quillpane::process
