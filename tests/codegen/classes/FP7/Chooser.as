class Chooser {
  static function which():String {
    return "fp7";
  }
}
