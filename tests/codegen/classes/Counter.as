class Counter {
  static var PREFIX:String = "n";
  private static var last:Number = 0;
  static function next():String {
    last++;
    return PREFIX + last;
  }
  static function get total():Number {
    return last;
  }
  static function set total(value:Number):Void {
    last = value;
  }
  static function twice():String {
    return next() + next();
  }
}
