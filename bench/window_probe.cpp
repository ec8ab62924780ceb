// Loaded with LD_PRELOAD into a Qt program on X11 (its xcb platform), it reports on standard error, as
// "tellura-probe mapped|painted SECONDS" on CLOCK_MONOTONIC, the moment the program first asks the X server to map a
// window and the moment it first sends the server a window's pixels (a put-image, or a copy from its back buffer).
// window_start.py reads them to compare the program's start with a bare Qt Widgets window's. Linux only.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

int mapped, painted;

void report(const char* what, int* once) {
    if (*once)
        return;
    *once = 1;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(stderr, "tellura-probe %s %ld.%09ld\n", what, static_cast<long>(now.tv_sec), now.tv_nsec);
    // For profiling the start alone (under callgrind, say): TELLURA_PROBE_EXIT_AT=mapped or =painted ends the
    // program at that moment.
    const char* exitAt = getenv("TELLURA_PROBE_EXIT_AT");
    if (exitAt && strcmp(exitAt, what) == 0)
        _exit(0);
}

} // namespace

// The library's own function of that name, which the probe passes the call on to.
#define NEXT(name) (reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name)))

extern "C" {

xcb_void_cookie_t xcb_map_window(xcb_connection_t* c, xcb_window_t window) {
    report("mapped", &mapped);
    return NEXT(xcb_map_window)(c, window);
}

xcb_void_cookie_t xcb_map_window_checked(xcb_connection_t* c, xcb_window_t window) {
    report("mapped", &mapped);
    return NEXT(xcb_map_window_checked)(c, window);
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                uint16_t width, uint16_t height, int16_t x, int16_t y, uint8_t left_pad, uint8_t depth,
                                uint32_t length, const uint8_t* data) {
    if (mapped)
        report("painted", &painted);
    return NEXT(xcb_put_image)(c, format, drawable, gc, width, height, x, y, left_pad, depth, length, data);
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, xcb_drawable_t src, xcb_drawable_t dst, xcb_gcontext_t gc,
                                int16_t src_x, int16_t src_y, int16_t dst_x, int16_t dst_y, uint16_t width,
                                uint16_t height) {
    if (mapped)
        report("painted", &painted);
    return NEXT(xcb_copy_area)(c, src, dst, gc, src_x, src_y, dst_x, dst_y, width, height);
}

// MIT-SHM, which Qt uses on a local server; declared here, so that the shm extension's headers are not needed.
xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t total_width, uint16_t total_height, uint16_t src_x, uint16_t src_y,
                                    uint16_t src_width, uint16_t src_height, int16_t dst_x, int16_t dst_y,
                                    uint8_t depth, uint8_t format, uint8_t send_event, uint32_t shmseg,
                                    uint32_t offset) {
    if (mapped)
        report("painted", &painted);
    return NEXT(xcb_shm_put_image)(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height,
                                   dst_x, dst_y, depth, format, send_event, shmseg, offset);
}

} // extern "C"
