#pragma once
// One embedded front-end file. Kept apart from assets.hpp so that the large
// generated table compiles against this header alone.
#include <cstddef>
#include <span>
#include <string_view>

namespace quillpane::assets {

struct Asset {
  std::string_view key;            // "/" + path inside the front-end build, e.g. "/index.html"
  std::string_view compressed;     // the file as one brotli stream
  std::size_t size = 0;            // decompressed size in bytes
  std::string_view sha256_base64;  // scripts: Base64 of the SHA-256 of the file; else empty
};

namespace detail {
// The table compiled from the front-end build (generated assets_data.cpp),
// sorted by key.
std::span<const Asset> embedded_entries();
}  // namespace detail

}  // namespace quillpane::assets
