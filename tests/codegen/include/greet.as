// Included by the class programs: a function and a variable.
function greet(name) {
  return "hi " + name;
}
var included = "yes";
