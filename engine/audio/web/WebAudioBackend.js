// The page side of the Web Audio backend (Module.dmAudio): one AudioContext, made while the page
// is idle after its first frame (browsers keep it suspended) and resumed on the first user gesture;
// decoded clips kept by address; every playing sound a source through its own gain. Making the
// context opens the sound device, which can take a tenth of a second: done in the gesture's own
// event, it would hold up the first tap's frame.
Module.dmAudio = (function() {
    var context = null;
    var buffers = new Map(); // url -> AudioBuffer, or a Promise while it loads, or null if it failed
    var sounds = new Map();  // id -> {source, gain, volume, mute, loop, ended}
    var waiting = [];        // ids asked for before the first gesture: the looping ones start then
    var unlocked = false;    // a gesture has allowed sound
    var started = 0;         // sources started, for tests
    var next = 1;

    function makeContext() {
        if (context)
            return true;
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context)
            return false;
        try {
            context = new Context();
        } catch (e) {
            return false;
        }
        return true;
    }

    function load(url) {
        var known = buffers.get(url);
        if (known !== undefined)
            return known instanceof Promise ? known : Promise.resolve(known);
        var promise = fetch(url)
                          .then(function(r) {
                              if (!r.ok)
                                  throw new Error("HTTP " + r.status);
                              return r.arrayBuffer();
                          })
                          .then(function(bytes) { return context.decodeAudioData(bytes); })
                          .then(function(buffer) {
                              buffers.set(url, buffer);
                              return buffer;
                          })
                          .catch(function(e) {
                              console.warn("dualmind: sound " + url + " cannot be played: " + e);
                              buffers.set(url, null);
                              return null;
                          });
        buffers.set(url, promise);
        return promise;
    }

    function start(id) {
        var s = sounds.get(id);
        if (!s || s.ended || s.source)
            return;
        var asked = performance.now();
        load(s.url).then(function(buffer) {
            if (!buffer || s.ended)
                return finish(id);
            // A short sound that arrives well after its moment would only confuse.
            if (!s.loop && performance.now() - asked > 300)
                return finish(id);
            var source = context.createBufferSource();
            source.buffer = buffer;
            source.loop = s.loop;
            source.playbackRate.value = s.pitch;
            var gain = context.createGain();
            gain.gain.value = s.mute ? 0 : s.volume;
            source.connect(gain).connect(context.destination);
            source.onended = function() { finish(id); };
            s.source = source;
            s.gain = gain;
            source.start();
            ++started;
        });
    }

    function finish(id) {
        var s = sounds.get(id);
        if (s)
            s.ended = true;
        sounds.delete(id);
    }

    return {
        // Called from the page's first pointer or key event.
        unlock : function() {
            if (!makeContext())
                return;
            if (context.state === "suspended")
                context.resume();
            if (unlocked)
                return;
            unlocked = true;
            var ids = waiting;
            waiting = [];
            ids.forEach(function(id) {
                var s = sounds.get(id);
                if (s && s.loop)
                    start(id);
                else
                    finish(id);
            });
        },
        play : function(url, volume, pitch, loop, mute) {
            var id = next++;
            sounds.set(id, {url : url, volume : volume, pitch : pitch, loop : loop, mute : mute, ended : false});
            // Until the first gesture there is no context; after it, a context still resuming
            // plays what it was given as soon as it runs.
            if (!unlocked)
                waiting.push(id);
            else
                start(id);
            return id;
        },
        stop : function(id) {
            var s = sounds.get(id);
            if (!s)
                return;
            if (s.source) {
                try {
                    s.source.stop();
                } catch (e) {
                }
            }
            finish(id);
        },
        playing : function(id) { return sounds.has(id); },
        // Opens the (suspended) context ahead of the first gesture.
        prepare : function() { makeContext(); },
        // For tests and figures: the context's state and the clips decoded or refused so far.
        stats : function() {
            var loaded = 0, failed = 0;
            buffers.forEach(function(b) {
                if (b === null)
                    ++failed;
                else if (!(b instanceof Promise))
                    ++loaded;
            });
            return {
                context : context ? context.state : "none", unlocked : unlocked, started : started, loaded : loaded,
                failed : failed, playing : sounds.size
            };
        },
        volume : function(id, volume, mute) {
            var s = sounds.get(id);
            if (!s)
                return;
            s.volume = volume;
            s.mute = mute;
            if (s.gain)
                s.gain.gain.value = mute ? 0 : volume;
        }
    };
})();
