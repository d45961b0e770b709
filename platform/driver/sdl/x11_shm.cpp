#include "platform/driver/sdl/x11_shm.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform::driver::sdl {
namespace {

struct Shm {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  xcb_shm_seg_t segment = 0;
  std::uint8_t depth = 0;
  std::uint8_t completion = 0;  // the event code of ShmCompletion
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
  int width = 0, height = 0;
  bool busy = false;
  bool unsent = false;  // the puts wait in xcb's buffer
  bool broken = false;  // the connection failed or the server refused a put
  SDL_Window* sdlWindow = nullptr;
  // The window and size that MIT-SHM could not serve: not asked again.
  SDL_Window* refusedWindow = nullptr;
  int refusedWidth = 0, refusedHeight = 0;
};

Shm g;

// The connection, the server's memory mapping and our own go; the window stays.
void Release() {
  if (g.connection) {
    if (g.segment) xcb_shm_detach(g.connection, g.segment);
    if (g.gc) xcb_free_gc(g.connection, g.gc);
    xcb_flush(g.connection);
    xcb_disconnect(g.connection);
  }
  if (g.pixels) munmap(g.pixels, g.bytes);
  Shm fresh;
  fresh.refusedWindow = g.refusedWindow;
  fresh.refusedWidth = g.refusedWidth;
  fresh.refusedHeight = g.refusedHeight;
  g = fresh;
}

// Only a server on this machine, reached through a local socket, can map our memory;
// file descriptors travel only over such a socket anyway.
bool LocalSocket(xcb_connection_t* c) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(xcb_get_file_descriptor(c), reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

// The window's depth when its visual holds 0x00RRGGBB in 32-bit little-endian pixels, as
// our buffer does; 0 otherwise.
std::uint8_t OurFormatDepth(xcb_connection_t* c, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  if (!attributes) return 0;
  const xcb_visualid_t visual = attributes->visual;
  std::free(attributes);
  const xcb_setup_t* setup = xcb_get_setup(c);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) return 0;
  for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
    for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
      for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id != visual) continue;
        if (v.data->red_mask != 0xFF0000 || v.data->green_mask != 0xFF00 || v.data->blue_mask != 0xFF) return 0;
        const std::uint8_t depth = d.data->depth;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
          if (f.data->depth == depth) return f.data->bits_per_pixel == 32 ? depth : 0;
        return 0;
      }
  return 0;
}

bool Connect(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  xcb_connection_t* c = xcb_connect(XDisplayString(info.info.x11.display), nullptr);
  g.connection = c;
  if (xcb_connection_has_error(c) || !LocalSocket(c)) return false;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
  if (!extension || !extension->present) return false;
  xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
  const bool fds = version && (version->major_version > 1 || version->minor_version >= 2);
  std::free(version);
  if (!fds) return false;
  g.completion = static_cast<std::uint8_t>(extension->first_event + XCB_SHM_COMPLETION);
  g.window = static_cast<xcb_window_t>(info.info.x11.window);
  g.depth = OurFormatDepth(c, g.window);
  if (g.depth == 0) return false;
  g.gc = xcb_generate_id(c);
  const std::uint32_t noExposures = 0;
  xcb_create_gc(c, g.gc, g.window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
  g.sdlWindow = window;
  return true;
}

// The buffer of width x height, shared with the server through a memory file.
bool MakeBuffer(int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int fd = memfd_create("dozar-screen", MFD_CLOEXEC);
  if (fd < 0) return false;
  // Its pages are made by the first frame that draws in them, not at open: start-up is
  // on the way to the first picture.
  void* pixels = ftruncate(fd, static_cast<off_t>(bytes)) == 0
                     ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  g.pixels = static_cast<std::uint32_t*>(pixels);
  g.bytes = bytes;
  g.width = width;
  g.height = height;
  g.segment = xcb_generate_id(g.connection);
  // The server only reads it. xcb sends the descriptor and closes ours.
  xcb_generic_error_t* error =
      xcb_request_check(g.connection, xcb_shm_attach_fd_checked(g.connection, g.segment, fd, 1));
  if (error) {
    std::free(error);
    g.segment = 0;
    return false;
  }
  return true;
}

void Refuse(SDL_Window* window, int width, int height) {
  Release();
  g.refusedWindow = window;
  g.refusedWidth = width;
  g.refusedHeight = height;
}

std::int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

bool ShmOpen(SDL_Window* window, int width, int height) {
  if (!window || width <= 0 || height <= 0) return false;
  if (g.connection && !g.broken && g.sdlWindow == window && g.width == width && g.height == height) return true;
  if (g.refusedWindow == window && g.refusedWidth == width && g.refusedHeight == height) return false;
  ShmAwait();
  Release();
  if (!Connect(window) || !MakeBuffer(width, height)) {
    Refuse(window, width, height);
    return false;
  }
  return true;
}

void ShmClose() {
  ShmAwait();
  Release();
  g.refusedWindow = nullptr;
}

bool ShmIsOpen() { return g.pixels != nullptr; }
std::uint32_t* ShmPixels() { return g.pixels; }
int ShmStride() { return g.width; }

bool ShmShow(std::span<const Rect> rects) {
  // One request at a time: the last put's completion says the server is done with all.
  ShmAwait();
  if (!g.pixels || g.broken) return false;
  std::size_t left = 0;
  for (const Rect& r : rects) left += r.w > 0 && r.h > 0;
  for (const Rect& r : rects) {
    if (r.w <= 0 || r.h <= 0) continue;
    const bool last = --left == 0;
    xcb_shm_put_image(g.connection, g.window, g.gc, static_cast<std::uint16_t>(g.width),
                      static_cast<std::uint16_t>(g.height), static_cast<std::uint16_t>(r.x),
                      static_cast<std::uint16_t>(r.y), static_cast<std::uint16_t>(r.w),
                      static_cast<std::uint16_t>(r.h), static_cast<std::int16_t>(r.x),
                      static_cast<std::int16_t>(r.y), g.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, g.segment, 0);
    if (last) g.busy = true;
  }
  // Sent at the next wait: the server, woken by the request, would otherwise often take
  // this very processor from us for as long as it reads.
  g.unsent = true;
  return !xcb_connection_has_error(g.connection);
}

bool ShmBusy() { return g.busy; }
bool ShmBroken() { return g.broken; }

bool ShmAwait(int timeoutMs) {
  const std::int64_t until = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
  if (g.unsent) {
    g.unsent = false;
    if (xcb_flush(g.connection) <= 0) g.broken = true;
  }
  while (g.busy) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(g.connection)) {
      const std::uint8_t type = event->response_type & 0x7F;
      std::free(event);
      if (type == g.completion) g.busy = false;
      if (type == 0) g.broken = true;  // the window gone, say
    }
    if (!g.busy) break;
    if (xcb_connection_has_error(g.connection)) {
      g.broken = true;
      g.busy = false;
      break;
    }
    if (g.broken) {
      // A refused put sends no completion: a round trip says every request is done.
      std::free(xcb_get_input_focus_reply(g.connection, xcb_get_input_focus(g.connection), nullptr));
      g.busy = false;
      break;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::int64_t left = until - NowMs();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd p{xcb_get_file_descriptor(g.connection), POLLIN, 0};
    poll(&p, 1, wait);
  }
  return true;
}

}  // namespace platform::driver::sdl
