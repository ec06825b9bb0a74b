on (press) { a = 1; }
onClipEvent (data) { b = [1, 2]; }
x = 1;
