/*
 * Runs StoreFile on real files and checks both what it reports and what is left on disk. A folder
 * is made before each test and removed after it, and the paths lie inside it. Files are read back
 * through a separate stream, so only bytes already handed to the system count.
 */
#include "store_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gtest/gtest.h"

namespace {

class StoreFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart test processes that run at the same time; tests within one
    // process reuse the name, so TearDown must leave nothing behind.
    dir_ = std::filesystem::temp_directory_path() /
           ("store_file_test." + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
};

TEST_F(StoreFileTest, OpeningEmptiesAnExistingFile) {
  std::filesystem::path path = dir_ / "store.dat";
  // The unnamed stream closes at the end of this statement, so the old content is in the file
  // before StoreFile opens it.
  std::ofstream(path) << "older and longer content";
  StoreFile store(path.string().c_str());
  ASSERT_EQ(store.openFailure(), "");
  EXPECT_EQ(contents(path), "");
  store.lines().write("2\n");
  EXPECT_TRUE(store.close());
  EXPECT_EQ(contents(path), "2\r\n");
}

TEST_F(StoreFileTest, SaysWhyItCannotOpen) {
  std::filesystem::create_directory(dir_ / "store.dat");
  EXPECT_EQ(StoreFile((dir_ / "store.dat").string().c_str()).openFailure(),
            "Is a directory");
  // Opening creates a missing file but not a missing folder on its path.
  EXPECT_EQ(StoreFile((dir_ / "missing" / "store.dat").string().c_str())
                .openFailure(),
            "No such file or directory");
}

TEST_F(StoreFileTest, ASecondOneOfTheSameFileIsRefusedAndLeavesItAlone) {
  std::filesystem::path path = dir_ / "store.dat";
  StoreFile first(path.string().c_str());
  ASSERT_EQ(first.openFailure(), "");
  const std::string_view line[] = {"1"};
  first.lines().writeLine(line);
  StoreFile second(path.string().c_str());
  EXPECT_EQ(second.openFailure(), "in use by another run");
  // The first is still open, so its line must have reached the file without a close, and the
  // refused opening must not have emptied it.
  EXPECT_EQ(contents(path), "1\r\n");
}

TEST_F(StoreFileTest, DestructorFlushesAndCloses) {
  std::filesystem::path path = dir_ / "store.dat";
  {
    StoreFile store(path.string().c_str());
    store.lines().write("kept\n");
  }
  EXPECT_EQ(contents(path), "kept\r\n");
}

// A file whose name no longer leads to anything is not synced: the file
// was removed, or the folder on its path was replaced by a file.
TEST_F(StoreFileTest, AFileThatNoLongerHasItsNameIsReported) {
  struct Case {
    const char* what;
    void (*change)(const std::filesystem::path& folder);
  } cases[] = {
      {"the file removed",
       [](const std::filesystem::path& folder) {
         std::filesystem::remove(folder / "store.dat");
       }},
      {"its folder replaced by a file",
       [](const std::filesystem::path& folder) {
         std::filesystem::rename(folder, folder.string() + ".old");
         std::ofstream(folder) << "a file";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = dir_ / "folder";
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(folder.string() + ".old");
    std::filesystem::create_directory(folder);
    StoreFile store((folder / "store.dat").string().c_str());
    ASSERT_EQ(store.openFailure(), "");
    const std::string_view line[] = {"1"};
    // An unsynced line is needed here: with none, close() would skip the check of the name and
    // succeed.
    store.lines().writeLine(line);
    c.change(folder);
    EXPECT_FALSE(store.close());
    EXPECT_EQ(store.writeFailure(),
              "it was removed or replaced during the run");
  }
}

TEST_F(StoreFileTest, AWriteThatFailsIsReported) {
  std::filesystem::path path = dir_ / "store.dat";
  // This device can be opened but fails every write with ENOSPC. Being no regular file, it is
  // never cut back, so the message has no second part.
  std::filesystem::create_symlink("/dev/full", path);
  StoreFile store(path.string().c_str());
  ASSERT_EQ(store.openFailure(), "");
  const std::string_view line[] = {"1"};
  store.lines().writeLine(line);
  EXPECT_FALSE(store.close());
  EXPECT_EQ(store.writeFailure(), "No space left on device");
}

}  // namespace
