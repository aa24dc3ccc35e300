#!/usr/bin/env python3
"""Drops files on an X window the way a file manager does, through the XDND
protocol: enter, position, drop, and the text/uri-list served on request.
Usage: x_drop_file.py WINDOW_ID FILE...   Exit status 0 once the target has
finished the drop, 1 when it refused it or did not answer."""
import ctypes
import ctypes.util
import sys
import time
import urllib.parse

CLIENT_MESSAGE = 33
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
PROP_MODE_REPLACE = 0


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XSelectionRequestEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class XSelectionEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", XClientMessageEvent),
                ("xselectionrequest", XSelectionRequestEvent), ("xselection", XSelectionEvent),
                ("pad", ctypes.c_long * 24)]


def load_x11():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
        [ctypes.c_ulong] * 2
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
    x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                  ctypes.c_int, ctypes.c_char_p, ctypes.c_int]
    x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong)]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x


def main():
    target = int(sys.argv[1], 0)
    uris = "".join("file://" + urllib.parse.quote(path) + "\r\n" for path in sys.argv[2:]).encode()
    x = load_x11()
    display = x.XOpenDisplay(None)
    if not display:
        print("x_drop_file: cannot open the display", file=sys.stderr)
        return 1
    atom = lambda name: x.XInternAtom(display, name.encode(), 0)
    root = x.XDefaultRootWindow(display)
    source = x.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0)
    uri_list = atom("text/uri-list")

    # The protocol version the target speaks, from its XdndAware property.
    actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
    items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    x.XGetWindowProperty(display, target, atom("XdndAware"), 0, 1, 0, 4, ctypes.byref(actual_type),
                         ctypes.byref(actual_format), ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
    if not data or items.value < 1:
        print("x_drop_file: the window takes no drops (no XdndAware)", file=sys.stderr)
        return 1
    version = min(5, ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0])
    x.XFree(data)

    x.XSetSelectionOwner(display, atom("XdndSelection"), source, 0)

    def send(kind, l1=0, l2=0, l3=0, l4=0):
        e = XEvent()
        e.xclient.type = CLIENT_MESSAGE
        e.xclient.window = target
        e.xclient.message_type = atom(kind)
        e.xclient.format = 32
        for i, v in enumerate((source, l1, l2, l3, l4)):
            e.xclient.data[i] = v
        x.XSendEvent(display, target, 0, 0, ctypes.byref(e))
        x.XFlush(display)

    def serve(request):
        r = request.xselectionrequest
        reply = XEvent()
        reply.xselection.type = SELECTION_NOTIFY
        reply.xselection.requestor = r.requestor
        reply.xselection.selection = r.selection
        reply.xselection.target = r.target
        reply.xselection.time = r.time
        reply.xselection.property = 0
        if r.target == uri_list and r.property:
            x.XChangeProperty(display, r.requestor, r.property, uri_list, 8, PROP_MODE_REPLACE, uris, len(uris))
            reply.xselection.property = r.property
        x.XSendEvent(display, r.requestor, 0, 0, ctypes.byref(reply))
        x.XFlush(display)

    def wait_for(kind, seconds):
        """Serves selection requests meanwhile; the client message's data, or None."""
        end = time.monotonic() + seconds
        e = XEvent()
        while time.monotonic() < end:
            while x.XPending(display):
                x.XNextEvent(display, ctypes.byref(e))
                if e.type == SELECTION_REQUEST:
                    serve(e)
                elif e.type == CLIENT_MESSAGE and e.xclient.message_type == atom(kind):
                    return list(e.xclient.data)
            time.sleep(0.01)
        return None

    # A point well inside the window, in root coordinates.
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.XTranslateCoordinates(display, target, root, 200, 200, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
    send("XdndEnter", version << 24, uri_list)
    send("XdndPosition", 0, (rx.value << 16) | ry.value, 0, atom("XdndActionCopy"))
    status = wait_for("XdndStatus", 10)
    if status is None or not status[1] & 1:
        print("x_drop_file: the window did not accept the drop", file=sys.stderr)
        send("XdndLeave")
        return 1
    send("XdndDrop", 0, 0)
    finished = wait_for("XdndFinished", 10)
    x.XCloseDisplay(display)
    if finished is None:
        print("x_drop_file: the window did not finish the drop", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
