dynamic class A { static var n = 0; function get v() { return n; } function set v(x) { n = x; } function A() { super(); } }
interface I { function f(a:Number):Void; }
