#pragma once
// The font families installed on this machine, for the pages: a family that a
// page's font list names and that is not installed costs the web process a
// fallback search for every new style of text it lays out (tens of ms each
// at a terminal's first paint), so pages name only families that are here.
// Listed once per process, on a thread of its own, while the toolkit starts.
#include <string>
#include <vector>

namespace quillpane::shell::gtk {

// Starts the listing (once; later calls do nothing).
void start_listing_font_families();

// The family names, sorted; waits for the listing (starting it if need be).
const std::vector<std::string>& installed_font_families();

}  // namespace quillpane::shell::gtk
