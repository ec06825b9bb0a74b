// Handlers of a placed sprite: dragging and a simple animation.
onClipEvent (load) {
  var speed = 4;
  var startX = _x;
}
onClipEvent (enterFrame) {
  _x += speed;
  if (_x > startX + 100 || _x < startX) {
    speed = -speed;
  }
}
onClipEvent (mouseDown) {
  if (hitTest(_root._xmouse, _root._ymouse, true)) {
    startDrag(this);
  }
}
onClipEvent (mouseUp) {
  stopDrag();
}
onClipEvent (keyDown, keyUp) {
  trace(Key.getCode());
}
