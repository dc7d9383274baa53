// Draws the player's danmaku with CommentCoreLibrary. The player drives the page through the web
// channel object "danmakuManager"; the comment files come through the "local" scheme.
var cm = null;
var provider = null;
var time = 0;
var speed = 1.0;
var scale = 1.0;
var maxScrollLines = 5;
var maxTopLines = 3;
var maxBottomLines = 3;
var isInitialized = false;
var resizeObserver = null;

function throttle(fn, delay) {
    var last = 0;
    var pending = null;
    return function () {
        var self = this;
        var args = arguments;
        var now = Date.now();
        var run = function () {
            last = Date.now();
            pending = null;
            fn.apply(self, args);
        };
        if (now - last > delay) {
            run();
        } else {
            if (pending !== null)
                clearTimeout(pending);
            pending = setTimeout(run, delay - (now - last));
        }
    };
}

function _hideIfBeyond(cmt, lines) {
    if (cmt.y >= (cmt.height + 1) * lines) {
        cmt.alpha = 0;
        cmt.dur = 0;
        cmt.ttl = 0;
    }
}

function initializeCommentManager() {
    if (isInitialized) {
        console.warn("CommentManager already initialized");
        return;
    }
    if (typeof CommentManager === "undefined") {
        console.error("CommentManager not loaded yet");
        return;
    }
    if (typeof CommentProvider === "undefined") {
        console.error("CommentProvider not loaded yet");
        return;
    }
    var stage = document.getElementById("commentCanvas");
    if (!stage) {
        console.error("Container element not found");
        return;
    }
    try {
        cm = new CommentManager(stage);
        cm.init();
        cm.filter.allowTypes = { "1": true, "2": false, "4": true, "5": true, "6": false, "7": false, "8": false,
                                 "17": false };
        cm.filter.addModifier(function (data) {
            if (scale === 1.0)
                return data;
            var copy = Object.assign({}, data);
            copy.size = data.size * scale;
            return copy;
        });
        cm.addEventListener("enterComment", function (cmt) {
            if (cmt.mode === 1)
                _hideIfBeyond(cmt, maxScrollLines);
            else if (cmt.mode === 4)
                _hideIfBeyond(cmt, maxBottomLines);
            else if (cmt.mode === 5)
                _hideIfBeyond(cmt, maxTopLines);
        });
        var abp = document.querySelector(".abp");
        var throttledBounds = throttle(function () {
            if (isInitialized)
                _updateBounds();
        }, 100);
        resizeObserver = new ResizeObserver(function () { throttledBounds(); });
        resizeObserver.observe(abp);
        isInitialized = true;
        console.log("CommentManager initialized successfully");
    } catch (e) {
        console.error("Error initializing CommentManager:", e);
    }
}

function initializeQWebChannel() {
    if (typeof QWebChannel === "undefined") {
        console.error("QWebChannel not loaded yet");
        return;
    }
    if (typeof qt === "undefined" || !qt.webChannelTransport) {
        console.error("Qt WebChannel transport not available");
        return;
    }
    try {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            try {
                var manager = channel.objects.danmakuManager;
                if (!manager) {
                    console.error("danmakuManager object not found in channel");
                    return;
                }
                manager.load.connect(load);
                manager.updateTime.connect(updateTime);
                manager.pause.connect(pause);
                manager.resume.connect(resume);
                manager.setScrollSpeed.connect(setScrollSpeed);
                manager.setScale.connect(setScale);
                manager.setOpacity.connect(setOpacity);
                manager.setMaxScrollLines.connect(setMaxScrollLines);
                manager.setMaxTopLines.connect(setMaxTopLines);
                manager.setMaxBottomLines.connect(setMaxBottomLines);
                manager.setBold.connect(setBold);
                manager.setBlockedWords.connect(setBlockedWords);
                manager.clear.connect(clear);
                console.log("QWebChannel connected successfully");
                if (typeof manager.jsInitialized === "function")
                    manager.jsInitialized();
            } catch (e) {
                console.error("Error in QWebChannel connect:", e);
            }
        });
    } catch (e) {
        console.error("Error initializing QWebChannel:", e);
    }
}

function initialize() {
    console.log("Starting initialization...");
    initializeCommentManager();
    initializeQWebChannel();
}

// A comment file the player wrote itself starts and ends exactly so; its elements are joined by
// line feeds, their attributes are numbers and their texts hold no "<" or ">", no entity but the
// four the player writes and nothing XML refuses. Such a file is kept as its bytes with an index of
// its comments by time, made in tasks of at most SCAN_MS each, so the page goes on with the clock
// meanwhile; the renderer's timeline then holds only the comments from WINDOW_BEHIND_MS before the
// clock to WINDOW_AHEAD_MS after it, made anew as the clock moves. The renderer's own objects
// take some 150 bytes a comment; the bytes and the index take little more than the file's size.
// Whatever else a file holds sends it whole to the renderer's provider, as it always went.
var OWN_FILE_HEAD = '<?xml version="1.0" encoding="utf-8"?><i>\n';
var OWN_FILE_TAIL = "\n</i>";
var WINDOW_BEHIND_MS = 5000;    // more than the renderer's own seek step (2000 ms)
var WINDOW_AHEAD_MS = 60000;
var WINDOW_MARGIN_MS = 10000;   // the window is made anew when less than this is left ahead
var SCAN_MS = 20;
var ENTITIES = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"' };
// Each load counts up; the work of an earlier load stops at its next step.
var loadGeneration = 0;
// The comment file of the player's own being shown: null while none is.
var own = null;
// The time up to which the renderer has taken its comments (its position lies after them).
var sentUpTo = 0;

// Runs fn in a task of its own after those already waiting (without the clamping of nested timers).
function _nextTask(fn) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function () {
        channel.port1.close();
        fn();
    };
    channel.port2.postMessage(null);
}

function _isCurrent(generation) {
    return generation === loadGeneration;
}

// The whole file through the renderer's provider. Its comments reach the manager only while this
// load is still the current one.
function _loadWhole(path, generation) {
    var current = new CommentProvider();
    provider = current;
    current.addStaticSource(CommentProvider.XMLProvider("GET", path), CommentProvider.SOURCE_XML);
    current.addParser(new BilibiliFormat.XMLParser(), CommentProvider.SOURCE_XML);
    return current.start().then(function (comments) {
        if (!_isCurrent(generation))
            return;
        cm.load(comments);
        cm.seek(time);
        cm.start();
    });
}

function _bytesAre(bytes, at, text) {
    if (at < 0 || at + text.length > bytes.length)
        return false;
    for (var i = 0; i < text.length; ++i) {
        if (bytes[at + i] !== text.charCodeAt(i))
            return false;
    }
    return true;
}

// The length of the UTF-8 sequence at `at` that XML takes as one character, or 0: a sequence that
// is not well-formed, a surrogate, U+FFFE or U+FFFF.
function _characterLength(bytes, at) {
    var b = bytes[at];
    var c = function (k, low, high) {
        var v = bytes[at + k];
        return v !== undefined && v >= low && v <= high;
    };
    if (b >= 0xC2 && b <= 0xDF)
        return c(1, 0x80, 0xBF) ? 2 : 0;
    if (b === 0xE0)
        return c(1, 0xA0, 0xBF) && c(2, 0x80, 0xBF) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b === 0xEE)
        return c(1, 0x80, 0xBF) && c(2, 0x80, 0xBF) ? 3 : 0;
    if (b === 0xED)
        return c(1, 0x80, 0x9F) && c(2, 0x80, 0xBF) ? 3 : 0;
    if (b === 0xEF)
        return c(1, 0x80, 0xBF) && c(2, 0x80, 0xBF) && !(bytes[at + 1] === 0xBF && bytes[at + 2] >= 0xBE) ? 3 : 0;
    if (b === 0xF0)
        return c(1, 0x90, 0xBF) && c(2, 0x80, 0xBF) && c(3, 0x80, 0xBF) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return c(1, 0x80, 0xBF) && c(2, 0x80, 0xBF) && c(3, 0x80, 0xBF) ? 4 : 0;
    if (b === 0xF4)
        return c(1, 0x80, 0x8F) && c(2, 0x80, 0xBF) && c(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// Reads one element at `at`: its end, and its time in ms as the renderer's Bilibili parser reads
// it; null when it is not as the player writes it.
function _scanElement(bytes, at, end) {
    if (!_bytesAre(bytes, at, '<d p="'))
        return null;
    var i = at + 6;
    var firstField = -1;
    for (; i < end && bytes[i] !== 0x22; ++i) {
        var a = bytes[i];
        var number = (a >= 0x30 && a <= 0x39) || a === 0x2B || a === 0x2D || a === 0x2E || a === 0x45 || a === 0x65;
        if (a === 0x2C && firstField < 0)
            firstField = i;
        else if (!number && a !== 0x2C)
            return null;
    }
    if (!_bytesAre(bytes, i, '">'))
        return null;
    var stime = Math.round(parseFloat(String.fromCharCode.apply(null, bytes.subarray(at + 6, firstField < 0 ? i : firstField))) * 1000);
    if (!isFinite(stime) || Math.abs(stime) >= 0x100000000)
        return null;
    for (i += 2; i < end; ) {
        var b = bytes[i];
        if (b === 0x3C)
            return _bytesAre(bytes, i, "</d>") ? { end: i + 4, stime: stime } : null;
        if (b === 0x3E || (b < 0x20 && b !== 0x09 && b !== 0x0A && b !== 0x0D))
            return null;
        if (b === 0x26) {
            if (_bytesAre(bytes, i, "&amp;") || _bytesAre(bytes, i, "&quot;"))
                i += bytes[i + 1] === 0x61 ? 5 : 6;
            else if (_bytesAre(bytes, i, "&lt;") || _bytesAre(bytes, i, "&gt;"))
                i += 4;
            else
                return null;
        } else if (b < 0x80) {
            ++i;
        } else {
            var length = _characterLength(bytes, i);
            if (length === 0)
                return null;
            i += length;
        }
    }
    return null;
}

// The index of a file of the player's own, made in tasks of at most SCAN_MS: the comments' places
// in the file in the renderer's order (by time, then as in the file). Null for any other file.
function _indexOwnFile(bytes, generation) {
    return new Promise(function (resolve) {
        var head = OWN_FILE_HEAD.length;
        var end = bytes.length - OWN_FILE_TAIL.length;
        if (end < head || !_bytesAre(bytes, 0, OWN_FILE_HEAD) || !_bytesAre(bytes, end, OWN_FILE_TAIL)) {
            resolve(null);
            return;
        }
        var starts = [];
        var keys = [];
        var at = head;
        var step = function () {
            if (!_isCurrent(generation)) {
                resolve(null);
                return;
            }
            var until = performance.now() + SCAN_MS;
            for (var n = 0; at < end; ++n) {
                var element = _scanElement(bytes, at, end);
                // Ends at the tail, or a line feed and the next element.
                if (element === null || (element.end !== end && (bytes[element.end] !== 0x0A || element.end + 1 >= end))) {
                    resolve(null);
                    return;
                }
                // Time and place in one number, so that a plain sort of numbers gives the order.
                keys.push(element.stime * 0x100000 + starts.length);
                starts.push(at);
                at = element.end + 1;
                if (n % 200 === 199 && performance.now() > until) {
                    _nextTask(step);
                    return;
                }
            }
            if (starts.length === 0 || starts.length >= 0x100000) {
                resolve(null);
                return;
            }
            var sorted = new Float64Array(keys).sort();
            var count = sorted.length;
            var index = {
                bytes: bytes,
                starts: new Uint32Array(count),
                times: new Float64Array(count),
                from: 0,
                to: -1
            };
            for (var k = 0; k < count; ++k) {
                var place = sorted[k] - Math.floor(sorted[k] / 0x100000) * 0x100000;
                index.times[k] = (sorted[k] - place) / 0x100000;
                index.starts[k] = place;   // for now the element's number in the file
            }
            // Each element's start, in the file's order, then in the renderer's order.
            var inFile = new Uint32Array(starts);
            for (k = 0; k < count; ++k)
                index.starts[k] = inFile[index.starts[k]];
            resolve(index);
        };
        step();
    });
}

// The first index k whose time is after t.
function _firstAfter(times, t) {
    var low = 0;
    var high = times.length;
    while (low < high) {
        var middle = (low + high) >> 1;
        if (times[middle] > t)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The renderer's timeline made anew: the comments after `from`, up to `to`, read from the file's
// bytes by the renderer's Bilibili parser as their XML elements would be.
function _showWindow(from, to) {
    var decoder = new TextDecoder("utf-8");
    var parser = new BilibiliFormat.XMLParser();
    var element = {
        p: "",
        textContent: "",
        getAttribute: function () { return this.p; }
    };
    var entity = function (e) { return ENTITIES[e]; };
    var list = [];
    var last = _firstAfter(own.times, to);
    for (var k = _firstAfter(own.times, from); k < last; ++k) {
        var start = own.starts[k];
        var close = start + 6;
        while (own.bytes[close] !== 0x22)
            ++close;
        var end = close + 2;
        while (!(own.bytes[end] === 0x3C && own.bytes[end + 1] === 0x2F))
            ++end;
        element.p = String.fromCharCode.apply(null, own.bytes.subarray(start + 6, close));
        element.textContent = decoder.decode(own.bytes.subarray(close + 2, end))
            .replace(/\r\n?/g, "\n").replace(/&(?:amp|lt|gt|quot);/g, entity);
        var comment = parser.parseOne(element);
        if (comment !== null)
            list.push(comment);
    }
    own.from = from;
    own.to = last < own.times.length ? to : Infinity;
    cm.load(list);
    cm.seek(sentUpTo);
}

// Keeps the comments the renderer takes next in its timeline: those after sentUpTo up to t, the
// time it is about to take them up to. A step of 2000 ms or more makes the renderer seek to t
// itself, and what lies before t is never taken.
function _keepWindow(t) {
    if (own === null || (t - WINDOW_BEHIND_MS >= own.from && t + WINDOW_MARGIN_MS <= own.to))
        return;
    _showWindow(Math.max(Math.min(t, sentUpTo), t - 2000) - WINDOW_BEHIND_MS, t + WINDOW_AHEAD_MS);
}

function load(path) {
    if (!isInitialized) {
        console.error("CommentManager not initialized, cannot load");
        return;
    }
    try {
        var generation = ++loadGeneration;
        if (provider) {
            provider.destroy();
            provider = null;
        }
        own = null;
        cm.clear();
        cm.load([]);
        if (!path)
            return;
        CommentProvider.BaseHttpProvider("GET", path, "arraybuffer").then(function (buffer) {
            if (!_isCurrent(generation))
                return;
            return _indexOwnFile(new Uint8Array(buffer), generation).then(function (index) {
                if (!_isCurrent(generation))
                    return;
                if (index === null)
                    return _loadWhole(path, generation);
                own = index;
                sentUpTo = time;
                _showWindow(time - WINDOW_BEHIND_MS, time + WINDOW_AHEAD_MS);
                cm.start();
            });
        }).catch(function (reason) {
            console.error("Error loading danmaku:", reason);
        });
    } catch (e) {
        console.error("Error in load function:", e);
    }
}

function updateTime(t) {
    try {
        if (Math.abs(time - t) > 5000)
            cm.clear();
        _keepWindow(t - 1);
        cm.time(t);
        sentUpTo = t - 1;
        time = t;
    } catch (e) {
        // A time step before the manager is ready has nothing to show.
    }
}

function pause() {
    if (cm)
        cm.stop();
}

function resume() {
    if (cm)
        cm.start();
}

function _updateScrollSpeed() {
    if (!cm)
        return;
    var oldScale = cm.options.global.scale;
    var newScale = (cm.width / 1080) * 1.75 / speed;
    cm.options.global.scale = newScale;
    if (!(oldScale > 0) || oldScale === newScale)
        return;
    var ratio = newScale / oldScale;
    cm.runline.forEach(function (cmt) {
        if (cmt.mode === 1) {
            cmt.ttl *= ratio;
            cmt.dur *= ratio;
            cmt.invalidate();
        }
    });
}

function setScrollSpeed(s) {
    speed = s;
    _updateScrollSpeed();
}

function setScale(s) {
    scale = s;
}

function setOpacity(o) {
    if (cm)
        cm.options.global.opacity = o;
}

function setMaxScrollLines(n) {
    maxScrollLines = n;
}

function setMaxTopLines(n) {
    maxTopLines = n;
}

function setMaxBottomLines(n) {
    maxBottomLines = n;
}

function setBold(b) {
    if (cm)
        cm.options.global.className = b ? "cmt bold" : "cmt";
}

function _escapeRegExp(text) {
    return text.replace(/[.*+?^${}()|[\]\\\/-]/g, "\\$&");
}

// One blocked-words line as a pattern: "/.../" is a regular expression, anything else literal text.
// Returns null for an expression that does not compile.
function _parseKeyword(line) {
    if (line.length > 2 && line.charAt(0) === "/" && line.charAt(line.length - 1) === "/") {
        var body = line.substring(1, line.length - 1);
        try {
            new RegExp(body);
            return body;
        } catch (e) {
            return null;
        }
    }
    return _escapeRegExp(line);
}

function setBlockedWords(text) {
    if (!cm)
        return;
    var rules = cm.filter.rules.slice();
    rules.forEach(function (rule) { cm.filter.removeRule(rule); });
    var lines = String(text || "").split(/\r?\n/).map(function (l) { return l.trim(); })
        .filter(function (l) { return l.length > 0; });
    if (lines.length === 0)
        return;
    var patterns = [];
    var skipped = 0;
    lines.forEach(function (line) {
        var pattern = _parseKeyword(line);
        if (pattern === null)
            skipped++;
        else
            patterns.push(pattern);
    });
    if (patterns.length > 0) {
        cm.filter.addRule({ subject: "text", op: "~", value: patterns.join("|"), mode: "reject" });
    }
    var message = "已加载 " + patterns.length + " 个过滤规则";
    if (skipped > 0)
        message += "，跳过 " + skipped + " 个无效规则";
    console.log(message);
}

function clear() {
    if (isInitialized)
        cm.clear();
}

function _updateBounds() {
    cm.setBounds();
    _updateScrollSpeed();
    cm.runline.forEach(function (cmt) {
        if (cmt.mode === 4 || cmt.mode === 5)
            cmt.x = (cm.width - cmt.width) / 2;
    });
}

if (document.readyState === "loading")
    document.addEventListener("DOMContentLoaded", initialize);
else
    initialize();
