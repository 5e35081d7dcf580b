#include "scanner/project_detection.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>

#include "base/text/path_text.hpp"

namespace quillpane::scanner {

namespace {

constexpr std::string_view kGitMarker = ".git";

bool exists(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

// Whether a listed name exists after following links: only a link (or an
// entry of unknown type) needs a look at what it points to.
bool listed_exists(const FolderListing& listing, const ListedEntry& entry) {
  struct stat st {};
  return !entry.needs_follow || ::fstatat(listing.fd.get(), entry.name.c_str(), &st, 0) == 0;
}

}  // namespace

std::optional<FolderListing> list_folder_at(int parent_fd, const std::string& name, bool no_follow) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  FolderListing listing;
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (no_follow ? O_NOFOLLOW : 0);
  listing.fd = UniqueFd(::openat(parent_fd, name.c_str(), flags));
  if (!listing.fd) return std::nullopt;
  // Read straight from the kernel: one open and a read or two per folder.
  alignas(dirent64) std::byte buffer[32 * 1024];
  for (;;) {
    const ssize_t n = ::getdents64(listing.fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      listing.complete = false;  // keep what could be read
      break;
    }
    if (n == 0) break;
    for (ssize_t offset = 0; offset < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      offset += entry->d_reclen;
      const std::string_view entry_name = entry->d_name;
      if (entry_name == "." || entry_name == "..") continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(listing.fd.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
          type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      listing.entries.push_back(
          ListedEntry{std::string(entry_name), type == DT_DIR, type == DT_LNK || type == DT_UNKNOWN});
    }
  }
  return listing;
}

std::optional<Detection> detect_project(const std::string& folder,
                                        const std::optional<FolderListing>& listing) {
  if (!listing || !listing->complete) {
    // Not (wholly) listable, say with search permission only: the markers
    // are looked up by name, the name rules see what could be read.
    for (const auto& m : PROJECT_MARKERS)
      if (exists(text::join_path(folder, m.marker_file))) return Detection{m.marker_file, m.project_type};
    if (listing) {
      for (const auto& entry : listing->entries)
        if (entry.name.ends_with(".csproj") || entry.name.ends_with(".sln")) return Detection{".csproj", "dotnet"};
      for (const auto& entry : listing->entries)
        if (entry.name.ends_with(".xcodeproj") || entry.name.ends_with(".xcworkspace"))
          return Detection{".xcodeproj", "swift"};
    }
    if (exists(text::join_path(folder, kGitMarker))) return Detection{kGitMarker, "generic"};
    return std::nullopt;
  }

  // One pass over the listing instead of one lookup per marker.
  size_t best = PROJECT_MARKERS.size();
  bool dotnet = false;
  bool xcode = false;
  bool git = false;
  for (const auto& entry : listing->entries) {
    const std::string_view name = entry.name;
    for (size_t i = 0; i < best; ++i) {
      if (name == PROJECT_MARKERS[i].marker_file) {
        if (listed_exists(*listing, entry)) best = i;
        break;
      }
    }
    if (name.ends_with(".csproj") || name.ends_with(".sln")) dotnet = true;
    if (name.ends_with(".xcodeproj") || name.ends_with(".xcworkspace")) xcode = true;
    if (name == kGitMarker && listed_exists(*listing, entry)) git = true;
  }
  if (best < PROJECT_MARKERS.size())
    return Detection{PROJECT_MARKERS[best].marker_file, PROJECT_MARKERS[best].project_type};
  if (dotnet) return Detection{".csproj", "dotnet"};
  if (xcode) return Detection{".xcodeproj", "swift"};
  if (git) return Detection{kGitMarker, "generic"};
  return std::nullopt;
}

std::optional<Detection> detect_project(const std::string& folder) {
  return detect_project(folder, list_folder(folder));
}

}  // namespace quillpane::scanner
