class Dog extends Animal {
  function Dog(n:String) {
    super(n + " the dog");
  }
  function speak():String {
    return super.speak() + ": woof";
  }
  function shout():String {
    // A superclass member reached without "this".
    return name.toUpperCase();
  }
}
