#pragma once
// What /proc tells about a process: its children, its name, its working folder.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillpane::pty {

// The children of `pid` over all its threads, in the order the kernel lists
// them (oldest first within a thread).
std::vector<pid_t> child_pids(pid_t pid);

// The process's name: its comm, completed from the executable's or argv[0]'s
// file name when the kernel cut it at 15 bytes; for a script run by an
// interpreter (node, python, perl, ruby), the script's file name. None when it
// cannot be read or is empty. Invalid UTF-8 is replaced.
std::optional<std::string> process_name(pid_t pid);

// The file name of the script that an interpreter named `comm` runs, from its
// command line (arguments separated by NUL bytes); none when `comm` is no
// interpreter or it runs no script file (inline code, a module, a REPL).
std::optional<std::string> interpreted_script_name(std::string_view comm, std::string_view cmdline);

// The foreground program of a shell: the name of its most recently started
// child; none when it has none.
std::optional<std::string> get_foreground_process_for_pid(uint32_t pid);

// The working folder of `pid`; none when it cannot be read or is not UTF-8.
std::optional<std::string> process_cwd(pid_t pid);

// Start time of `pid` in clock ticks since boot; none when unreadable.
std::optional<unsigned long long> process_start_time(pid_t pid);

// The process groups of the live (not zombie) processes whose session is
// `session`, each once.
std::vector<pid_t> session_process_groups(pid_t session);

}  // namespace quillpane::pty
