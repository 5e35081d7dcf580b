/*
 * Assembles the fixed application context from constants, the main window options, the updater
 * configuration and a policy made from the embedded script hashes. Start-up code gets it through a
 * helper thread that runs the build and hands the result back.
 */
#include "lib/context/context.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "lib/context/assets.hpp"
#include "lib/context/csp.hpp"
#include "lib/context/hosts.hpp"

namespace quillpane::context {
namespace {

// Public half of the update-signing key pair (the secret half never ships).
constexpr const char* kUpdaterPublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IHF1aWxscGFuZSB1cGRhdGUga2V5IDU0MUQxOUM5MDlDMzY5QjgKUldT"
    "NGFjTUp5UmtkVkZ0T3E1dUt2aWVRVWJJSGo1aWtHc3g0ZUhPUHFSRGthdmFFNjJZNDUvQW4K";

}  // namespace

shell::WindowOptions main_window_options() {
  shell::WindowOptions w;
  w.label = "main";
  w.url = "index.html";
  w.title = kProductName;
  w.inner_size = {1200, 800};
  w.min_inner_size = shell::LogicalSize{800, 600};
  return w;
}

nlohmann::json updater_config() {
  return {{"endpoints", {std::string(hosts::kUpdateService) + "/api/update-check"}},
          {"pubkey", kUpdaterPublicKey}};
}

Result<Context> build() {
  Context c;
  c.package = {kProductName, kVersion, kIdentifier, kDescription, kAuthors, kPackageName};
  c.main_window = main_window_options();
  // The temporary list of hashes lives until this statement ends, which is long enough because the
  // policy comes back as its own string.
  c.content_security_policy = csp::build(assets::script_hashes());
  c.plugins = {{"updater", updater_config()}};
  return c;
}

Context build_on_large_stack() {
  struct Job {
    // The job sits on the caller's stack and starts empty; the thread fills it, so it may be read
    // only after the join.
    std::optional<Result<Context>> result;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 0x800000);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes, so the
  // job travels through the argument.
  auto body = [](void* arg) -> void* {
    static_cast<Job*>(arg)->result.emplace(build());
    return nullptr;
  };
  int rc = pthread_create(&thread, &attr, body, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
  }
  pthread_join(thread, nullptr);
  // A failed build exits with status 101, unlike a thread that cannot start, which aborts.
  if (!job.result || !job.result->ok()) {
    std::fprintf(stderr, "error while building the application context: %s\n",
                 job.result ? job.result->error().c_str() : "no result");
    std::exit(101);
  }
  return std::move(*job.result).value();
}

}  // namespace quillpane::context
