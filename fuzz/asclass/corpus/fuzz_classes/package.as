class a.b.C { var x; function C() { x = function () { return late; }; var late = 3; } static function d() { return new C(); } }
import a.b.C;
var q = new C(); trace(a.b.C.d().x());
