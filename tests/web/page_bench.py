#!/usr/bin/python3
"""Figures of the web page in headless Chromium as a phone (390 x 844, DPR 3, touch), on loopback:
bytes transferred (as gzip, which the page's .gz siblings are for), page load to first frame (first
visit and a cached reload through the service worker), the cost of a frame drawn while a round's
statistics reveal and of a still frame once they have (script and canvas calls, at DPR 3; a still
frame is not drawn), and the long tasks (over 50 ms) while rounds are played by
touch on the wall clock. A timed tool, not a test: it waits on the wall clock.

Run: tests/web/page_bench.py --site build/web --stats build/release/server/dualmind-stats
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.options import Options  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

LONG_TASKS = """
window.dmLongTasks = [];
new PerformanceObserver(function (list) {
  list.getEntries().forEach(function (e) { window.dmLongTasks.push([e.startTime, e.duration]); });
}).observe({entryTypes: ["longtask"]});
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--stats", required=True)
    parser.add_argument("--rounds", type=int, default=6)
    args = parser.parse_args()
    site_dir = os.path.abspath(args.site)
    temp = tempfile.mkdtemp(prefix="dualmind-bench-")
    log = open(os.path.join(temp, "stats.log"), "w")
    stats = subprocess.Popen([args.stats, "--listen", "127.0.0.1:0", "--db", os.path.join(temp, "stats.db"),
                              "--web", site_dir], stdout=subprocess.PIPE, stderr=log, text=True)
    port = int(stats.stdout.readline().strip().rsplit(":", 1)[1])
    origin = "http://127.0.0.1:%d" % port

    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + os.path.join(temp, "profile")):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True}})
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    figures = {}
    try:
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LONG_TASKS})

        def first_frame():
            WebDriverWait(browser, 30).until(
                lambda b: b.execute_script("return !!(window.Module && Module.dmPage && Module.dmPage.figures.firstFrame)"))
            return browser.execute_script("return Module.dmPage.figures.firstFrame")

        browser.get(origin + "/index.html")
        figures["first visit: load to first frame (ms)"] = round(first_frame(), 1)
        # What the first visit fetched, counted as the gzip sibling a gzip-serving server sends.
        fetched = set()
        for entry in browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                url = urllib.parse.urlparse(message["params"]["request"]["url"])
                if url.netloc == urllib.parse.urlparse(origin).netloc and not url.path.startswith("/service/"):
                    fetched.add(url.path.lstrip("/") or "index.html")

        def gz_size(path):
            for name in (path + ".gz", path):
                full = os.path.join(site_dir, name)
                if os.path.exists(full):
                    return os.path.getsize(full)
            return 0
        version = open(os.path.join(site_dir, "VERSION")).read().strip()
        module = gz_size("dualmind.%s.wasm" % version) + gz_size("dualmind.%s.js" % version)
        figures[".wasm + .js as gzip (KB)"] = round(module / 1024, 1)
        figures["first visit, every file as gzip (KB)"] = round(sum(gz_size(p) for p in fetched) / 1024, 1)
        figures["first visit files"] = sorted(fetched)
        # Let the service worker take the files in, then reload: everything comes from its cache.
        WebDriverWait(browser, 30).until(lambda b: b.execute_script(
            "return navigator.serviceWorker && navigator.serviceWorker.controller !== null") or
            b.execute_script("return navigator.serviceWorker.ready.then(function(){return true;})"))
        time.sleep(1.0)
        reloads = []
        for _ in range(5):
            browser.get(origin + "/index.html")
            reloads.append(first_frame())
        figures["cached reload: load to first frame (ms), median of 5"] = round(statistics.median(reloads), 1)

        # Play rounds on the wall clock by touch, as a player does; long tasks are counted meanwhile.
        actions = []

        def tap_at_canvas(cx, edge, cy):
            """A touch at canvas x CX, CY canvas units from the canvas's top or bottom EDGE (the
            game's canvas is 1080 wide and as tall as the screen's shape makes it, 9:16 to 9:21)."""
            actions.append((round(browser.execute_script("return performance.now()")), cx, edge, cy))
            box = browser.execute_script(
                "var b = document.getElementById('game').getBoundingClientRect(); return [b.left, b.top, b.width, b.height];")
            height = min(max(1080.0 * box[3] / box[2], 1920.0), 2520.0)
            scale = min(box[2] / 1080.0, box[3] / height)
            from_top = cy if edge == "top" else height - cy
            x = box[0] + (box[2] - 1080 * scale) / 2 + cx * scale
            y = box[1] + (box[3] - height * scale) / 2 + from_top * scale
            browser.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
            browser.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

        browser.get_log("performance")  # what came before is not looked at
        # The page prepares what the first screens need while it waits for the player (the sound
        # device, the pictures); the tasks of loading and preparing are counted apart from play.
        WebDriverWait(browser, 30).until(lambda b: b.execute_script("return Module.dmAudio.stats().context !== 'none'"))
        time.sleep(0.5)
        startup = browser.execute_script("return window.dmLongTasks;")
        figures["long tasks (> 50 ms) of the reload up to the first tap (start, ms)"] = [
            [round(t[0]), round(t[1])] for t in startup]
        browser.execute_script("window.dmLongTasks = [];")
        time.sleep(1.5)
        tap_at_canvas(540, "bottom", 760)  # PlayButton (laid out 685..835 from the foot)
        time.sleep(1.5)
        tap_at_canvas(540, "top", 486)     # Pack_L-everyday, the first row of the list
        time.sleep(1.0)
        tap_at_canvas(540, "bottom", 286)  # PreviewInterface/Actions/Start (218..354 from the foot)
        time.sleep(3.0)
        for i in range(args.rounds):
            if i == 0:
                browser.execute_script("Module.dmPage.figures.drawnCosts.length = 0;")
            tap_at_canvas(540, "top", 474)  # GameplayInterface/TopButton (from 224 below the top): answer A
            time.sleep(2.4)
            if i == 0:
                # The reveal's frames move and are drawn; once it has ended the frames are still.
                drawn = browser.execute_script("return Module.dmPage.figures.drawnCosts.slice();")
                figures["the reveal: frames drawn"] = len(drawn)
                figures["the reveal: a frame drawn, step + draw (ms), median"] = round(statistics.median(drawn), 3)
                figures["the reveal: a frame drawn, step + draw (ms), 95th percentile"] = round(
                    sorted(drawn)[int(len(drawn) * 0.95)], 3)
                browser.execute_script("Module.dmPage.figures.frameCosts.length = 0;"
                                       "Module.dmPage.figures.drawnCosts.length = 0;")
                time.sleep(2.0)
                costs = browser.execute_script("return Module.dmPage.figures.frameCosts.slice();")
                figures["revealed round: one frame, step + draw (ms), median"] = round(statistics.median(costs), 3)
                figures["revealed round: one frame, step + draw (ms), 95th percentile"] = round(
                    sorted(costs)[int(len(costs) * 0.95)], 3)
                figures["revealed round: frames measured"] = len(costs)
                # A still frame is not drawn again.
                figures["revealed round: frames that drew"] = len(
                    browser.execute_script("return Module.dmPage.figures.drawnCosts.slice();"))
            tap_at_canvas(540, "top", 474)  # the same button: next round
            time.sleep(3.0)
        tasks = browser.execute_script("return window.dmLongTasks;")
        figures["long tasks (> 50 ms) while %d rounds are played" % args.rounds] = len(tasks)
        figures["longest task while playing (ms)"] = round(max(t[1] for t in tasks), 1) if tasks else 0
        # When each came, beside the taps (page clock, ms), to tell what it followed.
        figures["long tasks (start, ms)"] = [[round(t[0]), round(t[1])] for t in tasks]
        figures["taps (page clock, canvas x, edge, y)"] = actions
        # The game names the pieces of its work that take long (performance.measure): what ran
        # inside each long task.
        measures = browser.execute_script(
            "return performance.getEntriesByType('measure').map(function (m) { return [m.name, m.startTime, m.duration]; });")
        figures["slow pieces of the game's work inside long tasks (name, start, ms)"] = [
            [m[0], round(m[1]), round(m[2], 1)] for m in measures
            if any(t[0] - 1 <= m[1] <= t[0] + t[1] + 1 for t in tasks)]
        shot = os.path.join(temp, "after.png")
        browser.save_screenshot(shot)
    finally:
        browser.quit()
        stats.send_signal(signal.SIGTERM)
        stats.wait(timeout=30)
        log.close()
    print(json.dumps(figures, indent=2, ensure_ascii=False))
    shutil.rmtree(temp, ignore_errors=True)


if __name__ == "__main__":
    main()
