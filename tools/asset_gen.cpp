// Packs the front-end build into a C++ source file: every file of the dist
// folder becomes one brotli stream in a table sorted by key ("/" + path
// relative to the folder), with its decompressed size and, for scripts, the
// Base64 SHA-256 digest that the page's content-security policy lists.
//
//   asset_gen <dist-dir> <output.cpp> [brotli-quality]
//
// The output is rewritten only when its text changes, so an unchanged front
// end does not recompile the table.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultQuality = 11;
constexpr std::size_t kLiteralLineWidth = 200;

struct PackedFile {
  std::string key;
  std::size_t size = 0;
  std::string compressed;
  std::string sha256_base64;  // scripts only
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& bytes, int quality, const std::string& key) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t out_size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    fail("brotli compression failed for " + key);
  }
  out.resize(out_size);
  return out;
}

std::string sha256_base64(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char text[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(text, sizeof text, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return text;
}

bool is_script(const std::string& key) {
  return key.ends_with(".js") || key.ends_with(".mjs");
}

PackedFile pack(const fs::path& root, const fs::path& file, int quality) {
  PackedFile packed;
  packed.key = "/" + file.lexically_relative(root).generic_string();
  const std::string bytes = read_file(file);
  packed.size = bytes.size();
  packed.compressed = compress(bytes, quality, packed.key);
  if (is_script(packed.key)) packed.sha256_base64 = sha256_base64(bytes);
  return packed;
}

// Compresses files in parallel: quality 11 is slow and the largest chunks
// dominate, so one task per file keeps the wall time near the largest file's.
std::vector<PackedFile> pack_all(const fs::path& root, int quality) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // Largest first so the long compressions start early.
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return fs::file_size(a) > fs::file_size(b);
  });

  const std::size_t workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<PackedFile> packed(files.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::future<void>> running;
  for (std::size_t w = 0; w < std::min(workers, files.size()); ++w) {
    running.push_back(std::async(std::launch::async, [&] {
      for (std::size_t i = next++; i < files.size(); i = next++) {
        packed[i] = pack(root, files[i], quality);
      }
    }));
  }
  for (auto& task : running) task.get();

  std::sort(packed.begin(), packed.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.key < b.key; });
  return packed;
}

// A C++ string literal, split over lines. Printable ASCII stays as is and every
// other byte becomes a three-digit octal escape (which, unlike "\x", cannot run
// into a following digit); this compiles much faster than a list of integers.
void write_literal(std::ostream& out, std::string_view bytes) {
  static constexpr char kOctal[] = "01234567";
  std::string line = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\' && c != '?') {
      line += c;
    } else {
      line += '\\';
      line += kOctal[byte >> 6];
      line += kOctal[(byte >> 3) & 7];
      line += kOctal[byte & 7];
    }
    if (line.size() >= kLiteralLineWidth) {
      out << line << "\"";
      line = "\n\"";
    }
  }
  if (line != "\n\"") out << line << "\"";
}

std::string render(const std::vector<PackedFile>& files) {
  std::ostringstream out;
  out << "// Generated by asset_gen from the front-end build; do not edit.\n"
         "#include <span>\n\n"
         "#include \"lib/context/asset_entry.hpp\"\n\n"
         "namespace quillpane::assets::detail {\n";
  if (files.empty()) {
    out << "\nstd::span<const Asset> embedded_entries() { return {}; }\n\n";
  } else {
    out << "namespace {\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      out << "constexpr char kData" << i << "[] =\n";
      write_literal(out, files[i].compressed);
      out << ";\n\n";
    }
    out << "constexpr Asset kEntries[] = {\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      out << "    {";
      write_literal(out, files[i].key);
      out << ", {kData" << i << ", sizeof(kData" << i << ") - 1}, " << files[i].size << "u, \""
          << files[i].sha256_base64 << "\"},\n";
    }
    out << "};\n\n}  // namespace\n\n"
           "std::span<const Asset> embedded_entries() { return kEntries; }\n\n";
  }
  out << "}  // namespace quillpane::assets::detail\n";
  return out.str();
}

void write_if_changed(const fs::path& path, const std::string& text) {
  if (fs::exists(path) && read_file(path) == text) return;
  fs::create_directories(path.parent_path());
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fail("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: asset_gen <dist-dir> <output.cpp> [brotli-quality]\n";
    return 2;
  }
  const fs::path dist = argv[1];
  const fs::path output = argv[2];
  const int quality = argc == 4 ? std::stoi(argv[3]) : kDefaultQuality;
  if (quality < BROTLI_MIN_QUALITY || quality > BROTLI_MAX_QUALITY) fail("quality out of range");
  if (!fs::is_directory(dist)) fail("not a folder: " + dist.string());
  if (sodium_init() < 0) fail("libsodium failed to initialise");

  const auto files = pack_all(dist, quality);
  write_if_changed(output, render(files));

  std::size_t raw = 0;
  std::size_t compressed = 0;
  for (const auto& file : files) {
    raw += file.size;
    compressed += file.compressed.size();
  }
  std::cout << "asset_gen: " << files.size() << " files, " << raw << " bytes, " << compressed
            << " bytes compressed (quality " << quality << ")\n";
  return 0;
} catch (const std::exception& e) {
  std::cerr << "asset_gen: " << e.what() << '\n';
  return 1;
}
