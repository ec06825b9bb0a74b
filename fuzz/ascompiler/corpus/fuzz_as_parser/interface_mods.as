interface IShape extends a.b.IBase { public function area(scale:Number):Number; function add(p:flash.geom.Point):Void; }
