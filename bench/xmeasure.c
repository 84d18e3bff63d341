/* Measures one run of a window program from outside, through the X server
 * it draws on (Xlib with the DAMAGE and XTEST extensions), and prints the
 * figures as "name=value" pairs on one line.
 *
 *   xmeasure start [--cwd DIR] -- PROGRAM [ARGS...]
 *       start -> first top-level window mapped (MapNotify), start -> the
 *       first painted frame that equals the settled window, start-up CPU
 *       time and peak RSS (the program is ended at the settled frame).
 *   xmeasure press [--cwd DIR] [--sound FILE] [--idle SECONDS] -- PROGRAM...
 *       waits for the settled window, presses in the first tile, and gives
 *       press -> settled frame, the first non-silent byte written to FILE
 *       after the press (SDL's disk audio driver), then a press at the same
 *       place after the lock -> settled board. The program's wake-ups per
 *       second are counted over SECONDS of idling before the press and
 *       again after the return.
 *   xmeasure firstmap [--cwd DIR] -- PROGRAM...
 *       start -> first top-level window mapped, then the program is ended.
 *
 * "Settled" means that no drawing has happened for SETTLE_MS. A frame is
 * counted at the damage report after which the window's pixels equal the
 * settled pixels. Times are in milliseconds from just before fork(). */

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { SETTLE_MS = 400, TIMEOUT_MS = 20000, LOCK_WAIT_MS = 3300 };

static Display *dpy;
static Window root;
static int damage_event_base;
static Damage damage;
static pid_t child;
static double t0;

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void fail(const char *what)
{
    fprintf(stderr, "xmeasure: %s\n", what);
    if (child > 0)
        kill(child, SIGKILL);
    exit(1);
}

static pid_t spawn(const char *cwd, char **argv)
{
    t0 = now_ms();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        if (cwd && chdir(cwd) != 0)
            _exit(127);
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

/* The frame hash of a window's pixels. */
static uint64_t window_hash(Window w, int width, int height)
{
    XImage *image = XGetImage(dpy, w, 0, 0, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    uint64_t h = 1469598103934665603ull;
    const size_t bytes = (size_t)image->bytes_per_line * (size_t)image->height;
    const unsigned char *p = (const unsigned char *)image->data;
    for (size_t i = 0; i < bytes; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    XDestroyImage(image);
    return h;
}

/* Waits for X events until `deadline` (ms, absolute) or until the
 * connection has something to read. Returns 1 when events are pending. */
static int wait_events(double deadline)
{
    if (XPending(dpy))
        return 1;
    const double left = deadline - now_ms();
    if (left <= 0)
        return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    struct timeval tv = {(time_t)(left / 1000), (suseconds_t)((left - (long)(left / 1000) * 1000) * 1000)};
    const int r = select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv);
    return r > 0 && XPending(dpy);
}

static int child_gone(void)
{
    int status;
    return waitpid(child, &status, WNOHANG) == child;
}

/* Waits for the first top-level window to be mapped; returns it. */
static Window wait_map(double *at)
{
    const double deadline = now_ms() + TIMEOUT_MS;
    while (now_ms() < deadline) {
        if (!wait_events(now_ms() + 50)) {
            if (child_gone())
                fail("the program ended before showing a window");
            continue;
        }
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
                *at = now_ms();
                return e.xmap.window;
            }
        }
    }
    fail("no window was mapped in time");
    return None;
}

/* Frames of one phase: the time of each damage report and the window's
 * hash after it. */
struct frames {
    int count;
    double at[4096];
    uint64_t hash[4096];
};

/* Collects frames of `w` until nothing has been drawn for SETTLE_MS, and
 * returns the time of the first frame equal to the settled one (or -1).
 * A sound file, when given, is watched from `sound_from` on; the first
 * non-silent byte's time is stored in *sound_at. */
static double settle(Window w, struct frames *f, double not_before, double until, const char *sound,
                     off_t *sound_from, double *sound_at)
{
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy, w, &wa))
        fail("the window went away");
    f->count = 0;
    double last = now_ms();
    for (;;) {
        const double t = now_ms();
        if (f->count > 0 && t - last >= SETTLE_MS && t >= not_before && (!sound || *sound_at >= 0 || t >= until))
            break;
        if (t - t0 > TIMEOUT_MS * 3)
            break;
        const double step = sound && *sound_at < 0 ? 2 : 20;
        if (wait_events(t + step)) {
            int damaged = 0;
            double when = 0;
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type == damage_event_base + XDamageNotify) {
                    if (!damaged)
                        when = now_ms();
                    damaged = 1;
                }
            }
            if (damaged) {
                XDamageSubtract(dpy, damage, None, None);
                if (f->count < 4096) {
                    f->at[f->count] = when;
                    f->hash[f->count] = window_hash(w, wa.width, wa.height);
                    ++f->count;
                }
                last = now_ms();
            }
        }
        if (sound && *sound_at < 0) {
            const int fd = open(sound, O_RDONLY);
            if (fd >= 0) {
                struct stat st;
                if (fstat(fd, &st) == 0) {
                    if (st.st_size < *sound_from)
                        *sound_from = 0; /* the file was started again */
                    if (st.st_size > *sound_from) {
                        const size_t n = (size_t)(st.st_size - *sound_from);
                        unsigned char *buf = malloc(n);
                        const ssize_t got = pread(fd, buf, n, *sound_from);
                        for (ssize_t i = 0; i < got; ++i) {
                            if (buf[i] != 0) {
                                *sound_at = now_ms();
                                break;
                            }
                        }
                        if (got > 0)
                            *sound_from += got;
                        free(buf);
                    }
                }
                close(fd);
            }
        }
    }
    if (f->count == 0)
        return -1;
    const uint64_t final_hash = f->hash[f->count - 1];
    for (int i = 0; i < f->count; ++i) {
        if (f->hash[i] == final_hash)
            return f->at[i];
    }
    return -1;
}

/* CPU time of all live threads, from the scheduler's own account (ns). */
static double cpu_ms_live(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *dir = opendir(path);
    if (!dir)
        return -1;
    double total = 0;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, entry->d_name);
        FILE *f = fopen(file, "r");
        if (!f)
            continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1)
            total += ns / 1e6;
        fclose(f);
    }
    closedir(dir);
    return total;
}

/* Context switches of all live threads: each is a wake-up after a sleep or
 * a preemption. */
static long long switches(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *dir = opendir(path);
    if (!dir)
        return -1;
    long long total = 0;
    struct dirent *entry;
    while ((entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/status", (int)pid, entry->d_name);
        FILE *f = fopen(file, "r");
        if (!f)
            continue;
        char line[256];
        while (fgets(line, sizeof line, f)) {
            long long v;
            if (sscanf(line, "voluntary_ctxt_switches: %lld", &v) == 1
                || sscanf(line, "nonvoluntary_ctxt_switches: %lld", &v) == 1)
                total += v;
        }
        fclose(f);
    }
    closedir(dir);
    return total;
}

static void end_child(struct rusage *usage)
{
    kill(child, SIGKILL);
    int status;
    wait4(child, &status, 0, usage);
    child = 0;
}

static void press_at(int x, int y)
{
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), x, y, CurrentTime);
    XSync(dpy, False);
}

static void click(void)
{
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
}

static void sleep_ms(double ms)
{
    struct timespec ts = {(time_t)(ms / 1000), (long)((ms - (long)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&ts, NULL);
}

static void usage(void)
{
    fprintf(stderr, "usage: xmeasure start|press|firstmap [--cwd DIR] [--sound FILE] [--idle S] -- PROGRAM [ARGS...]\n");
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const char *mode = argv[1];
    const char *cwd = NULL, *sound = NULL;
    double idle_s = 3;
    int i = 2;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            usage();
        if (strcmp(argv[i], "--cwd") == 0)
            cwd = argv[++i];
        else if (strcmp(argv[i], "--sound") == 0)
            sound = argv[++i];
        else if (strcmp(argv[i], "--idle") == 0)
            idle_s = atof(argv[++i]);
        else
            usage();
    }
    if (i >= argc)
        usage();
    char **program = argv + i;

    dpy = XOpenDisplay(NULL);
    if (!dpy)
        fail("cannot open the display");
    root = DefaultRootWindow(dpy);
    int error_base, major, minor;
    if (!XDamageQueryExtension(dpy, &damage_event_base, &error_base))
        fail("the X server has no DAMAGE extension");
    if (!XTestQueryExtension(dpy, &error_base, &error_base, &major, &minor))
        fail("the X server has no XTEST extension");
    XSelectInput(dpy, root, SubstructureNotifyMask);
    damage = XDamageCreate(dpy, root, XDamageReportNonEmpty);
    XSync(dpy, False);
    /* Out of the way of the window, so that no hover changes a frame. */
    press_at(0, DisplayHeight(dpy, DefaultScreen(dpy)) - 1);

    static struct frames frames;
    double mapped;
    child = spawn(cwd, program);
    const Window w = wait_map(&mapped);

    if (strcmp(mode, "firstmap") == 0) {
        struct rusage ru;
        end_child(&ru);
        printf("map=%.2f\n", mapped - t0);
        return 0;
    }

    double no_sound = 0;
    off_t no_offset = 0;
    XDamageSubtract(dpy, damage, None, None);
    const double frame = settle(w, &frames, 0, 0, NULL, &no_offset, &no_sound);

    if (strcmp(mode, "start") == 0) {
        struct rusage ru;
        end_child(&ru);
        const double cpu = ru.ru_utime.tv_sec * 1e3 + ru.ru_utime.tv_usec / 1e3 + ru.ru_stime.tv_sec * 1e3
            + ru.ru_stime.tv_usec / 1e3;
        printf("map=%.2f frame=%.2f cpu=%.2f rss=%ld frames=%d\n", mapped - t0, frame < 0 ? -1 : frame - t0,
               cpu, ru.ru_maxrss, frames.count);
        return 0;
    }
    if (strcmp(mode, "press") != 0)
        usage();

    /* Idling after the start, before anything was pressed. */
    sleep_ms(500);
    const long long start_before = switches(child);
    sleep_ms(idle_s * 1000);
    const double start_wakeups = (switches(child) - start_before) / idle_s;

    /* A point well inside the first tile of the board. */
    int wx, wy;
    Window dummy;
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, w, &wa);
    XTranslateCoordinates(dpy, w, root, 0, 0, &wx, &wy, &dummy);
    const int px = wx + wa.width / 6, py = wy + wa.height / 4;
    press_at(px, py);
    sleep_ms(100);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
    XDamageSubtract(dpy, damage, None, None);

    off_t sound_from = 0;
    struct stat st;
    if (sound && stat(sound, &st) == 0)
        sound_from = st.st_size;
    double sound_at = -1;
    const double pressed = now_ms();
    click();
    const double shown = settle(w, &frames, 0, pressed + 2500, sound, &sound_from, &sound_at);

    /* The lock ends 2.8 s after the press; press again after it. */
    const double wait = pressed + LOCK_WAIT_MS - now_ms();
    if (wait > 0)
        sleep_ms(wait);
    while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
    }
    XDamageSubtract(dpy, damage, None, None);
    const double returned_press = now_ms();
    click();
    const double returned = settle(w, &frames, 0, 0, NULL, &no_offset, &no_sound);

    sleep_ms(500);
    const long long before = switches(child);
    const double cpu_before = cpu_ms_live(child);
    sleep_ms(idle_s * 1000);
    const long long after = switches(child);
    const double cpu_after = cpu_ms_live(child);

    struct rusage ru;
    end_child(&ru);
    printf("press=%.2f return=%.2f sound=%.2f idle_start=%.2f idle=%.2f idlecpu=%.3f\n", shown < 0 ? -1 : shown - pressed,
           returned < 0 ? -1 : returned - returned_press, sound && sound_at >= 0 ? sound_at - pressed : -1,
           start_wakeups, (after - before) / idle_s, (cpu_after - cpu_before) / idle_s);
    return 0;
}
