// Flash 4 and 5 idioms: tellTarget, ifFrameLoaded, with, eval, string
// operators, do-while and the built-in functions.
tellTarget ("/intro") {
  gotoAndPlay(1);
}
tellTarget (_root.menu) play();
ifFrameLoaded (25) {
  gotoAndPlay(3);
}
with (_root.ball) {
  _x += 10;
  _y -= 5;
  _rotation = _rotation + 15;
}
i = 0;
do {
  set("item" add i, i * 2);
  eval("item" add i) += 1;
  i++;
} while (i < 10);
while (j-- > 0) trace(j);
name = "Ann";
if (name eq "Ann" and not (age lt 18)) {
  greeting = "Hello, " add name;
} else if (name ne "") {
  greeting = "Hi";
}
flag = typeof greeting == "string" ? true : false;
void 0;
delete greeting;
big = 1.5e+5 * -2 % 7;
bits = ~mask & 0xFF | flags ^ 3 << 2 >>> 1;
loadMovie("intro.swf", _root.holder);
loadVariablesNum("data.txt", 0, "GET");
getURL("http://example.com/", "_blank");
fscommand("fullscreen", "true");
startDrag("/handle", true, 0, 0, 100, 100);
stopDrag();
r = random(10) + int(4.7) + length("abc") + getTimer();
duplicateMovieClip(_root.star, "star2", 5);
removeMovieClip("star2");
x = getProperty(_root.star, _x);
setProperty(_root.star, _alpha, 50);
