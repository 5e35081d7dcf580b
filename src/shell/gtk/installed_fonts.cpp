#include "shell/gtk/installed_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <future>
#include <mutex>

namespace quillpane::shell::gtk {
namespace {

// Every name of every font's family (a font may carry several, each found
// by name), as fontconfig, which the web views use, lists them.
std::vector<std::string> list_families() {
  std::vector<std::string> names;
  FcPattern* all = FcPatternCreate();
  FcObjectSet* family_only = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (FcFontSet* fonts = FcFontList(nullptr, all, family_only)) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
        names.emplace_back(reinterpret_cast<const char*>(name));
    }
    FcFontSetDestroy(fonts);
  }
  FcObjectSetDestroy(family_only);
  FcPatternDestroy(all);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::once_flag started;
std::shared_future<std::vector<std::string>> listing;

}  // namespace

void start_listing_font_families() {
  std::call_once(started, [] { listing = std::async(std::launch::async, list_families).share(); });
}

const std::vector<std::string>& installed_font_families() {
  start_listing_font_families();
  return listing.get();
}

}  // namespace quillpane::shell::gtk
