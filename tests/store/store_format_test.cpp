/*
 * Pins the record's text format by turning entries into text and back in memory, without a store
 * or a file on disk. Most inputs are written by hand and closed with withCrc, whose correct
 * checksum lets the parser get as far as the header or line rule under test. Two outcomes are kept
 * apart: a fault in the file as a whole makes parsing fail with a reason and no entries, while a
 * bad line under a valid checksum is skipped and counted. The boundary and malformed tables
 * complement each other, so a change to the grammar usually touches both.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <climits>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::boolEntry;
using test::Entries;
using test::intEntry;
using test::kHeader;
using test::withCrc;

TEST(RecordFormat, IsHeaderEntriesAndAStandardCrcLine) {
  const std::string text = test::serialize({{"COIN", intEntry(150)}, {"SFX", boolEntry(true)}});
  const std::string body = std::string(kHeader) + "i COIN 150\nb SFX 1\n";
  // withCrc relies on the engine's own crc32, so an error in that function could go unnoticed
  // here; the literal checksum below does not depend on it.
  EXPECT_EQ(text, withCrc(body));
  // CRC-32 (IEEE) of the header alone, as any zip tool computes it.
  EXPECT_EQ(test::serialize({}), std::string(kHeader) + "crc 731a2bdc\n");
}

TEST(RecordFormat, ParseReadsBackWhatSerializeWrote) {
  const Entries entries = {{"A", intEntry(INT_MIN)}, {"B", intEntry(INT_MAX)},
                           {"C", boolEntry(false)},  {"D", boolEntry(true)},
                           {"E_9", intEntry(0)},     {"LASTUNLOCKSTAGE", intEntry(96)}};
  Entries out;
  // Starts at -1 so that the 0 expected later proves the parser wrote the count.
  int bad = -1;
  ASSERT_TRUE(test::parse(test::serialize(entries), &out, &bad));
  EXPECT_EQ(out, entries);
  EXPECT_EQ(bad, 0);
}

TEST(RecordFormat, SerializeDropsKeysTheParserWouldRefuse) {
  const std::string text =
      test::serialize({{"GOOD", intEntry(1)}, {"BAD KEY", intEntry(2)}, {"", intEntry(3)}});
  Entries out;
  int bad = -1;
  ASSERT_TRUE(test::parse(text, &out, &bad));
  EXPECT_EQ(out, (Entries{{"GOOD", intEntry(1)}}));
  // Zero bad lines shows that the two refused keys were left out of the text, not written and then
  // skipped on reading.
  EXPECT_EQ(bad, 0);
}

TEST(RecordFormat, BoundaryValuesAreAccepted) {
  struct Case {
    const char* line;
    const char* key;
    KeyValueStore::Entry entry;
  };
  // The longest key allowed; the malformed table below has the same key one character longer, so
  // together they fix the limit exactly.
  const std::string longKey(KeyValueStore::kMaxKeyLength, 'k');
  // Leading zeros and a minus before zero are accepted for integers: "0000000007" reads as 7 and
  // "-0" as 0. Booleans are stricter, and "01" is refused below.
  const Case cases[] = {
      {"i A 2147483647", "A", intEntry(INT_MAX)},
      {"i A -2147483648", "A", intEntry(INT_MIN)},
      {"i A -0", "A", intEntry(0)},
      {"i A 0000000007", "A", intEntry(7)},
      {"b A 0", "A", boolEntry(false)},
      {"i _ 1", "_", intEntry(1)},
  };
  for (const Case& c : cases) {
    Entries out;
    int bad = -1;
    ASSERT_TRUE(test::parse(withCrc(std::string(kHeader) + c.line + "\n"), &out, &bad));
    EXPECT_EQ(out, (Entries{{c.key, c.entry}})) << "line \"" << c.line << "\"";
    EXPECT_EQ(bad, 0) << "line \"" << c.line << "\"";
  }
  Entries out;
  ASSERT_TRUE(test::parse(withCrc(std::string(kHeader) + "i " + longKey + " 1\n"), &out, nullptr));
  EXPECT_EQ(out.count(longKey), 1u);
}

// Inside a file whose CRC holds, one bad line costs only itself.
TEST(RecordFormat, MalformedLinesAreSkippedAndTheRestKept) {
  // The int range ends one short of 2147483648 and -2147483649. The NUL entry needs its explicit
  // length of 11, or the string would stop at the NUL. "i COIN 1\r" is bad here because withCrc
  // covers the carriage return too; in the CRLF test the checksum is made before the carriage
  // returns go in, and those files load.
  const std::string bad[] = {
      "",
      "i COIN",
      "i COIN ",
      "i  COIN 1",
      "i COIN 1 ",
      "i COIN  1",
      "i COIN +1",
      "i COIN 0x10",
      "i COIN 1.5",
      "i COIN 2147483648",
      "i COIN -2147483649",
      "i COIN 99999999999999999999",
      "i COIN -",
      "b SFX 2",
      "b SFX -1",
      "b SFX 01",
      "x COIN 1",
      "I COIN 1",
      "ii COIN 1",
      "i BAD-KEY 1",
      "i caf\xc3\xa9 1",
      "i COIN 1\r",
      "i " + std::string(KeyValueStore::kMaxKeyLength + 1, 'K') + " 1",
      std::string("i NUL\0KEY 1", 11),
      "crc 00000000",
      "tidelark-record 1",
      std::string(200000, 'z'),
  };
  for (const std::string& line : bad) {
    const std::string text = withCrc(std::string(kHeader) + "i KEEP 1\n" + line + "\nb ALSO 1\n");
    Entries out;
    KeyValueStore::ParseReport report;
    ASSERT_TRUE(test::parseDetailed(text, &out, &report))
        << "rejected the whole file for line \"" << line.substr(0, 40) << "\": " << report.problem;
    EXPECT_EQ(out, (Entries{{"KEEP", intEntry(1)}, {"ALSO", boolEntry(true)}}))
        << "line \"" << line.substr(0, 40) << "\"";
    EXPECT_EQ(report.badLines, 1) << "line \"" << line.substr(0, 40) << "\"";
    EXPECT_EQ(report.firstBadLine, 3) << "line \"" << line.substr(0, 40) << "\"";
  }
}

// Integers and booleans share one set of keys: the later line replaces the kind as well as the
// value.
TEST(RecordFormat, LaterDuplicateWins) {
  Entries out;
  ASSERT_TRUE(test::parse(withCrc(std::string(kHeader) + "i A 1\nb A 0\n"), &out, nullptr));
  EXPECT_EQ(out, (Entries{{"A", boolEntry(false)}}));
}

TEST(RecordFormat, WholeFileRejectionsSayWhy) {
  const std::string good = test::serialize({{"COIN", intEntry(150)}});
  struct Case {
    const char* name;
    std::string text;
    const char* problem;
  };
  std::string handEdited = good;
  handEdited.replace(handEdited.find("150"), 3, "999");
  // The header cases carry a correct checksum, since otherwise they would stop at "bad checksum".
  // The seven-digit checksum and the one with a trailing space count as truncated because neither
  // is a proper last line. The oversized text exceeds the limit by 31 bytes, its header and
  // checksum line.
  const Case cases[] = {
      {"empty", "", "empty"},
      {"lone newline", "\n", "truncated"},
      {"no final newline", good.substr(0, good.size() - 1), "truncated"},
      {"no crc line", std::string(kHeader) + "i COIN 150\n", "truncated"},
      {"short crc", std::string(kHeader) + "crc 1234567\n", "truncated"},
      {"crc with trailing space", good.substr(0, good.size() - 1) + " \n", "truncated"},
      {"hand edit", handEdited, "bad checksum"},
      {"crc only", withCrc(""), "unknown format"},
      {"other format", withCrc("other-record 1\ni COIN 1\n"), "unknown format"},
      {"header without version", withCrc("tidelark-record\n"), "unknown format"},
      {"header with junk version", withCrc("tidelark-record x1\n"), "unknown format"},
      {"newer version", withCrc("tidelark-record 2\ni COIN 1\n"), "unsupported version 2"},
      {"too large", withCrc(std::string(kHeader) + std::string(KeyValueStore::kMaxFileBytes, 'z')),
       "too large"},
  };
  for (const Case& c : cases) {
    // Preloaded so that the emptiness check below shows the parser clearing old contents even when
    // it rejects the file.
    Entries out = {{"STALE", intEntry(1)}};
    KeyValueStore::ParseReport report;
    EXPECT_FALSE(test::parseDetailed(c.text, &out, &report)) << c.name;
    EXPECT_EQ(report.problem, c.problem) << c.name;
    EXPECT_TRUE(out.empty()) << c.name << ": a rejected file must yield no entries";
  }
}

TEST(RecordFormat, CrcDigitsHaveOneSpelling) {
  std::string text, upper;
  // Both strings start empty and therefore equal, which gets the loop going. It ends at the first
  // record whose checksum contains a to f; with digits alone, the uppercase copy would be the same
  // text and prove nothing.
  for (int v = 0; text == upper; ++v) {  // find a record whose CRC has a letter in it
    text = test::serialize({{"COIN", intEntry(v)}});
    upper = text;
    // Adding 4 skips "crc " itself, so only the digits change and the marker stays valid.
    for (size_t i = upper.rfind("crc ") + 4; i < upper.size(); ++i)
      upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
  }
  Entries out;
  EXPECT_TRUE(test::parse(text, &out, nullptr));
  EXPECT_FALSE(test::parse(upper, &out, nullptr)) << "uppercase CRC digits: " << upper;
}

std::string toCrlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A record whose line ends an editor or a transfer turned into "\r\n" loads as written; a
// carriage return anywhere else is damage the checksum catches.
TEST(RecordFormat, CrlfLineEndsLoadAndOtherCarriageReturnsDoNot) {
  const Entries entries = {{"COIN", intEntry(150)}, {"SFX", boolEntry(true)}};
  // This checksum is computed over plain line feeds, so the CRLF variants can load only if the
  // parser disregards the added carriage returns when checking it.
  const std::string lf = test::serialize(entries);
  std::string mixed = lf;
  mixed.insert(mixed.find('\n'), "\r");  // only the header line
  // Exactly one carriage return directly before a line feed is forgiven. A second one, or one
  // inside a line, stays in the text and breaks the checksum.
  const struct {
    const char* name;
    std::string text;
    bool loads;
  } cases[] = {
      {"every line CRLF", toCrlf(lf), true},
      {"one line CRLF", mixed, true},
      {"CR without LF", std::string(lf).insert(lf.find("150"), "\r"), false},
      {"CR CR LF", std::string(lf).insert(lf.find('\n'), "\r\r"), false},
  };
  for (const auto& c : cases) {
    Entries out;
    KeyValueStore::ParseReport report;
    EXPECT_EQ(test::parseDetailed(c.text, &out, &report), c.loads) << c.name << report.problem;
    if (c.loads) {
      EXPECT_EQ(out, entries) << c.name;
      EXPECT_EQ(report.badLines, 0) << c.name;
    }
  }
}

TEST(RecordFormat, RepeatedKeysKeepTheLastAndAreCounted) {
  KeyValueStore::ParseReport report;
  Entries out;
  ASSERT_TRUE(test::parseDetailed(
      withCrc(std::string(kHeader) + "i COIN 1\ni SHELL 4\ni COIN 2\ni SHELL 5\ni COIN 3\n"), &out,
      &report));
  EXPECT_EQ(out, (Entries{{"COIN", intEntry(3)}, {"SHELL", intEntry(5)}}));
  EXPECT_EQ(report.duplicateKeys, 3);
  EXPECT_EQ(report.firstDuplicate, "COIN");
}

// Only the file size bounds a record: a record with many keys of its own, the game's among
// them, loads every one.
TEST(RecordFormat, ManyKeysAreAllKept) {
  std::string body = kHeader;
  const size_t count = 10005;
  for (size_t i = 0; i < count; ++i) body += "i K" + std::to_string(i) + " 1\n";
  // The game's key comes after the 10005 others, so a cap on the number of entries would lose it.
  // ZZZ is last both in the file and in key order.
  body += "i COIN 77\ni ZZZ 1\n";
  Entries out;
  int bad = -1;
  ASSERT_TRUE(test::parse(withCrc(body), &out, &bad));
  EXPECT_EQ(out.size(), count + 2);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(out.at("COIN"), intEntry(77));
  EXPECT_EQ(out.at("ZZZ"), intEntry(1));
}

}  // namespace
}  // namespace tl::engine
