// No super() call: the constructor calls the superclass constructor itself.
class Cat extends Animal {
  var lives:Number = 9;
  function Cat() {
    name = "cat";
  }
}
