// A plain VTE terminal to measure against: `--windows` windows of `--tabs`
// tabs each, every tab running `bash -l` at a fixed size and font. Prints
// "window <xid>" for each window and "shell <pid>" for each shell started.
//
//   vte_terminal [--tabs 1] [--windows 1] [--cols 100] [--rows 30] [--font "DejaVu Sans Mono 13px"]
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <vte/vte.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Options {
  int tabs = 1;
  int windows = 1;
  int cols = 100;
  int rows = 30;
  std::string font = "DejaVu Sans Mono 13px";
};

// Windows not yet destroyed: main adds one for each window it builds and on_destroyed takes one
// away, both on the main thread.
int open_windows = 0;

// Runs from the main loop once a spawn has finished or failed. The pid means something only when
// error is null, so a failed tab prints no "shell" line and the other tabs carry on.
void on_spawned(VteTerminal*, GPid pid, GError* error, gpointer) {
  if (error) std::fprintf(stderr, "vte_terminal: spawn failed: %s\n", error->message);
  else std::printf("shell %d\n", pid);
  // Stdout is block-buffered when piped, so without the flush a script waiting for the pid would
  // see nothing while the terminal runs.
  std::fflush(stdout);
}

// Realizing is what creates the window's GDK window, so this is the earliest moment an X id
// exists. The id call needs GDK's X11 backend.
void on_realized(GtkWidget* window, gpointer) {
  std::printf("window %lu\n", static_cast<unsigned long>(gdk_x11_window_get_xid(gtk_widget_get_window(window))));
  std::fflush(stdout);
}

void on_destroyed(GtkWidget*, gpointer) {
  // With two windows, closing the first leaves 1 and the loop goes on; closing the second gives 0
  // and ends gtk_main.
  if (--open_windows == 0) gtk_main_quit();
}

GtkWidget* new_terminal(const Options& o) {
  GtkWidget* widget = vte_terminal_new();
  auto* term = VTE_TERMINAL(widget);
  g_autoptr(PangoFontDescription) font = pango_font_description_from_string(o.font.c_str());
  vte_terminal_set_font(term, font);
  // Columns and rows count character cells, so the pixel size follows from the font set above.
  vte_terminal_set_size(term, o.cols, o.rows);
  const GdkRGBA fg{0.85, 0.85, 0.85, 1}, bg{0.12, 0.12, 0.12, 1};
  vte_terminal_set_colors(term, &fg, &bg, nullptr, 0);
  const char* argv[] = {"/bin/bash", "-l", nullptr};
  // Returns before the shell exists; its outcome reaches on_spawned later. The null directory
  // inherits this process's own, and -1 selects the default time limit.
  vte_terminal_spawn_async(term, VTE_PTY_DEFAULT, nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT,
                           nullptr, nullptr, nullptr, -1, nullptr, on_spawned, nullptr);
  return widget;
}

}  // namespace

int main(int argc, char** argv) {
  // GTK removes the options it recognises from argv here, so this must precede the loop below,
  // which rejects names it doesn't know.
  gtk_init(&argc, &argv);
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--tabs") o.tabs = std::atoi(value);
    else if (name == "--windows") o.windows = std::atoi(value);
    else if (name == "--cols") o.cols = std::atoi(value);
    else if (name == "--rows") o.rows = std::atoi(value);
    else if (name == "--font") o.font = value;
    else {
      std::fprintf(stderr, "vte_terminal: unknown option %s\n", name.c_str());
      return 2;
    }
  }
  for (int w = 0; w < o.windows; w++) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), ("vte-bench-" + std::to_string(w)).c_str());
    // Both handlers must be connected before gtk_widget_show_all, which realizes the window;
    // connected later, on_realized would miss the signal and the id would go unprinted.
    g_signal_connect(window, "realize", G_CALLBACK(on_realized), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroyed), nullptr);
    // A single terminal sits directly in the window, so no notebook or tab strip adds to what is
    // measured.
    if (o.tabs == 1) {
      gtk_container_add(GTK_CONTAINER(window), new_terminal(o));
    } else {
      GtkWidget* notebook = gtk_notebook_new();
      for (int t = 0; t < o.tabs; t++)
        gtk_notebook_append_page(GTK_NOTEBOOK(notebook), new_terminal(o),
                                 gtk_label_new(("tab " + std::to_string(t + 1)).c_str()));
      gtk_container_add(GTK_CONTAINER(window), notebook);
    }
    open_windows++;
    gtk_widget_show_all(window);
  }
  gtk_main();
  return 0;
}
