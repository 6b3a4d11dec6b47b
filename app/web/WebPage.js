// The page side of the game: sizes the canvas to the screen, runs the frame loop on
// requestAnimationFrame (stopped while the tab is hidden), hands pointer, wheel and key events to
// the game, and, in the test page, exposes the automation hook as window.dualmind.run(script).
Module.dmPage = (function() {
    var params = new URLSearchParams(window.location.search);
    var canvas = null;
    var running = false;
    var started = false;
    var storageRefused = false;

    // The canvas fills the screen's safe area whatever its shape: the game gives a phone from 9:16
    // to 9:21 a canvas of its own shape and draws bars in its background colour beyond (beside a
    // 9:16 column on a desktop or in landscape, above and below it past 9:21).
    function layout() {
        var stage = document.getElementById("stage");
        // The stage's padding is the safe area's insets (env(safe-area-inset-*)).
        var style = window.getComputedStyle(stage);
        var inset = function(side) { return parseFloat(style["padding" + side]) || 0; };
        var cw = Math.max(1, Math.floor(stage.clientWidth - inset("Left") - inset("Right")));
        var ch = Math.max(1, Math.floor(stage.clientHeight - inset("Top") - inset("Bottom")));
        canvas.style.width = cw + "px";
        canvas.style.height = ch + "px";
        var ratio = window.devicePixelRatio || 1;
        var pw = Math.max(1, Math.round(cw * ratio)), ph = Math.max(1, Math.round(ch * ratio));
        if (canvas.width !== pw || canvas.height !== ph) {
            canvas.width = pw;
            canvas.height = ph;
            Module.dmCanvas.markStale();
        }
        Module._dm_resize(pw, ph);
    }

    // Event positions (CSS pixels) -> the canvas's output pixels.
    function position(event) {
        var box = canvas.getBoundingClientRect();
        return [
            (event.clientX - box.left) * canvas.width / Math.max(1, box.width),
            (event.clientY - box.top) * canvas.height / Math.max(1, box.height)
        ];
    }

    // What the page's own figures read (docs/PERFORMANCE.md): when the first frame was drawn, and
    // what the last frames cost in script and canvas calls, in milliseconds.
    // A frame that looks like the last one is not drawn; drawnCosts holds the frames that drew.
    var figures = {firstFrame : 0, frameCosts : [], drawnCosts : []};

    function keep(list, cost) {
        list.push(cost);
        if (list.length > 1200)
            list.splice(0, 600);
    }

    function frame(now) {
        if (!running)
            return;
        var drawn = Module.dmCanvas.framesDrawn;
        var start = performance.now();
        Module._dm_frame(now);
        var end = performance.now();
        if (!figures.firstFrame) {
            figures.firstFrame = end;
            prepareAhead();
        }
        keep(figures.frameCosts, end - start);
        if (Module.dmCanvas.framesDrawn !== drawn)
            keep(figures.drawnCosts, end - start);
        window.requestAnimationFrame(frame);
    }

    // What the first screens after the title would otherwise pay for in their first frame is done
    // while the page waits for the player: the pictures are decoded and the sound device opened
    // (suspended until the first gesture allows it to play).
    function prepareAhead() {
        var idle = window.requestIdleCallback || function(work) { return setTimeout(work, 50); };
        Module.dmCanvas.preloadImages();
        idle(function() { Module.dmAudio.prepare(); }, {timeout : 2000});
    }

    function setRunning(visible) {
        Module._dm_visible(visible ? 1 : 0);
        if (visible && !running) {
            running = true;
            window.requestAnimationFrame(frame);
        } else if (!visible) {
            running = false;
        }
    }

    var keys = {
        "ArrowUp" : "Up", "1" : "1", "ArrowDown" : "Down", "2" : "2", " " : "Space", "Escape" : "Escape",
        "Enter" : "Enter", "GoBack" : "Escape", "BrowserBack" : "Escape", "Backspace" : "Backspace"
    };

    function passKey(name) {
        var size = lengthBytesUTF8(name) + 1;
        var text = _malloc(size);
        stringToUTF8(name, text, size);
        Module._dm_key(text);
        _free(text);
    }

    // A printable character (one code point) typed, for a name being entered; true when taken.
    function passText(text) {
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        var taken = Module._dm_text(buffer) !== 0;
        _free(buffer);
        return taken;
    }

    function wire() {
        canvas.addEventListener("pointerdown", function(e) {
            if (e.button !== 0)
                return;
            // Browsers let a page start its sound only from a gesture such as this one.
            Module.dmAudio.unlock();
            canvas.setPointerCapture(e.pointerId);
            var p = position(e);
            Module._dm_pointer(0, p[0], p[1]);
            e.preventDefault();
        });
        canvas.addEventListener("pointermove", function(e) {
            var p = position(e);
            Module._dm_pointer(1, p[0], p[1]);
        });
        canvas.addEventListener("pointerup", function(e) {
            var p = position(e);
            Module._dm_pointer(2, p[0], p[1]);
            e.preventDefault();
        });
        canvas.addEventListener("pointercancel", function() { Module._dm_pointer(3, 0, 0); });
        canvas.addEventListener("wheel", function(e) {
            var p = position(e);
            // One notch is about 100 CSS pixels, or one line, or a page of three lines.
            var lines = e.deltaMode === 1 ? e.deltaY : e.deltaMode === 2 ? e.deltaY * 3 : e.deltaY / 100;
            Module._dm_wheel(p[0], p[1], -lines);
            e.preventDefault();
        }, {passive : false});
        canvas.addEventListener("contextmenu", function(e) { e.preventDefault(); });
        window.addEventListener("keydown", function(e) {
            if (e.ctrlKey || e.metaKey || e.altKey)
                return;
            // Characters go to a name being typed first; only when nothing takes them are they keys.
            if ([...e.key].length === 1 && passText(e.key)) {
                e.preventDefault();
                return;
            }
            var name = keys[e.key];
            if (!name || e.repeat)
                return;
            Module.dmAudio.unlock();
            passKey(name);
            e.preventDefault();
        });
        window.addEventListener("resize", layout);
        document.addEventListener("visibilitychange", function() { setRunning(!document.hidden); });
        if (document.fonts && document.fonts.ready)
            document.fonts.ready.then(function() { Module.dmCanvas.fontsChanged(); });
    }

    function runScript(text) {
        if (typeof Module._dm_script_load !== "function")
            return Promise.reject(new Error("this page has no automation hook"));
        var take = function(fn) {
            var ptr = fn();
            var s = UTF8ToString(ptr);
            _free(ptr);
            return s;
        };
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        var count = Module._dm_script_load(buffer);
        _free(buffer);
        var result = function(code) {
            return {code : code, out : take(Module._dm_script_output), err : take(Module._dm_script_errors)};
        };
        if (count < 0)
            return Promise.resolve(result(1));
        // A settle waits, as headless, until no request is in flight, at most 10 s of wall time;
        // the page must give the browser its turns meanwhile, for the answers to arrive.
        var turn = function() { return new Promise(function(resolve) { setTimeout(resolve, 0); }); };
        return (async function() {
            for (var i = 0; i < count; ++i) {
                var step = Module._dm_script_step(i);
                if (step === 2) {
                    var deadline = performance.now() + 10000;
                    while (!Module._dm_script_pump()) {
                        if (performance.now() > deadline)
                            return {
                                code : 1, out : take(Module._dm_script_output),
                                err : take(Module._dm_script_errors) +
                                          "dualmind: settle: still busy after 10 s (HTTP requests in flight or queued work)\n"
                            };
                        await turn();
                    }
                } else if (step !== 0) {
                    return result(1);
                }
            }
            return result(0);
        })();
    }

    return {
        query : function(what) {
            if (what === "languages") {
                var list = [];
                if (params.get("lang"))
                    list.push(params.get("lang"));
                (navigator.languages || [ navigator.language || "en" ]).forEach(function(l) { list.push(l); });
                return list.join(",");
            }
            if (what === "service")
                return params.get("service") || "";
            if (what === "origin")
                return window.location.origin;
            return "";
        },
        started : function() {
            canvas = document.getElementById("game");
            layout();
            wire();
            started = true;
            document.body.classList.add("playing");
            if (typeof Module._dm_script_load === "function")
                window.dualmind = {run : runScript};
            setRunning(!document.hidden);
        },
        storageRefused : function() {
            if (storageRefused)
                return;
            storageRefused = true;
            var note = document.getElementById("note");
            if (note) {
                note.textContent = "This browser does not keep the game's progress here (private browsing or " +
                                   "storage full). You can play on; progress is lost when the page closes.";
                note.hidden = false;
            }
        },
        isStarted : function() { return started; },
        figures : figures
    };
})();
