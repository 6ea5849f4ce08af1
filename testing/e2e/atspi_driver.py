"""Finds and works the controls of a running Qt Quick program over AT-SPI, the way a screen reader
does, with the keyboard through xdotool. Controls are found by role and accessible name only."""

import ctypes
import ctypes.util
import os
import subprocess
import time

import pyatspi


class DriverError(AssertionError):
    pass


def _showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def _walk(acc, depth=0):
    """Every showing accessible below acc; hidden branches are skipped as a screen reader does."""
    if depth > 60:
        return
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is None or not _showing(child):
            continue
        yield child
        yield from _walk(child, depth + 1)


class App:
    def __init__(self, name, log):
        self.name = name
        self.log = log

    def root(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == self.name:
                return app
        return None

    def items(self):
        root = self.root()
        return list(_walk(root)) if root is not None else []

    def find_all(self, name=None, role=None, contains=None):
        found = []
        for acc in self.items():
            try:
                acc_name = acc.name or ""
                acc_role = acc.getRoleName()
            except Exception:
                continue
            if name is not None and acc_name != name:
                continue
            # Field errors reach a screen reader as the field's description.
            if contains is not None and contains not in acc_name and contains not in (acc.description or ""):
                continue
            if role is not None and acc_role != role:
                continue
            found.append(acc)
        return found

    def wait(self, name=None, role=None, contains=None, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.find_all(name=name, role=role, contains=contains)
            if found:
                return found[0]
            time.sleep(0.25)
        raise DriverError(f"no showing {role or 'item'} named {name or contains!r} after {timeout:.0f} s; "
                          f"showing now: {self.describe()}")

    def wait_gone(self, name=None, role=None, contains=None, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.find_all(name=name, role=role, contains=contains):
                return
            time.sleep(0.25)
        raise DriverError(f"{role or 'item'} {name or contains!r} still showing after {timeout:.0f} s")

    def describe(self, limit=80):
        names = []
        for acc in self.items():
            try:
                if acc.name:
                    names.append(f"{acc.getRoleName()}:{acc.name[:40]!r}")
            except Exception:
                pass
        return ", ".join(names[:limit])

    def nameless_controls(self):
        """Interactive items a screen reader could not name."""
        roles = {"push button", "text", "check box", "combo box", "toggle button",
                 "radio button", "page tab", "menu item", "slider", "spin button"}
        return [acc.getRoleName() for acc in self.items() if acc.getRoleName() in roles and not acc.name]

    # --- actions -----------------------------------------------------------------------------

    @staticmethod
    def _do(acc, action):
        act = acc.queryAction()
        for i in range(act.nActions):
            if act.getName(i) == action:
                act.doAction(i)
                return
        raise DriverError(f"{acc.getRoleName()} {acc.name!r} offers no {action!r} action")

    def press(self, name, role="push button", timeout=30.0):
        acc = self.wait(name=name, role=role, timeout=timeout)
        self.log(f"press {name!r}")
        self._do(acc, "Press")
        time.sleep(0.2)

    def focus(self, acc):
        self._do(acc, "SetFocus")
        time.sleep(0.2)

    def type_into(self, name, text, role=None, secret=False, timeout=30.0):
        acc = None
        deadline = time.monotonic() + timeout
        while acc is None and time.monotonic() < deadline:
            for candidate in self.find_all(name=name):
                if candidate.getRoleName() in ("text", "password text", "entry") and (
                        role is None or candidate.getRoleName() == role):
                    acc = candidate
                    break
            if acc is None:
                time.sleep(0.25)
        if acc is None:
            raise DriverError(f"no showing text field named {name!r}; showing now: {self.describe()}")
        self.log(f"type into {name!r}" + ("" if secret else f": {text!r}"))
        self.focus(acc)
        key("ctrl+a", "BackSpace")
        subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)
        time.sleep(0.3)
        return acc

    def focused(self):
        """The showing item that has the keyboard focus, if any: the deepest focused one, since a
        focus scope (a dialog) counts as focused while an item inside it has the focus."""
        found = None
        for acc in self.items():
            try:
                if acc.getState().contains(pyatspi.STATE_FOCUSED):
                    found = acc
            except Exception:
                continue
        return found

    def tab_to(self, what, matches, limit=60):
        """Presses Tab until the focused item matches, as a keyboard user moves through a screen."""
        for _ in range(limit):
            acc = self.focused()
            try:
                if acc is not None and matches(acc):
                    self.log(f"Tab reached {what}")
                    return acc
            except Exception:
                pass
            key("Tab")
        acc = self.focused()
        raise DriverError(f"Tab did not reach {what} in {limit} presses; the focus is on "
                          f"{acc.getRoleName() + ' ' + repr(acc.name) if acc else 'nothing'}")

    def text_of(self, acc):
        return acc.queryText().getText(0, -1)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "40", *keys], check=True)
    time.sleep(0.2)


def within(acc, name, depth=30):
    """Whether acc lies inside an item named name (a dialog by its title)."""
    parent = acc.parent
    while parent is not None and depth > 0:
        if parent.name == name:
            return True
        parent = parent.parent
        depth -= 1
    return False


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)
    time.sleep(0.3)


def window_id(title, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True)
        ids = out.stdout.split()
        if ids:
            return int(ids[-1])
        time.sleep(0.25)
    raise DriverError(f"no X window titled {title!r}")


def resize(win, width, height):
    subprocess.run(["xdotool", "windowsize", str(win), str(width), str(height)], check=True)
    time.sleep(1.0)


def screenshot(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", "root", path], check=True)


# --- closing a window the way a window manager's close button does ---------------------------

class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def request_close(win):
    """Sends WM_DELETE_WINDOW, so the program's own close handling runs (not a kill)."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise DriverError("cannot open the X display")
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = win
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, win, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)
