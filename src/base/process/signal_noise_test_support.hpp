#pragma once
// For tests of the process starters: while alive, this process ignores
// SIGPIPE and SIGUSR1 and blocks SIGUSR2 on the calling thread, which a
// started child must not inherit.
#include <signal.h>

namespace quillpane::process {

class InheritableSignalNoise {
 public:
  InheritableSignalNoise() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_pipe_);
    ::sigaction(SIGUSR1, &ignore, &old_usr1_);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &old_mask_);
  }
  ~InheritableSignalNoise() {
    ::pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    ::sigaction(SIGPIPE, &old_pipe_, nullptr);
    ::sigaction(SIGUSR1, &old_usr1_, nullptr);
  }
  InheritableSignalNoise(const InheritableSignalNoise&) = delete;
  InheritableSignalNoise& operator=(const InheritableSignalNoise&) = delete;

 private:
  struct sigaction old_pipe_ {}, old_usr1_ {};
  sigset_t old_mask_{};
};

}  // namespace quillpane::process
