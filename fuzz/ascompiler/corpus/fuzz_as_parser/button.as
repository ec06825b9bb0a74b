// Handlers of a navigation button.
on (rollOver) {
  _root.tip._visible = true;
  _root.tip.text = "Next slide";
}
on (rollOut, dragOut) {
  _root.tip._visible = false;
}
on (press) {
  this._alpha = 60;
}
on (release, releaseOutside) {
  this._alpha = 100;
  _root.nextSlide();
}
on (keyPress "<Right>") {
  _root.nextSlide();
}
on (keyPress "n") {
  _root.nextSlide();
}
