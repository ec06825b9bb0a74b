onClipEvent (load) { n = 0; }
onClipEvent (enterFrame) { n++; if (n > 3) { function f(a) { return a * 2; } trace(f(n)); } }
