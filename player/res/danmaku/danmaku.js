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

// A comment file that the player wrote itself starts and ends exactly so. Its elements are
// joined by line feeds, their attributes are numbers and their texts hold no "<" or ">" and no
// entity but the four the player writes. Such a file is read here without an XML document, in
// pieces of at most PIECE_COMMENTS comments or PIECE_MS of work, each in a task of its own: the page
// goes on with the player's clock between pieces, and the first piece's comments show while the
// rest is still being read. Whatever else a file holds sends it whole to the renderer's provider.
var OWN_FILE_HEAD = '<?xml version="1.0" encoding="utf-8"?><i>\n';
var OWN_FILE_TAIL = '\n</i>';
var OWN_ATTRIBUTES = /^[-+.,0-9eE]*$/;
// What an XML parser would read otherwise than the pieces do, or refuse.
var FOREIGN_TEXT = /[<>\x00-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]|&(?!(?:amp|lt|gt|quot);)/;
var ENTITIES = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"' };
var PIECE_COMMENTS = 2000;
var PIECE_MS = 20;
// Each load counts up; the work of an earlier load stops at its next step.
var loadGeneration = 0;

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

// The text of a file of the player's own without its head and tail; null for any other file.
function _ownFileBody(bytes) {
    var text;
    try {
        text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
    } catch (e) {
        return null;   // not UTF-8: the XML parser decides
    }
    if (text.length < OWN_FILE_HEAD.length + OWN_FILE_TAIL.length || !text.startsWith(OWN_FILE_HEAD)
            || !text.endsWith(OWN_FILE_TAIL))
        return null;
    return text.substring(OWN_FILE_HEAD.length, text.length - OWN_FILE_TAIL.length);
}

// The elements of a file body one by one, each as the renderer's Bilibili parser reads an element
// (its "p" attribute and its text, line ends and entities read as an XML parser reads them); null
// at the end, undefined at anything the player does not write.
function _ownElements(body) {
    var at = 0;
    var element = {
        p: "",
        textContent: "",
        getAttribute: function () { return this.p; }
    };
    var entity = function (e) { return ENTITIES[e]; };
    return function () {
        if (at >= body.length)
            return null;
        if (!body.startsWith('<d p="', at))
            return undefined;
        var close = body.indexOf('">', at + 6);
        var end = close < 0 ? -1 : body.indexOf("</d>", close + 2);
        if (end < 0)
            return undefined;
        var p = body.substring(at + 6, close);
        var text = body.substring(close + 2, end);
        if (!OWN_ATTRIBUTES.test(p) || FOREIGN_TEXT.test(text))
            return undefined;
        at = end + 4;
        if (at < body.length) {
            if (body.charCodeAt(at) !== 10 || at + 1 >= body.length)
                return undefined;
            at += 1;
        }
        element.p = p;
        element.textContent = text.replace(/\r\n?/g, "\n").replace(/&(?:amp|lt|gt|quot);/g, entity);
        return element;
    };
}

// A file of the player's own in pieces; the comments join the manager's timeline in time order.
function _loadInPieces(body, path, generation) {
    return new Promise(function (resolve, reject) {
        var next = _ownElements(body);
        var parser = new BilibiliFormat.XMLParser();
        var timeline = [];
        var first = true;
        var step = function () {
            if (!_isCurrent(generation)) {
                resolve();
                return;
            }
            try {
                var until = performance.now() + PIECE_MS;
                var done = false;
                for (var n = 0; n < PIECE_COMMENTS; ++n) {
                    var element = next();
                    if (element === null) {
                        done = true;
                        break;
                    }
                    if (element === undefined) {
                        next = null;
                        cm.clear();
                        cm.load([]);
                        _loadWhole(path, generation).then(resolve, reject);
                        return;
                    }
                    var comment = parser.parseOne(element);
                    if (comment !== null)
                        timeline.push(comment);
                    if (n % 100 === 99 && performance.now() > until)
                        break;
                }
                // A stable sort: comments of the same time keep the file's order, as when the
                // whole file is read at once.
                cm.load(timeline);
                cm.seek(time);
                if (first) {
                    first = false;
                    cm.start();
                }
                if (done) {
                    next = null;
                    resolve();
                } else {
                    _nextTask(step);
                }
            } catch (e) {
                reject(e);
            }
        };
        step();
    });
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
        cm.clear();
        cm.load([]);
        if (!path)
            return;
        CommentProvider.BaseHttpProvider("GET", path, "arraybuffer").then(function (bytes) {
            if (!_isCurrent(generation))
                return;
            var body = _ownFileBody(bytes);
            return body === null ? _loadWhole(path, generation) : _loadInPieces(body, path, generation);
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
        cm.time(t);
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
