function f(a, b) { var c = a * b; switch (c) { case 1: return "one"; default: return arguments.length; } }
try { throw f(1, 2); } catch (e) { trace(e); } finally { trace(typeof e); }
