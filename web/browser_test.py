#!/usr/bin/python3
"""The page in a real browser: headless Chromium (WebGL 2 on SwiftShader) driven over the
DevTools protocol.

  1. A fresh page shows the main screen; its picture matches the desktop game's --screenshot of
     the same seed and size (both kept in --out when they differ).
  2. The browser's back opens the quit question and Escape closes it; a tap on PLAY, sent as
     real mouse events, starts the first level.
  3. ?autoplay=3 lets the bots win three levels; the page's save is copied to IndexedDB.
  4. A reload finds the stored level and coins.
  5. A damaged save is set aside (said so) and the game starts fresh.
  5. With --figures FILE: the time to the first frame and the frames per second of the main
     screen and of the slap fight, written as JSON.

Every wait has a generous limit and a failure names what did not happen.
"""
import argparse
import base64
import http.server
import json
import os
import shutil
import socketserver
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import websocket

W, H = 720, 1280
SEED = 1
SHOT_AT = 3.0  # seconds after the first frame: the doors have opened on the main screen
TOLERANCE = 3.0  # mean difference per channel (0-255) between the page's and the desktop's picture (0.7 seen)
CHANGED = 12.0  # a picture this far from the main screen's shows something else (the doors, a level)
# PLAY on the main screen, as a share of the screen (the button's centre in the desktop picture).
PLAY = (0.5, 0.745)


class Failure(Exception):
    pass


def ReadPng(data):
    """RGB rows of an 8-bit PNG (colour types 2 and 6, not interlaced)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("not a PNG picture")
    pos, idat, width, height, kind = 8, b"", 0, 0, 0
    while pos < len(data):
        size, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if tag == b"IHDR":
            width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or kind not in (2, 6) or interlace:
                raise Failure("PNG of a kind this test does not read")
        elif tag == b"IDAT":
            idat += body
        pos += 12 + size
    raw = zlib.decompress(idat)
    bpp = 4 if kind == 6 else 3
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rgb = bytearray(width * 3)
        for x in range(width):
            rgb[x * 3:x * 3 + 3] = line[x * bpp:x * bpp + 3]
        rows.append(bytes(rgb))
    return width, height, rows


def MeanDifference(a, b):
    wa, ha, ra = a
    wb, hb, rb = b
    if (wa, ha) != (wb, hb):
        raise Failure("the pictures differ in size: %dx%d and %dx%d" % (wa, ha, wb, hb))
    total = 0
    for y in range(0, ha, 2):  # every other row and column: plenty for a mean
        la, lb = ra[y], rb[y]
        for x in range(0, wa * 3, 6):
            total += abs(la[x] - lb[x]) + abs(la[x + 1] - lb[x + 1]) + abs(la[x + 2] - lb[x + 2])
    return total / (3 * ((ha + 1) // 2) * ((wa + 1) // 2))


class Server:
    """The page's folder on a local port, as scripts/web serves it."""

    def __init__(self, folder):
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=folder, **k)
        http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()


class Browser:
    """Headless Chromium with one page, spoken to over the DevTools protocol."""

    def __init__(self, chromium, profile):
        self.proc = subprocess.Popen(
            [chromium, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--no-sandbox", "--no-first-run", "--no-default-browser-check", "--disable-gpu-vsync",
             "--remote-debugging-port=0", "--user-data-dir=" + profile, "--window-size=%d,%d" % (W, H),
             "--hide-scrollbars", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        port = Wait(lambda: open(port_file).read().split()[0] if os.path.exists(port_file) and
                    open(port_file).read().strip() else None, 60, "Chromium did not open its DevTools port")
        targets = Wait(lambda: self.Targets(port), 30, "Chromium listed no page")
        self.ws = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.next_id = 0
        self.Send("Page.enable")
        self.Send("Runtime.enable")
        self.Send("Emulation.setDeviceMetricsOverride", width=W, height=H, deviceScaleFactor=1, mobile=False)

    @staticmethod
    def Targets(port):
        import urllib.request
        try:
            pages = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port, timeout=5))
        except OSError:
            return None
        return [t for t in pages if t.get("type") == "page"] or None

    def Send(self, method, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == mine:
                if "error" in message:
                    raise Failure("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})

    def Eval(self, expression):
        result = self.Send("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure("the page could not evaluate %s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def Go(self, url):
        self.Send("Page.navigate", url=url)

    def Screenshot(self):
        return base64.b64decode(self.Send("Page.captureScreenshot", format="png")["data"])

    def Tap(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.Send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=1 if kind != "mouseReleased" else 0,
                      clickCount=1)
            time.sleep(0.12)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def Wait(probe, seconds, what, every=0.5):
    end = time.time() + seconds
    while time.time() < end:
        value = probe()
        if value:
            return value
        time.sleep(every)
    raise Failure("%s (waited %d s)" % (what, seconds))


def PageLog(browser):
    return browser.Eval("window.lockupPage ? lockupPage.log.join('\\n') : ''") or ""


def Started(browser, what, seconds=180):
    """Waits for the game's first frames on a freshly loaded page."""
    Wait(lambda: browser.Eval("!!(window.lockupPage && lockupPage.frames > 5)"), seconds,
         "the page drew no frame of the game " + what)
    errors = [l for l in PageLog(browser).splitlines() if "Aborted" in l or "Page error" in l]
    if errors:
        raise Failure("the page failed " + what + ": " + errors[0])


def Store(browser):
    """The level and coins in the page's save file (read back through SQLite)."""
    data = browser.Eval("(function(){try{var b=FS.readFile('/save/prefs.db');var s='';"
                        "for(var i=0;i<b.length;i+=8192)s+=String.fromCharCode.apply(null,b.subarray(i,i+8192));"
                        "return btoa(s);}catch(e){return null;}})()")
    if not data:
        raise Failure("the page has no save file /save/prefs.db")
    with tempfile.NamedTemporaryFile(suffix=".db") as f:
        f.write(base64.b64decode(data))
        f.flush()
        db = sqlite3.connect(f.name)
        values = dict(db.execute("SELECT key, value FROM prefs"))
        db.close()
    return values


def FrameRate(browser, seconds=4.0):
    before = browser.Eval("lockupPage.frames")
    time.sleep(seconds)
    return (browser.Eval("lockupPage.frames") - before) / seconds


def Run(args):
    os.makedirs(args.out, exist_ok=True)
    figures = {}
    work = tempfile.mkdtemp(prefix="lockup-web-")
    server = Server(args.page)
    base = "http://127.0.0.1:%d/index.html" % server.port
    browser = Browser(args.chromium, os.path.join(work, "profile"))
    try:
        # 1. A fresh page: the main screen, compared with the desktop's picture.
        native_png = os.path.join(args.out, "main-native.png")
        native_data = os.path.join(work, "native-save")
        subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x1400x24", args.native, "--screenshot", native_png,
                        "--at", str(SHOT_AT), "--size", "%dx%d" % (W, H), "--seed", str(SEED), "--data-dir", native_data],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, env=dict(os.environ, LOCKUP_AUDIO="off"))
        started = time.time()
        browser.Go(base + "?seed=%d" % SEED)
        Started(browser, "on its first load")
        figures["first_frame_ms"] = round(browser.Eval("lockupPage.firstFrameMs"))
        figures["load_to_first_frame_s"] = round(time.time() - started, 1)
        if "starting fresh" not in PageLog(browser):
            raise Failure("a page without a save did not say that it starts fresh")
        time.sleep(SHOT_AT)
        web_shot = browser.Screenshot()
        difference = MeanDifference(ReadPng(open(native_png, "rb").read()), ReadPng(web_shot))
        figures["main_screen_difference"] = round(difference, 2)
        if difference > TOLERANCE:
            open(os.path.join(args.out, "main-web.png"), "wb").write(web_shot)
            raise Failure("the page's main screen differs from the desktop's by %.1f per channel (at most %.1f); "
                          "both pictures are in %s" % (difference, TOLERANCE, args.out))
        os.remove(native_png)
        if args.figures:
            figures["main_screen_fps"] = round(FrameRate(browser), 1)

        # The browser's back gesture is the back key (the quit question); Escape, too, closes it.
        browser.Eval("history.back()")
        Wait(lambda: MeanDifference(ReadPng(web_shot), ReadPng(browser.Screenshot())) > CHANGED, 30,
             "the browser's back did not open the quit question")
        for kind in ("keyDown", "keyUp"):
            browser.Send("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape", windowsVirtualKeyCode=27)
        Wait(lambda: MeanDifference(ReadPng(web_shot), ReadPng(browser.Screenshot())) < TOLERANCE, 30,
             "Escape did not close the quit question")

        # 2. PLAY, tapped with the mouse as a person does, starts the first level.
        browser.Tap(W * PLAY[0], H * PLAY[1])
        Wait(lambda: MeanDifference(ReadPng(web_shot), ReadPng(browser.Screenshot())) > CHANGED, 60,
             "a tap on PLAY did not start the first level")
        if args.figures:
            time.sleep(4)  # the doors open on the slap fight
            figures["slap_fight_fps"] = round(FrameRate(browser), 1)

        # 3. The bots win three levels; every commit goes to IndexedDB.
        browser.Go(base + "?seed=%d&autoplay=3" % SEED)
        Started(browser, "with ?autoplay=3")
        Wait(lambda: browser.Eval("lockupPage.ended"), args.autoplay_seconds,
             "the bots did not finish three levels (last lines: %s)" % " | ".join(PageLog(browser).splitlines()[-3:]))
        log = PageLog(browser)
        summary = [l for l in log.splitlines() if l.startswith("autoplay:") and "won" in l]
        if not summary or ", 3 won" not in summary[-1]:
            raise Failure("the bots did not win three levels: %s" % (summary[-1] if summary else log[-400:]))
        Wait(lambda: browser.Eval("!lockupPage.saving && lockupPage.saveSyncs > 0"), 30,
             "the save was not copied to IndexedDB")
        played = Store(browser)

        # 4. A reload finds them.
        browser.Go(base + "?seed=%d" % SEED)
        Started(browser, "after the reload")
        if browser.Eval("lockupPage.saveState") != "found":
            raise Failure("the reloaded page found no save in IndexedDB")
        kept = Store(browser)
        for key in ("CurLevel", "CoinNum"):
            if kept.get(key) != played.get(key):
                raise Failure("the reload lost %s: %s after the bots, %s after the reload" % (key, played.get(key), kept.get(key)))
        if int(kept.get("CurLevel", 0)) < 4:
            raise Failure("three won levels left the stored level at %s" % kept.get("CurLevel"))
        figures["stored"] = {"CurLevel": kept.get("CurLevel"), "CoinNum": kept.get("CoinNum")}

        # 5. A damaged save is set aside, said so, and the game starts fresh on a new one.
        browser.Eval("FS.writeFile('/save/prefs.db', 'this is not a database, it is a damaged save');"
                     "lockupPage.damaged = false; FS.syncfs(false, function (e) { lockupPage.damaged = !e; })")
        Wait(lambda: browser.Eval("lockupPage.damaged"), 30, "the damaged save could not be put in IndexedDB")
        browser.Go(base + "?seed=%d" % SEED)
        Started(browser, "on a damaged save")
        Wait(lambda: "moved it aside" in PageLog(browser), 30, "the page did not say that the damaged save was set aside")
        Wait(lambda: browser.Eval("lockupPage.saveSyncs > 0 && !lockupPage.saving"), 30, "the new save was not kept")
        fresh = Store(browser)
        if int(fresh.get("CurLevel", 1)) != 1:
            raise Failure("after a damaged save the game did not start fresh: level %s" % fresh.get("CurLevel"))
        aside = browser.Eval("FS.readdir('/save').filter(function (n) { return n.indexOf('prefs.db.corrupt-') == 0; }).length")
        if not aside:
            raise Failure("the damaged save was not kept aside in the save folder")
    finally:
        browser.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    if args.figures:
        with open(args.figures, "w") as f:
            json.dump(figures, f, indent=1)
    print("web: page loaded, main screen within %.2f of the desktop's, back and Escape answered, PLAY tapped, three levels won, "
          "level %s and %s coins kept over a reload, a damaged save set aside" % (figures["main_screen_difference"], figures["stored"]["CurLevel"],
                                                          figures["stored"]["CoinNum"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", required=True, help="the built page (build-web/page)")
    parser.add_argument("--native", required=True, help="the desktop game, for the reference picture")
    parser.add_argument("--out", required=True, help="where pictures are kept when they differ")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--autoplay-seconds", type=float, default=900)
    parser.add_argument("--figures", help="also measure, and write the figures here as JSON")
    args = parser.parse_args()
    try:
        Run(args)
    except Failure as failure:
        print("web test failed: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
