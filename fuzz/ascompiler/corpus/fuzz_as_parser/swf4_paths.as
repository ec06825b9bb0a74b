a/b:c = ../x:_alpha; eval("v" add i) = :w;
