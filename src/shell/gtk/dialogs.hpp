#pragma once
// Message and file dialogs on GTK; main thread only. `done` runs once when the
// user answers (or the dialog is destroyed).
#include <functional>
#include <string>
#include <vector>

#include "shell/shell.hpp"

typedef struct _GtkWindow GtkWindow;

namespace quillpane::shell::gtk {

void show_message_dialog(GtkWindow* parent, const MessageDialogOptions& options,
                         std::function<void(bool)> done);
void show_file_dialog(GtkWindow* parent, const FileDialogOptions& options,
                      std::function<void(std::vector<std::string>)> done);

}  // namespace quillpane::shell::gtk
