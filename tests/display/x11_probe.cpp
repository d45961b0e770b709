// What the lock test does as "another program" on the same X display.
//   x11-probe stored PASSWORD   the password's stored form, as control.ini holds it
//   x11-probe delete WINDOW     sends WINDOW a WM_DELETE_WINDOW request
//   x11-probe top WINDOW        exit 0 when WINDOW is mapped and nothing mapped is above it
//   x11-probe listen NAME       maps a window NAME and prints "keys N" at each key it gets
//   x11-probe cover SECONDS     maps a screen-sized override-redirect window on top; exit 1
//                               as soon as another window stands above it, 0 when it
//                               is still on top after SECONDS
//   x11-probe grab SECONDS      grabs the keyboard, prints "grab ok" or "grab refused",
//                               holds it SECONDS, prints "keys N"; exit 3 when refused
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "password/store.h"

namespace {

Display* Open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11-probe: no X display\n");
    std::exit(2);
  }
  return display;
}

Window ParseWindow(const char* text) {
  char* end = nullptr;
  const unsigned long id = std::strtoul(text, &end, 0);
  if (!end || *end || id == 0) {
    std::fprintf(stderr, "x11-probe: bad window id %s\n", text);
    std::exit(2);
  }
  return static_cast<Window>(id);
}

int Stored(const char* password) {
  char buffer[21] = {};
  std::snprintf(buffer, sizeof buffer, "%s", password);
  PreparePassword(buffer);
  std::printf("%s\n", buffer);
  return 0;
}

int Delete(Window window) {
  Display* display = Open();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

int Top(Window window) {
  Display* display = Open();
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  bool seen = false;
  Window above = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    if (children[i] == window) seen = true;
    else if (seen) above = children[i];
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  if (!seen) {
    std::printf("0x%lx is not a mapped top-level window\n", window);
    return 1;
  }
  if (above) {
    std::printf("0x%lx stands above 0x%lx\n", above, window);
    return 1;
  }
  return 0;
}

int Listen(const char* name) {
  Display* display = Open();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 200,
                                            100, 1, BlackPixel(display, 0),
                                            WhitePixel(display, 0));
  XStoreName(display, window, name);
  XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
  XMapRaised(display, window);
  XFlush(display);
  std::printf("window 0x%lx\n", window);
  std::fflush(stdout);
  int keys = 0;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != KeyPress) continue;
    std::printf("keys %d\n", ++keys);
    std::fflush(stdout);
  }
}

int Cover(int seconds) {
  Display* display = Open();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, 0);
  const Window window = XCreateWindow(
      display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(DisplayWidth(display, 0)),
      static_cast<unsigned>(DisplayHeight(display, 0)), 0, CopyFromParent, InputOutput,
      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool onTop = true;
  while (onTop && std::chrono::steady_clock::now() < end) {
    poll(nullptr, 0, 100);
    onTop = Top(window) == 0;
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return onTop ? 0 : 1;
}

int Grab(int seconds) {
  Display* display = Open();
  const Window root = DefaultRootWindow(display);
  const int result =
      XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  std::printf("grab %s\n", result == GrabSuccess ? "ok" : "refused");
  std::fflush(stdout);
  if (result != GrabSuccess) {
    XCloseDisplay(display);
    return 3;
  }
  int keys = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress) ++keys;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 50);
  }
  XUngrabKeyboard(display, CurrentTime);
  XSync(display, False);
  std::printf("keys %d\n", keys);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc == 3 && command == "stored") return Stored(argv[2]);
  if (argc == 3 && command == "delete") return Delete(ParseWindow(argv[2]));
  if (argc == 3 && command == "top") return Top(ParseWindow(argv[2]));
  if (argc == 3 && command == "listen") return Listen(argv[2]);
  if (argc == 3 && command == "grab") return Grab(std::atoi(argv[2]));
  if (argc == 3 && command == "cover") return Cover(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: x11-probe stored|delete|top|listen|cover|grab ARGUMENT\n");
  return 2;
}
