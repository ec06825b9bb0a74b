class Square implements INamed {
  var side:Number;
  function Square(s:Number) {
    side = s;
  }
  function area():Number {
    return side * side;
  }
  function title():String {
    return "square";
  }
}
