// Waits until a pixel of one exact colour shows anywhere on the X screen and
// prints the wall-clock time of the first frame that had it, in milliseconds
// since the epoch (comparable with Date.now()). A benchmark paints that colour
// where what it times appears (a prompt's background, say). Exit status 1 when
// the time limit passes first.
//
//   colour_shown --rgb ff00ff [--timeout-ms 30000] [--poll-ms 2] [--step 4]
//
// --step samples every step-th pixel of every step-th row: a block of the
// colour at least that large is always seen, at a fraction of the cost.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

double wall_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Options {
  unsigned long rgb = 0xff00ff;
  double timeout_ms = 30000;
  double poll_ms = 2;
  int step = 4;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--rgb") o.rgb = std::stoul(value, nullptr, 16);
    else if (name == "--timeout-ms") o.timeout_ms = std::stod(value);
    else if (name == "--poll-ms") o.poll_ms = std::stod(value);
    else if (name == "--step") o.step = std::max(1, std::stoi(value));
    else throw std::runtime_error("unknown option " + name);
  }
  return o;
}

// The whole screen through shared memory, released on every path.
class ScreenGrab {
 public:
  explicit ScreenGrab(Display* dpy) : dpy_(dpy) {
    const int screen = DefaultScreen(dpy);
    width_ = DisplayWidth(dpy, screen);
    height_ = DisplayHeight(dpy, screen);
    image_ = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, nullptr, &shm_,
                             width_, height_);
    if (!image_) throw std::runtime_error("XShmCreateImage failed");
    shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
    if (shm_.shmid < 0) throw std::runtime_error("shmget failed");
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    if (!XShmAttach(dpy, &shm_)) throw std::runtime_error("XShmAttach failed");
    XSync(dpy, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
  }
  ~ScreenGrab() {
    XShmDetach(dpy_, &shm_);
    image_->data = nullptr;
    XDestroyImage(image_);
    shmdt(shm_.shmaddr);
  }
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;

  bool shows(unsigned long rgb, int step) {
    if (!XShmGetImage(dpy_, DefaultRootWindow(dpy_), image_, 0, 0, AllPlanes))
      throw std::runtime_error("XShmGetImage failed");
    for (int y = 0; y < height_; y += step)
      for (int x = 0; x < width_; x += step)
        if ((XGetPixel(image_, x, y) & 0xffffff) == rgb) return true;
    return false;
  }

 private:
  Display* dpy_;
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options o = parse(argc, argv);
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) throw std::runtime_error("cannot open the display");
    int result = 1;
    {
      ScreenGrab grab(dpy);
      const double start = wall_ms();
      while (wall_ms() - start < o.timeout_ms) {
        const double frame = wall_ms();
        if (grab.shows(o.rgb, o.step)) {
          std::printf("%.1f\n", frame);
          result = 0;
          break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(o.poll_ms));
      }
    }
    XCloseDisplay(dpy);
    return result;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "colour_shown: %s\n", e.what());
    return 2;
  }
}
