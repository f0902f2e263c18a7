// Feeds arbitrary bytes to the record parser. Beyond not crashing, checks that whatever it
// accepts obeys the format's rules and survives a second trip through serialise and parse.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/core/crc32.h"
#include "engine/core/key_value_store.h"

using tl::engine::KeyValueStore;

namespace {

// The corpus files carry this header.
const std::string kFormat = "tidelark-record";

void check(const std::string& text) {
  std::map<std::string, KeyValueStore::Entry> entries;
  KeyValueStore::ParseReport report;
  const bool ok = KeyValueStore::parseDetailed(text, kFormat, &entries, &report);
  if (!ok) {
    if (!entries.empty() || report.problem.empty()) std::abort();
    return;
  }
  // Every entry needs a line of at least six bytes.
  if (entries.size() > text.size() / 6 || report.badLines < 0 || report.duplicateKeys < 0)
    std::abort();
  for (const auto& [key, entry] : entries) {
    if (!KeyValueStore::isValidKey(key)) std::abort();
    if (entry.kind == KeyValueStore::Entry::Kind::Boolean && entry.value != 0 && entry.value != 1)
      std::abort();
  }
  std::map<std::string, KeyValueStore::Entry> again;
  int bad = -1;
  if (!KeyValueStore::parse(KeyValueStore::serialize(entries, kFormat), kFormat, &again, &bad) ||
      bad != 0 || again != entries)
    std::abort();
}

}  // namespace

// Each input is tried as it is, and as the body of a file with a correct CRC line, so the
// mutations also reach the header and entry parsing behind the checksum.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check(text);
  char crcLine[16];
  std::snprintf(crcLine, sizeof crcLine, "crc %08x\n",
                static_cast<unsigned>(tl::engine::crc32(text.data(), text.size())));
  check(text + crcLine);
  return 0;
}
