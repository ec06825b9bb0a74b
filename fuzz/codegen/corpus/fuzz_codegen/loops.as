var s = 0;
for (var i = 0; i < 5; i++) { if (i == 3) continue; s += i; }
trace("sum " + s);
