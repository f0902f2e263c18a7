// The window on a real X server (Xvfb), with a window manager (openbox) and without one: the
// whole window, its frame included, lies on the screen whatever --scale asks, and --fullscreen
// fills the screen either way. The window's place is read from the X server, not from SDL.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Geometry {
  bool found = false;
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
             "command -v xwininfo >/dev/null && command -v xprop >/dev/null") == 0;
}

pid_t spawn(const std::vector<std::string>& argv, const std::string& display,
            const std::string& logPath) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    // The suite's own setting of no video would keep the window off the X server.
    unsetenv("SDL_VIDEODRIVER");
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

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

class WindowManagerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTools()) GTEST_SKIP() << "Xvfb, openbox or the X utilities are missing";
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

  // An X server of that size on a free display: numbers are tried until one starts and answers.
  void startServer(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    for (int attempt = 0; attempt < 20; ++attempt) {
      const int number = 100 + int((unsigned(getpid()) * 37u + unsigned(attempt) * 101u) % 800u);
      display_ = ":" + std::to_string(number);
      server_ = spawn({"Xvfb", display_, "-screen", "0", screen, "-nolisten", "tcp"}, "",
                      dir_ + "/xvfb.log");
      for (int i = 0; i < 200; ++i) {
        if (waitpid(server_, nullptr, WNOHANG) == server_) {
          server_ = -1;  // that number is taken
          break;
        }
        if (std::system(("DISPLAY=" + display_ + " xwininfo -root >/dev/null 2>&1").c_str()) == 0)
          return;
        usleep(50 * 1000);
      }
      stop(server_);
    }
    FAIL() << "no X server would start";
  }

  void startWindowManager() {
    wm_ = spawn({"openbox", "--sm-disable"}, display_, dir_ + "/wm.log");
    // Ready once it has claimed the screen.
    for (int i = 0; i < 200; ++i) {
      if (capture("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
              .find("window id") != std::string::npos)
        return;
      usleep(50 * 1000);
    }
    FAIL() << "openbox did not start";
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
      g.found = g.w > 0 && g.h > 0;
      if (g.found) break;
    }
    return g;
  }

  // Looks until the window shows and holds still for a while, then gives its last place.
  Geometry settled() {
    Geometry last;
    int still = 0;
    for (int i = 0; i < 400 && still < 10; ++i) {
      usleep(50 * 1000);
      const Geometry g = look();
      const bool same = g.found && g.x == last.x && g.y == last.y && g.w == last.w &&
                        g.h == last.h && g.top == last.top && g.left == last.left;
      still = same ? still + 1 : 0;
      last = g;
    }
    return last;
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

class WindowOnScreen : public WindowManagerRun, public ::testing::WithParamInterface<Screen> {};

TEST_P(WindowOnScreen, TheWholeWindowAndItsFrameLieOnTheScreen) {
  const Screen& s = GetParam();
  startServer(s.width, s.height);
  if (s.manager) startWindowManager();
  if (s.scale) {
    startGame({"--scale", s.scale});
  } else {
    startGame({"--fullscreen"});
  }
  const Geometry g = settled();
  ASSERT_TRUE(g.found) << "no window on " << display_
                       << "; the game said: " << capture("cat '" + dir_ + "/game.log'")
                       << "; the screen holds: "
                       << capture("DISPLAY=" + display_ + " xwininfo -root -tree 2>&1");
  if (!s.scale) {
    // Fullscreen: the window is the screen.
    EXPECT_EQ(g.x, 0) << describe(g);
    EXPECT_EQ(g.y, 0) << describe(g);
    EXPECT_EQ(g.w, s.width) << describe(g);
    EXPECT_EQ(g.h, s.height) << describe(g);
    return;
  }
  if (s.manager) {
    EXPECT_GT(g.top, 0) << "the window manager gave no frame: " << describe(g);
  }
  EXPECT_GE(g.x - g.left, 0) << describe(g);
  EXPECT_GE(g.y - g.top, 0) << describe(g);
  EXPECT_LE(g.x + g.w + g.right, s.width) << describe(g);
  EXPECT_LE(g.y + g.h + g.bottom, s.height) << describe(g);
  // The design's proportions, within a pixel of rounding.
  EXPECT_NEAR(double(g.w) / g.h, 1.6, 0.01) << describe(g);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowOnScreen,
    ::testing::Values(Screen{1280, 800, "3", true}, Screen{1920, 1080, "3", true},
                      Screen{1280, 800, "1", true}, Screen{1280, 800, "3", false},
                      Screen{1920, 1080, nullptr, false}, Screen{1920, 1080, nullptr, true}));

}  // namespace
