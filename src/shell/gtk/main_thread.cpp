/*
 * Remembers one thread's id in an atomic, so that any thread can compare itself with it.
 */
#include "shell/gtk/main_thread.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace quillpane::shell::gtk {
namespace {

// The default id matches no running thread, so checks fail until mark_main_thread() is called.
std::atomic<std::thread::id> g_main_thread{};

}  // namespace

void mark_main_thread() { g_main_thread.store(std::this_thread::get_id()); }

bool is_main_thread() { return g_main_thread.load() == std::this_thread::get_id(); }

void assert_main_thread(const char* where) {
  if (is_main_thread()) return;
  std::fprintf(stderr, "fatal: %s called off the GTK main thread\n", where);
  std::fflush(stderr);
  std::abort();
}

}  // namespace quillpane::shell::gtk
