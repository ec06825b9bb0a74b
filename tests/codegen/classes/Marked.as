// Saved with a byte-order mark.
class Marked {
  static function hello():String {
    return "marked";
  }
}
