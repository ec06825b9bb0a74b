var o = {a: 1, b: [1, 2]}; for (var k in o) with (o) { trace(a); } o.b[0] += 2; x = y = o.a++;
ifFrameLoaded (3) { gotoAndPlay(2); getURL("u", "_self", GET); }
