#pragma once
// Files dragged from other applications onto a window's web view. WebKit
// would hand the page DOM drag events without paths, and navigate to a file
// dropped where the page does not take it; instead such drags are taken from
// WebKit and told to the page as notices carrying the paths. Drags that start
// inside the application (the page's own drag-and-drop) stay WebKit's.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

typedef struct _WebKitWebView WebKitWebView;

namespace quillpane::shell::gtk {

// The page event carrying the notices, addressed to the view's window.
inline constexpr const char* kDragDropEvent = "shell://drag-drop";

// The local paths of a text/uri-list, in order: file: URIs on this host only;
// comments, blank lines and other schemes are left out.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

// Notices, positions in physical pixels relative to the view's top-left corner.
nlohmann::json drop_enter_notice(const std::vector<std::string>& paths, int x, int y);
nlohmann::json drop_over_notice(int x, int y);
nlohmann::json drop_notice(const std::vector<std::string>& paths, int x, int y);
nlohmann::json drop_leave_notice();

using DropNoticeSink = std::function<void(const nlohmann::json& notice)>;

// Takes file drags from other applications on this view and sends their
// notices to `sink`. Lives as long as the view. Main thread only.
void install_file_drop(WebKitWebView* view, DropNoticeSink sink);

}  // namespace quillpane::shell::gtk
