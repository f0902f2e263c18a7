// The window on a real X server (Xvfb), with a window manager (openbox) and without one: the
// whole window, its frame included, lies on the screen whatever --scale asks, and --fullscreen
// fills the screen either way. The window's place is read from the X server, not from SDL.
// Every wait polls for what it needs, with a deadline only to give up on a broken run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How long a broken run is given before the test gives up on it; a working one is done in a
// second or two, but a machine running the whole suite may be far slower.
constexpr std::chrono::seconds kPatience{120};

struct Geometry {
  bool found = false;
  unsigned long id = 0;                          // the X window's id
  int x = 0, y = 0, w = 0, h = 0;                // the window's own area, on the screen
  int left = 0, right = 0, top = 0, bottom = 0;  // the frame the window manager added
};

std::string capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool haveTools() {
  return std::system(
             "command -v Xvfb >/dev/null && command -v openbox >/dev/null && "
             "command -v xwininfo >/dev/null && command -v xprop >/dev/null && "
             "command -v xdotool >/dev/null") == 0;
}

// The program in a process group of its own, so stopping it stops whatever it started.
pid_t spawn(const std::vector<std::string>& argv, const std::string& display,
            const std::string& logPath, int closeInChild = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (closeInChild >= 0) ::close(closeInChild);
    if (display.empty()) {
      unsetenv("DISPLAY");
    } else {
      setenv("DISPLAY", display.c_str(), 1);
    }
    // The X server and nothing else: never the suite's own setting of no video, nor a fallback
    // of SDL's own should the server refuse it.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FILE* log = std::fopen(logPath.c_str(), "w");
    if (log) {
      dup2(fileno(log), 1);
      dup2(fileno(log), 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

bool exited(pid_t& pid) {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) pid = -1;
  return pid <= 0;
}

// Polls until ready() holds, giving up only at the deadline.
template <class Ready>
bool waitFor(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    usleep(100 * 1000);
  }
  return true;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

struct Screen {
  int width, height;
  const char* scale;  // nullptr: --fullscreen
  bool manager;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.width << "x" << s.height
      << (s.scale ? std::string(" --scale ") + s.scale : " --fullscreen")
      << (s.manager ? " under openbox" : " without a window manager");
}

// What keeps the window from being where it belongs; empty once it is.
std::string fault(const Screen& s, const Geometry& g) {
  if (!g.found) return "no window is shown";
  if (!s.scale) {
    if (g.x != 0 || g.y != 0 || g.w != s.width || g.h != s.height)
      return "the window does not cover the screen";
    return "";
  }
  if (s.manager && g.top <= 0) return "the window manager has given no frame";
  if (g.x - g.left < 0 || g.y - g.top < 0) return "the frame's top left is off the screen";
  if (g.x + g.w + g.right > s.width || g.y + g.h + g.bottom > s.height)
    return "the frame's bottom right is off the screen";
  if (std::abs(double(g.w) / g.h - 1.6) > 0.01) return "the window lost the design's proportions";
  // A scale larger than the screen gives the largest window that fits, within rounding.
  if (std::atof(s.scale) > 1 && g.w + g.left + g.right < s.width - 2 &&
      g.h + g.top + g.bottom < s.height - 2)
    return "the window is smaller than the screen allows";
  // A window smaller than the screen is not the fullscreen one left as it was.
  if (std::atof(s.scale) <= 1 && g.w >= s.width) return "the window still covers the screen";
  return "";
}

class WindowManagerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTools())
      GTEST_SKIP() << "Xvfb, openbox, xdotool or the X utilities are missing "
                      "(tools/install-deps.sh installs them)";
    char pattern[] = "/tmp/tl_wm_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    stop(game_);
    stop(wm_);
    stop(server_);
    if (!dir_.empty()) (void)std::system(("rm -rf '" + dir_ + "'").c_str());
    dir_.clear();
  }

  std::string slurp(const std::string& name) { return capture("cat '" + dir_ + "/" + name + "'"); }

  // An X server of that size on a display it finds free itself: it writes the display's number
  // to the pipe once it takes connections, so parallel runs never share or race for a number.
  void startServer(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Without -noreset the server starts over whenever its last client leaves, as each look of
    // the test's does before the game has connected, and refuses the game while it does.
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    "", dir_ + "/xvfb.log", fds[0]);
    ::close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;  // the server ended without a display
      number.append(c, size_t(n));
    }
    ::close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos)
        << "the X server gave no display; it said: " << slurp("xvfb.log");
    display_ = ":" + number.substr(0, number.find('\n'));
  }

  // Its own settings folder, so the window manager runs with the defaults it ships with.
  void startWindowManager() {
    const std::string home = dir_ + "/home";
    ASSERT_EQ(std::system(("mkdir -p '" + home + "'").c_str()), 0);
    wm_ = spawn(
        {"env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "openbox", "--sm-disable"},
        display_, dir_ + "/wm.log");
    // Ready once it has claimed the screen.
    const bool ready = waitFor([&] {
      return exited(wm_) ||
             capture("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                     .find("window id") != std::string::npos;
    });
    ASSERT_TRUE(ready && !exited(wm_)) << "openbox did not start; it said: " << slurp("wm.log");
  }

  // The game as a player starts it, on its title until the test ends it.
  void startGame(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {TIDELARK_PROGRAM, "--save-dir", dir_ + "/save", "--mute"};
    argv.insert(argv.end(), options.begin(), options.end());
    game_ = spawn(argv, display_, dir_ + "/game.log");
  }

  // The game's window as the X server has it: of the windows named for the game, the one shown.
  Geometry look() {
    Geometry g;
    const std::string x = "DISPLAY=" + display_ + " ";
    const std::string tree = capture(x + "xwininfo -root -tree 2>/dev/null");
    for (size_t at = tree.find("\"Tidelark"); at != std::string::npos;
         at = tree.find("\"Tidelark", at + 1)) {
      const size_t start = tree.rfind("0x", at);
      const std::string id = tree.substr(start, tree.find(' ', start) - start);
      const std::string info = capture(x + "xwininfo -id " + id + " 2>/dev/null");
      if (info.find("IsViewable") == std::string::npos) continue;
      auto field = [&](const std::string& name) {
        const size_t p = info.find(name);
        return p == std::string::npos ? -1 : std::atoi(info.c_str() + p + name.size());
      };
      g.x = field("Absolute upper-left X:");
      g.y = field("Absolute upper-left Y:");
      g.w = field("Width:");
      g.h = field("Height:");
      const std::string extents =
          capture(x + "xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
      const size_t eq = extents.find('=');
      if (eq != std::string::npos)
        std::sscanf(extents.c_str() + eq + 1, " %d, %d, %d, %d", &g.left, &g.right, &g.top,
                    &g.bottom);
      g.id = std::strtoul(id.c_str(), nullptr, 16);
      g.found = g.w > 0 && g.h > 0;
      if (g.found) break;
    }
    return g;
  }

  // Waits until the place is right (or the game has ended); says what is still wrong.
  std::string waitForPlace(const Screen& s, Geometry* g) {
    waitFor([&] {
      *g = look();
      return fault(s, *g).empty() || exited(game_);
    });
    const std::string why = fault(s, *g);
    if (why.empty()) return why;
    return why + ": " + describe(*g) + (exited(game_) ? "; the game ended" : "") +
           "; the game said: " + slurp("game.log") +
           "; the screen holds: " + capture("DISPLAY=" + display_ + " xwininfo -root -tree 2>&1");
  }

  // A key as the player presses it, once the game's window has the keyboard.
  std::string press(const std::string& key, unsigned long window) {
    const std::string x = "DISPLAY=" + display_ + " ";
    const bool focused = waitFor([&] {
      return exited(game_) ||
             std::strtoul(capture(x + "xdotool getwindowfocus 2>/dev/null").c_str(), nullptr, 10) ==
                 window;
    });
    if (!focused || exited(game_)) return "the game's window never had the keyboard";
    if (std::system((x + "xdotool key " + key).c_str()) != 0) return "xdotool could not press";
    return "";
  }

  std::string describe(const Geometry& g) {
    char text[200];
    std::snprintf(text, sizeof text, "window %dx%d at (%d, %d), frame %d, %d, %d, %d", g.w, g.h,
                  g.x, g.y, g.left, g.right, g.top, g.bottom);
    return text;
  }

  std::string dir_, display_;
  pid_t server_ = -1, wm_ = -1, game_ = -1;
};

class WindowOnScreen : public WindowManagerRun, public ::testing::WithParamInterface<Screen> {};

TEST_P(WindowOnScreen, TheWholeWindowAndItsFrameLieOnTheScreen) {
  const Screen& s = GetParam();
  startServer(s.width, s.height);
  if (HasFatalFailure()) return;
  if (s.manager) startWindowManager();
  if (HasFatalFailure()) return;
  if (s.scale) {
    startGame({"--scale", s.scale, "--log-level", "debug"});
  } else {
    startGame({"--fullscreen", "--log-level", "debug"});
  }
  // Waits for the place asserted itself: the window manager and the game may take any time.
  Geometry g;
  EXPECT_EQ(waitForPlace(s, &g), "");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowOnScreen,
    ::testing::Values(Screen{1280, 800, "3", true}, Screen{1920, 1080, "3", true},
                      Screen{1280, 800, "1", true}, Screen{1280, 800, "3", false},
                      Screen{1920, 1080, nullptr, false}, Screen{1920, 1080, nullptr, true}));

}  // namespace

namespace {

// F11 makes the window cover the screen and gives the window back, with a window manager and
// without one, where SDL's own request alone leaves the window at its size.
class FullscreenKey : public WindowManagerRun, public ::testing::WithParamInterface<bool> {};

TEST_P(FullscreenKey, CoversTheScreenAndGivesTheWindowBack) {
  const bool manager = GetParam();
  const Screen windowed{1280, 800, "1", manager}, full{1280, 800, nullptr, manager};
  startServer(windowed.width, windowed.height);
  if (HasFatalFailure()) return;
  if (manager) startWindowManager();
  if (HasFatalFailure()) return;
  startGame({"--scale", windowed.scale, "--log-level", "debug"});
  Geometry g;
  ASSERT_EQ(waitForPlace(windowed, &g), "");
  ASSERT_EQ(press("F11", g.id), "");
  ASSERT_EQ(waitForPlace(full, &g), "") << "after F11";
  ASSERT_EQ(press("F11", g.id), "");
  EXPECT_EQ(waitForPlace(windowed, &g), "") << "after F11 again";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAManager, FullscreenKey, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UnderOpenbox" : "WithoutAWindowManager";
                         });

}  // namespace
