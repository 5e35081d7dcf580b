/*
 * Exercises installation on real files in a temporary folder, with keys generated for each test.
 * The fixture lays out an old program in a bin folder and points the options at it, and its helper
 * builds and signs archives outside that folder. Tests then call install_archive or
 * replace_executable and compare the program's contents and the folder's listing. Because the
 * archives live elsewhere, a stray file in bin can only come from the installation.
 */
#include "updater/install.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "updater/test_fixtures.hpp"
#include "updater/updater.hpp"

namespace quillpane::updater {
namespace {

namespace fs = std::filesystem;
using testing::TestKey;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets a fresh fixture, so key, folder and old program are not shared between tests. The
// key is made by a member initializer and is ready when SetUp copies its public half into the
// options.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/quillpane-install-XXXXXX";
    dir_ = mkdtemp(tmpl);
    folder_ = dir_ / "bin";
    fs::create_directory(folder_);
    executable_ = folder_ / "quillpane";
    std::ofstream(executable_) << "old program";
    fs::permissions(executable_, fs::perms::owner_all);
    options_.public_key_text = key_.public_key_text();
    options_.current_version = "1.2.3";
    options_.executable = executable_;
  }
  void TearDown() override {
    // A test may stop while the folder is read-only, and its contents could not be deleted then.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  // An archive outside the install folder, and its Base64 signature.
  std::pair<fs::path, std::string> archive(const std::vector<std::pair<std::string, std::string>>& files,
                                           const TestKey* signer = nullptr) {
    // The path is the same on each call, so a new archive replaces the previous one. Without a
    // signer the fixture's key is used, the one the options expect.
    const fs::path path = dir_ / "update.tar.gz";
    testing::write_tar_gz(path, files);
    return {path, testing::base64((signer ? *signer : key_).sign(read(path)))};
  }

  // Only the executable is left in its folder: no download or half-written file.
  void expect_folder_holds_only_the_executable() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"quillpane"});
  }

  TestKey key_ = TestKey::generate();
  fs::path dir_, folder_, executable_;
  UpdaterOptions options_;
};

TEST_F(Install, PutsTheArchivesProgramInPlace) {
  // Covers two things at once: an unrelated entry ahead of the program is skipped, and the leading
  // "./" does not hide it.
  auto [path, signature] = archive({{"README", "ignored"}, {"./quillpane", "new program"}});
  ASSERT_TRUE(install_archive(options_, path, signature));
  EXPECT_EQ(read(executable_), "new program");
  EXPECT_TRUE((fs::status(executable_).permissions() & fs::perms::owner_exec) != fs::perms::none);
  expect_folder_holds_only_the_executable();
}

// Runs each way an installation can go wrong against the same old program, which works only
// because no case may change it.
TEST_F(Install, LeavesTheOldProgramWholeAfterEveryFailure) {
  const TestKey other = TestKey::generate();
  struct Case {
    const char* name;
    std::function<std::pair<fs::path, std::string>()> make;
    std::string error;
  };
  // The archives are built by functions run inside the loop, not up front. Cases share one archive
  // path, and the last takes away write access to the folder, so building them all first would
  // spoil the earlier ones.
  const Case cases[] = {
      {"tampered archive",
       [&] {
         // Signed before the extra byte is added, so the signature is well formed and by the right
         // key, yet covers different contents.
         auto a = archive({{"quillpane", "new program"}});
         std::ofstream(a.first, std::ios::app) << "x";
         return a;
       },
       "The update's signature does not match the downloaded file"},
      {"signed with another key", [&] { return archive({{"quillpane", "new program"}}, &other); },
       "The update was signed with another key"},
      {"signature not Base64", [&] { return std::pair{archive({{"quillpane", "x"}}).first, std::string("@@")}; },
       "The update's signature is not valid Base64"},
      {"no quillpane inside", [&] { return archive({{"bin/quillpane", "new program"}}); },
       "The update archive holds no quillpane"},
      {"not an archive",
       [&] {
         // The text is properly signed, so the signature passes and the expected error is the
         // archive reader's.
         const fs::path p = dir_ / "plain";
         std::ofstream(p) << "just text";
         return std::pair{p, testing::base64(key_.sign("just text"))};
       },
       "The update archive could not be read"},
      {"install folder not writable",
       [&] {
         auto a = archive({{"quillpane", "new program"}});
         fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
         return a;
       },
       "Cannot write beside the installed program in " + (dir_ / "bin").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error.starts_with("Cannot write") && geteuid() == 0) continue;  // root writes anywhere
    auto [path, signature] = c.make();
    auto installed = install_archive(options_, path, signature);
    // Restored before the assertions, since a failing ASSERT leaves the test at once.
    fs::permissions(folder_, fs::perms::owner_all);
    ASSERT_FALSE(installed);
    // Only the start is compared, because some messages go on with key ids or the system's reason.
    EXPECT_EQ(installed.error().substr(0, c.error.size()), c.error) << installed.error();
    EXPECT_EQ(read(executable_), "old program");
    expect_folder_holds_only_the_executable();
  }
}

// The target lies in a folder that does not exist. Mode change and sync therefore succeed, and the
// rename is the first step to fail.
TEST_F(Install, AFailedRenameKeepsTheOldProgram) {
  auto replacement = FileBeside::create(executable_, ".new");
  ASSERT_TRUE(replacement);
  ASSERT_EQ(::write(replacement->fd(), "new", 3), 3);
  // Copied before the move, which empties the path held by the original object.
  const fs::path written = replacement->path();
  // A folder in the executable's place cannot be renamed over.
  auto status = replace_executable(folder_ / "missing" / "quillpane", std::move(*replacement));
  ASSERT_FALSE(status);
  EXPECT_TRUE(status.error().starts_with("Could not install the update: putting it in place: ")) << status.error();
  // The file went away with the by-value parameter, whose destructor still had its path because
  // keep was not reached.
  EXPECT_FALSE(fs::exists(written));
  EXPECT_EQ(read(executable_), "old program");
}

}  // namespace
}  // namespace quillpane::updater
