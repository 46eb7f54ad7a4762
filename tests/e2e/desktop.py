"""A throwaway X desktop for driving the real binary: Xvfb with a framebuffer file for
screenshots, IceWM (window manager, task bar and tray host) and a compositor."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import tempfile
import time


def wait_for(predicate, timeout=10.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            return value
        time.sleep(interval)


class Desktop:
    def __init__(self, width=1920, height=1080, window_manager=True):
        self.width, self.height = width, height
        self.window_manager = window_manager
        self.tmp = tempfile.mkdtemp(prefix="mirvo-e2e-")
        self.fbdir = os.path.join(self.tmp, "fb")
        os.makedirs(self.fbdir)
        self.procs = []
        self.display = None

    def start(self):
        for number in range(140, 200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            self.display = f":{number}"
            xvfb = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", f"{self.width}x{self.height}x24",
                 "-fbdir", self.fbdir, "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"), 5):
                self.procs.append(xvfb)
                break
            xvfb.kill()
        else:
            raise RuntimeError("no free X display")
        self.spawn(["xcompmgr"])
        if self.window_manager:
            self.spawn(["icewm"])
            # IceWM's task bar (and with it the tray) is up when its window is mapped.
            wait_for(lambda: self.run("xdotool", "search", "--onlyvisible", "--class", "icewm", check=False), 10)
        time.sleep(0.5)
        return self

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # the XEmbed tray, not a D-Bus one
        env.pop("WAYLAND_DISPLAY", None)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env.update(extra)
        return env

    def spawn(self, argv, **kwargs):
        proc = subprocess.Popen(argv, env=self.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, **kwargs)
        self.procs.append(proc)
        return proc

    def run(self, *argv, check=True):
        result = subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError(f"{argv} failed: {result.stderr}")
        return result.stdout.strip()

    def windows(self, *search):
        out = self.run("xdotool", "search", *search, check=False)
        return [int(w) for w in out.split()] if out else []

    def info(self, window):
        """Geometry and state of a window as xwininfo reports them."""
        out = self.run("xwininfo", "-id", str(window), check=False)
        fields = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key.strip()] = value.strip()
        if not fields:
            return None
        return {
            "x": int(fields.get("Absolute upper-left X", 0)),
            "y": int(fields.get("Absolute upper-left Y", 0)),
            "width": int(fields.get("Width", 0)),
            "height": int(fields.get("Height", 0)),
            "mapped": fields.get("Map State") == "IsViewable",
            "override_redirect": fields.get("Override Redirect State") == "yes",
        }

    def request_close(self, window):
        """Asks a window to close (WM_DELETE_WINDOW), as a window manager's close button does."""
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        display = x11.XOpenDisplay(self.display.encode())
        try:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = window
            event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def screenshot(self, path, crop=None):
        """The screen as composed (Xvfb's framebuffer), optionally cropped to (x, y, w, h)."""
        argv = ["convert", "xwd:" + os.path.join(self.fbdir, "Xvfb_screen0")]
        if crop:
            x, y, w, h = crop
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        subprocess.run(argv + [path], check=True, timeout=30)
        return path

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)
