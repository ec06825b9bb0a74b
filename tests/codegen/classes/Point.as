// A class with instance variables, a constructor and methods.
class Point {
  var x:Number;
  var y:Number;
  var label:String = "pt";
  function Point(px:Number, py:Number) {
    x = px;
    y = py;
  }
  function length():Number {
    return Math.sqrt(x * x + y * y);
  }
  function moved(dx:Number):Point {
    return new Point(x + dx, y);
  }
  function toString():String {
    return label + "(" + x + "," + y + ")";
  }
}
