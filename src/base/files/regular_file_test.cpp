/*
 * Checks reading and opening against real files, links, pipes and devices. The main test is a
 * table: a case's function prepares what it needs in a fresh temporary folder and answers the
 * path, then the loop reads that path under a 1024-byte limit, times the read and compares the
 * outcome with the expected kind. Two smaller tests cover the error wording and the state of an
 * opened descriptor.
 */
#include "base/files/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace quillpane::files {
namespace {

namespace fs = std::filesystem;

// A temporary folder that lasts as long as the object and takes its contents along when it goes.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "quillpane-files-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern holds the real folder name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~Folder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string at(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write(const std::string& path, const std::string& content) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // test reads the file.
  std::ofstream(path, std::ios::binary) << content;
}

// A file that claims `size` bytes without using the disk.
void sparse(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  // Extending an empty file this way leaves a hole that reads as zeros and takes no data blocks on
  // file systems with sparse files.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

// The outcomes a case can ask for; the three failures differ in their error text.
enum class Expect { Content, NotRegular, TooLarge, Missing };

struct Case {
  const char* name;
  std::function<std::string(const Folder&)> make;  // answers the path to read
  Expect expect;
};

TEST(RegularFile, ReadsOnlyRegularFilesWithinTheLimitAndNeverBlocks) {
  constexpr std::size_t kLimit = 1024;
  const Case cases[] = {
      {"regular file", [](const Folder& f) { write(f.at("a.txt"), "hello"); return f.at("a.txt"); },
       Expect::Content},
      {"link to a regular file",
       [](const Folder& f) {
         write(f.at("b.txt"), "hello");
         fs::create_symlink(f.at("b.txt"), f.at("link"));
         return f.at("link");
       },
       Expect::Content},
      {"exactly the limit",
       [](const Folder& f) { write(f.at("c.txt"), std::string(kLimit, 'x')); return f.at("c.txt"); },
       Expect::Content},
      {"named pipe without a writer",
       [](const Folder& f) { ::mkfifo(f.at("fifo").c_str(), 0600); return f.at("fifo"); },
       Expect::NotRegular},
      {"link to a named pipe",
       [](const Folder& f) {
         ::mkfifo(f.at("fifo2").c_str(), 0600);
         fs::create_symlink(f.at("fifo2"), f.at("pipe-link"));
         return f.at("pipe-link");
       },
       Expect::NotRegular},
      {"endless device", [](const Folder&) { return std::string("/dev/zero"); }, Expect::NotRegular},
      {"terminal device", [](const Folder&) { return std::string("/dev/tty"); }, Expect::NotRegular},
      {"folder", [](const Folder& f) { fs::create_directory(f.at("dir")); return f.at("dir"); },
       Expect::NotRegular},
      {"one byte over the limit",
       [](const Folder& f) { write(f.at("d.txt"), std::string(kLimit + 1, 'x')); return f.at("d.txt"); },
       Expect::TooLarge},
      {"sparse 2 GiB file",
       [](const Folder& f) { sparse(f.at("big"), off_t{2} << 30); return f.at("big"); }, Expect::TooLarge},
      {"missing file", [](const Folder& f) { return f.at("nothing"); }, Expect::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case keeps names and leftovers of one case away from the next.
    const Folder folder;
    const std::string path = c.make(folder);
    const auto start = std::chrono::steady_clock::now();
    const auto read = read_regular_file(path, kLimit);
    // A steady clock is used because changes of the system time do not affect it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    switch (c.expect) {
      case Expect::Content:
        ASSERT_TRUE(read) << read.error();
        // The cases with content hold either "hello", which is 5 bytes, or exactly the limit.
        EXPECT_TRUE(read->size() == 5 || read->size() == kLimit);
        break;
      case Expect::NotRegular:
        ASSERT_FALSE(read);
        // /dev/tty may be missing for a test run without a terminal.
        if (!read.error().starts_with(path + ":")) {
          // The path in the error is the one asked for, so a link is named itself and not its
          // target.
          EXPECT_EQ(read.error(), "Not a regular file: " + path);
        }
        break;
      case Expect::TooLarge:
        ASSERT_FALSE(read);
        EXPECT_TRUE(is_too_large(read.error())) << read.error();
        EXPECT_TRUE(read.error().starts_with("File is too large: " + path + " (")) << read.error();
        break;
      case Expect::Missing:
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), path + ": No such file or directory");
        break;
    }
  }
}

TEST(RegularFile, TooLargeTextNamesTheSizeAndTheLimit) {
  // 3 << 20 is 3145728 and is printed in bytes, while the limit of 2 << 20 is a whole number of
  // MiB and is shortened.
  EXPECT_EQ(too_large_error("/x", 3 << 20, 2 << 20), "File is too large: /x (3145728 bytes, at most 2 MiB)");
  EXPECT_EQ(too_large_error("/x", 20, 10), "File is too large: /x (20 bytes, at most 10 bytes)");
  EXPECT_FALSE(is_too_large("Not a regular file: /x"));
}

TEST(RegularFile, OpenReportsTheSizeAndADescriptorThatIsClosedOnExec) {
  const Folder folder;
  write(folder.at("f"), "12345");
  auto file = open_regular_file(folder.at("f"));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file->size, 5u);
  // F_GETFD reads the flags of the descriptor itself, where close-on-exec is kept.
  const int flags = ::fcntl(file->fd.get(), F_GETFD);
  EXPECT_TRUE(flags & FD_CLOEXEC);
}

}  // namespace
}  // namespace quillpane::files
