#pragma once
// Minisign signatures (Ed25519 over the file, or over its BLAKE2b-512 hash in
// the prehashed form), checked with libsodium before an update is installed.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace quillpane::updater {

// Checks `data` against a signature text (untrusted comment, signature line,
// trusted comment, global signature) made with the key of `public_key_text`
// (untrusted comment, key line). Errors:
//   "The update's public key is not a minisign public key"
//   "The update's signature is not a minisign signature"
//   "The update was signed with another key (key id {hex}, expected {hex})"
//   "The update's signature does not match the downloaded file"
//   "The trusted comment of the update's signature does not verify"
Status verify_signature(std::string_view public_key_text, std::string_view signature_text, std::string_view data);

// Decodes standard Base64 (the configured key and the release's signature).
// Error: "{what} is not valid Base64".
Result<std::string> decode_base64(std::string_view text, std::string_view what);

}  // namespace quillpane::updater
