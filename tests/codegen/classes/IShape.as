interface IShape {
  function area():Number;
}
