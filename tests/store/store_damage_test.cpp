// Loading damaged, truncated, hand-edited and hostile files: never a crash, always a fallback
// (backup, else empty) with one clear log line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::anyLineHas;
using test::boolEntry;
using test::Entries;
using test::intEntry;
using test::joinLines;
using test::writeWholeFile;

// Both values differ between the two sets, so the loaded map alone shows which file it came from.
const Entries kSaved = {{"COIN", intEntry(150)}, {"SFX", boolEntry(true)}};
const Entries kBackedUp = {{"COIN", intEntry(90)}, {"SFX", boolEntry(false)}};

// Makes damaged bytes fit for a failure message: at most the first 60, with control and non-ASCII
// bytes shown as dots.
std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s.substr(0, 60)) out += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
  return out;
}

class DamagedRecord : public ::testing::Test {
 protected:
  std::string save() const { return dir.file("player.rec"); }
  std::string backup() const { return dir.file("player.rec.bak"); }
  // Loads the folder as a fresh process would, returning what it read and what it logged.
  Entries load(std::vector<std::string>* lines) {
    // Drops what earlier loads in the same test logged, so the caller checks this load's lines
    // only.
    logs.take();
    KeyValueStore store{test::recordConfig()};
    store.setDirectory(dir.path());
    *lines = logs.take();
    return store.entries();
  }
  // A damaged save falls back to a good backup, and to empty when there is none.
  void expectFallback(const std::string& what, const std::string& damaged) {
    std::vector<std::string> lines;
    writeWholeFile(save(), damaged);
    writeWholeFile(backup(), test::serialize(kBackedUp));
    EXPECT_EQ(load(&lines), kBackedUp) << what << ": \"" << printable(damaged) << "\"";
    EXPECT_TRUE(anyLineHas(lines, {"record: save file damaged (", "), using backup"}))
        << what << ", log was:\n"
        << joinLines(lines);

    ::unlink(backup().c_str());
    // The log check below wants the damaged save reported a second time, so the first load must
    // not have repaired or removed it.
    EXPECT_EQ(load(&lines), Entries{}) << what << " without backup";
    EXPECT_TRUE(anyLineHas(lines, {"record: save file damaged (", "no backup, starting empty"}))
        << what << " without backup, log was:\n"
        << joinLines(lines);
  }
  test::ScratchDir dir;
  test::LogCapture logs;
  const std::string good = test::serialize(kSaved);
};

// The record is 50 bytes long: 18 of header, 11 and 8 of entries, 13 of checksum line. Length 0 is
// the empty file, 29 ends cleanly after the COIN line, and 49 lacks just the final newline; each
// must count as damage.
TEST_F(DamagedRecord, TruncationAtEveryOffsetFallsBack) {
  for (size_t len = 0; len < good.size(); ++len)
    expectFallback("truncated to " + std::to_string(len), good.substr(0, len));
}

TEST_F(DamagedRecord, AnyFlippedBitFallsBack) {
  for (size_t i = 0; i < good.size(); ++i) {
    // These are masks, not bit positions. 0x01 turns 150 into 151, 0x20 changes the case of a
    // letter (hex digits of the checksum included) and turns '-' into a carriage return, and 0x80
    // leaves ASCII.
    for (unsigned char bit : {0x01, 0x20, 0x80}) {
      std::string flipped = good;
      flipped[i] = static_cast<char>(flipped[i] ^ bit);
      expectFallback("bit " + std::to_string(bit) + " flipped at " + std::to_string(i), flipped);
    }
  }
}

TEST_F(DamagedRecord, HandEditIsTreatedAsDamage) {
  std::string edited = good;
  // The edited line is well formed by itself; what gives it away is the checksum line, still
  // computed for 150. The first "150" is the COIN value, since the checksum comes last.
  edited.replace(edited.find("150"), 3, "99999");
  writeWholeFile(save(), edited);
  writeWholeFile(backup(), test::serialize(kBackedUp));
  std::vector<std::string> lines;
  EXPECT_EQ(load(&lines), kBackedUp);
  EXPECT_TRUE(anyLineHas(lines, {"record: save file damaged (bad checksum), using backup"}))
      << joinLines(lines);
}

TEST_F(DamagedRecord, HostileContentFallsBack) {
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string binary(4096, '\0');
  for (char& c : binary) c = static_cast<char>(rng());
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"nul bytes", std::string(64, '\0')},
      {"random bytes", binary},
      {"plain text", "hello world\n"},
      {"header only", "tidelark-record 1\n"},
      {"huge line without newline", std::string(300000, 'i')},
      {"larger than any record", std::string(KeyValueStore::kMaxFileBytes + 1, '\n')},
      {"only newlines", std::string(5000, '\n')},
  };
  for (const auto& [what, text] : cases) expectFallback(what, text);
}

// An absent save is logged as missing, not damaged, when a backup exists. With neither file
// present the message is the first-launch one tested below.
TEST_F(DamagedRecord, MissingSaveUsesTheBackup) {
  writeWholeFile(backup(), test::serialize(kBackedUp));
  std::vector<std::string> lines;
  EXPECT_EQ(load(&lines), kBackedUp);
  EXPECT_TRUE(anyLineHas(lines, {"record: save file missing, using backup"})) << joinLines(lines);
}

TEST_F(DamagedRecord, BothDamagedStartsEmptyAndSaysBoth) {
  writeWholeFile(save(), "junk\n");
  // Ten bytes are "tidelark-r", with no line end at all, while "junk" has one but no checksum
  // line; both are reported as truncated.
  writeWholeFile(backup(), good.substr(0, 10));
  std::vector<std::string> lines;
  EXPECT_EQ(load(&lines), Entries{});
  // One log line must hold all three fragments, so both causes and the outcome are told together.
  EXPECT_TRUE(anyLineHas(
      lines, {"save file damaged (truncated)", "backup damaged (truncated)", "starting empty"}))
      << joinLines(lines);
}

TEST_F(DamagedRecord, SaveThatIsAFolderFallsBack) {
  // The folder sits at the save's own path, so the name exists but cannot be read as a file.
  ASSERT_EQ(::mkdir(save().c_str(), 0755), 0);
  writeWholeFile(backup(), test::serialize(kBackedUp));
  std::vector<std::string> lines;
  EXPECT_EQ(load(&lines), kBackedUp);
  EXPECT_TRUE(anyLineHas(lines, {"record: save file name is taken by a folder", "using backup"}))
      << joinLines(lines);
}

TEST_F(DamagedRecord, FirstLaunchIsQuietlyEmpty) {
  std::vector<std::string> lines;
  EXPECT_EQ(load(&lines), Entries{});
  EXPECT_TRUE(anyLineHas(lines, {"record: no save file"})) << joinLines(lines);
  EXPECT_FALSE(anyLineHas(lines, {"damaged"})) << joinLines(lines);
}

TEST_F(DamagedRecord, MalformedLinesInAGoodFileAreSkippedWithALogLine) {
  writeWholeFile(save(), test::withCrc(std::string(test::kHeader) +
                                       "i COIN 150\ni COIN2 9999999999\nb SFX 1\nnonsense\n"));
  writeWholeFile(backup(), test::serialize(kBackedUp));
  std::vector<std::string> lines;
  EXPECT_EQ(load(&lines), kSaved) << "the good lines of the save win over the backup";
  EXPECT_TRUE(anyLineHas(lines, {"record: save file has 2 malformed lines (first at line 3)"}))
      << joinLines(lines);
}

}  // namespace
}  // namespace tl::engine
