class shapes.geo.Circle {
  var r:Number;
  function Circle(radius:Number) {
    r = radius;
  }
  function diameter():Number {
    return 2 * r;
  }
  static function unit():Circle {
    return new Circle(1);
  }
}
