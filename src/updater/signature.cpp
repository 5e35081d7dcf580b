/*
 * Verifies a minisign signature over data held wholly in memory. verify_signature splits the key
 * and signature texts into lines, decodes the Base64 ones and checks their sizes before reading
 * any field by offset. It then compares key ids, verifies the signature over the data or its hash,
 * and last verifies the trusted comment. Success is reported only after both signature checks
 * pass.
 */
#include "updater/signature.hpp"

#include <sodium.h>

#include <array>
#include <cstring>
#include <vector>

namespace quillpane::updater {
namespace {

constexpr size_t kKeyIdBytes = 8;
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The views point into the given text, which must outlive them. "a\r\nb\n" gives "a" and "b": a
// final newline adds no empty line, and an empty text gives no lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string hex_id(const unsigned char* id) {
  // Minisign shows key ids as the little-endian number they encode.
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Walks from the last byte to the first, so the bytes 01 02 03 04 05 06 07 08 print as
  // 0807060504030201.
  for (size_t i = kKeyIdBytes; i-- > 0;) {
    out += digits[id[i] >> 4];
    out += digits[id[i] & 15];
  }
  return out;
}

// sodium_init returns 1 when the library is already set up, so only a negative result is a
// failure. The static runs it once, even with several threads.
bool ensure_sodium() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

Result<std::string> decode_base64(std::string_view text, std::string_view what) {
  // Decoding never yields more bytes than characters, so the text's length is room enough, and the
  // string is cut to the real length afterwards. Line breaks are skipped, and as no end pointer is
  // passed, any other stray character fails the whole text.
  std::string out(text.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                        "\r\n", &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return err(std::string(what) + " is not valid Base64");
  out.resize(len);
  return out;
}

Status verify_signature(std::string_view public_key_text, std::string_view signature_text, std::string_view data) {
  if (!ensure_sodium()) return err("libsodium could not be initialised");

  // Key line: "Ed", key id, Ed25519 public key.
  const auto key_lines = lines_of(public_key_text);
  if (key_lines.size() < 2) return err("The update's public key is not a minisign public key");
  auto key = decode_base64(key_lines[1], "The update's public key");
  // The decoded key must be exactly 2 + 8 + 32 = 42 bytes. The pointer arithmetic further down
  // relies on this check and on the matching one for the signature, 2 + 8 + 64 = 74 bytes.
  if (!key || key->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES || key->compare(0, 2, "Ed") != 0)
    return err("The update's public key is not a minisign public key");
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key->data());

  // Signature lines: comment, "Ed"/"ED" + key id + signature, trusted comment, global signature.
  const auto sig_lines = lines_of(signature_text);
  if (sig_lines.size() < 4 || !sig_lines[2].starts_with(kTrustedPrefix))
    return err("The update's signature is not a minisign signature");
  auto sig = decode_base64(sig_lines[1], "The update's signature");
  auto global = decode_base64(sig_lines[3], "The update's signature");
  if (!sig || !global || sig->size() != 2 + kKeyIdBytes + crypto_sign_BYTES || global->size() != crypto_sign_BYTES)
    return err("The update's signature is not a minisign signature");
  const std::string algorithm = sig->substr(0, 2);
  if (algorithm != "Ed" && algorithm != "ED") return err("The update's signature is not a minisign signature");
  const auto* sig_bytes = reinterpret_cast<const unsigned char*>(sig->data());

  // Compared first so that a different key gets its own message and not the general mismatch.
  // Equal ids prove nothing by themselves; the verification below decides.
  if (std::memcmp(sig_bytes + 2, key_bytes + 2, kKeyIdBytes) != 0)
    return err("The update was signed with another key (key id " + hex_id(sig_bytes + 2) + ", expected " +
               hex_id(key_bytes + 2) + ")");
  const unsigned char* public_key = key_bytes + 2 + kKeyIdBytes;
  const unsigned char* signature = sig_bytes + 2 + kKeyIdBytes;

  const auto* message = reinterpret_cast<const unsigned char*>(data.data());
  size_t message_len = data.size();
  // Declared outside the branch because message may point into it until the verification is done.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  // "ED" signs the 64-byte BLAKE2b hash of the data, "Ed" the data itself. Using the wrong one
  // would make a genuine signature fail.
  if (algorithm == "ED") {
    crypto_generichash(digest.data(), digest.size(), message, message_len, nullptr, 0);
    message = digest.data();
    message_len = digest.size();
  }
  if (crypto_sign_verify_detached(signature, message, message_len, public_key) != 0)
    return err("The update's signature does not match the downloaded file");

  // The trusted comment is bound to the signature by the global signature.
  const auto comment = sig_lines[2].substr(kTrustedPrefix.size());
  // The signed bytes are the 64 of the raw signature followed by the comment without its prefix or
  // line ending. A comment "v1" thus gives 66 bytes, and a change to either part makes the check
  // fail.
  std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signed_comment.append(comment);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), public_key) != 0)
    return err("The trusted comment of the update's signature does not verify");
  return {};
}

}  // namespace quillpane::updater
