#pragma once
// Answers one page call made through the "ipc" script message handler.
#include <atomic>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "shell/gtk/main_queue.hpp"
#include "shell/shell.hpp"

namespace quillpane::shell::gtk {

// Holds one reference to the WebKit reply until it has been answered and is
// released, both on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // Main thread: hands the envelope text to the page. Later calls do nothing.
  void send(const std::string& envelope);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool sent_ = false;
};

class ScriptReplyResponder : public Responder {
 public:
  ScriptReplyResponder(std::shared_ptr<MainQueue> queue, std::shared_ptr<PendingReply> reply);
  // An unanswered call is rejected rather than left pending in the page.
  ~ScriptReplyResponder() override;

  void resolve_text(std::string json_text) override;
  void reject(std::string error) override;

 private:
  void answer(std::string envelope);

  std::shared_ptr<MainQueue> queue_;
  std::shared_ptr<PendingReply> reply_;
  std::atomic<bool> answered_{false};
};

}  // namespace quillpane::shell::gtk
