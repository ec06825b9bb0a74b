interface INamed extends IShape {
  function title():String;
}
