var o = {f: function (x) { return x; }, onLoad: function () {}};
o["f"](1); this[m](a, b); handlers[i](); getF()(x); (c ? f : g)(x);
var d = new Dog("x").speak(); var e = new (getClass())(); var k = new classes[i]();
var n = new a.b.C; var p = new Array(3); var q = [1, , 2, ]; var r = [,];
p.add(q).and = r.ne(1); x = +"3" - +y; $v = _$.$;
setInterval(function () { tick(); }, 100);
f2 = g || function () {};
x = (function (a) { return a; })(1);
h = function () {}
var w = function () {}
for (var key:String in o) trace(key);
for (var i:Number = 0; i < 3; i++) a[i++] += 1;
var s:TextField.StyleSheet; function t(a:com.x.C):org.y.D { return a; }
try { } catch (err:org.x.Error) { }
switch (x) { default: f(); case 1: g(); }
if (a > b && a <= c && a gt b && a le c) fscommand("quit");
