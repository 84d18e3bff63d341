/* A pointer for a compositor without input devices (sway headless): a
 * Wayland client that makes a virtual pointer (the wlroots virtual-pointer
 * protocol, version 1) and moves and presses it as told on standard input,
 * one command a line:
 *   move X Y     to (X, Y) on an output of WIDTH x HEIGHT (the arguments)
 *   click        left button pressed and released
 * It prints "READY" once the pointer exists and "OK" after each command,
 * once the compositor has had it. It ends at the end of its input.
 *
 *   kirela_virtualpointer WIDTH HEIGHT     (WAYLAND_DISPLAY names the socket)
 *
 * The protocol's two interfaces are described here by hand: their requests
 * in order, with wayland-client's signature letters. */

#define _POSIX_C_SOURCE 200809L
#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { BUTTON_LEFT = 0x110, PRESSED = 1, RELEASED = 0 };
enum { REQUEST_MOTION_ABSOLUTE = 1, REQUEST_BUTTON = 2, REQUEST_FRAME = 4 };

static const struct wl_interface *no_types[] = {NULL, NULL, NULL, NULL, NULL};

static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},
    {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},
    {"axis", "uuf", no_types},
    {"frame", "", no_types},
    {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},
    {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};

static const struct wl_interface pointer_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL,
};

static const struct wl_interface *create_types[] = {&wl_seat_interface, &pointer_interface};

static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types},
};

static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 1, manager_requests, 0, NULL,
};

static struct wl_proxy *manager;
static struct wl_seat *seat;

static void global_added(void *data, struct wl_registry *registry, uint32_t name,
                         const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, manager_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &manager_interface, 1);
    else if (strcmp(interface, "wl_seat") == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_removed(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static uint32_t now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]);
    const uint32_t height = (uint32_t)atoi(argv[2]);
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "the compositor offers no virtual pointer\n");
        return 1;
    }
    struct wl_proxy *pointer = wl_proxy_marshal_constructor(manager, 0, &pointer_interface, seat, NULL);
    wl_display_roundtrip(display);
    printf("READY\n");
    fflush(stdout);

    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y;
        if (sscanf(line, "move %u %u", &x, &y) == 2) {
            wl_proxy_marshal(pointer, REQUEST_MOTION_ABSOLUTE, now_ms(), x, y, width, height);
            wl_proxy_marshal(pointer, REQUEST_FRAME);
        } else if (strncmp(line, "click", 5) == 0) {
            wl_proxy_marshal(pointer, REQUEST_BUTTON, now_ms(), BUTTON_LEFT, PRESSED);
            wl_proxy_marshal(pointer, REQUEST_FRAME);
            wl_display_roundtrip(display);
            wl_proxy_marshal(pointer, REQUEST_BUTTON, now_ms(), BUTTON_LEFT, RELEASED);
            wl_proxy_marshal(pointer, REQUEST_FRAME);
        } else {
            continue;
        }
        if (wl_display_roundtrip(display) < 0)
            return 1;
        printf("OK\n");
        fflush(stdout);
    }
    wl_display_disconnect(display);
    return 0;
}
