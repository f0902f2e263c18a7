// The store's file format: parse and serialise.
//
// File format (text, one entry per line, written with '\n' line ends):
//   <formatName> 1
//   b SFX 1
//   i COIN 150
//   crc 0a1b2c3d
// The last line is the CRC-32 of every byte before it, in eight hex digits, taken over the text
// with '\n' line ends. A file that fails as it stands is tried again with every "\r\n" made
// '\n', so a record whose line ends an editor or a transfer changed still loads, while any other
// changed byte is damage. Any file
// that does not end in a complete, matching CRC line is damaged as a whole; inside a file with a
// good CRC a malformed line is skipped and the rest kept; of two lines with one key the last
// counts.
#include <cstdio>

#include "engine/core/crc32.h"
#include "engine/core/decimal.h"
#include "engine/core/key_value_store.h"

namespace tl::engine {

namespace {

constexpr long kFormatVersion = 1;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isKeyChar(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // lowercase only: one spelling per file, so any changed byte is damage
}

// A view of one line of the file, without its '\n'.
struct Line {
  const char* p;
  size_t n;
  bool startsWith(const char* s, size_t len) const {
    return n >= len && std::string::traits_type::compare(p, s, len) == 0;
  }
};

// Optional '-', then 1 to 10 digits, within 32-bit signed range.
bool parseInt32(const char* p, size_t n, int32_t* out) {
  const bool negative = n > 0 && p[0] == '-';
  const size_t sign = negative ? 1 : 0;
  int64_t v = 0;
  if (!parseDigits(p + sign, n - sign, 10, &v)) return false;
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// "<kind> <key> <value>" with single spaces: kind 'i' (integer) or 'b' (boolean, 0 or 1).
bool parseEntry(Line line, std::string* key, KeyValueStore::Entry* entry) {
  if (line.n < 5 || line.p[1] != ' ') return false;
  char kind = line.p[0];
  if (kind != 'i' && kind != 'b') return false;
  size_t keyStart = 2, keyEnd = keyStart;
  while (keyEnd < line.n && isKeyChar(line.p[keyEnd])) ++keyEnd;
  size_t keyLen = keyEnd - keyStart;
  if (keyLen == 0 || keyLen > KeyValueStore::kMaxKeyLength) return false;
  if (keyEnd >= line.n || line.p[keyEnd] != ' ') return false;
  const char* value = line.p + keyEnd + 1;
  size_t valueLen = line.n - keyEnd - 1;
  int32_t v = 0;
  if (!parseInt32(value, valueLen, &v)) return false;
  if (kind == 'b' && (valueLen != 1 || (v != 0 && v != 1))) return false;
  key->assign(line.p + keyStart, keyLen);
  entry->kind =
      kind == 'b' ? KeyValueStore::Entry::Kind::Boolean : KeyValueStore::Entry::Kind::Integer;
  entry->value = v;
  return true;
}

// "<name> <version>"; sets problem when the header is not ours.
bool checkHeader(Line line, const std::string& formatName, std::string* problem) {
  const size_t nameLen = formatName.size();
  if (nameLen == 0 || !line.startsWith(formatName.data(), nameLen) || line.n < nameLen + 2 ||
      line.p[nameLen] != ' ') {
    *problem = "unknown format";
    return false;
  }
  int32_t version = 0;
  if (!parseInt32(line.p + nameLen + 1, line.n - nameLen - 1, &version) || version < 1) {
    *problem = "unknown format";
    return false;
  }
  if (version != kFormatVersion) {
    *problem = "unsupported version " + std::to_string(version);
    return false;
  }
  return true;
}

// "crc " and eight lowercase hex digits.
bool parseCrcLine(Line line, uint32_t* crc) {
  if (line.n != 12 || !line.startsWith("crc ", 4)) return false;
  uint32_t v = 0;
  for (size_t i = 4; i < 12; ++i) {
    int h = hexValue(line.p[i]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(h);
  }
  *crc = v;
  return true;
}

// The text with every "\r\n" made '\n'; a lone '\r' stays (and fails the CRC).
std::string withUnixLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Checks size, final line end, CRC and header; returns the end of the header line, or npos
// with problem set.
size_t checkWhole(const std::string& text, const std::string& formatName, size_t* crcStart,
                  std::string* problem) {
  const size_t size = text.size();
  if (size == 0) {
    *problem = "empty";
    return std::string::npos;
  }
  // Requiring the final '\n' makes every proper prefix of a good file fail here or at the CRC.
  if (text[size - 1] != '\n' || size < 2) {
    *problem = "truncated";
    return std::string::npos;
  }
  size_t start = text.rfind('\n', size - 2);
  start = start == std::string::npos ? 0 : start + 1;
  uint32_t stored = 0;
  if (!parseCrcLine(Line{text.data() + start, size - 1 - start}, &stored)) {
    *problem = "truncated";
    return std::string::npos;
  }
  if (crc32(text.data(), start) != stored) {
    *problem = "bad checksum";
    return std::string::npos;
  }
  if (start == 0) {
    *problem = "unknown format";
    return std::string::npos;
  }
  size_t headerEnd = text.find('\n');  // found: text[start - 1] is '\n'
  if (!checkHeader(Line{text.data(), headerEnd}, formatName, problem)) return std::string::npos;
  *crcStart = start;
  return headerEnd;
}

}  // namespace

bool KeyValueStore::isValidKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  for (char c : key)
    if (!isKeyChar(c)) return false;
  return true;
}

bool KeyValueStore::parseDetailed(const std::string& raw, const std::string& formatName,
                                  Entries* out, ParseReport* report) {
  out->clear();
  *report = ParseReport{};
  if (raw.size() > kMaxFileBytes) {
    report->problem = "too large";
    return false;
  }
  // The bytes as they are first; only when they fail, the same with "\r\n" made '\n'.
  size_t crcStart = 0;
  std::string converted;
  size_t headerEnd = checkWhole(raw, formatName, &crcStart, &report->problem);
  if (headerEnd == std::string::npos && raw.find("\r\n") != std::string::npos) {
    converted = withUnixLineEnds(raw);
    std::string problem;
    headerEnd = checkWhole(converted, formatName, &crcStart, &problem);
    if (headerEnd != std::string::npos) report->problem.clear();
  }
  if (headerEnd == std::string::npos) return false;
  const std::string& text = converted.empty() ? raw : converted;

  std::string key;
  int lineNumber = 1;
  for (size_t pos = headerEnd + 1; pos < crcStart;) {
    size_t end = text.find('\n', pos);  // stops at crcStart - 1 at the latest
    ++lineNumber;
    Entry entry;
    if (parseEntry(Line{text.data() + pos, end - pos}, &key, &entry)) {
      auto [it, added] = out->insert_or_assign(key, entry);
      if (!added && report->duplicateKeys++ == 0) report->firstDuplicate = it->first;
    } else {
      if (report->badLines == 0) report->firstBadLine = lineNumber;
      ++report->badLines;
    }
    pos = end + 1;
  }
  return true;
}

bool KeyValueStore::parse(const std::string& text, const std::string& formatName, Entries* out,
                          int* badLines) {
  ParseReport report;
  bool ok = parseDetailed(text, formatName, out, &report);
  if (badLines) *badLines = report.badLines;
  return ok;
}

std::string KeyValueStore::serialize(const Entries& entries, const std::string& formatName) {
  std::string text = formatName + " " + std::to_string(kFormatVersion) + "\n";
  for (const auto& [key, entry] : entries) {
    if (!isValidKey(key)) continue;  // never write a line the parser would drop
    bool boolean = entry.kind == Entry::Kind::Boolean;
    text += boolean ? "b " : "i ";
    text += key;
    text += ' ';
    text += boolean ? (entry.value ? "1" : "0") : std::to_string(entry.value);
    text += '\n';
  }
  char crcLine[16];
  std::snprintf(crcLine, sizeof crcLine, "crc %08x\n",
                static_cast<unsigned>(crc32(text.data(), text.size())));
  text += crcLine;
  return text;
}

}  // namespace tl::engine
