#!/usr/bin/env python3
"""Plays the browser version in headless Chromium through the DevTools protocol.

    browser_test.py <page dir> <desktop menu frame .ppm> [--screenshot out.png]

Serves the page on 127.0.0.1, starts Chromium with a fresh profile and checks:
the menu appears and matches the desktop program's first menu frame; in the
editor a stroke drawn with the mouse shows up; start and goal placed; the
level saved into the first slot (empty: the first visit writes no level) and
copied to the browser's storage; after a reload
the slot is still there and loads; the game plays it to "well done!"; the
sound runs and the console stayed clean. Then, as a phone (emulated touch,
device pixel ratio 2, portrait): the touch layout and crisp pixels, a tap on a
menu entry, a stroke drawn with one finger and a two-finger pan, markers, save
and a walk to "well done!" through the on-screen buttons; at ratio 1.5 in
landscape the pixels again; full screen from the button, Alt+Enter (which
must not take the menu entry) and F11; the web app manifest; the page reloaded
with the server stopped (the service worker serves it); and the menu's "exit"
ending play on the "thanks for playing" screen.
Every wait is on state the page exposes (window.scrawlix), with generous
time limits. Standard library only.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zlib

W, H = 320, 240


class Failure(Exception):
    pass


# ---- a minimal WebSocket client (RFC 6455, text frames) ----

class WebSocket:
    def __init__(self, url, timeout):
        u = urllib.parse.urlparse(url)
        self.sock = socket.create_connection((u.hostname, u.port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        req = (f"GET {u.path} HTTP/1.1\r\nHost: {u.hostname}:{u.port}\r\n"
               "Upgrade: websocket\r\nConnection: Upgrade\r\n"
               f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n")
        self.sock.sendall(req.encode())
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            c = self.sock.recv(1)
            if not c:
                raise Failure("DevTools closed the connection during the handshake")
            head += c
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise Failure("DevTools refused the WebSocket: " + head.decode(errors="replace"))

    def _exact(self, n):
        buf = bytearray()
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise Failure("DevTools connection closed")
            buf += chunk
        return bytes(buf)

    def _frame(self, opcode, payload):
        n = len(payload)
        head = bytes([0x80 | opcode])
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        body = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
        self.sock.sendall(head + mask + body)

    def send(self, text):
        self._frame(0x1, text.encode())

    def recv(self):
        data = b""
        while True:
            b0, b1 = self._exact(2)
            opcode, n = b0 & 0x0F, b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            mask = self._exact(4) if b1 & 0x80 else None
            payload = self._exact(n)
            if mask:
                payload = bytes(b ^ mask[i & 3] for i, b in enumerate(payload))
            if opcode == 0x9:
                self._frame(0xA, payload)
                continue
            if opcode == 0x8:
                raise Failure("DevTools closed the connection")
            data += payload
            if b0 & 0x80:
                return data.decode()


class DevTools:
    def __init__(self, ws_url, timeout=60):
        self.ws = WebSocket(ws_url, timeout)
        self.next_id = 0
        # What the page said on its console as an error, and exceptions it
        # threw, as they arrive between the answers.
        self.console_errors = []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            self._note_event(msg)
            if msg.get("id") == my_id:
                if "error" in msg:
                    raise Failure(f"{method}: {msg['error']}")
                return msg.get("result", {})

    def _note_event(self, msg):
        method = msg.get("method")
        p = msg.get("params", {})
        if method == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
            self.console_errors.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            self.console_errors.append(d.get("exception", {}).get("description", d.get("text", "exception")))

    def eval(self, expr):
        r = self.call("Runtime.evaluate", expression=expr, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in r:
            raise Failure(f"page error in {expr!r}: {r['exceptionDetails'].get('exception', {}).get('description', r['exceptionDetails'])}")
        return r.get("result", {}).get("value")


# ---- the browser and the page ----

class Session:
    def __init__(self, url, chromium, log):
        self.log = log
        self.profile = tempfile.mkdtemp(prefix="scrawlix-chromium-")
        args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", "--window-size=800,800",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0", "about:blank"]
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        port = None
        deadline = time.time() + 60
        while time.time() < deadline and port is None:
            if self.proc.poll() is not None:
                raise Failure(f"chromium exited with status {self.proc.returncode}")
            try:
                with open(port_file) as f:
                    port = int(f.readline().strip())
            except (OSError, ValueError):
                time.sleep(0.1)
        if port is None:
            raise Failure("chromium did not open its DevTools port within 60 s")
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=30))
        page = next(t for t in targets if t.get("type") == "page")
        self.dt = DevTools(page["webSocketDebuggerUrl"])
        self.dt.call("Page.enable")
        self.dt.call("Runtime.enable")
        self.url = url

    def close(self):
        try:
            self.proc.terminate()
            self.proc.wait(timeout=20)
        except Exception:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def wait(self, expr, what, timeout=60.0):
        """Polls a page expression until it is truthy; its value."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            try:
                last = self.dt.eval(expr)
            except Failure as e:
                last = str(e)
            else:
                if last:
                    return last
            time.sleep(0.05)
        raise Failure(f"timed out after {timeout:.0f} s waiting for {what} ({expr} -> {last!r}); "
                      f"screen {self.state()}")

    def state(self):
        try:
            return self.dt.eval("window.scrawlix && scrawlix.ready() ? "
                                "[scrawlix.screen(), scrawlix.message(), scrawlix.frames()] : 'not ready'")
        except Failure as e:
            return str(e)

    def frames_pass(self, n=3):
        """Waits until the game has shown n more frames."""
        f0 = self.dt.eval("scrawlix.frames()")
        self.wait(f"scrawlix.frames() >= {f0 + n}", f"{n} more frames")

    def open(self):
        self.dt.call("Page.navigate", url=self.url)
        self.wait("window.scrawlix && scrawlix.ready() && scrawlix.frames() > 3", "the game to start", 120)

    def reload(self):
        self.dt.call("Page.reload", ignoreCache=True)
        # The old page's state disappears first, then the new game starts.
        self.wait("!window.scrawlix || !scrawlix.ready() || scrawlix.frames() < 3", "the reload to begin", 60)
        self.wait("window.scrawlix && scrawlix.ready() && scrawlix.frames() > 3", "the game to start again", 120)

    KEYS = {"Down": 40, "Up": 38, "Left": 37, "Right": 39, "Enter": 13, "Escape": 27, "Home": 36, "End": 35}

    def key(self, name, down=True, up=True):
        if name in self.KEYS:
            vk, key, text = self.KEYS[name], ("Arrow" + name if name in ("Up", "Down", "Left", "Right") else name), None
            if name == "Enter":
                text = "\r"
        else:
            vk, key, text = ord(name.upper()), name, name
        common = {"windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk, "key": key,
                  "code": ("Key" + name.upper()) if text and name.isalpha() else key}
        if down:
            if text:
                self.dt.call("Input.dispatchKeyEvent", type="keyDown", text=text, unmodifiedText=text, **common)
            else:
                self.dt.call("Input.dispatchKeyEvent", type="rawKeyDown", **common)
        if up:
            self.dt.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def to_css(self, x, y):
        r = self.dt.eval("(function(){var r=document.getElementById('screen').getBoundingClientRect();"
                         "return [r.left, r.top, r.width, r.height];})()")
        return r[0] + (x + 0.5) * r[2] / W, r[1] + (y + 0.5) * r[3] / H

    def mouse(self, kind, x, y, pressed=False):
        cx, cy = self.to_css(x, y)
        params = {"type": kind, "x": cx, "y": cy, "button": "left" if kind != "mouseMoved" or pressed else "none",
                  "buttons": 1 if pressed else 0}
        if kind != "mouseMoved":
            params["clickCount"] = 1
        self.dt.call("Input.dispatchMouseEvent", **params)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.frames_pass(2)
        self.mouse("mousePressed", x, y, True)
        self.frames_pass(2)
        self.mouse("mouseReleased", x, y)
        self.frames_pass(2)

    # ---- touch (the DevTools protocol's emulated touch screen) ----

    def emulate(self, w, h, dpr, touch):
        """A device of w x h CSS pixels at ratio dpr; the page is loaded afresh."""
        self.dt.call("Emulation.setDeviceMetricsOverride", width=w, height=h, deviceScaleFactor=dpr, mobile=touch,
                     screenOrientation={"type": "portraitPrimary" if h >= w else "landscapePrimary",
                                        "angle": 0 if h >= w else 90})
        self.dt.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def touch(self, kind, points):
        """Touch points given in game pixels (all fingers down after the event)."""
        tps = []
        for i, (x, y) in enumerate(points):
            cx, cy = self.to_css(x, y)
            tps.append({"x": cx, "y": cy, "id": i + 1, "radiusX": 2, "radiusY": 2, "force": 1})
        self.dt.call("Input.dispatchTouchEvent", type=kind, touchPoints=tps)

    def button_centre(self, name):
        r = self.dt.eval("(function(){var b=document.querySelector('.pad button[data-key=\"%s\"]');"
                         "if(!b||!b.offsetParent)return null;var r=b.getBoundingClientRect();"
                         "return [r.left+r.width/2, r.top+r.height/2];})()" % name)
        if not r:
            raise Failure(f"no on-screen button '{name}' on screen {self.state()}")
        return r

    def press_button(self, name, hold=False):
        x, y = self.button_centre(name)
        self.dt.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 9}])
        if not hold:
            self.dt.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            self.frames_pass(2)

    def release_button(self):
        self.dt.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def tap(self, x, y):
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd", [])
        self.frames_pass(3)

    def screenshot_png(self):
        return decode_png(base64.b64decode(self.dt.call("Page.captureScreenshot", format="png")["data"]))

    def canvas_rgb(self):
        b64 = self.dt.eval(
            "(function(){var c=document.getElementById('screen');"
            "var d=c.getContext('2d').getImageData(0,0,c.width,c.height).data;var s='';"
            "for(var i=0;i<d.length;i+=4){s+=String.fromCharCode(d[i],d[i+1],d[i+2]);}return btoa(s);})()")
        return base64.b64decode(b64)

    def screenshot(self, path):
        r = self.dt.eval("(function(){var r=document.getElementById('stage').getBoundingClientRect();"
                         "return [r.left, r.top, r.width, r.height];})()")
        shot = self.dt.call("Page.captureScreenshot", format="png",
                            clip={"x": r[0], "y": r[1], "width": r[2], "height": r[3], "scale": 1})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    if parts[0] != b"P6":
        raise Failure(f"{path}: not a binary PPM")
    w, h = int(parts[1]), int(parts[2])
    return w, h, parts[4][: w * h * 3]


def compare(a, b):
    """Pixels that differ at all, and the largest channel difference."""
    diff = 0
    worst = 0
    for i in range(0, min(len(a), len(b)), 3):
        d = max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2]))
        if d:
            diff += 1
            worst = max(worst, d)
    return diff, worst


def region_changes(a, b, y0, y1):
    n = 0
    for y in range(y0, y1):
        for x in range(W):
            i = (y * W + x) * 3
            if a[i:i + 3] != b[i:i + 3]:
                n += 1
    return n


def decode_png(data):
    """(width, height, RGB bytes) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("the screenshot is not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            if depth != 8 or ctype not in (2, 6) or body[12] != 0:
                raise Failure(f"screenshot PNG of depth {depth}, colour type {ctype}")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = 3 if ctype == 2 else 4
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray()
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            out += line
        else:
            for i in range(0, stride, 4):
                out += line[i:i + 3]
    return w, h, bytes(out)


def check_crisp(s, what, log):
    """Each game pixel is a uniform square of whole device pixels, in the
    canvas's colour, on a device-pixel boundary."""
    lay = s.dt.eval("scrawlix.layout()")
    r = s.dt.eval("(function(){var r=document.getElementById('screen').getBoundingClientRect();"
                  "return [r.left, r.top, r.width, r.height, window.devicePixelRatio];})()")
    dpr, k = r[4], lay["k"]
    left, top, dw, dh = r[0] * dpr, r[1] * dpr, r[2] * dpr, r[3] * dpr
    # Layout keeps CSS pixels in 64ths: a third of a pixel comes out a hair off.
    for name, v in (("left", left), ("top", top), ("width", dw), ("height", dh)):
        if abs(v - round(v)) > 0.05:
            raise Failure(f"{what}: canvas {name} {v} device pixels, not whole")
    if round(dw) != k * W or round(dh) != k * H:
        raise Failure(f"{what}: canvas {dw}x{dh} device pixels, not {k} x 320x240")
    s.frames_pass(2)
    game = s.canvas_rgb()
    sw, sh, shot = s.screenshot_png()
    x0, y0 = int(round(left)), int(round(top))
    if x0 + k * W > sw or y0 + k * H > sh:
        raise Failure(f"{what}: canvas outside the {sw}x{sh} screenshot")
    bad = worst = 0
    for gy in range(H):
        for gx in range(W):
            want = game[(gy * W + gx) * 3:(gy * W + gx) * 3 + 3]
            first = None
            for dy in range(k):
                row = ((y0 + gy * k + dy) * sw + x0 + gx * k) * 3
                block = shot[row:row + 3 * k]
                for i in range(0, 3 * k, 3):
                    px = block[i:i + 3]
                    if first is None:
                        first = px
                    elif px != first:
                        bad += 1
            worst = max(worst, max(abs(first[i] - want[i]) for i in range(3)))
    log(f"{what}: {k} device pixels per game pixel at ratio {dpr}; {bad} pixels off their block's colour, "
        f"largest difference from the canvas {worst}")
    if bad or worst > 2:
        raise Failure(f"{what}: game pixels are not uniform blocks ({bad} off, difference {worst})")


class Server:
    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


def run(args, log):
    server = Server(args.page)
    url = f"http://127.0.0.1:{server.port}/index.html"
    s = Session(url, args.chromium, log)
    checks = 0
    try:
        # 1. The menu, compared with the desktop program's first frame.
        s.open()
        if s.dt.eval("scrawlix.screen()") != 0:
            raise Failure("the page did not start in the menu")
        w, h, ref = read_ppm(args.reference)
        got = s.canvas_rgb()
        if (w, h) != (W, H) or len(got) != W * H * 3:
            raise Failure(f"frame sizes differ: desktop {w}x{h}, canvas {len(got) // 3} pixels")
        diff, worst = compare(got, ref)
        log(f"menu: {diff} of {W * H} pixels differ from the desktop frame (largest channel difference {worst})")
        if diff > W * H // 200:  # 0.5 %: float rounding may move an edge pixel, not the picture
            raise Failure(f"the menu differs from the desktop frame in {diff} pixels")
        checks += 1
        scale = str(s.dt.eval("scrawlix.layout().k"))
        css_w = s.dt.eval("document.getElementById('screen').getBoundingClientRect().width")
        if abs(css_w / W - round(css_w / W)) > 1e-6 or round(css_w / W) < 1:
            raise Failure(f"canvas shown {css_w} px wide: not a whole multiple of {W}")
        log(f"canvas scale {scale.strip()} ({css_w:.0f} css px wide)")
        checks += 1

        # 2. The editor: a stroke with the mouse.
        s.key("Down")
        s.key("Enter")
        s.wait("scrawlix.screen() === 2", "the level editor")
        s.frames_pass(3)
        before = s.canvas_rgb()
        y = 190
        s.mouse("mouseMoved", 20, y)
        s.frames_pass(2)
        s.mouse("mousePressed", 20, y, True)
        for x in range(30, 301, 10):
            s.frames_pass(1)
            s.mouse("mouseMoved", x, y, True)
        s.frames_pass(2)
        s.mouse("mouseReleased", 300, y)
        s.mouse("mouseMoved", 300, 40)  # the pointer cross out of the way
        s.frames_pass(3)
        after = s.canvas_rgb()
        changed = region_changes(before, after, y - 8, y + 8)
        log(f"stroke: {changed} pixels changed along it")
        if changed < 1000:
            raise Failure(f"the stroke did not appear ({changed} pixels changed)")
        checks += 1

        # Start and goal on it: Home/End, then a click above the stroke.
        for keyname, x in (("Home", 120), ("End", 150)):
            s.key(keyname)
            s.frames_pass(2)
            s.click(x, 150)
            msg = s.dt.eval("scrawlix.message()")
            if msg == "invalid placement, try again":
                raise Failure(f"{keyname} marker refused at ({x}, 150)")
        checks += 1

        # The first visit found levels/ empty and left it so: the slots are
        # the player's.
        files = s.dt.eval("scrawlix.levels()")
        if any(f.endswith(".lvl") or f.endswith(".png") for f in files):
            raise Failure(f"levels written on the first visit: {files}")
        checks += 1

        # 3. Save into the first slot (the dialog opens on it, empty),
        # copied to IndexedDB.
        syncs = s.dt.eval("scrawlix.syncs()")
        s.key("s")
        s.wait("scrawlix.screen() === 4", "the slot dialog")
        s.frames_pass(2)
        s.key("Enter")
        s.wait("scrawlix.screen() === 2 && scrawlix.message() === 'level saved'", "'level saved'")
        s.wait(f"scrawlix.syncs() > {syncs}", "the copy to the browser's storage")
        if s.dt.eval("scrawlix.syncError()"):
            raise Failure("copy to the browser's storage failed: " + s.dt.eval("scrawlix.syncError()"))
        files = s.dt.eval("scrawlix.levels()")
        if "level0.lvl" not in files or "level0.lvl.png" not in files:
            raise Failure(f"levels/ after the save: {files}")
        checks += 1

        # 4. Reload: the slot is still there and loads.
        s.reload()
        files = s.dt.eval("scrawlix.levels()")
        log(f"levels/ after the reload: {files}")
        if "level0.lvl" not in files or "level0.lvl.png" not in files:
            raise Failure(f"the saved level is gone after a reload: {files}")
        s.key("Down")
        s.key("Enter")
        s.wait("scrawlix.screen() === 2", "the level editor after the reload")
        s.key("l")
        s.wait("scrawlix.screen() === 4", "the slot dialog (load)")
        s.frames_pass(2)
        s.key("Enter")
        s.wait("scrawlix.screen() === 2 && scrawlix.message() === 'level loaded'", "'level loaded'")
        checks += 1

        # 5. Play it: menu, "start game", walk right to the goal.
        s.key("Escape")
        s.wait("scrawlix.screen() === 0", "the menu")
        s.key("Up")
        s.key("Up")
        f0, ms0 = s.dt.eval("[scrawlix.frames(), scrawlix.frameMs()]")
        s.key("Enter")
        # The level select opens at the slot the editor loaded: Enter plays it.
        s.wait("scrawlix.screen() === 5", "the level select")
        s.key("Enter")
        s.wait("scrawlix.screen() === 3", "the game screen")
        deadline = time.time() + 90
        while time.time() < deadline:
            if s.dt.eval("scrawlix.message()") == "well done!":
                break
            # A walk key counts only a second after the drop: press again
            # until the ragdoll walks (a held key repeats like this too).
            s.key("Right", up=False)
            try:
                s.wait("scrawlix.message() === 'well done!'", "'well done!'", 0.5)
            except Failure:
                pass
        else:
            raise Failure(f"no 'well done!' within 90 s; {s.state()}")
        f1, ms1 = s.dt.eval("[scrawlix.frames(), scrawlix.frameMs()]")
        if args.screenshot:
            s.frames_pass(30)  # the message fades in
            s.screenshot(args.screenshot)
        s.key("Right", down=False)
        log(f"game: 'well done!' after {f1 - f0} frames; main-loop time {(ms1 - ms0) / max(1, f1 - f0):.2f} ms "
            f"per frame (performance.now, indication only)")
        # The end screen waits: Esc to the level select, Esc to the menu.
        s.key("Escape")
        s.wait("scrawlix.screen() === 5", "the level select after the goal", 30)
        s.key("Escape")
        s.wait("scrawlix.screen() === 0", "the return to the menu", 30)
        checks += 1

        # 9. Sound: the audio the game opened runs after the key presses (a
        # browser keeps it suspended until a gesture), and the whole session
        # left no error on the console.
        audio = s.dt.eval("(typeof SDL !== 'undefined' && SDL.audioContext) ? SDL.audioContext.state : 'none'")
        log(f"audio after the key presses: {audio}")
        if audio != "running":
            raise Failure(f"the game's audio is {audio!r} after the key presses, not running")
        if s.dt.console_errors:
            raise Failure("console errors: " + "; ".join(s.dt.console_errors[:5]))
        checks += 1

        checks += touch_phase(s, server, args, log)
        if s.dt.console_errors:
            raise Failure("console errors: " + "; ".join(s.dt.console_errors[:5]))
        return checks
    finally:
        s.close()
        server.close()


def boxes_overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def touch_layout(s, what):
    """The buttons are shown, inside the view, and none covers the game."""
    if not s.dt.eval("scrawlix.touch()"):
        raise Failure(f"{what}: the page did not take the emulated touch screen as one")
    boxes = s.dt.eval("(function(){var v=[window.innerWidth,window.innerHeight],out=[];"
                      "var c=document.getElementById('screen').getBoundingClientRect();out.push([c.left,c.top,c.width,c.height]);"
                      "document.querySelectorAll('.pad button').forEach(function(b){var r=b.getBoundingClientRect();"
                      "out.push([r.left,r.top,r.width,r.height]);});return [v,out];})()")
    (vw, vh), rects = boxes
    game, buttons = rects[0], rects[1:]
    if len(buttons) < 3:
        raise Failure(f"{what}: {len(buttons)} on-screen buttons")
    for b in rects:
        if b[0] < -0.5 or b[1] < -0.5 or b[0] + b[2] > vw + 0.5 or b[1] + b[3] > vh + 0.5:
            raise Failure(f"{what}: {b} lies outside the {vw}x{vh} view")
    for b in buttons:
        if boxes_overlap(game, b):
            raise Failure(f"{what}: a button {b} covers the game {game}")


def touch_phase(s, server, args, log):
    checks = 0
    # 10. A phone held upright: 412 x 915 CSS pixels at ratio 2, touch only.
    s.emulate(412, 915, 2, True)
    s.open()
    touch_layout(s, "portrait")
    check_crisp(s, "portrait menu", log)
    checks += 1

    # 11. A tap on "edit level" takes it.
    s.tap(160, 111)
    s.wait("scrawlix.screen() === 2", "the editor after a tap on 'edit level'")
    checks += 1

    # 12. One finger draws a stroke; two fingers pan without drawing.
    s.frames_pass(3)
    before = s.canvas_rgb()
    y = 190
    s.touch("touchStart", [(20, y)])
    for x in range(30, 301, 10):
        s.frames_pass(1)
        s.touch("touchMove", [(x, y)])
    s.frames_pass(1)
    s.touch("touchEnd", [])
    s.frames_pass(3)
    drawn = s.canvas_rgb()
    changed = region_changes(before, drawn, y - 8, y + 8)
    log(f"touch stroke: {changed} pixels changed along it")
    if changed < 1000:
        raise Failure(f"the stroke drawn by touch did not appear ({changed} pixels changed)")
    s.touch("touchStart", [(200, 100), (240, 100)])
    for d in range(0, 61, 10):
        s.frames_pass(1)
        s.touch("touchMove", [(200 - d, 100), (240 - d, 100)])
    s.frames_pass(1)
    s.touch("touchEnd", [])
    s.frames_pass(3)
    panned = s.canvas_rgb()
    moved = region_changes(drawn, panned, y - 8, y + 8)
    stray = region_changes(drawn, panned, 90, 110)
    log(f"two-finger pan: {moved} pixels of the stroke moved, {stray} changed where the fingers went")
    if moved < 200:
        raise Failure(f"two fingers did not pan the view ({moved} pixels moved)")
    if stray > 150:
        raise Failure(f"two fingers drew where they panned ({stray} pixels changed)")
    if args.phone_shots:
        s.frames_pass(10)
        with open(os.path.join(args.phone_shots, "web_phone_portrait.png"), "wb") as f:
            f.write(base64.b64decode(s.dt.call("Page.captureScreenshot", format="png",
                                               clip={"x": 0, "y": 0, "width": 412, "height": 915,
                                                     "scale": 0.5})["data"]))
    checks += 1

    # 13. Markers, save, back, "start game" and a walk, all through the
    # buttons and taps. The stroke now runs from about x = -40 to 240.
    for name, x in (("start", 100), ("goal", 140)):
        s.press_button(name)
        s.tap(x, 150)
        if s.dt.eval("scrawlix.message()") == "invalid placement, try again":
            raise Failure(f"the {name} marker was refused at ({x}, 150)")
    s.press_button("save")
    s.wait("scrawlix.screen() === 4", "the slot dialog from the save button")
    s.frames_pass(2)
    s.press_button("ok")
    s.wait("scrawlix.message().startsWith('overwrite')", "the question before overwriting")
    s.press_button("ok")
    s.wait("scrawlix.screen() === 2 && scrawlix.message() === 'level saved'", "'level saved' by touch")
    s.press_button("back")
    s.wait("scrawlix.screen() === 0", "the menu from the back button")
    s.tap(160, 92)
    s.wait("scrawlix.screen() === 5", "the level select after a tap on 'start game'")
    s.frames_pass(2)
    s.press_button("ok")
    s.wait("scrawlix.screen() === 3", "the game from the level select's ok button")
    deadline = time.time() + 90
    while s.dt.eval("scrawlix.message()") != "well done!":
        if time.time() > deadline:
            raise Failure(f"no 'well done!' by touch within 90 s; {s.state()}")
        s.press_button("right", hold=True)
        try:
            s.wait("scrawlix.message() === 'well done!'", "'well done!'", 3)
        except Failure:
            pass
        s.release_button()
    log("touch: walked to 'well done!' with the on-screen button")
    s.press_button("back")
    s.wait("scrawlix.screen() === 5", "the level select after the game")
    s.frames_pass(2)
    s.press_button("back")
    s.wait("scrawlix.screen() === 0", "the menu after the game")
    checks += 1

    # 14. Held sideways at ratio 1.5: buttons beside the game, pixels crisp.
    s.emulate(915, 412, 1.5, True)
    s.open()
    touch_layout(s, "landscape")
    check_crisp(s, "landscape menu", log)
    if args.phone_shots:
        s.tap(160, 92)
        s.wait("scrawlix.screen() === 5", "the level select")
        s.frames_pass(2)
        s.press_button("ok")
        s.wait("scrawlix.screen() === 3", "the game")
        s.frames_pass(90)
        with open(os.path.join(args.phone_shots, "web_phone_landscape.png"), "wb") as f:
            f.write(base64.b64decode(s.dt.call("Page.captureScreenshot", format="png",
                                               clip={"x": 0, "y": 0, "width": 915, "height": 412,
                                                     "scale": 1 / 1.5})["data"]))
        s.press_button("back")
        s.wait("scrawlix.screen() === 5", "the level select")
        s.frames_pass(2)
        s.press_button("back")
        s.wait("scrawlix.screen() === 0", "the menu")
    checks += 1

    # 15. Full screen: the button, Alt+Enter (the menu's entry is not
    # taken) and F11, each through the Fullscreen API.
    def full():
        return s.dt.eval("!!document.fullscreenElement")
    n0 = s.dt.eval("scrawlix.fullscreenRequests()")
    s.press_button("full")
    s.wait("!!document.fullscreenElement", "full screen from the button", 10)
    s.dt.eval("document.exitFullscreen()")
    s.wait("!document.fullscreenElement", "the end of full screen", 10)
    s.dt.call("Input.dispatchKeyEvent", type="rawKeyDown", key="Alt", code="AltLeft", windowsVirtualKeyCode=18,
              modifiers=1)
    s.dt.call("Input.dispatchKeyEvent", type="keyDown", key="Enter", code="Enter", windowsVirtualKeyCode=13,
              text="\r", modifiers=1)
    s.dt.call("Input.dispatchKeyEvent", type="keyUp", key="Enter", code="Enter", windowsVirtualKeyCode=13, modifiers=1)
    s.dt.call("Input.dispatchKeyEvent", type="keyUp", key="Alt", code="AltLeft", windowsVirtualKeyCode=18)
    s.frames_pass(5)
    if s.dt.eval("scrawlix.screen()") != 0:
        raise Failure("Alt+Enter took the menu entry")
    alt_full = full()
    s.dt.eval("document.fullscreenElement ? document.exitFullscreen() : 0")
    s.wait("!document.fullscreenElement", "the end of full screen", 10)
    s.dt.call("Input.dispatchKeyEvent", type="rawKeyDown", key="F11", code="F11", windowsVirtualKeyCode=122)
    s.dt.call("Input.dispatchKeyEvent", type="keyUp", key="F11", code="F11", windowsVirtualKeyCode=122)
    s.frames_pass(5)
    f11_full = full()
    n1 = s.dt.eval("scrawlix.fullscreenRequests()")
    log(f"full screen: button yes, Alt+Enter {'yes' if alt_full else 'no'}, F11 {'yes' if f11_full else 'no'}; "
        f"{n1 - n0} requests")
    if not (alt_full and f11_full) or n1 - n0 != 3:
        raise Failure(f"Alt+Enter / F11 did not go full screen ({alt_full}, {f11_full}, {n1 - n0} requests)")
    s.dt.eval("document.fullscreenElement ? document.exitFullscreen() : 0")
    s.frames_pass(3)
    checks += 1

    # 16. Installable: the browser reads the manifest without errors, with
    # an icon of at least 144 pixels.
    man = s.dt.call("Page.getAppManifest")
    errors = [e.get("message") for e in man.get("errors", []) if e.get("critical")]
    data = json.loads(man.get("data") or "{}")
    sizes = [int(i["sizes"].split("x")[0]) for i in data.get("icons", [])]
    log(f"manifest {man.get('url', '').rsplit('/', 1)[-1]}: icons {sizes}, errors {errors}")
    if errors or not sizes or max(sizes) < 144:
        raise Failure(f"the web app manifest: errors {errors}, icon sizes {sizes}")
    checks += 1

    # 17. Offline: once the service worker controls the page, the page
    # loads and plays with the server stopped.
    s.wait("!!(navigator.serviceWorker && navigator.serviceWorker.controller)", "the service worker", 60)
    version = s.dt.eval("caches.keys()")
    server.close()
    # Nothing from the browser's HTTP cache: only the service worker can
    # answer.
    s.dt.call("Network.enable")
    s.dt.call("Network.setCacheDisabled", cacheDisabled=True)
    s.open()
    if not s.dt.eval("performance.getEntriesByType('navigation')[0].workerStart > 0"):
        raise Failure("the page came back without its service worker")
    s.key("Down")
    s.frames_pass(2)
    s.key("Enter")
    s.wait("scrawlix.screen() === 2", "the editor offline")
    log(f"offline: the page started from the service worker's cache {version}")
    s.key("Escape")
    s.wait("scrawlix.screen() === 0", "the menu")
    checks += 1

    # 18. "exit" ends play: the page says so, and no more frames come.
    for _ in range(4):
        s.key("Down")
    s.key("Enter")
    s.wait("scrawlix.ended()", "the end of play after 'exit'", 10)
    shown = s.dt.eval("getComputedStyle(document.getElementById('thanks')).display !== 'none' && "
                      "document.getElementById('thanks').textContent")
    f0 = s.dt.eval("scrawlix.frames()")
    time.sleep(0.5)
    f1 = s.dt.eval("scrawlix.frames()")
    log(f"exit: {shown!r} shown, {f1 - f0} frames in 0.5 s afterwards")
    if not shown or "thanks for playing" not in shown or f1 != f0:
        raise Failure(f"'exit' did not end play ({shown!r}, {f1 - f0} frames after)")
    checks += 1
    return checks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("page")
    ap.add_argument("reference")
    ap.add_argument("--screenshot")
    ap.add_argument("--phone-shots", help="folder for screenshots of the page as a phone, upright and sideways")
    ap.add_argument("--chromium", default="/usr/bin/chromium")
    args = ap.parse_args()

    def log(msg):
        print("browser test: " + msg, flush=True)

    try:
        n = run(args, log)
    except Failure as e:
        print(f"browser test: FAILED: {e}", flush=True)
        return 1
    log(f"all {n} checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
