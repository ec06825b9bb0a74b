class Temperature {
  private var celsius:Number = 0;
  function get fahrenheit():Number {
    return celsius * 9 / 5 + 32;
  }
  function set fahrenheit(value:Number):Void {
    celsius = (value - 32) * 5 / 9;
  }
  function get kelvin():Number {
    return celsius + 273;
  }
  function getCelsius():Number {
    return celsius;
  }
}
