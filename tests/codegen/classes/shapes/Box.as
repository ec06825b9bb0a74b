// Used only by its full name, without an import.
class shapes.Box {
  static function size():Number {
    return 3;
  }
}
