/*
 * Turns the raw text of a request into a status and a JSON body, reading and writing through the
 * store it was given. A submission passes a row of gates before the costly step: the address
 * limit, the shape of the body, the recording check, the search for an earlier copy and the player
 * limit; only then is it replayed. The score that is stored comes from the replay, not from the
 * request. The reading methods check their text first and then query the store. A StoreError is
 * not caught here, so the caller has to answer for it.
 */
#include "board/board_service.h"

#include <chrono>
#include <ctime>

#include "board/player_identity.h"
#include "board/server_log.h"

namespace tl::board {

namespace {

using Json = nlohmann::json;

// The default clock of the limiters. It counts from an arbitrary point and does not jump when the
// system time is set, so its values are good for differences, not for dates.
double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool readCount(const std::string& text, int64_t max, int64_t* out) {
  // INT64_MAX has nineteen digits, so at most eighteen keep std::stoll from throwing on overflow.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *out = std::stoll(text);
  // *out is already written when the value turns out to be above max, so it may be used only after
  // a true result: with max 100, "250" leaves 250 in *out and returns false.
  return *out <= max;
}

// Only a 32-hex id or a 16-hex tag names a player.
bool isPlayerKey(const std::string& s) {
  if (s.size() != 32 && s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Json entryJson(const BoardEntry& e) {
  return {
      {"rank", e.rank}, {"player", e.tag}, {"name", e.name}, {"score", e.score}, {"run", e.run}};
}

// The run's final record as the replay confirmed it: the achievements it had reached.
std::map<std::string, int64_t> achievementsOf(const std::map<std::string, std::string>& finals) {
  std::map<std::string, int64_t> out;
  const std::string prefix = "record.ACHIEVEMENT";
  for (const auto& [path, value] : finals) {
    if (path.rfind(prefix, 0) != 0) continue;
    // Cuts off the 7 characters of "record." and keeps the rest, so
    // "record.ACHIEVEMENT300HIGHSCORE" with the value "true" becomes ACHIEVEMENT300HIGHSCORE -> 1.
    // A value that is neither a boolean nor a count up to 1000000000 is left out.
    const std::string key = path.substr(7);
    if (value == "true")
      out[key] = 1;
    else if (value == "false")
      out[key] = 0;
    else if (int64_t n = 0; readCount(value, 1000000000, &n))
      out[key] = n;
  }
  return out;
}

}  // namespace

Answer errorAnswer(int status, const std::string& code, const std::string& reason) {
  Answer a;
  a.status = status;
  a.body = {{"error", code}, {"reason", reason}};
  return a;
}

// The limiters and the replayer are built from config_, as the parameter has been moved from by
// then; config_ must therefore stay declared before them in the class.
BoardService::BoardService(BoardStore& store, BoardConfig config, std::function<double()> clock)
    : store_(store),
      config_(std::move(config)),
      clock_(clock ? std::move(clock) : steadySeconds),
      players_(config_.playerPerMinute, config_.playerBurst),
      addresses_(config_.addressPerMinute, config_.addressBurst),
      replayer_(config_.replayer, config_.scratch, config_.replay) {}

// Blocks the calling thread until a replay slot is free. The mutex guards only the count and is
// released during the replay, or replays would run one at a time.
ReplayVerdict BoardService::replayInTurn(const std::string& recording) {
  {
    std::unique_lock<std::mutex> lock(turnMutex_);
    // The condition is tested again after each wakeup, so a spurious one does no harm.
    // concurrentReplays must be at least 1, or this wait never ends.
    turnFree_.wait(lock, [&] { return replaysRunning_ < config_.concurrentReplays; });
    ++replaysRunning_;
  }
  ReplayVerdict v = replayer_.replay(recording);
  {
    std::lock_guard<std::mutex> lock(turnMutex_);
    --replaysRunning_;
  }
  // One slot came free, so waking one waiter is enough.
  turnFree_.notify_one();
  return v;
}

Answer BoardService::submit(const std::string& body, const std::string& address) {
  double wait = 0;
  // The address pays before the body is parsed, so malformed requests use up its allowance too.
  if (!addresses_.take(address, clock_(), &wait)) {
    Answer a = errorAnswer(429, "rate-limited", "too many runs from this address; try later");
    a.retryAfter = wait;
    return a;
  }
  // The false turns exceptions off: text that is not JSON gives a discarded value, which is no
  // object and gets the 400 below.
  const Json request = Json::parse(body, nullptr, false);
  if (!request.is_object()) return errorAnswer(400, "malformed", "the body is not a JSON object");
  // A missing field and one that is not a string both read as empty, and the checks below refuse
  // an empty value for each of the three.
  const auto field = [&](const char* name) -> std::string {
    auto it = request.find(name);
    return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const std::string playerId = field("player"), name = field("name"),
                    recording = field("recording");
  if (!isValidPlayerId(playerId))
    return errorAnswer(400, "malformed", "player must be 32 lowercase hex digits");
  if (!isValidDisplayName(name))
    return errorAnswer(400, "malformed",
                       "name must be 1 to 16 letters, digits, spaces, '-', '_' or '.', with no "
                       "space at either end");
  if (recording.empty()) return errorAnswer(400, "malformed", "recording is missing");

  // Besides the verdict, the check yields the finalValues from which the achievements are taken
  // once the replay has accepted the run.
  const RecordingCheck check = checkRecording(recording, config_.recording);
  switch (check.verdict) {
    case RecordingCheck::Verdict::Ok:
      break;
    case RecordingCheck::Verdict::TooLarge:
      return errorAnswer(413, "too-large", check.reason);
    case RecordingCheck::Verdict::Malformed:
      return errorAnswer(400, "malformed", check.reason);
    case RecordingCheck::Verdict::Refused:
      return errorAnswer(422, "refused", check.reason);
  }

  const std::string digest = sha256Hex(recording);
  // A run sent again (its answer was lost) gets the answer it had, without a second replay.
  if (auto stored = store_.findRun(playerId, digest)) {
    Answer a;
    a.body = {{"id", stored->id}, {"score", stored->score}, {"rank", stored->rank}};
    return a;
  }
  // Taken after the search above, so a run sent again costs the player nothing. A run that the
  // replay then refuses has still used its token.
  if (!players_.take(playerId, clock_(), &wait)) {
    Answer a = errorAnswer(429, "rate-limited", "too many runs from this player; try later");
    a.retryAfter = wait;
    return a;
  }

  const ReplayVerdict verdict = replayInTurn(recording);
  if (verdict.kind == ReplayVerdict::Kind::Refused)
    return errorAnswer(422, "refused", verdict.reason);
  // Refused is a judgement on the recording, Failed a trouble of the replay itself: the sender is
  // told to try later, and the reason goes only to the log.
  if (verdict.kind == ReplayVerdict::Kind::Failed) {
    serverLog("replay failed: %s", verdict.reason.c_str());
    return errorAnswer(503, "replay-unavailable", "the run could not be replayed; try later");
  }

  NewRun run;
  run.player = playerId;
  run.name = name;
  run.digest = digest;
  run.version = verdict.version;
  run.recording = recording;
  run.score = verdict.score;
  run.frames = verdict.frames;
  run.achievements = achievementsOf(check.finalValues);
  run.createdAt = int64_t(std::time(nullptr));
  // Two copies sent at the same moment can both get past findRun. addRun then reports the later
  // one as a duplicate, which is answered with 200 instead of 201.
  const AddedRun added = store_.addRun(run);
  serverLog("run %lld by %s scores %lld, rank %lld%s", static_cast<long long>(added.id),
            playerTag(playerId).c_str(), static_cast<long long>(added.score),
            static_cast<long long>(added.rank), added.duplicate ? " (sent before)" : "");
  Answer a;
  a.status = added.duplicate ? 200 : 201;
  a.body = {{"id", added.id}, {"score", added.score}, {"rank", added.rank}};
  return a;
}

Answer BoardService::board(const std::string& limitText, const std::string& around) {
  int64_t limit = 10;
  // An empty text keeps the 10. "0" passes readCount, which knows no lower bound, and is caught by
  // the last test.
  if (!limitText.empty() && (!readCount(limitText, config_.boardLimitMax, &limit) || limit < 1))
    return errorAnswer(400, "malformed",
                       "limit must be 1 to " + std::to_string(config_.boardLimitMax));
  if (!around.empty() && !isPlayerKey(around))
    return errorAnswer(400, "malformed", "around must be a player id or tag");
  Answer a;
  a.body = {{"players", store_.playerCount()}, {"top", Json::array()}};
  for (const BoardEntry& e : store_.top(int(limit))) a.body["top"].push_back(entryJson(e));
  if (!around.empty()) {
    a.body["around"] = Json::array();
    // Stays null when the player has no run, so the key is present whenever around was asked for.
    a.body["me"] = nullptr;
    // Entries carry tags, not ids, so a 32-digit id is turned into its tag before the comparison;
    // a 16-digit key is a tag already.
    const std::string tag = around.size() == 32 ? playerTag(around) : around;
    for (const BoardEntry& e : store_.around(around, config_.aroundEach)) {
      a.body["around"].push_back(entryJson(e));
      if (e.tag == tag) a.body["me"] = entryJson(e);
    }
  }
  return a;
}

Answer BoardService::player(const std::string& idOrTag) {
  if (!isPlayerKey(idOrTag)) return errorAnswer(400, "malformed", "not a player id or tag");
  const auto p = store_.player(idOrTag);
  if (!p) return errorAnswer(404, "not-found", "no run of this player is on the board");
  Answer a;
  a.body = {{"player", p->tag},
            {"name", p->name},
            {"best", p->best},
            {"run", p->bestRun},
            {"rank", p->rank},
            {"runs", p->runs},
            {"achievements", Json::object()}};
  for (const auto& [k, v] : p->achievements) a.body["achievements"][k] = v;
  return a;
}

Answer BoardService::run(const std::string& idText, std::string* recording) {
  int64_t id = 0;
  // The bound is 922337203685477580, so an id of eighteen nines is answered as malformed and not
  // looked up.
  if (!readCount(idText, INT64_MAX / 10, &id)) return errorAnswer(400, "malformed", "not a run id");
  const auto r = store_.run(id);
  if (!r) return errorAnswer(404, "not-found", "no such run");
  *recording = r->recording;
  Answer a;
  a.body = {{"id", r->id},
            {"player", r->tag},
            {"score", r->score},
            {"frames", r->frames},
            {"version", r->version}};
  return a;
}

}  // namespace tl::board
