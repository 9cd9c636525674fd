"""Process start of the launcher as a user meets it: from starting `tandorel` to its window
being mapped on the screen, on an X server of its own (Xvfb, the real xcb platform). The
window counts as shown when the server reports it mapped; the program is then ended.

    bench_launcher_start.py CLI [--runs N]

CLI is tandorel-cli of the build; the launcher `tandorel` sits beside it. Prints one summary
row: the best wall time of the runs (the start-up a user waits for on an idle machine), the
median processor time beside it.
"""
import argparse
import ctypes
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
TARGET_S = 0.5


def free_display():
    for n in range(90, 200):
        if not os.path.exists('/tmp/.X11-unix/X%d' % n) and not os.path.exists('/tmp/.X%d-lock' % n):
            return n
    sys.exit('no free X display number')


class Screen:
    """An Xvfb server and a connection that hears of every top-level window mapped on it."""

    def __init__(self):
        self.number = free_display()
        self.server = subprocess.Popen(['Xvfb', ':%d' % self.number, '-screen', '0',
                                        '1280x1024x24', '-nolisten', 'tcp'],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x11 = ctypes.cdll.LoadLibrary('libX11.so.6')
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = None
        deadline = time.monotonic() + 10
        while self.display is None and time.monotonic() < deadline:
            self.display = x11.XOpenDisplay((':%d' % self.number).encode()) or None
            if self.display is None:
                time.sleep(0.05)
        if self.display is None:
            self.close()
            sys.exit('Xvfb did not start')
        x11.XSelectInput(self.display, x11.XDefaultRootWindow(self.display),
                         SUBSTRUCTURE_NOTIFY_MASK)
        x11.XFlush(self.display)
        self.event = (ctypes.c_long * 24)()

    def mapped(self):
        """True once a MapNotify arrived; drains what is pending."""
        seen = False
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, ctypes.byref(self.event))
            if ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0] == MAP_NOTIFY:
                seen = True
        return seen

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
        self.server.terminate()
        self.server.wait()


def one_start(screen, launcher, drive):
    env = dict(os.environ, DISPLAY=':%d' % screen.number, QT_QPA_PLATFORM='xcb')
    screen.mapped()  # nothing left over from the run before
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    p = subprocess.Popen([launcher, '--drive-d', drive], env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    shown = None
    while shown is None and time.perf_counter() - start < 20:
        if screen.mapped():
            shown = time.perf_counter() - start
        elif p.poll() is not None:
            break
        else:
            time.sleep(0.0005)
    p.terminate()
    _, err = p.communicate()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if shown is None:
        sys.exit('the launcher showed no window (exit %s): %s' % (p.returncode,
                                                                  err.decode(errors='replace')[-2000:]))
    return shown, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('cli')
    ap.add_argument('--runs', type=int, default=10)
    args = ap.parse_args()
    launcher = os.path.join(os.path.dirname(os.path.abspath(args.cli)), 'tandorel')
    figure = 'process start (tandorel launcher, to its window shown, Xvfb)'
    if not os.access(launcher, os.X_OK):
        print('ROW\t%s\tfailed: %s not built\t-\t-\twall < %d ms\tNO' % (figure, launcher,
                                                                        TARGET_S * 1e3))
        sys.exit(1)
    work = tempfile.mkdtemp(prefix='tandorel-launcher-')
    screen = Screen()
    try:
        results = [one_start(screen, launcher, work) for _ in range(args.runs)]
    finally:
        screen.close()
        shutil.rmtree(work, ignore_errors=True)
    wall = min(r[0] for r in results)
    cpu = statistics.median(r[1] for r in results)
    print('launcher start: best wall %.1f ms, median %.1f ms, median cpu %.1f ms of %d runs'
          % (wall * 1e3, statistics.median(r[0] for r in results) * 1e3, cpu * 1e3, args.runs))
    print('ROW\t%s\twall %.1f ms (cpu %.1f ms)\t-\t-\twall < %d ms\t%s'
          % (figure, wall * 1e3, cpu * 1e3, TARGET_S * 1e3, 'yes' if wall < TARGET_S else 'NO'))


if __name__ == '__main__':
    main()
