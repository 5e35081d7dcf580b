/*
 * Saves and copies attachments in temporary folders and checks the resulting names, bytes, error
 * texts and leftovers on disk. Most tests pass a "data" folder that does not exist yet, so the
 * code under test has to create it together with "note-images". The failure tests also check what
 * remains in the folder, since a failed write must leave neither a final file nor a partial one.
 */
#include "storage/note_attachments.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "db/test_support.hpp"

namespace quillpane::storage {
namespace {

namespace fs = std::filesystem;
using db::testing::TempDir;

// Binary mode keeps the bytes as they are, zero bytes and line ends included.
std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(NoteAttachments, SavedBytesGetAFreshV4NameAndTheTypesExtension) {
  TempDir dir;
  const auto data_dir = dir.path() / "data";
  auto first = save_note_image(data_dir, {0, 255, 10, 'x'}, "image/png");
  ASSERT_TRUE(first) << first.error();
  const fs::path path(*first);
  EXPECT_EQ(path.parent_path(), data_dir / "note-images");
  // The fixed "4" is the UUID's version digit, and [89ab] holds its variant bits.
  EXPECT_TRUE(std::regex_match(path.filename().string(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png")))
      << path;
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  EXPECT_EQ(contents(path), std::string("\x00\xff\nx", 4));

  auto second = save_note_image(data_dir, {0, 255, 10, 'x'}, "image/png");
  ASSERT_TRUE(second);
  // The same bytes saved twice give two files; nothing is shared by content.
  EXPECT_NE(*first, *second);

  // Empty data is valid and makes an empty file; the upper-case type is not in the table, hence
  // ".bin".
  auto empty = save_note_image(data_dir, {}, "image/PNG");
  ASSERT_TRUE(empty);
  EXPECT_EQ(fs::path(*empty).extension(), ".bin");
  EXPECT_EQ(fs::file_size(*empty), 0u);
}

TEST(NoteAttachments, CopiesKeepTheSourcesExtensionInLowerCase) {
  TempDir dir;
  // Only the part after the last dot counts, so "archive.tar.gz" gives ".gz". A lone leading dot
  // is no extension, while a trailing dot gives an empty one and the new name ends in ".".
  // Lower-casing covers letters beyond ASCII.
  struct Case {
    const char* name;
    const char* ending;
  } cases[] = {
      {"Photo.JPG", ".jpg"}, {"archive.tar.gz", ".gz"}, {"README", ".bin"},
      {".profile", ".bin"},  {"name.", "."},            {"Grüße.ÄBC", ".äbc"},
  };
  for (const auto& c : cases) {
    const auto source = dir.path() / c.name;
    std::ofstream(source) << "content of " << c.name;
    auto copied = copy_note_image(dir.path() / "data", source.string());
    ASSERT_TRUE(copied) << copied.error();
    const std::string name = fs::path(*copied).filename().string();
    // A UUID takes 36 characters and the ending is counted in bytes: ".äbc" is 5 bytes in UTF-8,
    // so that name has 41.
    EXPECT_EQ(name.size(), 36 + std::string(c.ending).size()) << name;
    EXPECT_EQ(name.substr(36), c.ending) << c.name;
    EXPECT_EQ(contents(*copied), std::string("content of ") + c.name);
  }
}

TEST(NoteAttachments, CopyFailuresSayWhatWentWrong) {
  TempDir dir;
  const auto data_dir = dir.path() / "data";
  const std::string missing = (dir.path() / "nothing here.png").string();
  auto absent = copy_note_image(data_dir, missing);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(), "Source file does not exist: " + missing);
  // The source is checked before the folder is made, so a missing source leaves the data folder
  // untouched.
  EXPECT_FALSE(fs::exists(data_dir / "note-images"));

  // The link itself exists, but the check follows it to a target that does not.
  fs::create_symlink(dir.path() / "gone", dir.path() / "dangling.png");
  EXPECT_EQ(copy_note_image(data_dir, (dir.path() / "dangling.png").string()).error(),
            "Source file does not exist: " + (dir.path() / "dangling.png").string());

  // A folder passes the existence check and fails only when read, by which time "note-images" has
  // been created.
  fs::create_directory(dir.path() / "folder");
  auto folder = copy_note_image(data_dir, (dir.path() / "folder").string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().rfind("Failed to copy file: ", 0), 0u) << folder.error();
  EXPECT_TRUE(fs::is_directory(data_dir / "note-images"));
}

// A write that fails half-way (here: the file size limit) leaves no file at
// all, neither under the final name nor beside it.
TEST(NoteAttachments, AFailedWriteLeavesNoPartialFile) {
  TempDir dir;
  const auto data_dir = dir.path() / "data";
  const std::vector<uint8_t> large(64 * 1024, 'x');
  // The source is written before the limit drops, or it would be cut short itself.
  std::ofstream(dir.path() / "large.png", std::ios::binary).write(reinterpret_cast<const char*>(large.data()),
                                                                   static_cast<std::streamsize>(large.size()));
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Exceeding the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
  // write fail with an error instead.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  // Only the soft limit is lowered, so the old one can be restored without privileges. The data is
  // 65536 bytes, so writing stops after the first 4096.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto saved = save_note_image(data_dir, large, "image/png");
  auto copied = copy_note_image(data_dir, (dir.path() / "large.png").string());
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);

  // Results are checked only after the limit and the signal handler are back, because a failed
  // ASSERT leaves the test at once and would pass both on to later tests.
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Failed to write file: File too large");
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().rfind("Failed to copy file: ", 0), 0u) << copied.error();
  // The partial file's name starts with a dot, and is_empty counts such files too.
  EXPECT_TRUE(fs::is_empty(data_dir / "note-images"));
}

TEST(NoteAttachments, CopiesOnlyRegularFilesWithinTheLimit) {
  TempDir dir;
  const auto data_dir = dir.path() / "data";
  // Nobody writes to this pipe, so an ordinary blocking open for reading would hang here.
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
  std::ofstream(dir.path() / "huge.png") << "";
  // One byte over the limit, 52428801 in all; growing the file this way writes no data.
  fs::resize_file(dir.path() / "huge.png", kMaxAttachmentBytes + 1);
  const std::pair<std::string, std::string> cases[] = {
      {(dir.path() / "pipe.png").string(), "Failed to copy file: Not a regular file: "},
      {"/dev/zero", "Failed to copy file: Not a regular file: "},
      {(dir.path() / "huge.png").string(), "Failed to copy file: File is too large: "},
  };
  for (const auto& [source, error] : cases) {
    auto copied = copy_note_image(data_dir, source);
    ASSERT_FALSE(copied) << source;
    // Finding the text at position 0 means the error starts with it; anything may follow the path.
    EXPECT_EQ(copied.error().rfind(error + source, 0), 0u) << copied.error();
  }
}

TEST(NoteAttachments, APlainFileInPlaceOfTheFolderFailsBoth) {
  TempDir dir;
  // A plain file takes the name the folder needs, so the folder cannot be made.
  std::ofstream(dir.path() / "note-images") << "not a folder";
  std::ofstream(dir.path() / "source.txt") << "x";
  auto saved = save_note_image(dir.path(), {1}, "text/plain");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().rfind("Failed to create note-images dir: ", 0), 0u) << saved.error();
  auto copied = copy_note_image(dir.path(), (dir.path() / "source.txt").string());
  ASSERT_FALSE(copied);
  // Both commands prepare the folder through the same helper, so the texts are equal, without the
  // "Failed to copy file" prefix.
  EXPECT_EQ(copied.error(), saved.error());
}

}  // namespace
}  // namespace quillpane::storage
