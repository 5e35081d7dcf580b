/*
 * Carries the answer to a page's call back to WebKit from whichever thread produces it. The
 * responder accepts the first answer as an envelope, then sends it at once on the main thread or
 * posts it to the main queue; the pending reply turns it into a JavaScript string.
 */
#include "shell/gtk/script_reply.hpp"

#include "shell/gtk/main_thread.hpp"
#include "shell/gtk/page_bridge.hpp"

namespace quillpane::shell::gtk {

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

PendingReply::~PendingReply() {
  // Off the main thread only when the loop has already ended: leaking the
  // reply then is safer than touching WebKit from a worker.
  if (!is_main_thread()) return;
  if (!sent_) webkit_script_message_reply_return_error_message(reply_, "the call was not answered");
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void PendingReply::send(const std::string& envelope) {
  assert_main_thread("PendingReply::send");
  if (sent_) return;
  sent_ = true;
  JSCValue* value = jsc_value_new_string(context_, envelope.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
}

ScriptReplyResponder::ScriptReplyResponder(std::shared_ptr<MainQueue> queue,
                                           std::shared_ptr<PendingReply> reply)
    : queue_(std::move(queue)), reply_(std::move(reply)) {}

ScriptReplyResponder::~ScriptReplyResponder() {
  if (!answered_.load()) answer(error_reply("the command was dropped without an answer"));
}

void ScriptReplyResponder::resolve_text(std::string json_text) { answer(ok_reply(json_text)); }

void ScriptReplyResponder::reject(std::string error) { answer(error_reply(error)); }

void ScriptReplyResponder::answer(std::string envelope) {
  // The atomic exchange lets one caller through when threads race; later answers, and the
  // destructor's, end here.
  if (answered_.exchange(true)) return;
  if (is_main_thread() && !queue_->stopped()) {
    reply_->send(envelope);
    reply_.reset();
    return;
  }
  // The reference moves into the task, so the responder may be destroyed on a worker before the
  // envelope is sent.
  queue_->post([reply = std::move(reply_), envelope = std::move(envelope)] { reply->send(envelope); });
}

}  // namespace quillpane::shell::gtk
