/*
 * Keeps the player's identity and a queue of recordings on disk, posts the recordings to a board
 * one at a time, and turns its JSON answers into the status a panel reads. The constructor loads
 * identity and queue; submit only queues a run, and tick does the sending. An answer arrives
 * during the transport's poll and either removes the front run or sets the time of the next try.
 * While sending_ is true the front of the queue is the run in flight, so code that shortens the
 * queue must leave it in place until its answer comes.
 */
#include "session/board_client.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::session {

namespace {

using Json = nlohmann::json;

bool validId(const std::string& id) {
  if (id.size() != 32) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Four 32-bit draws, each padded to eight lowercase hex digits, give the 32 characters validId
// asks for; the 33rd byte holds the terminator.
std::string randomId() {
  std::random_device random;
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
  return text;
}

// run-00000042.txt
bool queueNumber(const std::string& name, uint64_t* number) {
  // The length test comes first because substr(12) throws on a name shorter than 12. Prefix 4,
  // digits 8 and suffix 4 make 16, so the loop reads indexes 4 to 11, and "run-00000042.txt" gives
  // 42.
  if (name.size() != 16 || name.rfind("run-", 0) != 0 || name.substr(12) != ".txt") return false;
  uint64_t n = 0;
  for (size_t i = 4; i < 12; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    n = n * 10 + uint64_t(name[i] - '0');
  }
  *number = n;
  return true;
}

}  // namespace

bool BoardClient::validName(const std::string& name) {
  if (name.empty() || name.size() > 16 || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_' || c == '.';
  });
}

// One failure gives 2 seconds, two give 4, eight give 256; the ninth doubles to 512 and is cut to
// 300. The loop stops once the cap is passed, so a long row of failures cannot make the number
// grow without end.
double BoardClient::retryDelay(int failures) {
  double d = kFirstRetry;
  for (int i = 1; i < failures && d < kLastRetry; ++i) d *= 2;
  return std::min(d, kLastRetry);
}

BoardClient::BoardClient(std::string saveDir, BoardTransport* transport)
    : saveDir_(std::move(saveDir)), transport_(transport) {
  loadIdentity();
  loadQueue();
  status_.waiting = queue_.size();
}

void BoardClient::loadIdentity() {
  if (!saveDir_.empty()) {
    std::vector<uint8_t> bytes;
    if (engine::fileIO().readFileUpTo(saveDir_ + "/" + kIdentityFile, &bytes, 4096)) {
      const std::string text(bytes.begin(), bytes.end());
      size_t at = 0;
      while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // A file saved with CRLF line ends would otherwise leave a 33rd character on the id, and
        // validId would reject it. When a key appears twice, the later valid line wins.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("player=", 0) == 0 && validId(line.substr(7))) playerId_ = line.substr(7);
        if (line.rfind("name=", 0) == 0 && validName(line.substr(5))) name_ = line.substr(5);
        at = end + 1;
      }
    }
  }
  // Taken before the gaps are filled: a missing or invalid half is replaced and the file
  // rewritten, while a valid other half is kept. An id starting with 1a2b gives the name "Fish
  // 1a2b", which passes validName.
  const bool fresh = playerId_.empty() || name_.empty();
  if (playerId_.empty()) playerId_ = randomId();
  if (name_.empty()) name_ = "Fish " + playerId_.substr(0, 4);
  if (fresh) saveIdentity();
}

void BoardClient::saveIdentity() {
  if (saveDir_.empty()) return;
  const std::string text = "player=" + playerId_ + "\nname=" + name_ + "\n";
  if (!engine::replaceFile(engine::fileIO(), saveDir_, saveDir_ + "/" + kIdentityFile, text))
    engine::logAt(engine::LogLevel::Warn,
                  "board: cannot write %s; the player id lasts this session", kIdentityFile);
}

// The name is read when a run is sent, not when it is queued, so runs already waiting go out under
// the new name.
bool BoardClient::setName(const std::string& name) {
  if (!validName(name)) return false;
  name_ = name;
  saveIdentity();
  return true;
}

std::string BoardClient::queuePath(const std::string& file) const {
  return saveDir_ + "/" + kQueueFolder + "/" + file;
}

void BoardClient::loadQueue() {
  if (saveDir_.empty()) return;
  std::vector<std::string> names;
  if (!engine::fileIO().listDirectory(saveDir_ + "/" + kQueueFolder, &names)) return;
  std::vector<std::pair<uint64_t, std::string>> runs;
  for (const std::string& n : names) {
    uint64_t number = 0;
    // Files with other names are left alone: neither queued nor deleted.
    if (queueNumber(n, &number)) runs.push_back({number, n});
  }
  // Directory order is not relied on; sorting by number puts the oldest run first. Files 7 and 42
  // load in that order and the next run is numbered 43, so a new file does not overwrite a waiting
  // one.
  std::sort(runs.begin(), runs.end());
  for (const auto& [number, name] : runs) {
    queue_.push_back({name, ""});
    nextNumber_ = std::max(nextNumber_, number + 1);
  }
  while (queue_.size() > kMaxWaiting) dropFront();
}

void BoardClient::dropFront() {
  if (queue_.empty()) return;
  // A run held in memory has no file to remove.
  if (!queue_.front().file.empty()) engine::fileIO().remove(queuePath(queue_.front().file));
  queue_.erase(queue_.begin());
  status_.waiting = queue_.size();
}

void BoardClient::submit(const std::string& recording) {
  // A newer best outranks the oldest waiting one, so that one goes when the queue is full.
  while (queue_.size() >= kMaxWaiting && !(sending_ && queue_.size() == 1)) {
    if (sending_) {
      queue_.erase(queue_.begin() + 1);  // the one on its way stays until it is answered
    } else {
      dropFront();
    }
  }
  Waiting w;
  if (!saveDir_.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "run-%08llu.txt",
                  static_cast<unsigned long long>(nextNumber_ % 100000000));
    const std::string folder = saveDir_ + "/" + kQueueFolder;
    // With the file written, just its name stays in memory and sendNext reads the recording back.
    // The number advances on success alone, so a failed write leaves no gap.
    if (engine::replaceFile(engine::fileIO(), folder, folder + "/" + name, recording)) {
      w.file = name;
      ++nextNumber_;
    } else {
      engine::logAt(engine::LogLevel::Warn,
                    "board: cannot keep the run in %s; it waits in memory for this session",
                    kQueueFolder);
    }
  }
  if (w.file.empty()) w.recording = recording;
  queue_.push_back(std::move(w));
  status_.waiting = queue_.size();
}

void BoardClient::refresh() {
  if (!transport_) return;
  // The id can go into the query unescaped because loadIdentity accepts or makes nothing but
  // lowercase hex.
  transport_->request("GET", "/api/board?limit=10&around=" + playerId_, "",
                      [this](const BoardTransport::Response& r) {
                        if (r.status == 0) {
                          // The last known list and place stay as they were; just the online flag
                          // changes.
                          status_.online = false;
                          return;
                        }
                        status_.online = true;
                        // With exceptions off, a malformed body parses to a discarded value, which
                        // fails the is_object test below instead of throwing.
                        const Json j = Json::parse(r.body, nullptr, false);
                        if (r.status != 200 || !j.is_object()) return;
                        const Json& me = j.contains("me") ? j["me"] : Json();
                        const std::string myTag = me.is_object() ? me.value("player", "") : "";
                        status_.players = j.value("players", int64_t(0));
                        status_.place = me.is_object() ? me.value("rank", int64_t(0)) : 0;
                        status_.best = me.is_object() ? me.value("score", int64_t(0)) : 0;
                        status_.top.clear();
                        if (j.contains("top") && j["top"].is_array()) {
                          for (const Json& e : j["top"]) {
                            if (!e.is_object()) continue;
                            BoardLine line;
                            line.rank = e.value("rank", int64_t(0));
                            line.name = e.value("name", "");
                            line.score = e.value("score", int64_t(0));
                            // Without the empty check, an entry with no player field would match a
                            // missing tag and be marked as the player's own.
                            line.mine = !myTag.empty() && e.value("player", "") == myTag;
                            status_.top.push_back(line);
                          }
                        }
                      });
}

void BoardClient::tick(double now) {
  now_ = now;
  if (!transport_) return;
  // Polling comes before the send check, so an answer delivered now can free the queue for the
  // next run in this same tick. now_ is set earlier still, because the callback reads it to time a
  // retry.
  transport_->poll();
  if (!sending_ && !queue_.empty() && now >= retryAt_) sendNext(now);
}

void BoardClient::sendNext(double now) {
  const Waiting& w = queue_.front();
  std::string recording = w.recording;
  if (!w.file.empty()) {
    std::vector<uint8_t> bytes;
    if (!engine::fileIO().readFileUpTo(queuePath(w.file), &bytes, 64u << 20)) {
      engine::logAt(engine::LogLevel::Warn, "board: cannot read the waiting run %s; dropping it",
                    w.file.c_str());
      // w refers into the queue and dangles after this call, so the warning above must come first
      // and the method must return.
      dropFront();
      return;
    }
    recording.assign(bytes.begin(), bytes.end());
  }
  // The recording is raw file bytes; with the default handler dump would throw on invalid UTF-8,
  // while replace substitutes the bad bytes.
  const std::string body =
      Json{{"player", playerId_}, {"name", name_}, {"recording", recording}}.dump(
          -1, ' ', false, Json::error_handler_t::replace);
  sending_ = true;
  (void)now;
  // The callback holds this and reads now_ when it runs, so a retry is counted from the tick that
  // delivers the answer, not from the one that sent the run.
  transport_->request("POST", "/api/runs", body,
                      [this](const BoardTransport::Response& r) { answered(r, now_); });
}

void BoardClient::answered(const BoardTransport::Response& r, double now) {
  sending_ = false;
  if (r.status == 200 || r.status == 201) {
    const Json j = Json::parse(r.body, nullptr, false);
    status_.online = true;
    if (j.is_object()) {
      status_.place = j.value("rank", status_.place);
      status_.best = std::max(status_.best, j.value("score", int64_t(0)));
      engine::log("board: run accepted with score %lld, place %lld",
                  static_cast<long long>(j.value("score", int64_t(0))),
                  static_cast<long long>(status_.place));
    }
    failures_ = 0;
    retryAt_ = 0;
    // Removes the run just answered, which submit kept at the front, before refresh asks for the
    // standings that now include it.
    dropFront();
    refresh();
    return;
  }
  // A 4xx is final, since sending the same run again would get the same answer. 408 (timeout) and
  // 429 (too many requests) are passing conditions, so they fall through to the retry with 0 and
  // the 5xx codes.
  if (r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429) {
    const Json j = Json::parse(r.body, nullptr, false);
    status_.online = true;
    status_.lastRefusal = j.is_object() ? j.value("reason", "refused") : "refused";
    engine::logAt(engine::LogLevel::Warn, "board: run refused (%d): %s", r.status,
                  status_.lastRefusal.c_str());
    failures_ = 0;
    dropFront();
    return;
  }
  // A 503 still means something answered, so it counts as online even though the run stays queued.
  status_.online = r.status != 0;
  failed(now);
}

void BoardClient::failed(double now) {
  ++failures_;
  retryAt_ = now + retryDelay(failures_);
}

}  // namespace tl::session
