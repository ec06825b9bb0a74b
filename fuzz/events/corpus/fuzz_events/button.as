on (release) { trace("r"); }
on (keyPress "<Enter>") { n++; }
