#pragma once
// The page's colour inputs open GTK's colour chooser as a dialog that hands the
// page one colour, once the user confirms it with "Select". WebKit's own
// chooser hands the page every colour passed through (each swatch clicked, each
// move in the editor) as a finished change, so a page that closes its picker on
// a change would close the chooser with it at the first click. Main thread only.
typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

// Answers the view's colour-chooser requests with that dialog. Lives as long
// as the view; a request the page ends itself (its input removed) closes the
// dialog, and a dialog closed without "Select" leaves the colour unchanged.
void install_color_chooser(WebKitWebView* view);

}  // namespace quillpane::shell::gtk
