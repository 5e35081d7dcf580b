#pragma once
// Attachment files of notes: pasted bytes or copies of files the user added,
// each under a fresh version-4 UUID name in "note-images" of the data folder.
// Files are only ever added here, each written beside its name and renamed
// into place once complete; nothing reads or deletes them afterwards.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace quillpane::storage {

inline constexpr const char* kNoteImagesDir = "note-images";
// The largest file copied in as an attachment.
inline constexpr std::size_t kMaxAttachmentBytes = 50 * 1024 * 1024;

// A new random version-4 UUID, hyphenated and lower-case (36 characters).
std::string new_uuid_v4();

// The extension of a copied file: the name's part after its last ".",
// lower-cased; "bin" when there is none (no ".", or only a leading one) or the
// name is not UTF-8.
std::string copied_file_extension(const std::filesystem::path& source);

// Writes `data` to a new file named by the MIME type's extension; answers its
// full path.
Result<std::string> save_note_image(const std::filesystem::path& data_dir, const std::vector<uint8_t>& data,
                                    const std::string& mime_type);

// Copies an existing file into a new file with the source's extension;
// answers its full path.
Result<std::string> copy_note_image(const std::filesystem::path& data_dir, const std::string& source_path);

}  // namespace quillpane::storage
