/* Measures one run of a window program from outside, through the X server
 * it draws on (Xlib with the DAMAGE and XTEST extensions), and prints the
 * figures as "name=value" pairs on one line.
 *
 *   xmeasure start [--cwd DIR] -- PROGRAM [ARGS...]
 *       start -> first top-level window mapped (MapNotify), start -> the
 *       first painted frame that equals the settled window, start-up CPU
 *       time and peak RSS (the program is ended at the settled frame).
 *   xmeasure press [--cwd DIR] [--sound FILE | --sink FILE] [--idle SECONDS] [--presses N] -- PROGRAM...
 *       waits for the settled window, presses in the first tile, and gives
 *       press -> settled frame, press -> the first non-silent byte written
 *       to the --sound FILE (SDL's disk audio driver, which writes each
 *       buffer as the device takes it) or the first sample in the --sink
 *       FILE (below),
 *       then a press at the same place after the lock -> settled board. The
 *       program's wake-ups per second are counted over SECONDS of idling
 *       before the press and again after the return. With N > 1, N - 1
 *       presses more follow, each giving its sound ("sound=" again).
 *   xmeasure calls [--cwd DIR] --sink FILE [--rounds N] -- PROGRAM...
 *       the board of two recordings (a quiet one on the first tile, a loud
 *       one on the second) in "Wskazywanie", chosen from the menu (a click
 *       on its title, then the keyboard), N rounds: the step chosen -> the sought syllable
 *       ("chosen="), Enter -> the syllable ("listen="), a press on the
 *       other tile -> the syllable again ("wrong="), the press on the
 *       sought one -> its sound ("found="), the return -> the next sought
 *       ("back="), the press that leaves the summary -> the first sought
 *       of the next round ("summary="). Each round ends by choosing
 *       "Powtarzanie".
 *   xmeasure soak [--cwd DIR] --sink FILE [--rounds N] -- PROGRAM...
 *       the same board in "Wskazywanie": Enter N times, each time as soon
 *       as the sound before is over; "whole=K gapped=G short=S unheard=U
 *       of=N": the sounds that came whole (as long as the tone, no run of
 *       zeros inside), with such a run, whole inside but shorter or longer,
 *       and not at all.
 *   xmeasure play --sink FILE [--rounds N] -- PLAYER [ARGS...]
 *       runs PLAYER N times, one after another, and counts its sounds that
 *       came whole the same way.
 *   xmeasure tone --sink FILE [--rounds N] -- PLAYER [ARGS...]
 *       hands a 250 ms tone to PLAYER's standard input (raw signed 16 bit,
 *       mono, 48 kHz, written in real time, 10 ms ahead, between stretches
 *       of silence)
 *       N times, and gives each time from the tone's first bytes written
 *       to its first sample in FILE ("tone="): what playing to the sink and
 *       recording it add.
 *   xmeasure firstmap [--cwd DIR] -- PROGRAM...
 *       start -> first top-level window mapped, then the program is ended.
 *
 * A --sink FILE is a recording of the sink (raw signed 16 bit, mono, 48 kHz) that
 * grows by one fragment at a time. A sound's first sample is the first one
 * not zero after the event; its time is taken from the fragments that hold
 * it and the ones after it, each the time it was seen less the frames that
 * follow the sample up to its end, the earliest of them over FOLLOW_MS.
 * A fragment comes no earlier than its last frame was played, so each is
 * an upper bound of the sample's time, and the least is the closest.
 *
 * "Settled" means that no drawing has happened for SETTLE_MS. A frame is
 * counted at the damage report after which the window's pixels equal the
 * settled pixels. Times are in milliseconds from just before fork(). */

#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { SETTLE_MS = 400, TIMEOUT_MS = 20000, LOCK_WAIT_MS = 3300 };
/* The sink's recording: its rate, and how long after a sound's first
 * sample the fragments are still looked at. */
enum { SINK_RATE = 48000, FOLLOW_MS = 80, PEAK_FRAMES = 240 };
/* A sound is over after END_FRAMES zero frames; a run of GAP_FRAMES zeros
 * inside it is a gap (a tone of the calls' board is never zero twice in a
 * row). */
enum { END_FRAMES = SINK_RATE / 20, GAP_FRAMES = 16 };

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

/* The sink's recording, read as it grows (see the top of this file). */
static struct {
    int fd, ino;
    off_t read_to;       /* bytes taken from the file */
    int armed;           /* a sound is waited for */
    long long from;      /* the first frame that may hold it */
    long long onset;     /* its first frame, or -1 */
    double seen;         /* when the onset's fragment was seen */
    double best;         /* the earliest time the fragments give */
    int peak;            /* the largest sample in its first PEAK_FRAMES */
    long long last;      /* its last frame not zero so far */
    long long zeros;     /* zero frames in a row since then */
    int gaps;            /* runs of GAP_FRAMES zeros or more inside it */
    int over;            /* END_FRAMES zeros have followed it */
} sink = {-1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};

static void sink_open(const char *path)
{
    sink.fd = open(path, O_RDONLY | O_CLOEXEC);
    if (sink.fd < 0)
        fail("cannot open the sink's recording");
    struct stat st;
    if (fstat(sink.fd, &st) != 0)
        fail("cannot read the sink's recording");
    sink.read_to = st.st_size & ~(off_t)1;
    sink.ino = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (sink.ino < 0 || inotify_add_watch(sink.ino, path, IN_MODIFY) < 0)
        fail("cannot watch the sink's recording");
}

/* Takes what the recorder has written since the last call. */
static void sink_read(void)
{
    if (sink.fd < 0)
        return;
    char events[4096];
    while (read(sink.ino, events, sizeof events) > 0) {
    }
    const double t = now_ms();
    static int16_t buf[1 << 16];
    for (;;) {
        const ssize_t got = pread(sink.fd, buf, sizeof buf, sink.read_to);
        if (got < 2)
            break;
        const long long first = sink.read_to / 2;
        const long long n = got / 2;
        sink.read_to += n * 2;
        const long long end = first + n;
        if (!sink.armed)
            continue;
        if (sink.onset < 0) {
            for (long long i = first > sink.from ? first : sink.from; i < end; ++i) {
                if (buf[i - first] != 0) {
                    sink.onset = i;
                    sink.seen = t;
                    sink.best = 1e300;
                    sink.last = i;
                    sink.zeros = 0;
                    sink.gaps = 0;
                    sink.over = 0;
                    break;
                }
            }
        }
        if (sink.onset >= 0 && !sink.over) {
            for (long long i = sink.onset > first ? sink.onset : first; i < end && !sink.over; ++i) {
                if (buf[i - first] != 0) {
                    if (sink.zeros >= GAP_FRAMES)
                        ++sink.gaps;
                    sink.zeros = 0;
                    sink.last = i;
                } else if (++sink.zeros >= END_FRAMES) {
                    sink.over = 1;
                }
            }
        }
        if (sink.onset >= 0) {
            for (long long i = sink.onset > first ? sink.onset : first; i < end && i < sink.onset + PEAK_FRAMES; ++i) {
                const int v = abs(buf[i - first]);
                if (v > sink.peak)
                    sink.peak = v;
            }
            const double at = t - (double)(end - sink.onset) * 1000.0 / SINK_RATE;
            if (at < sink.best)
                sink.best = at;
        }
    }
}

/* From now on the next sound in the sink's recording is looked for. */
static void sink_arm(void)
{
    sink_read();
    sink.armed = 1;
    sink.from = sink.read_to / 2;
    sink.onset = -1;
    sink.peak = 0;
}

/* The sound has been seen long enough for its time. */
static int sink_done(void)
{
    return sink.armed && sink.onset >= 0 && now_ms() - sink.seen >= FOLLOW_MS;
}

/* Waits for X events until `deadline` (ms, absolute) or until the
 * connection has something to read, taking the sink's fragments as they
 * come. Returns 1 when events are pending. */
static int wait_events(double deadline)
{
    for (;;) {
        if (XPending(dpy))
            return 1;
        const double left = deadline - now_ms();
        if (left <= 0)
            return 0;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(dpy), &fds);
        int top = ConnectionNumber(dpy);
        if (sink.ino >= 0) {
            FD_SET(sink.ino, &fds);
            if (sink.ino > top)
                top = sink.ino;
        }
        struct timeval tv = {(time_t)(left / 1000), (suseconds_t)((left - (long)(left / 1000) * 1000) * 1000)};
        const int r = select(top + 1, &fds, NULL, NULL, &tv);
        if (r > 0 && sink.ino >= 0 && FD_ISSET(sink.ino, &fds))
            sink_read();
        if (r > 0 && FD_ISSET(ConnectionNumber(dpy), &fds))
            return XPending(dpy) > 0;
    }
}

/* Lets `ms` pass, dropping X events and taking the sink's fragments. */
static void pump_ms(double ms)
{
    const double until = now_ms() + ms;
    while (now_ms() < until) {
        if (wait_events(until)) {
            while (XPending(dpy)) {
                XEvent e;
                XNextEvent(dpy, &e);
            }
        }
    }
    XDamageSubtract(dpy, damage, None, None);
}

/* Waits for the armed sound until `deadline`; its time, or -1. */
static double sink_wait(double deadline)
{
    while (!sink_done() && now_ms() < deadline)
        pump_ms(2);
    if (sink.onset < 0)
        return -1;
    while (!sink_done())
        pump_ms(2);
    sink.armed = 0;
    return sink.best;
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
 * non-silent byte's time is stored in *sound_at. An armed sink waits for
 * its sound the same way. */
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
        if (f->count > 0 && t - last >= SETTLE_MS && t >= not_before && (!sound || *sound_at >= 0 || t >= until)
            && (!sink.armed || sink_done() || t >= until))
            break;
        if (t - t0 > TIMEOUT_MS * 3)
            break;
        const double step = (sound && *sound_at < 0) || (sink.armed && !sink_done()) ? 2 : 20;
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

static void key(KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
}

/* Where the title of the menu bar's third menu, "Ćwiczenie", lies on the
 * screen: set once the window is there. The board takes the arrow keys for
 * its tiles, so the menu is opened by a click on its title (the place the
 * title has in the window under the bench's Xvfb and fonts). */
static int menu_x, menu_y;
enum { MENU_TITLE_X = 207, MENU_TITLE_Y = 8 };

/* Chooses item `item` (0 = the first) of "Ćwiczenie": a click on its
 * title, then down to the item. Returns the time of the Return that
 * chooses it; the sink is armed just before it when `arm` is set. */
static double choose(int item, int arm)
{
    press_at(menu_x, menu_y);
    pump_ms(60);
    click();
    pump_ms(300);
    for (int i = 0; i <= item; ++i) {
        key(XK_Down);
        pump_ms(60);
    }
    if (arm)
        sink_arm();
    const double at = now_ms();
    key(XK_Return);
    return at;
}

/* A press at (x, y), the pointer brought there first; returns its time
 * (the sink armed just before it). */
static double press_tile(int x, int y)
{
    press_at(x, y);
    pump_ms(60);
    sink_arm();
    const double at = now_ms();
    click();
    return at;
}

/* Prints "name=value" for a sound that came (value from `at`), or
 * "name=-1". */
static void put(const char *name, double sound, double at)
{
    printf(" %s=%.2f", name, sound < 0 ? -1 : sound - at);
    fflush(stdout);
}

/* The two recordings of the calls' board tell apart by their level. */
enum { QUIET = 6000, LOUD = 18000, TONE_MS = 250, TONE_AHEAD_MS = 10 };

static int loud(void)
{
    return sink.peak > (QUIET + LOUD) / 2;
}

/* A tone of `ms` at `amplitude` into `out` (mono, SINK_RATE), a cosine so
 * that its first sample is its largest. */
static void tone_samples(int16_t *out, int frames, int amplitude)
{
    for (int i = 0; i < frames; ++i)
        out[i] = (int16_t)(amplitude * cos(2 * M_PI * 440.0 * i / SINK_RATE));
}

static void put_le(FILE *f, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        fputc((int)((v >> (8 * i)) & 0xff), f);
}

/* xmeasure tonewav FILE AMPLITUDE: the calls' recordings. */
static int write_tone_wav(const char *path, int amplitude)
{
    const int frames = SINK_RATE * TONE_MS / 1000;
    static int16_t samples[SINK_RATE];
    tone_samples(samples, frames, amplitude);
    FILE *f = fopen(path, "wb");
    if (!f)
        return 1;
    fwrite("RIFF", 1, 4, f);
    put_le(f, 36 + (uint32_t)frames * 2, 4);
    fwrite("WAVEfmt ", 1, 8, f);
    put_le(f, 16, 4);
    put_le(f, 1, 2);
    put_le(f, 1, 2);
    put_le(f, SINK_RATE, 4);
    put_le(f, SINK_RATE * 2, 4);
    put_le(f, 2, 2);
    put_le(f, 16, 2);
    fwrite("data", 1, 4, f);
    put_le(f, (uint32_t)frames * 2, 4);
    for (int i = 0; i < frames; ++i)
        put_le(f, (uint16_t)samples[i], 2);
    return fclose(f) == 0 ? 0 : 1;
}

/* Writes `frames` of `samples` (silence when NULL) to `fd` in real time,
 * 5 ms at a time, from `*next` on (absolute ms), taking the sink's
 * fragments meanwhile. */
static void feed(int fd, const int16_t *samples, int frames, double *next)
{
    static const int16_t silence[SINK_RATE / 200];
    const int step = SINK_RATE / 200;
    for (int at = 0; at < frames; at += step) {
        const int n = frames - at < step ? frames - at : step;
        const double wait = *next - now_ms();
        if (wait > 0)
            pump_ms(wait);
        if (write(fd, samples ? samples + at : silence, (size_t)n * 2) != (ssize_t)n * 2)
            fail("the player stopped reading");
        *next += 5;
    }
}

/* What became of a sound: whole (as long as the tone, no gap), with a
 * gap inside, whole inside but of another length (cut at its end, say),
 * or not heard at all. */
enum heard { WHOLE, GAPPED, SHORT, UNHEARD };

/* Waits for the armed sound to be over and tells what became of it;
 * prints what it found when it did not come whole. */
static enum heard sink_whole(double deadline)
{
    while (!(sink.onset >= 0 && sink.over) && now_ms() < deadline)
        pump_ms(2);
    sink.armed = 0;
    const long long length = sink.last - sink.onset + 1;
    const long long expected = (long long)SINK_RATE * TONE_MS / 1000;
    const enum heard what = sink.onset < 0 || !sink.over ? UNHEARD
        : sink.gaps > 0                                  ? GAPPED
        : length != expected                             ? SHORT
                                                         : WHOLE;
    if (what != WHOLE)
        fprintf(stderr, "xmeasure: a sound %s: %lld frames of %lld, %d gaps\n",
                what == UNHEARD ? "not heard" : "not whole", sink.onset < 0 ? 0 : length, expected, sink.gaps);
    return what;
}

/* Prints how many sounds came whole, gapped, short and not at all. */
static void put_heard(const int counts[4], int of)
{
    printf("whole=%d gapped=%d short=%d unheard=%d of=%d\n", counts[WHOLE], counts[GAPPED], counts[SHORT],
           counts[UNHEARD], of);
}

static void usage(void)
{
    fprintf(stderr, "usage: xmeasure start|press|calls|soak|tone|play|firstmap [--cwd DIR] [--sound FILE] [--sink FILE] "
                    "[--idle S] [--presses N] [--rounds N] -- PROGRAM [ARGS...]\n"
                    "       xmeasure tonewav FILE AMPLITUDE\n");
    exit(2);
}

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const char *mode = argv[1];
    if (strcmp(mode, "tonewav") == 0) {
        if (argc != 4)
            usage();
        return write_tone_wav(argv[2], atoi(argv[3]));
    }
    const char *cwd = NULL, *sound = NULL, *sink_file = NULL;
    double idle_s = 3;
    int presses = 1, rounds = 1;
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
        else if (strcmp(argv[i], "--sink") == 0)
            sink_file = argv[++i];
        else if (strcmp(argv[i], "--idle") == 0)
            idle_s = atof(argv[++i]);
        else if (strcmp(argv[i], "--presses") == 0)
            presses = atoi(argv[++i]);
        else if (strcmp(argv[i], "--rounds") == 0)
            rounds = atoi(argv[++i]);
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
    if (sink_file)
        sink_open(sink_file);

    if (strcmp(mode, "play") == 0) {
        if (!sink_file)
            usage();
        int counts[4] = {0, 0, 0, 0};
        for (int r = 0; r < rounds; ++r) {
            sink_arm();
            child = spawn(NULL, program);
            ++counts[sink_whole(now_ms() + 5000)];
            int status;
            waitpid(child, &status, 0);
            child = 0;
            pump_ms(100);
        }
        put_heard(counts, rounds);
        return 0;
    }
    if (strcmp(mode, "tone") == 0) {
        if (!sink_file)
            usage();
        int pipefd[2];
        if (pipe(pipefd) != 0)
            fail("no pipe");
        child = fork();
        if (child < 0)
            fail("fork failed");
        if (child == 0) {
            dup2(pipefd[0], 0);
            close(pipefd[0]);
            close(pipefd[1]);
            execvp(program[0], program);
            _exit(127);
        }
        close(pipefd[0]);
        signal(SIGPIPE, SIG_IGN);
        static int16_t tone[SINK_RATE];
        const int frames = SINK_RATE * TONE_MS / 1000;
        tone_samples(tone, frames, QUIET);
        /* Written TONE_AHEAD_MS ahead of real time, so that the player's
         * stream never runs dry; the player's stream gets going first. */
        double next = now_ms() - TONE_AHEAD_MS;
        feed(pipefd[1], NULL, SINK_RATE, &next);
        printf("tones");
        /* The first tone only starts the stream: it is not counted. */
        for (int r = 0; r <= rounds; ++r) {
            feed(pipefd[1], NULL, SINK_RATE * 2 / 5, &next);
            sink_arm();
            const double handed = next > now_ms() ? next : now_ms();
            feed(pipefd[1], tone, frames, &next);
            feed(pipefd[1], NULL, SINK_RATE / 5, &next);
            const double heard = sink_wait(now_ms() + 2000);
            if (r > 0)
                put("tone", heard, handed);
        }
        printf("\n");
        close(pipefd[1]);
        int status;
        kill(child, SIGTERM);
        waitpid(child, &status, 0);
        return 0;
    }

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

    /* Points well inside the first and the second tile of the board. */
    int wx, wy;
    Window dummy;
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, w, &wa);
    XTranslateCoordinates(dpy, w, root, 0, 0, &wx, &wy, &dummy);
    const int px = wx + wa.width / 6, py = wy + wa.height / 4;
    const int qx = wx + wa.width / 2;
    menu_x = wx + MENU_TITLE_X;
    menu_y = wy + MENU_TITLE_Y;

    if (strcmp(mode, "calls") == 0) {
        if (!sink_file)
            usage();
        /* The keys go to the window. */
        press_at(px, py);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        pump_ms(300);
        for (int r = 0; r < rounds; ++r) {
            double at = choose(1, 1);
            put("chosen", sink_wait(at + 3000), at);
            int sought = loud();
            pump_ms(400);

            sink_arm();
            at = now_ms();
            key(XK_Return);
            put("listen", sink_wait(at + 2000), at);
            pump_ms(400);

            at = press_tile(sought ? px : qx, py);
            put("wrong", sink_wait(at + 2000), at);
            pump_ms(400);

            at = press_tile(sought ? qx : px, py);
            put("found", sink_wait(at + 2500), at);
            pump_ms(at + LOCK_WAIT_MS - now_ms());
            sink_arm();
            at = now_ms();
            click();
            put("back", sink_wait(at + 2500), at);
            sought = loud();
            pump_ms(400);

            at = press_tile(sought ? qx : px, py);
            put("found", sink_wait(at + 2500), at);
            pump_ms(at + LOCK_WAIT_MS - now_ms());
            click(); /* the round is over: its summary */
            pump_ms(800);
            sink_arm();
            at = now_ms();
            click();
            put("summary", sink_wait(at + 2500), at);
            pump_ms(400);
            choose(0, 0);
            pump_ms(400);
        }
        printf("\n");
        struct rusage ru;
        end_child(&ru);
        return 0;
    }
    if (strcmp(mode, "soak") == 0) {
        if (!sink_file)
            usage();
        press_at(px, py);
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        pump_ms(300);
        const double at = choose(1, 1);
        sink_wait(at + 3000);
        pump_ms(400);
        int counts[4] = {0, 0, 0, 0};
        for (int r = 0; r < rounds; ++r) {
            sink_arm();
            key(XK_Return);
            ++counts[sink_whole(now_ms() + 3000)];
            pump_ms(50);
        }
        put_heard(counts, rounds);
        struct rusage ru;
        end_child(&ru);
        return 0;
    }
    if (strcmp(mode, "press") != 0)
        usage();

    /* Idling after the start, before anything was pressed. */
    sleep_ms(500);
    const long long start_before = switches(child);
    sleep_ms(idle_s * 1000);
    const double start_wakeups = (switches(child) - start_before) / idle_s;

    press_at(px, py);
    pump_ms(100);

    off_t sound_from = 0;
    struct stat st;
    if (sound && stat(sound, &st) == 0)
        sound_from = st.st_size;
    double sound_at = -1;
    if (sink_file)
        sink_arm();
    const double pressed = now_ms();
    click();
    const double shown = settle(w, &frames, 0, pressed + 2500, sound, &sound_from, &sound_at);
    if (sink_file)
        sound_at = sink_wait(pressed + 2500);

    /* The lock ends 2.8 s after the press; press again after it. */
    pump_ms(pressed + LOCK_WAIT_MS - now_ms());
    const double returned_press = now_ms();
    click();
    const double returned = settle(w, &frames, 0, 0, NULL, &no_offset, &no_sound);

    pump_ms(500);
    const long long before = switches(child);
    const double cpu_before = cpu_ms_live(child);
    sleep_ms(idle_s * 1000);
    const long long after = switches(child);
    const double cpu_after = cpu_ms_live(child);

    printf("press=%.2f return=%.2f sound=%.2f idle_start=%.2f idle=%.2f idlecpu=%.3f", shown < 0 ? -1 : shown - pressed,
           returned < 0 ? -1 : returned - returned_press, (sound || sink_file) && sound_at >= 0 ? sound_at - pressed : -1,
           start_wakeups, (after - before) / idle_s, (cpu_after - cpu_before) / idle_s);
    /* More presses, their sounds alone. */
    for (int k = 1; k < presses && sink_file; ++k) {
        pump_ms(300);
        const double at = press_tile(px, py);
        put("sound", sink_wait(at + 2500), at);
        pump_ms(at + LOCK_WAIT_MS - now_ms());
        click();
        pump_ms(500);
    }
    printf("\n");
    struct rusage ru;
    end_child(&ru);
    return 0;
}
