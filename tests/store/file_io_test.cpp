/*
 * Exercises file access against the real file system: writing, renaming, bounded reading,
 * exclusive creation, folders, and the crash-safe replacement built on them. Each file test works
 * in its own scratch folder and compares what the calls report with what is then on disk. The last
 * two tests cover process-wide settings, the active FileIO and the asset root, which must be put
 * back before the test ends because later tests share them.
 */
#include "engine/core/file_io.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::readWholeFile;
using test::ScratchDir;
using test::writeWholeFile;

TEST(PosixFileIO, WritesSyncsRenamesAndRemoves) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  const std::string a = dir.file("a"), b = dir.file("b");
  int fd = io.openForWrite(a);
  ASSERT_GE(fd, 0);
  const std::string text = "hello\n";
  EXPECT_TRUE(io.write(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  EXPECT_TRUE(io.fsync(fd));
  EXPECT_TRUE(io.close(fd));
  EXPECT_TRUE(io.exists(a));
  EXPECT_TRUE(io.rename(a, b));
  EXPECT_FALSE(io.exists(a));
  EXPECT_EQ(readWholeFile(b), text);
  EXPECT_TRUE(io.syncDirectory(dir.path()));
  EXPECT_TRUE(io.remove(b));
  EXPECT_FALSE(io.exists(b));
  EXPECT_TRUE(io.remove(b)) << "removing what is already gone succeeds";
  EXPECT_FALSE(io.rename(a, b)) << "renaming a missing file fails";
  EXPECT_FALSE(io.syncDirectory(dir.file("missing")));
  // A failed open gives a negative descriptor; the parent folder is not created on the way.
  EXPECT_LT(io.openForWrite(dir.file("missing/x")), 0);
}

TEST(PosixFileIO, OpenForWriteTruncates) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  writeWholeFile(dir.file("f"), "a long old content\n");
  int fd = io.openForWrite(dir.file("f"));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(io.write(fd, reinterpret_cast<const uint8_t*>("new"), 3));
  EXPECT_TRUE(io.close(fd));
  EXPECT_EQ(readWholeFile(dir.file("f")), "new");
}

TEST(PosixFileIO, ReadsWholeFilesWithinALimit) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  writeWholeFile(dir.file("f"), std::string(1000, 'x'));
  std::vector<uint8_t> out;
  EXPECT_TRUE(io.readFile(dir.file("f"), &out));
  EXPECT_EQ(out.size(), 1000u);
  EXPECT_TRUE(io.readFileUpTo(dir.file("f"), &out, 1000));
  EXPECT_EQ(out.size(), 1000u);
  EXPECT_FALSE(io.readFileUpTo(dir.file("f"), &out, 999));
  // The 1000 bytes of the earlier read are gone: a refused read empties the buffer, so a caller
  // cannot take old content for new.
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(io.readFile(dir.file("missing"), &out));
  EXPECT_FALSE(io.readFile(dir.path(), &out)) << "a folder is not a readable file";
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does, so
  // a plain open would hang the test.
  EXPECT_FALSE(io.readFile(dir.file("fifo"), &out)) << "a FIFO must be refused, not waited on";
}

// Missing, unreadable and not-a-file are told apart: only a missing file may be written anew.
TEST(PosixFileIO, ReadStatusTellsWhyAFileWasNotRead) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  writeWholeFile(dir.file("f"), "abc");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir.file("d").c_str(), 0755), 0);
  writeWholeFile(dir.file("plain"), "x");
  // The limit is inclusive: three bytes pass with a limit of 3 and are too large for 2. A path
  // below a plain file counts as missing, because nothing can exist there.
  const struct {
    std::string path;
    size_t limit;
    ReadStatus status;
  } cases[] = {
      {dir.file("f"), 3, ReadStatus::Ok},
      {dir.file("f"), 2, ReadStatus::TooLarge},
      {dir.file("missing"), 10, ReadStatus::Missing},
      {dir.file("plain/under"), 10, ReadStatus::Missing},
      {dir.file("d"), 10, ReadStatus::NotAFile},
      {dir.file("fifo"), 10, ReadStatus::NotAFile},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    EXPECT_EQ(io.readFileStatus(c.path, &out, c.limit, nullptr), c.status) << c.path;
    EXPECT_EQ(out.size(), c.status == ReadStatus::Ok ? 3u : 0u) << c.path;
  }
}

TEST(PosixFileIO, CreateExclusiveRefusesAnyExistingName) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  writeWholeFile(dir.file("f"), "keep");
  ASSERT_EQ(::mkdir(dir.file("d").c_str(), 0755), 0);
  // The link points to nothing, so opening through it would create elsewhere. Its own name still
  // counts as taken.
  ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("link").c_str()), 0);
  for (const char* name : {"f", "d", "link"})
    EXPECT_LT(io.createExclusive(dir.file(name)), 0) << name;
  EXPECT_EQ(readWholeFile(dir.file("f")), "keep");
  EXPECT_FALSE(io.exists(dir.file("elsewhere"))) << "a planted link is not followed";
  int fd = io.createExclusive(dir.file("new"));
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(io.close(fd));
}

// A folder left at the old fixed temp name must not block a crash-safe write.
TEST(ReplaceFile, AStaleEntryAtTheTempNameDoesNotBlockIt) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  // A folder cannot be opened for writing or replaced by renaming a file over it, so a write that
  // insisted on this exact name would fail.
  ASSERT_EQ(::mkdir(dir.file("settings.ini.tmp").c_str(), 0755), 0);
  EXPECT_TRUE(replaceFile(io, dir.path(), dir.file("settings.ini"), "a = 1\n"));
  EXPECT_EQ(readWholeFile(dir.file("settings.ini")), "a = 1\n");
  EXPECT_TRUE(replaceFile(io, dir.path(), dir.file("settings.ini"), "a = 2\n"));
  EXPECT_EQ(readWholeFile(dir.file("settings.ini")), "a = 2\n");
  struct stat st;
  EXPECT_EQ(::stat(dir.file("settings.ini.tmp").c_str(), &st), 0) << "the stale folder stays";
  int temps = 0;
  // The dash matters: it counts names such as settings.ini.tmp-1 but not the stale folder, which
  // is meant to stay.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    temps += e.path().filename().string().rfind("settings.ini.tmp-", 0) == 0;
  EXPECT_EQ(temps, 0) << "no temp file left behind";
}

TEST(PosixFileIO, MakeDirectoriesCreatesEveryLevelAndIsRepeatable) {
  ScratchDir dir;
  FileIO& io = systemFileIO();
  const std::string deep = dir.file("a/b/c");
  EXPECT_TRUE(io.makeDirectories(deep));
  EXPECT_TRUE(io.makeDirectories(deep));
  // A trailing slash names the same folder and must not be taken for one more, empty level.
  EXPECT_TRUE(io.makeDirectories(deep + "/"));
  EXPECT_TRUE(io.exists(deep));
  writeWholeFile(dir.file("plain"), "x");
  EXPECT_FALSE(io.makeDirectories(dir.file("plain"))) << "a file in the way is not a folder";
  EXPECT_FALSE(io.makeDirectories(dir.file("plain/sub")));
  EXPECT_FALSE(io.makeDirectories(""));
}

// Does nothing, but has to be installed: without a handler SIGALRM would end the process instead
// of interrupting the write.
void onAlarm(int) {}

// Signals arriving mid-write make write() return early or fail with EINTR; the loop must
// still deliver every byte in order.
TEST(PosixFileIO, WriteSurvivesInterruptsAndShortWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  struct sigaction sa = {}, old = {};
  sa.sa_handler = onAlarm;  // no SA_RESTART: interrupted calls come back to us
  ::sigaction(SIGALRM, &sa, &old);
  // Fires first after 200 microseconds and then every 200, so many signals land during the
  // transfer.
  itimerval timer = {{0, 200}, {0, 200}}, off = {};
  ::setitimer(ITIMER_REAL, &timer, nullptr);

  // 2 MiB is far more than a pipe normally buffers, so the writer has to block and wait for the
  // reader, which is when a signal can cut a write short.
  std::string data(2 << 20, '\0');
  // The bytes run 0, 131, 11 and so on, and repeat only after 251, so a swapped or shifted piece
  // shows up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 131 % 251);
  std::string received;
  std::thread reader([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the writer must take the interrupts
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // Zero means the write end was closed, so the main thread must close fds[1] before it joins;
      // otherwise the reader would wait for ever.
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
    }
  });
  // The result is only stored here, so the timer, the old handler and the thread are dealt with
  // before anything is judged.
  bool ok =
      systemFileIO().write(fds[1], reinterpret_cast<const uint8_t*>(data.data()), data.size());
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &old, nullptr);
  ::close(fds[1]);
  // received belongs to the reader until this returns; only then may it be compared.
  reader.join();
  ::close(fds[0]);
  EXPECT_TRUE(ok);
  EXPECT_EQ(received.size(), data.size());
  // Compared as a bool so that a failure does not print both 2 MiB strings.
  EXPECT_TRUE(received == data) << "bytes arrived out of order or changed";
}

TEST(FileIOSeam, ReplacementIsUsedUntilRestored) {
  test::FailingFileIO failing;
  EXPECT_EQ(&fileIO(), &systemFileIO());
  setFileIO(&failing);
  EXPECT_EQ(&fileIO(), &failing);
  // Null selects the system implementation again. This has to happen before failing goes out of
  // scope, since the seam keeps only its address.
  setFileIO(nullptr);
  EXPECT_EQ(&fileIO(), &systemFileIO());
}

TEST(AssetRoot, JoinsRelativePathsOnly) {
  struct Case {
    const char* root;
    const char* relative;
    const char* expected;
  };
  // An empty root leaves the path alone, a slash is added only when the root lacks one, and an
  // absolute path ignores the root.
  const Case cases[] = {
      {"", "image/fish1.png", "image/fish1.png"},
      {"assets", "image/fish1.png", "assets/image/fish1.png"},
      {"assets/", "sound/bgm_bubble.wav", "assets/sound/bgm_bubble.wav"},
      {"assets", "/abs/x.png", "/abs/x.png"},
  };
  // A copy, because the loop overwrites the root the other tests rely on.
  std::string saved = assetRoot();
  for (const Case& c : cases) {
    setAssetRoot(c.root);
    EXPECT_EQ(assetRoot(), c.root);
    EXPECT_EQ(assetPath(c.relative), c.expected) << "root \"" << c.root << "\"";
  }
  setAssetRoot(saved);
}

}  // namespace
}  // namespace tl::engine
