#pragma once
// The thread that owns GTK and WebKit. Every GTK/WebKit call must happen there;
// calls from elsewhere have corrupted state in the past without crashing, so
// the check aborts in every build type.
namespace quillpane::shell::gtk {

// Records the calling thread as the main thread (the one that initialises GTK).
void mark_main_thread();
bool is_main_thread();
// Aborts with a message naming `where` when called off the main thread.
void assert_main_thread(const char* where);

}  // namespace quillpane::shell::gtk
