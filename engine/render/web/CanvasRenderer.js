// The page side of the canvas renderer: draws in output pixels on the game's <canvas> with the
// browser's own 2D context, text measured and laid out with the context's text metrics, SVG icons
// decoded by the browser. Everything the C++ side asks for goes through Module.dmCanvas.
Module.dmCanvas = (function() {
    var canvas = null, ctx = null;
    var images = new Map();  // resource file -> {state, image}
    var tinted = new Map();  // key -> offscreen canvas of a tinted image at its drawn size
    var layouts = new Map(); // key -> laid-out lines, dropped when it grows too large
    var clipDepth = 0;
    var picture = null; // the page's canvas and context, set aside while a picture is drawn
    var pageBackground = "";
    // Set when what the page's canvas shows no longer matches the last frame drawn on it: its
    // backing store was resized (which clears it), its context was lost and restored, or the web
    // fonts arrived. The game then draws the next frame whether or not its scene changed.
    var stale = false;
    // Drawing a picture at a new size or tint rasterises it (an SVG is rendered on the spot), the
    // costliest thing a frame can do: a screen that shows thirty new pictures at once would stall
    // its first frame. Each frame rasterises for at most this long; the pictures left over are
    // drawn in the frames after (a fading screen shows them a frame or two later).
    var rasterBudgetMs = 6;
    var rasterLeftMs = rasterBudgetMs;

    var WHITE = "rgba(255,255,255,1)";

    function colour(r, g, b, a) {
        return "rgba(" + Math.round(r * 255) + "," + Math.round(g * 255) + "," + Math.round(b * 255) + "," +
               Math.max(0, Math.min(1, a)) + ")";
    }

    // "DejaVu Sans:bold" -> CSS font; the retro face's content name maps to Unifont.
    function cssFont(name, px) {
        var parts = (name || "").split(":");
        var family = parts[0] || "DejaVu Sans";
        if (family === "PerfectDOSVGA437")
            family = "Unifont";
        var style = (parts[1] || "").toLowerCase();
        var weight = style.indexOf("bold") >= 0 ? "bold " : "";
        var slant = style.indexOf("italic") >= 0 || style.indexOf("oblique") >= 0 ? "italic " : "";
        return slant + weight + px.toFixed(2) + 'px "' + family + '", "DejaVu Sans", sans-serif';
    }

    function ensure(width, height) {
        if (!canvas) {
            canvas = document.getElementById("game");
            ctx = canvas.getContext("2d", {alpha : false});
            watch(canvas);
        }
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
    }

    function watch(element) {
        element.addEventListener("contextrestored", function() { stale = true; });
    }

    // Every picture of the game's files, read and handed to the browser's decoder while the page
    // is idle, a few at a time, so that no screen pays for it when it first opens.
    function preloadImages() {
        var files = [];
        function walk(dir) {
            var names;
            try {
                names = FS.readdir(dir);
            } catch (e) {
                return;
            }
            names.forEach(function(name) {
                if (name === "." || name === "..")
                    return;
                var path = dir + "/" + name;
                try {
                    if (FS.isDir(FS.stat(path).mode))
                        walk(path);
                    else if (/\.(svg|png)$/.test(name))
                        files.push(path);
                } catch (e) {
                }
            });
        }
        walk("/assets");
        var idle = window.requestIdleCallback || function(work) {
            return setTimeout(function() { work({timeRemaining : function() { return 8; }}); }, 16);
        };
        function slice(deadline) {
            while (files.length && deadline.timeRemaining() > 2)
                loadImage(files.shift());
            if (files.length)
                idle(slice);
        }
        idle(slice);
    }

    function loadImage(file) {
        var entry = images.get(file);
        if (entry)
            return entry;
        entry = {state : "loading", image : new Image()};
        images.set(file, entry);
        try {
            var bytes = FS.readFile(file);
            var type = file.endsWith(".svg") ? "image/svg+xml" : "image/png";
            var url = URL.createObjectURL(new Blob([ bytes ], {type : type}));
            entry.image.onload = function() { entry.state = "ready"; };
            entry.image.onerror = function() {
                entry.state = "failed";
                console.warn("dualmind: cannot decode " + file);
            };
            entry.image.src = url;
        } catch (e) {
            entry.state = "failed";
            console.warn("dualmind: no image file " + file);
        }
        return entry;
    }

    // Lines of {runs:[{text,font,px,colour}], width, height, ascent}.
    function layout(runs, width, fontPx, baseFont, wrap) {
        var lines = [];
        var line = {parts : [], width : 0, height : 0, ascent : 0};
        function newLine() {
            lines.push(line);
            line = {parts : [], width : 0, height : 0, ascent : 0};
        }
        function grow(px) {
            line.height = Math.max(line.height, px * 1.17);
            line.ascent = Math.max(line.ascent, px * 0.93);
        }
        for (var i = 0; i < runs.length; ++i) {
            var run = runs[i];
            var px = fontPx * run.size / 100;
            var font = cssFont(run.font || baseFont, px);
            ctx.font = font;
            var tokens = run.text.split(/(\n| +)/);
            for (var t = 0; t < tokens.length; ++t) {
                var token = tokens[t];
                if (token === "")
                    continue;
                if (token === "\n") {
                    grow(px);
                    newLine();
                    continue;
                }
                var w = ctx.measureText(token).width;
                var space = token[0] === " ";
                if (wrap && !space && line.width + w > width + 0.5 && line.parts.length > 0) {
                    // Trailing spaces do not count against the width of the line they end.
                    while (line.parts.length && line.parts[line.parts.length - 1].space) {
                        line.width -= line.parts.pop().width;
                    }
                    newLine();
                }
                if (space && line.parts.length === 0 && lines.length > 0 && wrap)
                    continue; // a wrapped line does not start with the space it broke at
                line.parts.push({text : token, font : font, width : w, colour : run.colour, space : space});
                line.width += w;
                grow(px);
            }
        }
        if (line.parts.length || lines.length === 0) {
            if (line.height === 0)
                grow(fontPx);
            lines.push(line);
        }
        return lines;
    }

    function cachedLayout(key, runs, width, fontPx, baseFont, wrap) {
        var found = layouts.get(key);
        if (found)
            return found;
        if (layouts.size > 2000)
            layouts.clear();
        found = layout(runs, width, fontPx, baseFont, wrap);
        layouts.set(key, found);
        return found;
    }

    return {
        begin : function(width, height, background) {
            ++this.framesDrawn;
            rasterLeftMs = rasterBudgetMs;
            ensure(width, height);
            // The page around the canvas (the notch's and the home bar's safe areas) takes the
            // colour of the bars, so the game's background reaches the screen's edges.
            if (!picture && background !== pageBackground) {
                pageBackground = background;
                document.body.style.backgroundColor = background;
            }
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.globalAlpha = 1;
            ctx.fillStyle = background;
            ctx.fillRect(0, 0, width, height);
            clipDepth = 0;
        },
        end : function() {
            while (clipDepth > 0) {
                ctx.restore();
                --clipDepth;
            }
        },
        colour : colour,
        fillRect : function(x, y, w, h, fill) {
            ctx.fillStyle = fill;
            ctx.fillRect(x, y, w, h);
        },
        roundRect : function(x, y, w, h, radius, fill) {
            var r = Math.max(0, Math.min(radius, w / 2, h / 2));
            ctx.fillStyle = fill;
            ctx.beginPath();
            ctx.moveTo(x + r, y);
            ctx.arcTo(x + w, y, x + w, y + h, r);
            ctx.arcTo(x + w, y + h, x, y + h, r);
            ctx.arcTo(x, y + h, x, y, r);
            ctx.arcTo(x, y, x + w, y, r);
            ctx.closePath();
            ctx.fill();
        },
        image : function(file, x, y, w, h, tint, tintAlpha, keepAspect) {
            var entry = loadImage(file);
            if (entry.state !== "ready")
                return entry.state === "loading" ? 1 : 0;
            var img = entry.image;
            var iw = img.naturalWidth || w, ih = img.naturalHeight || h;
            if (keepAspect && iw > 0 && ih > 0) {
                var s = Math.min(w / iw, h / ih);
                var dw = iw * s, dh = ih * s;
                x += (w - dw) / 2;
                y += (h - dh) / 2;
                w = dw;
                h = dh;
            }
            var pw = Math.max(1, Math.round(w)), ph = Math.max(1, Math.round(h));
            var key = file + "|" + pw + "x" + ph + "|" + tint;
            var drawn = tinted.get(key);
            if (!drawn) {
                if (rasterLeftMs <= 0)
                    return 1;
                var started = performance.now();
                if (tinted.size > 400)
                    tinted.clear();
                drawn = document.createElement("canvas");
                drawn.width = pw;
                drawn.height = ph;
                var c = drawn.getContext("2d");
                c.drawImage(img, 0, 0, pw, ph);
                // White leaves the picture as it is; another tint multiplies its colours, then
                // the picture's own alpha is put back. The second pass reuses the first's pixels
                // rather than rendering the picture again.
                if (tint !== WHITE) {
                    var plain = document.createElement("canvas");
                    plain.width = pw;
                    plain.height = ph;
                    plain.getContext("2d").drawImage(drawn, 0, 0);
                    c.globalCompositeOperation = "multiply";
                    c.fillStyle = tint;
                    c.fillRect(0, 0, pw, ph);
                    c.globalCompositeOperation = "destination-in";
                    c.drawImage(plain, 0, 0);
                }
                tinted.set(key, drawn);
                rasterLeftMs -= performance.now() - started;
            }
            ctx.globalAlpha = tintAlpha;
            ctx.drawImage(drawn, x, y, w, h);
            ctx.globalAlpha = 1;
            return 0;
        },
        // runs: [{text, colour (CSS or null), size (percent), font}]; returns [width, height].
        text : function(key, runs, x, y, w, h, fontPx, baseColour, baseFont, horizontal, vertical, wrap, draw) {
            var lines = cachedLayout(key, runs, w, fontPx, baseFont, wrap);
            var total = 0, widest = 0;
            for (var i = 0; i < lines.length; ++i) {
                total += lines[i].height;
                widest = Math.max(widest, lines[i].width);
            }
            if (!draw)
                return [ widest, total ];
            var top = vertical === 0 ? y : vertical === 1 ? y + (h - total) / 2 : y + h - total;
            ctx.textBaseline = "alphabetic";
            for (var l = 0; l < lines.length; ++l) {
                var line = lines[l];
                var left = horizontal === 0 ? x : horizontal === 1 ? x + (w - line.width) / 2 : x + w - line.width;
                var baseline = top + (line.height - line.ascent / 0.93 * 1.17) / 2 + line.ascent;
                for (var p = 0; p < line.parts.length; ++p) {
                    var part = line.parts[p];
                    if (!part.space) {
                        ctx.font = part.font;
                        ctx.fillStyle = part.colour || baseColour;
                        ctx.fillText(part.text, left, baseline);
                    }
                    left += part.width;
                }
                top += line.height;
            }
            return [ widest, total ];
        },
        clip : function(x, y, w, h) {
            ctx.save();
            ++clipDepth;
            ctx.beginPath();
            ctx.rect(x, y, w, h);
            ctx.clip();
        },
        unclip : function() {
            if (clipDepth > 0) {
                ctx.restore();
                --clipDepth;
            }
        },
        // Drops cached layouts once the web fonts have arrived: they were measured with a fallback.
        fontsChanged : function() {
            layouts.clear();
            stale = true;
        },
        // The page's canvas was cleared outside the renderer (its backing store resized).
        markStale : function() { stale = true; },
        // True once after the canvas stopped showing the last frame drawn on it.
        takeStale : function() {
            var was = stale;
            stale = false;
            return was;
        },
        // Until offerPicture, drawing goes to a canvas of its own, off the page.
        beginPicture : function(width, height) {
            if (!canvas) {
                canvas = document.getElementById("game");
                ctx = canvas.getContext("2d", {alpha : false});
                watch(canvas);
            }
            picture = {pageCanvas : canvas, pageCtx : ctx};
            canvas = document.createElement("canvas");
            canvas.width = width;
            canvas.height = height;
            ctx = canvas.getContext("2d", {alpha : false});
        },
        // Gives the page its canvas back and hands the picture to the share sheet, or downloads
        // it where files cannot be shared; 1 when the browser took it.
        offerPicture : function(file) {
            if (!picture)
                return 0;
            var made = canvas;
            canvas = picture.pageCanvas;
            ctx = picture.pageCtx;
            picture = null;
            var self = this;
            try {
                made.toBlob(function(blob) {
                    if (!blob) {
                        console.warn("dualmind: the picture could not be encoded");
                        return;
                    }
                    var shared = typeof File === "function" ? new File([ blob ], file, {type : "image/png"}) : null;
                    var offer = {file : file, width : made.width, height : made.height, bytes : blob.size};
                    if (shared && navigator.canShare && navigator.share && navigator.canShare({files : [ shared ]})) {
                        offer.via = "share";
                        self.lastPicture = offer;
                        navigator.share({files : [ shared ]}).catch(function(e) {
                            // The player closing the sheet is an answer; anything else falls back.
                            if (!e || e.name !== "AbortError")
                                self.downloadPicture(blob, file);
                        });
                        return;
                    }
                    offer.via = "download";
                    self.lastPicture = offer;
                    self.downloadPicture(blob, file);
                }, "image/png");
                return 1;
            } catch (e) {
                console.warn("dualmind: the picture could not be made: " + e);
                return 0;
            }
        },
        downloadPicture : function(blob, file) {
            var url = URL.createObjectURL(blob);
            var link = document.createElement("a");
            link.href = url;
            link.download = file;
            link.style.display = "none";
            document.body.appendChild(link);
            link.click();
            link.remove();
            setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
        },
        // What the last offerPicture handed over, and the frames drawn so far (for the page's tests).
        lastPicture : null,
        framesDrawn : 0,
        preloadImages : preloadImages
    };
})();
