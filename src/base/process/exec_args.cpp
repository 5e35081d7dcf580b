/*
 * Owns copies of the texts and the null-ended pointer array over them.
 */
#include "base/process/exec_args.hpp"

namespace quillpane::process {

ExecArgs::ExecArgs(std::vector<std::string> texts) : texts_(std::move(texts)) {
  pointers_.reserve(texts_.size() + 1);
  // Pointers are taken once texts_ is complete, since growing it later could move the strings and
  // leave them dangling.
  for (auto& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

ExecArgs ExecArgs::argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> texts;
  texts.reserve(args.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), args.begin(), args.end());
  return ExecArgs(std::move(texts));
}

}  // namespace quillpane::process
