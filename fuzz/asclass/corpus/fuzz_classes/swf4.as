x = a.b.c + 1.5; y = a % b; z = a && b || c; _root.clip._x = 5; w = /clip:v;
