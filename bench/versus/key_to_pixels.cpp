// Sends real key presses to a window through XTest and watches its pixels on
// the X screen, for comparing terminals on one display. Output is JSON on
// stdout; every wait has a time limit.
//
//   key_to_pixels keys  --window WID [--region X,Y,W,H] [--count 50] [--char x]
//       Types one character at a shell prompt and times press → first change of
//       the typed cell's pixels, then erases it with Ctrl+U. Without a region the
//       cell is found first by typing once and looking where the window changed.
//       The region's idle states (a blinking cursor's on and off) are learned
//       beforehand: only a frame that matches none of them counts as a change.
//   key_to_pixels watch --window WID [--region X,Y,W,H] [--key Return] [--quiet-ms 3000] [--before-ms 1500]
//       Notes the pictures the region shows for before-ms, sends one key, then
//       follows the region until it shows none of those and no new picture has
//       shown for quiet-ms; reports when the final screen first showed: the
//       earliest first appearance among the pictures still showing at the end
//       (so a blinking cursor's second picture is not a later change).
//   key_to_pixels press --window WID --key KEY
//       Sends one key (e.g. "ctrl+u", "Return", "x").
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Wall-clock milliseconds, comparable with `date +%s%N` written by a shell.
double wall_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void sleep_ms(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

Rect intersect(Rect a, Rect b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::string json(Rect r) {
  return "{\"x\":" + std::to_string(r.x) + ",\"y\":" + std::to_string(r.y) + ",\"w\":" + std::to_string(r.w) +
         ",\"h\":" + std::to_string(r.h) + "}";
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// Reads one rectangle of the root window (what the screen shows) again and again.
class Grabber {
 public:
  Grabber(Display* dpy, Rect root_rect) : dpy_(dpy), rect_(root_rect) {
    const int screen = DefaultScreen(dpy);
    Visual* visual = DefaultVisual(dpy, screen);
    const int depth = DefaultDepth(dpy, screen);
    if (XShmQueryExtension(dpy)) {
      image_ = XShmCreateImage(dpy, visual, depth, ZPixmap, nullptr, &shm_, rect_.w, rect_.h);
      if (image_) {
        shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        if (shm_.shmid >= 0 && shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &shm_)) {
          XSync(dpy, False);
          shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
          use_shm_ = true;
        } else {
          if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
          if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
          image_->data = nullptr;
          XDestroyImage(image_);
          image_ = nullptr;
        }
      }
    }
  }
  ~Grabber() {
    if (use_shm_) {
      XShmDetach(dpy_, &shm_);
      XDestroyImage(image_);
      shmdt(shm_.shmaddr);
    }
  }
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  // The rectangle's pixels, row after row, 4 bytes each.
  const std::vector<uint8_t>& grab() {
    const Window root = DefaultRootWindow(dpy_);
    if (use_shm_) {
      if (!XShmGetImage(dpy_, root, image_, rect_.x, rect_.y, AllPlanes)) throw std::runtime_error("XShmGetImage failed");
      copy(image_);
    } else {
      XImage* img = XGetImage(dpy_, root, rect_.x, rect_.y, rect_.w, rect_.h, AllPlanes, ZPixmap);
      if (!img) throw std::runtime_error("XGetImage failed");
      copy(img);
      XDestroyImage(img);
    }
    return pixels_;
  }
  Rect rect() const { return rect_; }
  bool shm() const { return use_shm_; }

 private:
  void copy(XImage* img) {
    const size_t row = static_cast<size_t>(rect_.w) * 4;
    pixels_.resize(row * rect_.h);
    for (int y = 0; y < rect_.h; y++) {
      const char* src = img->data + static_cast<size_t>(y) * img->bytes_per_line;
      if (img->bits_per_pixel == 32) {
        std::memcpy(pixels_.data() + row * y, src, row);
      } else {
        for (int x = 0; x < rect_.w; x++) {
          const uint32_t p = static_cast<uint32_t>(XGetPixel(img, x, y));
          std::memcpy(pixels_.data() + row * y + x * 4, &p, 4);
        }
      }
    }
  }

  Display* dpy_;
  Rect rect_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  bool use_shm_ = false;
  std::vector<uint8_t> pixels_;
};

// Bounding box of the pixels that differ between two frames of the same size.
Rect diff_box(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  const auto* pa = reinterpret_cast<const uint32_t*>(a.data());
  const auto* pb = reinterpret_cast<const uint32_t*>(b.data());
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      if ((pa[y * w + x] & 0xffffff) != (pb[y * w + x] & 0xffffff)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

bool known(const std::vector<std::vector<uint8_t>>& states, const std::vector<uint8_t>& frame) {
  return std::any_of(states.begin(), states.end(), [&](const auto& s) { return s == frame; });
}

void add_state(std::vector<std::vector<uint8_t>>& states, const std::vector<uint8_t>& frame) {
  if (!known(states, frame)) states.push_back(frame);
}

struct Options {
  std::string mode;
  Window window = 0;
  std::optional<Rect> region;  // relative to the window
  int count = 50;
  std::string character = "x";
  std::string key = "Return";
  double learn_ms = 2600;
  double timeout_ms = 3000;
  double quiet_ms = 3000;
  double before_ms = 1500;
  double interval_ms = 10;
  double poll_ms = 0.25;
};

Rect parse_rect(const std::string& text) {
  Rect r;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) throw std::runtime_error("bad region: " + text);
  return r;
}

Options parse(int argc, char** argv) {
  if (argc < 2) throw std::runtime_error("usage: key_to_pixels keys|watch|press --window WID [options]");
  Options o;
  o.mode = argv[1];
  for (int i = 2; i < argc; i++) {
    const std::string name = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value for " + name);
    const std::string value = argv[++i];
    if (name == "--window") o.window = std::stoul(value, nullptr, 0);
    else if (name == "--region") o.region = parse_rect(value);
    else if (name == "--count") o.count = std::stoi(value);
    else if (name == "--char") o.character = value;
    else if (name == "--key") o.key = value;
    else if (name == "--learn-ms") o.learn_ms = std::stod(value);
    else if (name == "--timeout-ms") o.timeout_ms = std::stod(value);
    else if (name == "--quiet-ms") o.quiet_ms = std::stod(value);
    else if (name == "--before-ms") o.before_ms = std::stod(value);
    else if (name == "--interval-ms") o.interval_ms = std::stod(value);
    else if (name == "--poll-ms") o.poll_ms = std::stod(value);
    else throw std::runtime_error("unknown option " + name);
  }
  if (!o.window) throw std::runtime_error("--window is required");
  return o;
}

class Keyboard {
 public:
  explicit Keyboard(Display* dpy) : dpy_(dpy) {}

  // "x", "Return", "ctrl+c": modifiers joined with '+', then one key sym.
  void press(const std::string& spec) {
    std::vector<KeyCode> codes;
    std::stringstream parts(spec);
    std::string part;
    while (std::getline(parts, part, '+')) {
      std::string sym = part;
      if (sym == "ctrl") sym = "Control_L";
      else if (sym == "shift") sym = "Shift_L";
      else if (sym == "alt") sym = "Alt_L";
      const KeySym keysym = XStringToKeysym(sym.c_str());
      if (keysym == NoSymbol) throw std::runtime_error("unknown key " + part);
      const KeyCode code = XKeysymToKeycode(dpy_, keysym);
      if (!code) throw std::runtime_error("no key code for " + part);
      codes.push_back(code);
    }
    for (KeyCode c : codes) XTestFakeKeyEvent(dpy_, c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
    XFlush(dpy_);
  }

 private:
  Display* dpy_;
};

// The window's rectangle in root coordinates.
Rect window_rect(Display* dpy, Window w) {
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(dpy, w, &attrs)) throw std::runtime_error("no such window");
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
  const Rect screen{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
  return intersect({rx, ry, attrs.width, attrs.height}, screen);
}

// Captures for `ms` and returns the distinct frames seen (at most `limit`).
std::vector<std::vector<uint8_t>> learn(Grabber& g, double ms, size_t limit) {
  std::vector<std::vector<uint8_t>> states;
  const auto start = Clock::now();
  while (ms_since(start) < ms) {
    add_state(states, g.grab());
    if (states.size() > limit) throw std::runtime_error("the region never rests: more than " + std::to_string(limit) + " pictures while idle");
    sleep_ms(5);
  }
  return states;
}

// Waits until the frame is one of the idle states; false after the time limit.
bool wait_idle(Grabber& g, const std::vector<std::vector<uint8_t>>& states, double timeout_ms) {
  const auto start = Clock::now();
  while (ms_since(start) < timeout_ms) {
    if (known(states, g.grab())) return true;
    sleep_ms(2);
  }
  return false;
}

// Finds the typed cell: types once and keeps where the window differs from
// every idle state (the intersection drops things that merely blink).
Rect find_cell(Display* dpy, Keyboard& kb, const Options& o, Rect win, std::string& note) {
  Grabber g(dpy, win);
  auto states = learn(g, o.learn_ms, 8);
  kb.press(o.character);
  const auto start = Clock::now();
  std::optional<Rect> box;
  while (ms_since(start) < o.timeout_ms * 3) {
    const auto& frame = g.grab();
    if (!known(states, frame)) {
      sleep_ms(150);  // let the change complete
      const auto after = g.grab();
      for (const auto& s : states) {
        const Rect d = diff_box(s, after, win.w, win.h);
        box = box ? intersect(*box, d) : d;
      }
      break;
    }
    sleep_ms(1);
  }
  kb.press("ctrl+u");
  if (!box || box->empty()) throw std::runtime_error("typing changed nothing on the window");
  wait_idle(g, states, o.timeout_ms);
  note = std::to_string(states.size()) + " idle states in the whole window";
  const int pad = 2;
  return intersect({box->x - pad, box->y - pad, box->w + 2 * pad, box->h + 2 * pad}, {0, 0, win.w, win.h});
}

int run_keys(Display* dpy, const Options& o) {
  Keyboard kb(dpy);
  const Rect win = window_rect(dpy, o.window);
  std::string note = "region given";
  const Rect region = o.region ? *o.region : find_cell(dpy, kb, o, win, note);
  Grabber g(dpy, {win.x + region.x, win.y + region.y, region.w, region.h});
  auto states = learn(g, o.learn_ms, 8);
  std::vector<double> samples;
  int timeouts = 0, unsettled = 0;
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> jitter(20, 180);
  for (int i = 0; i < o.count; i++) {
    if (!wait_idle(g, states, o.timeout_ms)) {
      unsettled++;
      // The region may have found a new resting picture (e.g. the cursor stopped blinking).
      add_state(states, g.grab());
      continue;
    }
    sleep_ms(jitter(rng));  // no lock-step with a blink period
    if (!known(states, g.grab())) {
      i--;
      continue;
    }
    kb.press(o.character);
    const auto pressed = Clock::now();
    bool changed = false;
    while (ms_since(pressed) < o.timeout_ms) {
      if (!known(states, g.grab())) {
        changed = true;
        break;
      }
      sleep_ms(o.poll_ms);
    }
    const double latency = ms_since(pressed);
    if (changed) samples.push_back(latency);
    else timeouts++;
    sleep_ms(100 + jitter(rng));
    kb.press("ctrl+u");
  }
  wait_idle(g, states, o.timeout_ms);
  std::printf("{\"region\":%s,\"calibration\":\"%s\",\"idleStates\":%zu,\"shm\":%s,\"timeouts\":%d,\"unsettled\":%d,\"samples\":[",
              json(region).c_str(), note.c_str(), states.size(), g.shm() ? "true" : "false", timeouts, unsettled);
  for (size_t i = 0; i < samples.size(); i++) std::printf("%s%.3f", i ? "," : "", samples[i]);
  std::printf("]}\n");
  return 0;
}

int run_watch(Display* dpy, const Options& o) {
  Keyboard kb(dpy);
  const Rect win = window_rect(dpy, o.window);
  const Rect region = o.region ? intersect(*o.region, {0, 0, win.w, win.h}) : Rect{0, 0, win.w, win.h};
  Grabber g(dpy, {win.x + region.x, win.y + region.y, region.w, region.h});
  const auto hash = [](const std::vector<uint8_t>& f) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(f.data()), f.size()));
  };
  // Pictures shown before the key (a blinking cursor's, a flood whose
  // screens all look alike) are old: the screen has not reached its end while
  // it still shows one of them.
  std::unordered_set<size_t> old;
  for (const auto start = Clock::now(); ms_since(start) < o.before_ms; sleep_ms(o.interval_ms)) old.insert(hash(g.grab()));
  struct Seen {
    double first, last;
  };
  std::unordered_map<size_t, Seen> seen;
  const double key_wall = wall_ms();
  kb.press(o.key);
  const auto pressed = Clock::now();
  double first_change = -1, last_new = 0;
  bool settled = false;
  while (ms_since(pressed) < o.timeout_ms) {
    const size_t h = hash(g.grab());
    const double t = ms_since(pressed);
    if (!old.count(h)) {
      if (first_change < 0) first_change = t;
      if (auto [it, added] = seen.try_emplace(h, Seen{t, t}); added) last_new = t;
      else it->second.last = t;
      if (t - last_new >= o.quiet_ms) {
        settled = true;
        break;
      }
    }
    sleep_ms(o.interval_ms);
  }
  // The final screen is every new picture still showing in the quiet period
  // (a cursor blinking on and off): it was reached when the first of them appeared.
  double shown = -1;
  size_t final_pictures = 0;
  const double end = ms_since(pressed);
  for (const auto& [h, s] : seen) {
    if (end - s.last > o.quiet_ms * 0.9) continue;
    final_pictures++;
    if (shown < 0 || s.first < shown) shown = s.first;
  }
  std::printf("{\"region\":%s,\"keyAtWallMs\":%.3f,\"firstChangeMs\":%.3f,\"shownMs\":%.3f,\"pictures\":%zu,"
              "\"oldPictures\":%zu,\"finalPictures\":%zu,\"settled\":%s}\n",
              json(region).c_str(), key_wall, first_change, shown, seen.size(), old.size(), final_pictures,
              settled ? "true" : "false");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    std::unique_ptr<Display, DisplayCloser> dpy(XOpenDisplay(nullptr));
    if (!dpy) throw std::runtime_error("cannot open the X display");
    int ev, er, major, minor;
    if (!XTestQueryExtension(dpy.get(), &ev, &er, &major, &minor)) throw std::runtime_error("no XTest extension");
    if (o.mode == "keys") return run_keys(dpy.get(), o);
    if (o.mode == "watch") return run_watch(dpy.get(), o);
    if (o.mode == "press") {
      Keyboard(dpy.get()).press(o.key);
      XSync(dpy.get(), False);
      return 0;
    }
    throw std::runtime_error("unknown mode " + o.mode);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "key_to_pixels: %s\n", e.what());
    return 1;
  }
}
