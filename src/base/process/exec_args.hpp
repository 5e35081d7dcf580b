#pragma once
// The NUL-terminated text arrays that exec takes (argv, envp), built before a
// child is started: a child that shares our memory may not allocate.
#include <string>
#include <vector>

namespace quillpane::process {

class ExecArgs {
 public:
  explicit ExecArgs(std::vector<std::string> texts);

  // argv: `program` itself as argv[0], then `args`.
  static ExecArgs argv(const std::string& program, const std::vector<std::string>& args);

  ExecArgs(ExecArgs&&) = default;  // the texts stay where the pointers point
  ExecArgs& operator=(ExecArgs&&) = default;
  ExecArgs(const ExecArgs&) = delete;
  ExecArgs& operator=(const ExecArgs&) = delete;

  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;  // into texts_, then nullptr
};

}  // namespace quillpane::process
