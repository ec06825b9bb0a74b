class Base { var n = 1; static var count = 0; function Base(v) { n = v; count++; } function get size() { return n; } function set size(v) { n = v; } }
interface Face { function f(); }
class Child extends Base implements Face { function Child() { super(2); } function f() { return super.f() + size + count; } static function make() { return new Child(); } }
var c = Child.make(); trace(c.f()); trace(c instanceof Face);
