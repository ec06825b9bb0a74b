// ActionScript 1 objects, prototypes, closures and exceptions.
function Point(x, y) {
  this.x = x;
  this.y = y;
}
Point.prototype.length = function () {
  return Math.sqrt(this.x * this.x + this.y * this.y);
};
Point.prototype.plus = function (other) {
  return new Point(this.x + other.x, this.y + other.y);
};

function makeCounter(start) {
  var count = start;
  function step() {
    return ++count;
  }
  function reset() { count = start; }
  var api = {step: step, reset: reset};
  api.peek = function () { return count; }
  return api;
}

function sum() {
  var total = 0;
  for (var k = 0; k < arguments.length; k++) total += arguments[k];
  return total;
}

var config = {title: "Deck", size: {w: 640, h: 480}, colors: [0xFF0000, 0x00FF00]};
for (var key in config) {
  trace(key + " = " + config[key]);
}
for (prop in config.size) trace(prop);

function parse(text) {
  try {
    if (text == undefined || text === null) {
      throw new Error("no text");
    }
    return Number(text);
  } catch (e) {
    trace("failed: " + e.message);
    return NaN;
  } finally {
    trace("parsed");
  }
}

try {
  parse("12");
} catch (err:Error) {
  trace(err);
}
try risky(); finally { cleanup(); }

var p = new Point(3, 4), q = p.plus(new Point(1, 1));
trace(p instanceof Point);
trace(q.length() !== 5 && q.x != q.y || q.x <> 0);
var list = new Array();
list.push(1, 2, 3);
list[list.length - 1] = list[0] >= 1 ? "yes" : "no";
var copy = list.concat(), n = copy.length, s = "a\"b\\c\n";
var f = function (a, b) { return a + b; }
