// tidelark-board: the board server. `make board` starts it on SQLite at 127.0.0.1:8090.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "board/board_http.h"
#include "board/scratch_root.h"
#include "board/server_log.h"

namespace {

// The replayer is built beside the server.
std::string besideProgram(const char* argv0, const std::string& name) {
  // The link names the running program's real path, even when it was started through PATH or a
  // symlink. If it cannot be read, argv[0] stands in; a bare name there has an empty parent path,
  // and the result is then just the name.
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = argv0;
  return (self.parent_path() / name).string();
}

}  // namespace

// Returns 1 when the scratch folder, the store or the port cannot be had, or when listening fails,
// and 0 after an orderly stop.
int main(int argc, char** argv) {
  using namespace tl::board;
  BoardConfig config;
  const char* envDb = std::getenv("TIDELARK_BOARD_DB");
  // A variable set to nothing counts as unset. It is read before the options are parsed, so --db
  // overrides it.
  std::string db = envDb && *envDb ? envDb : "sqlite:tidelark-board.db";
  std::string bindAddress = "127.0.0.1";
  int port = 8090;
  std::string site;
  int connections = 4;
  bool quiet = false;
  config.replayer = besideProgram(argv[0], "tidelark-replay");
  // hardware_concurrency may return 0 when the number of cores is unknown, and with 0 slots the
  // first replay would wait forever.
  config.concurrentReplays = std::max(1, int(std::thread::hardware_concurrency()));
  std::string scratchBase = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) scratchBase = tmp;

  CLI::App app{"tidelark-board: ranks runs of Tidelark that a replay of the game has checked."};
  app.add_option("--db", db,
                 "sqlite:FILE or a postgresql:// URL (default: $TIDELARK_BOARD_DB, else "
                 "sqlite:tidelark-board.db); give a password through PGPASSWORD or ~/.pgpass, "
                 "not in the URL");
  app.add_option("--port", port, "port to listen on; 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  app.add_option("--bind", bindAddress, "address to listen on");
  app.add_option("--site", site, "also serve the game's page from this folder (build/web/site)");
  app.add_option("--replayer", config.replayer, "the replay program (default: beside this one)");
  app.add_option("--replays", config.concurrentReplays, "replays at once (default: one a core)")
      ->check(CLI::Range(1, 256));
  app.add_option("--replay-cpu", config.replay.cpuSeconds, "CPU seconds a replay may use")
      ->check(CLI::Range(1, 3600));
  app.add_option("--replay-wall", config.replay.wallSeconds, "seconds a replay may take")
      ->check(CLI::Range(1, 3600));
  app.add_option("--replay-memory", config.replay.memoryMiB,
                 "MiB of address space a replay may use; 0 for no limit")
      ->check(CLI::Range(0, 1 << 20));
  app.add_option("--max-recording", config.recording.maxBytes, "largest recording, in bytes")
      ->check(CLI::Range(size_t(1024), size_t(64) << 20));
  app.add_option("--max-frames", config.recording.maxFrames, "longest run, in frames")
      ->check(CLI::Range(int64_t(1), int64_t(100000000)));
  app.add_option("--player-rate", config.playerPerMinute, "runs a minute per player")
      ->check(CLI::Range(0.0, 1e6));
  app.add_option("--player-burst", config.playerBurst, "runs a player may send at once")
      ->check(CLI::Range(1.0, 1e6));
  app.add_option("--address-rate", config.addressPerMinute, "runs a minute per address")
      ->check(CLI::Range(0.0, 1e6));
  app.add_option("--address-burst", config.addressBurst, "runs an address may send at once")
      ->check(CLI::Range(1.0, 1e6));
  app.add_option("--db-connections", connections, "PostgreSQL connections")
      ->check(CLI::Range(1, 64));
  app.add_option("--scratch", scratchBase,
                 "where replays get their private folders, in one of the server's own "
                 "(default: $TMPDIR, else /tmp)");
  app.add_flag("--quiet", quiet, "log nothing");
  // On --help or a bad option this macro returns from main, before a folder, a database or a port
  // has been touched.
  CLI11_PARSE(app, argc, argv);
  setServerLogQuiet(quiet);

  // Signals go to one thread that stops the server; every other thread runs with them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A new thread inherits the mask of the one that starts it, so this has to come before any
  // thread is started. One started earlier could receive the SIGTERM, whose default action ends
  // the process without an orderly stop.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed would otherwise end the process; with the signal
  // ignored, the write just returns an error.
  signal(SIGPIPE, SIG_IGN);

  // Before the store: a stale folder of a server killed with -9 goes even if this one fails.
  const ScratchRoot scratch(scratchBase);
  if (scratch.path().empty()) {
    std::cerr << "tidelark-board: cannot make a folder for replays in " << scratchBase << std::endl;
    return 1;
  }
  // BoardService takes its own copy of config below, so a change made after that would not reach
  // it.
  config.scratch = scratch.path();

  std::unique_ptr<BoardStore> store;
  try {
    store = openBoardStore(db, connections);
  } catch (const StoreError& e) {
    std::cerr << "tidelark-board: " << e.what() << std::endl;
    return 1;
  }
  BoardService service(*store, config);
  // JSON escaping lengthens a recording, as a newline is sent as two characters; doubling leaves
  // room for that and 4096 bytes for the other fields. With --max-recording 1024 a body may have
  // 6144 bytes.
  BoardHttp http(service, site, config.recording.maxBytes * 2 + 4096);
  // Binding is apart from serving so that the real port is known for the line printed below; with
  // port 0, bound differs from port.
  const int bound = http.bind(bindAddress, port);
  if (bound < 0) {
    std::cerr << "tidelark-board: cannot listen on " << bindAddress << ":" << port << std::endl;
    return 1;
  }
  // Tests that asked for port 0 read the port from this line.
  std::cout << "tidelark-board: listening on http://" << bindAddress << ":" << bound << "/ ("
            << redactedUrl(db) << ", schema " << store->schemaVersion() << ")" << std::endl;
  // sigwait takes the blocked signal in an ordinary thread, where stop() may sleep while it waits
  // for the server to come up; a signal handler could not do that.
  std::thread stopper([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    http.stop();
  });
  // listen() can also return without a signal, and joining would then wait in sigwait without end.
  stopper.detach();
  const bool ok = http.listen();
  return ok ? 0 : 1;
}
