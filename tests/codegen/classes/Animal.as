class Animal {
  static var count:Number = 0;
  var name:String;
  function Animal(n:String) {
    name = n;
    count++;
  }
  function speak():String {
    return name + " makes a sound";
  }
}
