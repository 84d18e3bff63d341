/* A pointer and a keyboard for a compositor without input devices (sway
 * headless): a Wayland client that makes a virtual pointer (the wlroots
 * virtual-pointer protocol, version 1) and a virtual keyboard (the
 * virtual-keyboard protocol, version 1, with the usual evdev keymap), and
 * moves, presses and types as told on standard input, one command a line:
 *   move X Y     to (X, Y) on an output of WIDTH x HEIGHT (the arguments)
 *   click        left button pressed and released
 *   key COMBO    a key pressed and released, with modifiers held around it
 *                as in "alt+F4": a letter, a digit, F1 to F12, Escape,
 *                Return, Tab, space, Menu, Up, Down, Left, Right; the
 *                modifiers alt, ctrl, shift, super
 * It prints "READY" once both exist and "OK" after each command, once the
 * compositor has had it ("UNKNOWN" for a key it has not). It ends at the
 * end of its input. The keyboard lives as long as the program, with one
 * keymap: a seat whose keyboard comes and goes, or changes its keymap,
 * takes the keyboard from the focused window (through XWayland too), and
 * its open menu closes.
 *
 *   kirela_virtualpointer WIDTH HEIGHT     (WAYLAND_DISPLAY names the socket)
 *
 * The protocols' interfaces are described here by hand: their requests in
 * order, with wayland-client's signature letters. */

#define _GNU_SOURCE
#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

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

static const struct wl_message keyboard_requests[] = {
    {"keymap", "uhu", no_types},
    {"key", "uuu", no_types},
    {"modifiers", "uuuu", no_types},
    {"destroy", "", no_types},
};

static const struct wl_interface keyboard_interface = {
    "zwp_virtual_keyboard_v1", 1, 4, keyboard_requests, 0, NULL,
};

static const struct wl_interface *create_keyboard_types[] = {&wl_seat_interface, &keyboard_interface};

static const struct wl_message keyboard_manager_requests[] = {
    {"create_virtual_keyboard", "on", create_keyboard_types},
};

static const struct wl_interface keyboard_manager_interface = {
    "zwp_virtual_keyboard_manager_v1", 1, 1, keyboard_manager_requests, 0, NULL,
};

enum { REQUEST_KEYMAP = 0, REQUEST_KEY = 1, REQUEST_MODIFIERS = 2, KEYMAP_XKB_V1 = 1 };

/* The keys by their evdev codes, which the keymap below gives their names. */
static const struct {
    const char *name;
    uint32_t code;
} keys[] = {
    {"Escape", 1}, {"1", 2}, {"2", 3}, {"3", 4}, {"4", 5}, {"5", 6}, {"6", 7}, {"7", 8}, {"8", 9},
    {"9", 10}, {"0", 11}, {"Tab", 15}, {"q", 16}, {"w", 17}, {"e", 18}, {"r", 19}, {"t", 20},
    {"y", 21}, {"u", 22}, {"i", 23}, {"o", 24}, {"p", 25}, {"Return", 28}, {"a", 30}, {"s", 31},
    {"d", 32}, {"f", 33}, {"g", 34}, {"h", 35}, {"j", 36}, {"k", 37}, {"l", 38}, {"z", 44},
    {"x", 45}, {"c", 46}, {"v", 47}, {"b", 48}, {"n", 49}, {"m", 50}, {"space", 57}, {"F1", 59},
    {"F2", 60}, {"F3", 61}, {"F4", 62}, {"F5", 63}, {"F6", 64}, {"F7", 65}, {"F8", 66}, {"F9", 67},
    {"F10", 68}, {"F11", 87}, {"F12", 88}, {"Up", 103}, {"Left", 105}, {"Right", 106},
    {"Down", 108}, {"Menu", 127},
};

/* The modifiers: their keys, and their bits in the keymap's real modifiers
 * (Shift, Lock, Control, Mod1, Mod2, Mod3, Mod4, Mod5). */
static const struct {
    const char *name;
    uint32_t code;
    uint32_t mask;
} modifiers[] = {{"shift", 42, 1u << 0}, {"ctrl", 29, 1u << 2}, {"alt", 56, 1u << 3}, {"super", 125, 1u << 6}};

static int code_of(const char *name)
{
    for (size_t k = 0; k < sizeof keys / sizeof keys[0]; ++k)
        if (strcmp(keys[k].name, name) == 0)
            return (int)keys[k].code;
    return -1;
}

static const char keymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

static struct wl_proxy *manager;
static struct wl_proxy *keyboard_manager;
static struct wl_seat *seat;

static void global_added(void *data, struct wl_registry *registry, uint32_t name,
                         const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, manager_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &manager_interface, 1);
    else if (strcmp(interface, keyboard_manager_interface.name) == 0)
        keyboard_manager = wl_registry_bind(registry, name, &keyboard_manager_interface, 1);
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
    if (!keyboard_manager) {
        fprintf(stderr, "the compositor offers no virtual keyboard\n");
        return 1;
    }
    struct wl_proxy *pointer = wl_proxy_marshal_constructor(manager, 0, &pointer_interface, seat, NULL);
    struct wl_proxy *keyboard =
        wl_proxy_marshal_constructor(keyboard_manager, 0, &keyboard_interface, seat, NULL);
    const int map = memfd_create("kirela-keymap", MFD_CLOEXEC);
    if (map < 0 || write(map, keymap, sizeof keymap) != (ssize_t)sizeof keymap) {
        fprintf(stderr, "no keymap\n");
        return 1;
    }
    wl_proxy_marshal(keyboard, REQUEST_KEYMAP, KEYMAP_XKB_V1, map, (uint32_t)sizeof keymap);
    wl_display_roundtrip(display);
    close(map);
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
        } else if (strncmp(line, "key ", 4) == 0) {
            line[strcspn(line, "\r\n")] = '\0';
            /* The modifiers before the last '+', then the key. */
            int held[4];
            size_t nheld = 0;
            uint32_t mask = 0;
            char *name = line + 4;
            char *plus;
            int known = 1;
            while ((plus = strchr(name, '+')) && plus[1] != '\0') {
                *plus = '\0';
                size_t m = 0;
                while (m < sizeof modifiers / sizeof modifiers[0] && strcmp(modifiers[m].name, name) != 0)
                    ++m;
                if (m == sizeof modifiers / sizeof modifiers[0] || nheld == 4) {
                    known = 0;
                    break;
                }
                held[nheld++] = (int)m;
                name = plus + 1;
            }
            const int code = known ? code_of(name) : -1;
            if (code < 0) {
                printf("UNKNOWN\n");
                fflush(stdout);
                continue;
            }
            for (size_t i = 0; i < nheld; ++i) {
                mask |= modifiers[held[i]].mask;
                wl_proxy_marshal(keyboard, REQUEST_KEY, now_ms(), modifiers[held[i]].code, PRESSED);
                wl_proxy_marshal(keyboard, REQUEST_MODIFIERS, mask, 0u, 0u, 0u);
            }
            wl_proxy_marshal(keyboard, REQUEST_KEY, now_ms(), (uint32_t)code, PRESSED);
            wl_display_roundtrip(display);
            wl_proxy_marshal(keyboard, REQUEST_KEY, now_ms(), (uint32_t)code, RELEASED);
            for (size_t i = nheld; i-- > 0;) {
                mask &= ~modifiers[held[i]].mask;
                wl_proxy_marshal(keyboard, REQUEST_KEY, now_ms(), modifiers[held[i]].code, RELEASED);
                wl_proxy_marshal(keyboard, REQUEST_MODIFIERS, mask, 0u, 0u, 0u);
            }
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
