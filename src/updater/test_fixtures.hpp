/*
 * Produces the inputs of the updater's tests. TestKey::generate comes first: it initialises
 * libsodium and fills the id and both key halves, which public_key_text and sign then pack into
 * minisign's text layout, with base64 encoding the binary lines. write_tar_gz stands apart from
 * the key and writes its archive to disk through libarchive.
 */
#pragma once
// For the updater's tests: a signing key pair made per run (no secret key
// lives in the repository), minisign signatures made with it, and tar.gz
// archives.
#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillpane::updater::testing {

inline std::string base64(std::string_view bytes) {
  // The length from libsodium counts the terminating NUL that sodium_bin2base64 writes: 3 bytes
  // need 5 characters here, and the string ends up with 4.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Legacy signs the data itself and marks the line "Ed"; Prehashed signs the BLAKE2b-512 digest of
// the data and marks it "ED".
enum class SignatureForm { Legacy, Prehashed };

// The id is random and not derived from the key, so a test may overwrite it and the signatures
// still match `pk`.
struct TestKey {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk{};

  // sodium_init may run again for each key, as later calls change nothing, but it has to come
  // before the first random bytes are drawn.
  static TestKey generate() {
    (void)sodium_init();
    TestKey k;
    randombytes_buf(k.id.data(), k.id.size());
    crypto_sign_keypair(k.pk.data(), k.sk.data());
    return k;
  }

  std::string public_key_text() const {
    // The key line packs 2 + 8 + 32 = 42 bytes, which gives 56 Base64 characters. Its mark is "Ed"
    // for both signature forms.
    std::string line = "Ed";
    line.append(reinterpret_cast<const char*>(id.data()), id.size());
    line.append(reinterpret_cast<const char*>(pk.data()), pk.size());
    return "untrusted comment: minisign public key\n" + base64(line) + "\n";
  }

  std::string sign(std::string_view data, SignatureForm form = SignatureForm::Prehashed,
                   std::string_view trusted_comment = "timestamp:1700000000\tfile:quillpane.tar.gz") const {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    const auto* message = reinterpret_cast<const unsigned char*>(data.data());
    size_t length = data.size();
    if (form == SignatureForm::Prehashed) {
      // A null key of length 0 selects the unkeyed hash, and the 64-byte digest size gives the
      // 512-bit variant.
      crypto_generichash(digest.data(), digest.size(), message, length, nullptr, 0);
      message = digest.data();
      length = digest.size();
    }
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, message, length, sk.data());
    std::string line = form == SignatureForm::Prehashed ? "ED" : "Ed";
    line.append(reinterpret_cast<const char*>(id.data()), id.size());
    line.append(reinterpret_cast<const char*>(signature.data()), signature.size());
    // The global signature covers the 64 raw signature bytes followed by the comment's text,
    // without the "trusted comment: " label or the newline. Changing the comment alone therefore
    // breaks this signature and leaves the file's signature valid.
    std::string global_message(reinterpret_cast<const char*>(signature.data()), signature.size());
    global_message.append(trusted_comment);
    std::array<unsigned char, crypto_sign_BYTES> global{};
    crypto_sign_detached(global.data(), nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), sk.data());
    return "untrusted comment: signature from a test key\n" + base64(line) + "\ntrusted comment: " +
           std::string(trusted_comment) + "\n" +
           base64(std::string_view(reinterpret_cast<const char*>(global.data()), global.size())) + "\n";
  }
};

// Writes a tar.gz of (name, content) regular files.
inline void write_tar_gz(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& files) {
  archive* a = archive_write_new();
  // libarchive wants the filter and format chosen before the file is opened.
  archive_write_add_filter_gzip(a);
  archive_write_set_format_pax_restricted(a);
  archive_write_open_filename(a, path.c_str());
  for (const auto& [name, content] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    // The size goes into the tar header ahead of the content, so it has to be set before
    // archive_write_header.
    archive_entry_set_size(e, static_cast<la_int64_t>(content.size()));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0755);
    archive_write_header(a, e);
    archive_write_data(a, content.data(), content.size());
    archive_entry_free(e);
  }
  // Closing writes the end of the archive and flushes the gzip stream; the file is not complete
  // before this.
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace quillpane::updater::testing
