// Uses ActionScript 2 classes from the class path.
import com.example.shapes.*;
import com.example.util.Counter;

var shapes:Array = [];
var c:Circle = new Circle(10);
c.radius = 12;
shapes.push(c);
shapes.push(new Square(4));
for (var i = 0; i < shapes.length; i++) {
  var s:Shape = Shape(shapes[i]);
  trace(s.name + ": " + s.area());
}
Counter.increment();
trace(Counter.count);
