/*
 * Runs function bodies in a web view's page as asynchronous calls and hands each result to a
 * completion callback. A delivery packs its items into two named arguments and turns the page's
 * answer into a list of held event names; a release passes no arguments and ignores the answer.
 * Both go through one helper that keeps the callback on the heap until WebKit finishes the call.
 */
#include "shell/gtk/page_delivery.hpp"

#include <webkit2/webkit2.h>

#include <string>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/page_bridge.hpp"

namespace quillpane::shell::gtk {
namespace {

// The answer of a finished call, as text when the page returned a string.
std::string call_answer(GObject* source, GAsyncResult* result) {
  // A failed call and a result that is not a string both give the empty text, so the callback
  // still runs but does not learn of the error.
  GError* error = nullptr;
  std::string answer;
  if (JSCValue* value =
          webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
    if (jsc_value_is_string(value)) {
      gchar* text = jsc_value_to_string(value);
      if (text) answer = text;
      g_free(text);
    }
    g_object_unref(value);
  }
  g_clear_error(&error);
  return answer;
}

// WebKit's C callback cannot carry captures, so the callable moves to the heap and travels as user
// data. The inner lambda owns it again and frees it after its single run.
template <typename Done>
void call(WebKitWebView* view, std::string_view script, GVariant* arguments, Done done) {
  using Pending = Done;
  auto pending = std::make_unique<Pending>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view, script.data(), static_cast<gssize>(script.size()), arguments, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> finished(static_cast<Pending*>(data));
        (*finished)(call_answer(source, result));
      },
      pending.release());
}

class WebViewEventPage : public EventPage {
 public:
  explicit WebViewEventPage(WebKitWebView* view) : view_(view) {}

  void deliver(const std::vector<const std::string*>& items,
               std::function<void(std::vector<std::string>)> done) override {
    // The page answers with the JSON list of the events it holds, if any.
    const DeliveryArguments delivery = delivery_arguments(items);
    GVariantBuilder texts;
    g_variant_builder_init(&texts, G_VARIANT_TYPE_VARDICT);
    // Each key is the item's place in decimal, so a text for place 2 goes under "2". The copy is
    // bounded by size because a string view need not end in a null byte.
    for (const auto& [at, text] : delivery.texts)
      g_variant_builder_add(&texts, "{sv}", std::to_string(at).c_str(),
                            g_variant_new_take_string(g_strndup(text.data(), text.size())));
    GVariantBuilder arguments;
    g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&arguments, "{sv}", "batch", g_variant_new_string(delivery.batch.c_str()));
    // Ending the inner builder gives a floating variant, which the outer dictionary takes over.
    g_variant_builder_add(&arguments, "{sv}", "texts", g_variant_builder_end(&texts));
    const VariantPtr sunk = sink_variant(g_variant_builder_end(&arguments));
    call(view_, kDeliveryScript, sunk.get(),
         [done = std::move(done)](const std::string& answer) { done(held_events(answer)); });
  }

  void await_release(const std::string& event, std::function<void()> done) override {
    call(view_, release_script(event), nullptr, [done = std::move(done)](const std::string&) { done(); });
  }

 private:
  // Not referenced here, so the view must still exist whenever a call is started.
  WebKitWebView* view_;
};

}  // namespace

std::unique_ptr<EventPage> web_view_event_page(WebKitWebView* view) {
  return std::make_unique<WebViewEventPage>(view);
}

}  // namespace quillpane::shell::gtk
