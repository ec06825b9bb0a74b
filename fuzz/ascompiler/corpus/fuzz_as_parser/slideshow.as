// Stage set-up and keyboard navigation of a slide show.
Stage.scaleMode = "noScale";
Stage.align = "TL";
Stage.showMenu = false;

var currentSlide:Number = 1;
var slideCount:Number = 12;
var timing:Array = [5, 5, 8, 3, 0x0A, 2.5, .5, 1e1];

function showSlide(n:Number):Void {
  if (n < 1 || n > slideCount) {
    return;
  }
  for (var i:Number = 1; i <= slideCount; i++) {
    var clip:MovieClip = _root["slide_" + i];
    clip._visible = (i == n);
  }
  currentSlide = n;
  _root.gotoAndStop("slide_" + n);
}

function nextSlide():Void { showSlide(currentSlide + 1); }
function prevSlide():Void { showSlide(currentSlide - 1); }

var keyListener:Object = new Object();
keyListener.onKeyDown = function () {
  switch (Key.getCode()) {
    case Key.RIGHT:
    case Key.SPACE:
    case Key.PGDN:
      nextSlide();
      break;
    case Key.LEFT:
    case Key.PGUP:
      prevSlide();
      break;
    case Key.HOME:
      showSlide(1);
      break;
    default:
      trace("unhandled key " + Key.getCode());
  }
};
Key.addListener(keyListener);

var menu:ContextMenu = new ContextMenu();
menu.hideBuiltInItems();
_root.menu = menu;

_root.onEnterFrame = function () {
  var loaded = _root.getBytesLoaded(), total = _root.getBytesTotal();
  if (total > 0 && loaded >= total) {
    delete this.onEnterFrame;
    showSlide(1);
  }
};
stop();
