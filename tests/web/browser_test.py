#!/usr/bin/python3
"""The web page in a real headless Chromium, as a phone (390 x 844 CSS pixels, device pixel ratio 3,
touch): the page loads, a whole pack is played by touch taps on the canvas up to its reward, the
running statistics service counts exactly one vote per round, a reload keeps progress, coins and
language, and a screenshot of a revealed round shows the answer colours and the shares where the
layout puts them.

Run: tests/web/browser_test.py --site build/web-test --stats build/asan-ubsan/server/dualmind-stats
The page is served by the statistics service itself (`--web`), on a free loopback port, beside the
API on one origin, as when deployed.
"""
import argparse
import base64
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.request
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
PACK = "L-everyday"
CORAL = (0xFF, 0x6B, 0x5E)  # answer A
TEAL = (0x2E, 0xC4, 0xB6)   # answer B
NIGHT = (0x1D, 0x1B, 0x2E)  # text on the panels
GOLD = (0xFF, 0xC5, 0x3D)   # the test ad network's banner


def read_png(data):
    """Pixels of an 8-bit RGB or RGBA PNG as (width, height, rows of (r, g, b))."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "unexpected PNG format"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def near(pixel, colour, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def pack_of(pack_file, language):
    """The pack's rounds as (ID, answer A) and its plain reward in coins."""
    with open(os.path.join(ROOT, "assets", "packs", pack_file), encoding="utf-8") as f:
        pack = json.load(f)
    return [(r["id"], r["answers"][language][0]) for r in pack["rounds"]], pack["reward"]["coins"]


STARTING_COINS = 25


class PhonePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="dualmind-web-")
        cls.stats_log = open(os.path.join(cls.temp, "stats.log"), "w")
        # The service serves the page beside its API, on one origin, as when deployed.
        cls.stats = subprocess.Popen([ARGS.stats, "--listen", "127.0.0.1:0", "--db", os.path.join(cls.temp, "stats.db"),
                                      "--web", ARGS.site], stdout=subprocess.PIPE, stderr=cls.stats_log, text=True)
        line = cls.stats.stdout.readline()
        if "listening on" not in line:
            raise RuntimeError("dualmind-stats did not start: " + line)
        cls.stats_port = int(line.strip().rsplit(":", 1)[1])
        cls.origin = "http://127.0.0.1:%d" % cls.stats_port


    @classmethod
    def tearDownClass(cls):
        cls.stats.send_signal(signal.SIGTERM)
        cls.stats.wait(timeout=30)
        cls.stats.stdout.close()
        cls.stats_log.close()
        shutil.rmtree(cls.temp, ignore_errors=True)

    def setUp(self):
        # Each test has a browser of its own, with a fresh profile: nothing of one test's page
        # (its storage, its service worker) is seen by the next.
        options = Options()
        options.binary_location = ARGS.chromium
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + os.path.join(tempfile.mkdtemp(prefix="profile-", dir=self.temp))):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True},
            "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                         "Chrome/120.0 Mobile Safari/537.36"})
        self.browser = webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)
        self.browser.set_script_timeout(240)

    def tearDown(self):
        self.browser.quit()

    # --- helpers -------------------------------------------------------------------------------

    def open(self, query=""):
        self.browser.get(self.origin + "/index.html" + query)
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script("return !!window.dualmind"))

    def run_script(self, text):
        result = self.browser.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "window.dualmind.run(arguments[0]).then(done, function (e) { done({code: 2, out: '', err: String(e)}); });",
            text)
        self.assertEqual(result["code"], 0, "script failed:\n" + result["err"] + "\nscript:\n" + text)
        return result

    def dump(self, path):
        return json.loads(self.run_script("dump " + path + "\n")["out"].strip().splitlines()[-1])

    def canvas_box(self):
        """The page's canvas element (CSS pixels: left, top, width, height) and the game's canvas
        in it: its size in canvas units, its scale and the CSS point of its top-left corner."""
        box = self.browser.execute_script(
            "var b = document.getElementById('game').getBoundingClientRect(); return [b.left, b.top, b.width, b.height];")
        units = self.dump("Canvas")["rect"]
        width, height = units[2], units[3]
        scale = min(box[2] / width, box[3] / height)
        left = box[0] + (box[2] - width * scale) / 2
        top = box[1] + (box[3] - height * scale) / 2
        return box, (width, height), scale, (left, top)

    def css_point(self, path, fx=0.5, fy=0.5):
        """The CSS pixel point of the object at PATH (FX across from its left, FY down from its
        top), through the canvas's own fit."""
        rect = self.dump(path)["rect"]
        _, (_, height), scale, (left, top) = self.canvas_box()
        x = left + (rect[0] + rect[2] * fx) * scale
        y = top + (height - (rect[1] + rect[3] * (1 - fy))) * scale
        return x, y

    def touch(self, path):
        """A finger tap on the canvas where the object is drawn: the page's real input path."""
        x, y = self.css_point(path)
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent",
                                     {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
        self.browser.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def audio(self):
        return self.browser.execute_script("return Module.dmAudio.stats();")

    def world_votes(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/service/dualmind/get_rounds.php" % self.stats_port) as r:
            items = json.load(r)["Items"]
        return {i["R_ID"]: (i["votes_total"], i["votes_A"]) for i in items if i["L_ID"] == PACK}

    # --- the test ------------------------------------------------------------------------------

    def test_a_pack_played_by_taps_votes_once_per_round_and_survives_a_reload(self):
        # Russian asked for in the address; the reload below asks for nothing and must keep it.
        self.open("?lang=ru")
        self.assertTrue(self.browser.execute_script(
            "return document.getElementById('game').width === 1170 && document.getElementById('game').height === 2532"),
            "the canvas's backing store is not the phone's 1170 x 2532 device pixels")
        rounds, reward = pack_of("everyday.json", "ru")
        self.assertGreaterEqual(len(rounds), 15)

        # The page may open its sound device ahead (suspended); nothing plays before the touch.
        self.assertEqual(self.audio()["started"], 0, "sound started before the player touched the page")
        self.assertFalse(self.audio()["unlocked"])
        self.assertIn(self.audio()["context"], ("none", "suspended"))
        self.run_script("wait 1.2\n")
        self.touch("PlayButton")
        self.run_script("wait 1.2\nsettle\n")
        # The first tap unlocked the sound: the music asked for at the start is fetched and decoded.
        WebDriverWait(self.browser, 20).until(lambda b: self.audio()["loaded"] >= 1 or self.audio()["failed"])
        self.assertEqual(self.audio()["failed"], 0)
        self.assertEqual(self.audio()["context"], "running")
        self.touch("Pack_L-everyday")
        self.run_script("wait 0.6\n")
        self.touch("PreviewInterface/Actions/Start")
        self.run_script("wait 3\n")
        for i, (round_id, answer_a) in enumerate(rounds):
            if i % 8 == 7:
                # Every eighth round opens with an interstitial; its close control is drawn by the
                # page over everything, and the driver closes it as a tap on it would.
                self.run_script("expect AdOverlay fullscreen interstitial\nexpect AdOverlay close true\n"
                                "tap AdOverlay/Close\nsettle\nexpect AdOverlay fullscreen none\n")
            self.run_script('expect GameplayInterface/TopText text "%s"\n' % answer_a)
            self.touch("GameplayInterface/TopButton" if i % 2 == 0 else "GameplayInterface/BotButton")
            self.run_script("settle\nwait 2.2\nexpect RightStatText alpha 1\n")
            if i == 0:
                self.check_revealed_frame()
            self.touch("GameplayInterface/TopButton")
            self.run_script("wait 3\n")
        self.run_script('expect HeaderPreview alpha 1\n')
        self.touch("HeaderPreview/CollectButton")
        self.run_script("settle\nwait 2\nexpect SelectorInterface alpha 1\nexpect Pack_L-everyday/IconTick active true\n")

        # Exactly one vote per round reached the service, as played.
        votes = self.world_votes()
        self.assertEqual(votes, {rid: (1, 1 if i % 2 == 0 else 0) for i, (rid, _) in enumerate(rounds)})
        coins = str(STARTING_COINS + reward)
        self.run_script('expect CoinsInterface/ValueComponent text "%s"\n' % coins)

        # A reload (no ?lang=) finds the progress, the coins and the language where they were.
        self.open()
        self.run_script("wait 1.2\n")
        self.touch("PlayButton")
        self.run_script("wait 1.2\nsettle\nexpect Pack_L-everyday/IconTick active true\n"
                        'expect CoinsInterface/ValueComponent text "%s"\n'
                        'expect SelectorInterface/Back/Caption text "Назад"\n' % coins)
        self.assertEqual(self.world_votes(), votes, "the reload sent votes again")

    def test_the_page_plays_offline_after_its_first_visit_and_drops_the_votes_it_cannot_send(self):
        self.open("?lang=en")
        # The service worker has kept the game once it controls the page.
        WebDriverWait(self.browser, 30).until(lambda b: b.execute_script(
            "return !!(navigator.serviceWorker && navigator.serviceWorker.controller)") or
            (b.refresh() or False))
        before = self.world_votes()
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        try:
            self.open("?lang=en")
            self.run_script("wait 1.2\n")
            self.touch("PlayButton")
            self.run_script("wait 1.2\nsettle\n")
            self.touch("Pack_L-food")
            self.run_script("wait 0.6\n")
            self.touch("PreviewInterface/Actions/Start")
            self.run_script("wait 3\n")
            self.touch("GameplayInterface/TopButton")
            # The vote cannot be sent; the round is revealed all the same from the counts the
            # game has, and the game plays on.
            self.run_script("settle\nwait 2.2\nexpect RightStatText alpha 1\n")
            self.touch("GameplayInterface/TopButton")
            self.run_script("wait 3\nexpect GameplayInterface alpha 1\n")
        finally:
            self.browser.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        # Back online, nothing of the offline vote arrives later.
        self.open("?lang=en")
        self.run_script("wait 1.2\nsettle\n")
        self.assertEqual(self.world_votes(), before)

    def test_a_still_screen_is_drawn_once_and_drawn_again_when_the_canvas_is_cleared(self):
        self.open("?lang=en")
        self.run_script("wait 1.2\n")
        # The script holds the game's clock: the title stands still from here on.
        frames = lambda: self.browser.execute_async_script(
            "var done = arguments[arguments.length - 1], left = arguments[0];"
            "(function next() { if (--left < 0) done(Module.dmCanvas.framesDrawn);"
            "                   else window.requestAnimationFrame(next); })();", 12)
        centre = lambda: self.browser.execute_script(
            "var c = document.getElementById('game');"
            "return Array.from(c.getContext('2d').getImageData(c.width >> 1, c.height >> 1, 1, 1).data);")
        drawn = frames()
        self.assertEqual(frames(), drawn, "a still screen is drawn again at every animation frame")
        shown = centre()
        # The backing store resized away and back within one task: cleared, yet the same size, so
        # the scene alone would say nothing changed.
        self.browser.execute_script(
            "var s = document.getElementById('stage'), w = s.style.width;"
            "s.style.width = '200px'; window.dispatchEvent(new Event('resize'));"
            "s.style.width = w; window.dispatchEvent(new Event('resize'));")
        self.assertGreater(frames(), drawn, "the cleared canvas was not drawn again")
        self.assertEqual(centre(), shown, "the canvas does not show the title again after it was cleared")

    def test_storage_the_browser_refuses_is_reported_once_and_the_game_plays_on(self):
        # Private browsing or a full quota: every write to the page's storage throws. What the game
        # logs (its standard error goes to the console) is kept for the check below.
        refuse = self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "Storage.prototype.setItem = function () {"
            "  throw new DOMException('the quota has been exceeded', 'QuotaExceededError'); };"
            "window.dmConsole = [];"
            "['log', 'warn', 'error'].forEach(function (k) { var f = console[k];"
            "  console[k] = function () { window.dmConsole.push(Array.prototype.join.call(arguments, ' '));"
            "                             return f.apply(console, arguments); }; });")})
        try:
            self.open("?lang=en")
            self.run_script("wait 1.2\n")
            self.touch("PlayButton")
            self.run_script("wait 1.2\nsettle\n")
            self.touch("Pack_L-food")
            self.run_script("wait 0.6\n")
            self.touch("PreviewInterface/Actions/Start")
            self.run_script("wait 3\n")
            self.touch("GameplayInterface/TopButton")
            self.run_script("settle\nwait 2.2\nexpect RightStatText alpha 1\n")
            self.touch("GameplayInterface/TopButton")
            self.run_script("wait 3\nexpect GameplayInterface alpha 1\n")
            note = self.browser.execute_script(
                "var n = document.getElementById('note'); return n.hidden ? '' : n.textContent;")
            self.assertIn("does not keep the game's progress", note)
            refusals = self.browser.execute_script(
                "return (window.dmConsole || []).filter(function (l) { return l.indexOf('refuses to keep') >= 0; }).length;")
            self.assertEqual(refusals, 1, "the refusal is to be reported once, not at every save")
        finally:
            self.browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", refuse)

    def test_a_revealed_round_is_handed_to_the_share_sheet_or_downloaded_as_a_square_card(self):
        self.open("?lang=en")
        # The page's own download is replaced by one that keeps the picture for the test; the
        # share sheet is either absent (a download) or a stub that takes the files.
        self.browser.execute_script(
            "window.cardDownloads = []; window.cardShares = [];"
            "Module.dmCanvas.downloadPicture = function (blob, file) {"
            "  var r = new FileReader(); r.onload = function () { window.cardDownloads.push({file: file, data: r.result}); };"
            "  r.readAsDataURL(blob); };"
            "Object.defineProperty(navigator, 'canShare', {value: undefined, configurable: true});")
        self.run_script("wait 1.2\n")
        self.touch("PlayButton")
        self.run_script("wait 1.2\nsettle\n")
        self.touch("Pack_L-everyday")
        self.run_script("wait 0.6\n")
        self.touch("PreviewInterface/Actions/Start")
        self.run_script("wait 3\nexpect GameplayInterface/ShareButton clickable false\n")
        self.touch("GameplayInterface/TopButton")
        self.run_script("settle\nwait 2.2\nexpect GameplayInterface/ShareButton clickable true\n")
        page_canvas = self.browser.execute_script(
            "var c = document.getElementById('game'); return [c.width, c.height];")

        self.touch("GameplayInterface/ShareButton")
        WebDriverWait(self.browser, 20).until(lambda b: b.execute_script("return window.cardDownloads.length > 0"))
        self.run_script('expect Toast/Text text "Your card is ready to share"\n')
        download = self.browser.execute_script("return window.cardDownloads[0];")
        self.assertEqual(download["file"], "dualmind-R-everyday-001.png")
        self.assertEqual(self.browser.execute_script("return Module.dmCanvas.lastPicture.via;"), "download")
        width, height, rows = read_png(base64.b64decode(download["data"].split(",", 1)[1]))
        self.assertEqual((width, height), (1080, 1080))
        # Answer A's panel in coral, B's in teal, right of their texts.
        self.assertTrue(near(rows[410][980], CORAL), "answer A's panel on the card is %s" % (rows[410][980],))
        self.assertTrue(near(rows[670][980], TEAL), "answer B's panel on the card is %s" % (rows[670][980],))
        self.assertEqual(self.browser.execute_script(
            "var c = document.getElementById('game'); return [c.width, c.height];"), page_canvas,
            "drawing the card left the page's canvas as it was")
        self.run_script("wait 0.2\nexpect GameplayInterface/TopButton clickable true\n")

        # Where files can be shared, the share sheet gets the card instead of a download.
        self.browser.execute_script(
            "Object.defineProperty(navigator, 'canShare', {value: function (d) { return !!(d && d.files); },"
            "                                              configurable: true});"
            "Object.defineProperty(navigator, 'share', {value: function (d) {"
            "  window.cardShares.push(d.files.map(function (f) { return [f.name, f.type, f.size]; }));"
            "  return Promise.resolve(); }, configurable: true});")
        self.touch("GameplayInterface/ShareButton")
        WebDriverWait(self.browser, 20).until(lambda b: b.execute_script("return window.cardShares.length > 0"))
        shared = self.browser.execute_script("return window.cardShares[0];")
        self.assertEqual(len(shared), 1)
        self.assertEqual(shared[0][0:2], ["dualmind-R-everyday-001.png", "image/png"])
        self.assertGreater(shared[0][2], 1000)
        self.assertEqual(self.browser.execute_script("return window.cardDownloads.length;"), 1,
                         "a shared card is not downloaded as well")

    def check_revealed_frame(self):
        png = self.browser.get_screenshot_as_png()
        if ARGS.screenshot:
            with open(ARGS.screenshot, "wb") as f:
                f.write(png)
        width, height, rows = read_png(png)
        self.assertEqual((width, height), (1170, 2532), "the screenshot is not the phone's device pixels")
        ratio = width / 390.0

        def pixel_at(path, fx=0.5, fy=0.5):
            x, y = self.css_point(path, fx, fy)
            return rows[int(y * ratio)][int(x * ratio)], (int(x * ratio), int(y * ratio))

        # The answer colours: A's panel on the right in coral, B's on the left in teal, read along
        # the panels' top edge, clear of the letter tags and of the share meters below them.
        right, _ = pixel_at("GameplayInterface/RightRect", 0.5, 0.06)
        left, _ = pixel_at("GameplayInterface/LeftRect", 0.5, 0.06)
        self.assertTrue(near(right, CORAL), "answer A's panel is %s, not coral" % (right,))
        self.assertTrue(near(left, TEAL), "answer B's panel is %s, not teal" % (left,))
        # The test network's banner is drawn over everything along the bottom of the screen.
        self.run_script("expect AdOverlay banner true\n")
        banner = rows[height - 20][width // 10]
        self.assertTrue(near(banner, GOLD), "the banner's place is %s, not its gold" % (banner,))
        # The shares are drawn where their labels are laid out: dark glyph pixels inside each
        # label's box, on its own panel's colour.
        for label, colour in (("RightStatText", CORAL), ("LeftStatText", TEAL)):
            self.assertIn("%", self.dump(label).get("text", ""))
            dark = coloured = 0
            for fx in [i / 40.0 for i in range(4, 37)]:
                for fy in [j / 10.0 for j in range(2, 9)]:
                    p, _ = pixel_at(label, fx, fy)
                    dark += near(p, NIGHT, 40)
                    coloured += near(p, colour)
            self.assertGreater(dark, 5, "no text drawn where %s is laid out" % label)
            self.assertGreater(coloured, dark, "%s is not on its panel's colour" % label)
        self.check_phone_fill(rows, width, height)

    def check_phone_fill(self, rows, width, height):
        """A phone taller than 9:16 (390 x 844 is 9:19.5) is filled: the game's canvas has the
        screen's own shape, with no bars, and the answer cards reach from under the top bar down
        to the banner, their coloured frames spanning the screen's width."""
        box, (units_w, units_h), scale, (left, top) = self.canvas_box()
        viewport = self.browser.execute_script("return [window.innerWidth, window.innerHeight];")
        self.assertEqual([round(v) for v in box], [0, 0, viewport[0], viewport[1]],
                         "the canvas does not cover the viewport")
        self.assertAlmostEqual(units_h / units_w, viewport[1] / viewport[0], places=2,
                               msg="the game's canvas does not take the screen's shape")
        self.assertAlmostEqual(left, 0.0, places=3)
        self.assertAlmostEqual(top, 0.0, places=3)
        ratio = width / float(viewport[0])

        def px(x, y):
            return rows[min(height - 1, int(y * ratio))][min(width - 1, int(x * ratio))]

        # Where the banner begins, from the screen's foot upwards.
        banner_top = height - 1
        while banner_top > 0 and near(rows[banner_top][width // 10], GOLD):
            banner_top -= 1
        self.assertLess(banner_top, height - 1, "no banner at the foot of the screen")
        frame = 4.0  # half of a card's frame, in canvas units
        for path, colour in (("GameplayInterface/TopButton", CORAL), ("GameplayInterface/BotButton", TEAL)):
            rect = self.dump(path)["rect"]
            self.assertGreater(rect[3], 500.0, "%s did not grow into the taller screen" % path)
            # The frame's left and right edges halfway down, and its edge away from the panels
            # (the other one carries the indicator's tab).
            x0, y0 = self.css_point(path, 0.0, 0.0)
            x1, y1 = self.css_point(path, 1.0, 1.0)
            inset = frame * scale
            outer = y0 + inset if colour == CORAL else y1 - inset
            for x, y in ((x0 + inset, (y0 + y1) / 2), (x1 - inset, (y0 + y1) / 2), ((x0 + x1) / 2, outer)):
                self.assertTrue(near(px(x, y), colour), "%s's frame at %d,%d is %s" % (path, x, y, px(x, y)))
            self.assertLess(x0, viewport[0] * 0.06, "%s does not span the screen" % path)
            self.assertGreater(x1, viewport[0] * 0.94, "%s does not span the screen" % path)
        # Answer A starts below the top bar, answer B ends just above the banner.
        _, top_y = self.css_point("GameplayInterface/TopButton", 0.5, 0.0)
        self.assertLess(top_y, viewport[1] * 0.15)
        _, bottom_y = self.css_point("GameplayInterface/BotButton", 0.5, 1.0)
        self.assertLessEqual(bottom_y * ratio, banner_top + 2, "answer B reaches under the banner")
        self.assertGreater(bottom_y * ratio, banner_top - 80 * scale * ratio, "answer B stops short of the banner")

def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--stats", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--screenshot", default="")
    ARGS, rest = parser.parse_known_args()
    ARGS.site = os.path.abspath(ARGS.site)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
